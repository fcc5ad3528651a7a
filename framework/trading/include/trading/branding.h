// Branding: the software name, short name, company, telephone and web address
// the terminal shows, and two display switches. They come from the local file
// "config/sysdata.json" and, when that file names a brand ("strJianCheng"),
// from the brand's file "<static base>/update/custom/<brand>.json" on the
// static-file server, laid over the local values (JsonFileClass::ParseOver:
// keys the server lacks keep the local values); without a local file the
// defaults are used and nothing is downloaded. Published once, on the first
// call that has them, also into Trade_SetBranding (the account strip's
// software name and picture switch).
//
// The broker authentication codes ("<static base>/<path>", the path the
// config/sysset.json setting "AuthCodePath", default "update/authcode.txt";
// the optimiser's deployments use "webjson/update/authcode.txt") are
// downloaded at every start of the trading module and kept scrambled in
// "config/testcode.bin" (mode 0600, written through a temporary file), which
// the gateways read (TradeBaseClass::LoadAuthCode). Both files are replaced
// whole or not at all: a failed, empty or cut-off download keeps the old one.
// The static-file server speaks plain HTTP, as the deployed servers do.
#pragma once

#include <string>

#include "foundation/jsonfile.h"

// The branding settings record of "config/sysdata.json".
struct SysDataConfig : JsonFileClass {
  std::string strJianCheng = "Quarrix";
  std::string strSoftName = "Quarrix量化";
  std::string strCompanyName;
  std::string strLinkTel;
  std::string strCompanyWeb = "https://www.quarrix.com";
  bool bShowQuarrixPic = true;
  bool bShowRegisterButton = true;
  SysDataConfig();
};

// The published branding values (empty texts until published).
struct SysDataRecord {
  std::string strSoftName;
  std::string strLinkTel;
  std::string strCompanyWeb;
  std::string strCompanyName;
  std::string strJianCheng;
  bool bShowQuarrixPic = true;
  bool bShowRegisterButton = true;
};

// The software name; loads and publishes the branding first when it is not
// published yet ("" when it could not be: the next call tries again).
std::string Trade_GetSysDataJianCheng();
// The published values (loaded first, as above).
SysDataRecord Trade_GetSysData();
// Forget the published values (tests; a brand change in the settings).
void Trade_ResetSysData();

// Download the broker auth-code list into "config/testcode.bin" (scrambled).
// False when nothing was stored (the old file, if any, stays).
bool Trade_DownloadAuthCode();

// "http://<static-file server>/staticfile".
std::string Trade_StaticFileBase();
