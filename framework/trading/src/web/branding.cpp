/*
 * Supplies the program's brand names and switches and fetches the broker's authentication codes.
 * Brand values are built in layers: built-in defaults, the local settings file, then a server file
 * chosen by the local short name. The first request loads and publishes them, and later requests
 * get a copy. The code download is separate and writes a scrambled file under the installation.
 */
#include "trading/branding.h"

#include <filesystem>
#include <mutex>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/scramble.h"
#include "foundation/text.h"
#include "marketdata/configrefresh.h"
#include "platform/fileio.h"
#include "trading/trade_window.h"

namespace {

constexpr const char* kAuthCodeFile = "config/testcode.bin";
constexpr const char* kDefaultAuthCodePath = "update/authcode.txt";

// Where both locks are needed, loadLock is taken first. The values have their own lock so that
// readers need not wait for a download.
struct BrandState {
  std::mutex loadLock;  // one load at a time (one download for callers at once)
  std::mutex lock;      // the published values
  SysDataRecord published;
};

BrandState& State() {
  static BrandState state;
  return state;
}

SysDataRecord Published() {
  std::lock_guard guard(State().lock);
  return State().published;
}

void Publish(const SysDataConfig& config) {
  SysDataRecord r;
  r.strSoftName = config.strSoftName;
  r.strLinkTel = config.strLinkTel;
  r.strCompanyWeb = config.strCompanyWeb;
  r.strCompanyName = config.strCompanyName;
  r.strJianCheng = config.strJianCheng;
  r.bShowQuarrixPic = config.bShowQuarrixPic;
  r.bShowRegisterButton = config.bShowRegisterButton;
  {
    std::lock_guard guard(State().lock);
    State().published = r;
  }
  // The account strip shows the software name and the brand picture switch.
  Trade_SetBranding({r.strSoftName, r.bShowQuarrixPic});
}

// Loads the branding settings; true when they were published.
bool LoadAndPublish() {
  SysDataConfig config;
  if (!File_IsExist("config/sysdata.json")) {
    // Without a local file the defaults are published and no server is asked.
    Publish(config);
    return true;
  }
  // Keys the local file lacks keep their defaults.
  std::string local;
  if (File_ReadInstallFile(local, "config/sysdata.json") && !config.ParseOver(local))
    Log_Default("Trade_GetSysDataJianCheng", "config/sysdata.json无法解析, 使用默认品牌");
  const std::string url =
      Trade_StaticFileBase() + "/update/custom/" + Str_UrlEncodeComponent(config.strJianCheng) + ".json";
  std::string reply;
  // An answer without this key, such as an error page, is not a brand file. Returning false
  // publishes nothing, so the next request tries again.
  if (!Http_GetUrl(url, reply) || reply.find("strJianCheng") == std::string::npos) {
    Log_Default("Trade_GetSysDataJianCheng", "品牌文件%s.json无法下载或无效", config.strJianCheng.c_str());
    return false;
  }
  // The server's file lays its keys over the local ones.
  if (!config.ParseOver(reply)) {
    Log_Default("Trade_GetSysDataJianCheng", "品牌文件%s.json无法解析", config.strJianCheng.c_str());
    return false;
  }
  Publish(config);
  return true;
}

}  // namespace

// Ties each JSON key to its field, which lets ParseOver lay one file over another.
SysDataConfig::SysDataConfig() {
  Register("strJianCheng", strJianCheng);
  Register("strSoftName", strSoftName);
  Register("strCompanyName", strCompanyName);
  Register("strLinkTel", strLinkTel);
  Register("strCompanyWeb", strCompanyWeb);
  Register("bShowQuarrixPic", bShowQuarrixPic);
  Register("bShowRegisterButton", bShowRegisterButton);
  SetFilePath("sysdata.json", "config");
}

// An empty software name means nothing is loaded yet. The check is repeated under loadLock because
// another caller may have finished the load during the wait.
SysDataRecord Trade_GetSysData() {
  if (SysDataRecord r = Published(); !r.strSoftName.empty()) return r;
  std::lock_guard load(State().loadLock);
  if (SysDataRecord r = Published(); !r.strSoftName.empty()) return r;  // another caller loaded it
  LoadAndPublish();
  return Published();
}

std::string Trade_GetSysDataJianCheng() { return Trade_GetSysData().strSoftName; }

void Trade_ResetSysData() {
  // Waits for a running load to end; otherwise its Publish could bring old values back after the
  // reset.
  std::lock_guard load(State().loadLock);
  std::lock_guard guard(State().lock);
  State().published = SysDataRecord();
}

std::string Trade_StaticFileBase() {
  std::string address = Data_StaticFileServerAddress();
  // A bare host and port gets the http scheme; an address that names a scheme keeps it.
  if (address.find("://") == std::string::npos) address = "http://" + address;
  return address + "/staticfile";
}

bool Trade_DownloadAuthCode() {
  std::string path = File_GetConfigValue("AuthCodePath");
  if (path.empty()) path = kDefaultAuthCodePath;
  std::string reply;
  // An empty answer counts as a failure, so it does not replace the codes already stored.
  if (!Http_GetUrl(Trade_StaticFileBase() + "/" + path, reply) || reply.empty()) {
    Log_Default("Trade_DownloadAuthCode", "认证码下载失败, 保留原文件");
    return false;
  }
  std::string scrambled;
  if (!Formula_Enciphering(reply.data(), reply.size(), scrambled)) return false;
  const std::string file = File_GetFullPath(kAuthCodeFile);
  std::error_code ec;
  // The error code is not examined here: if the folder is missing, the write below fails and
  // reports it.
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  // The codes are the broker's secrets of this installation: the user's only.
  if (!plat::WriteFileAtomic(file, scrambled, 0600)) {
    Log_Default("Trade_DownloadAuthCode", "无法写入 %s", kAuthCodeFile);
    return false;
  }
  return true;
}
