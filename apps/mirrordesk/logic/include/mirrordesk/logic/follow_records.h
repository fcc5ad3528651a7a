// The copy-trading program's records: a followed account's identity and
// follow rules (UserRow), the display row of an account (AccountRow), one
// received trade or sent follow order (TradeDataRecord), the follow settings
// file's record (DtarySetCfg) and CDtarySetFileToJson, which keeps that file
// ("DtarySetCfg.json" in the user's folder).
#pragma once

#include <array>
#include <string>

#include "settings/setfiletojson.h"

// Marks a followed account registered as a platform account.
inline constexpr const char* kQuarrixCompany = "Quarrix账号";

struct UserRow {
  std::string strFutCom;
  std::string strId;
  std::string strPwd;  // the CTP password: only for logging the account in, never logged or shown
  std::string strCodeList;
  int emDirection = 16;
  int emOperate = 10;
  int emDtaryPrice = 12;
  int emType = 5;
  int emRepeat = 4;
  int nHandnum = 1;
  int nTimesHandnum = 1;
  int nCancel = 3;
  int nJump = 0;
  int nRepeatNum = 0;
};

// True for a platform account (its company is "Quarrix账号").
bool UserRow_IsQuarrix(const UserRow& row);

// The company a new display row names until the registry fills it.
inline constexpr const char* kDefaultFuturesCompany = "SimNow";

struct AccountRow {
  AccountRow();
  std::array<std::string, 20> cells;
  double dValues[8] = {};
  std::array<std::string, 4> texts;
};

struct TradeDataRecord {
  std::string strUserId;
  std::string strCode;
  int direction = 0;
  std::string strTradeNo;
  double tradePrice = 0;
  int tradedVolume = 0;
  std::string tradeTime;
  std::string strState;  // a sent order's outcome ("已报", "未发送", "已拒绝..."); "" for a received trade
};

struct DtarySetCfg {
  int emDirection = 0;
  int emOperate = 0;
  int emDtaryPrice = 0;
  int emType = 0;
  int emRepeat = 0;
  int nHandnum = 0;
  double nTimesHandnum = 0;
  int nCancel = 0;
  int nJump = 3;
  int nRepeatNum = 0;
};

// The keys each dialog owns: the follow settings dialog the re-send rules, the
// account dialog the rules it presets for the next account.
enum class DtaryKeys { FollowSettings, Account };

class CDtarySetFileToJson : public TypedSetFileToJson<DtarySetCfg> {
 public:
  // Loads `path` (relative to the installation) into `record`: defaults for a missing file.
  bool Load(const std::string& path, DtarySetCfg& record);
  // Reads the file again, replaces only the keys `owner` owns with `values`'
  // and writes all ten keys back (through a temporary file).
  static bool SaveOwned(const std::string& path, DtaryKeys owner, const DtarySetCfg& values);

 protected:
  bool MapToData(KeyMap& map, DtarySetCfg& record) override;
  bool DataToMap(KeyMap& map, DtarySetCfg& record) override;
};
