// Account risk control set by the business web server: warning, reduction and
// forced-close lines on the equity, forced-close time windows, today's loss,
// profit and equity limits, a minimum of available money and the switch that
// forbids opening.
//
// `FutureControlClass` keeps the settings of one user in "config/<user>Info.json",
// refreshes them from "User/ControlLine.ashx?AppKey=<user>" of the business
// web server (the server table's; four attempts) and checks account
// snapshots against them (`RiskCheck`). The process-wide instance
// (`Trade_GetFutureControl()`) also drives order entry's trading-allowed flag.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "foundation/jsonfile.h"
#include "tradeapi/records.h"

// The risk settings record, as the risk settings window edits it.
struct RiskControlSetting : JsonFileClass {
  std::string strUser;         // "Quarrix用户名"
  std::string strCtpUser;      // "风控Ctp用户名"
  int nRiskUser = 1;           // "风控用户": non-zero, under risk control
  std::string strState = "正常交易";  // "风控状态": "正常运行" (or empty) from the server is normal
  bool canTrade = true;        // opening allowed (a user without settings trades)
  bool bStopped = false;       // "是否停止风控"
  double dWarnLine = 0;        // "警告线"
  double dWarnPercent = 0;
  double dReduceLine = 0;      // "减仓线"
  double dReducePercent = 0;
  bool bStopOpenAfterReduce = false;
  int nReduceLots = 0;
  double dCloseLine = 0;       // "强平线"
  double dClosePercent = 0;
  bool bStopOpenAfterClose = true;
  std::string strWindow[3] = {"无", "无", "无"};  // "强平时间N": one text
  std::string strWindowStart[3];
  std::string strWindowEnd[3];
  double dLossLimit = 0;       // "当日亏损值"
  bool bLossClose = false;
  double dMinAvailable = 0;    // "可用资金剩余值"
  int nTradeCountLimit = 0;
  double dProfitTarget = 0;    // "当日总盈利"
  bool bProfitClose = false;
  double dEquityTarget = 0;    // "当日动态权益"
  bool bEquityClose = false;

  RiskControlSetting();
};

// Risk codes of `RiskCheck`.
enum RiskCode {
  RISK_NONE = 0,
  RISK_WARN = 1,
  RISK_REDUCE = 2,
  RISK_FORCE_CLOSE = 3,
  RISK_CLOSE_WINDOW = 4,
  RISK_STOPPED = 5,
  RISK_LOSS_WARN = 6,
  RISK_LOSS_CLOSE = 7,
  RISK_MIN_AVAILABLE = 8,
  RISK_EQUITY_WARN = 10,
  RISK_EQUITY_CLOSE = 11,
  RISK_PROFIT_WARN = 12,
  RISK_PROFIT_CLOSE = 13,
};

// Today's profit or loss of an account answer: closed and floating profit
// less commission.
double Risk_TodayProfit(const TradeAccountInfo& account);
// "9:0:5" -> "09:00:05": clock texts compare as zero-padded hh:mm:ss. Other
// texts are returned as they are.
std::string Risk_PadClock(const std::string& text);

class FutureControlClass {
 public:
  // GET of a whole address ("http://host:port/path"); true with the body.
  using Fetch = std::function<bool(const std::string& url, std::string& reply)>;
  // The clock as "hh:mm:ss".
  using Clock = std::function<std::string()>;

  // `drivesOrderEntry`: the settings' "canTrade" becomes order entry's
  // trading-allowed flag whenever they change.
  explicit FutureControlClass(bool drivesOrderEntry = false);

  // Remembers the user, binds the record to "config/<user>Info.json" and
  // loads it (a missing file keeps the record), sets "Quarrix用户名".
  void SetUser(const std::string& userCode);
  // Asks the server for the user's settings, whatever the local file says
  // about "风控用户" (risk control is the server's to switch off). False
  // without a user; true when asked, whether or not the reply was usable. A
  // failed request or an unusable reply keeps the settings as they were (the
  // last good line). `applied`, when given, gets the reply that was applied
  // ("" when none was). The calling thread waits for the request (up to four
  // attempts of 6 s); the lock is not held meanwhile.
  bool RefreshFromServer(std::string* applied = nullptr);
  // Applies a reply of the server; a reply holding "null" or no JSON object
  // is ignored (false). Keys the reply lacks keep their values; canTrade
  // becomes whether "风控状态" is empty or "正常运行"; each "强平时间N" text
  // "a-b" is split into its start and end.
  bool ApplyServerReply(const std::string& reply);
  // The GET with up to three retries ("重试 i=%d" logged before each).
  bool GetJsonDataFromServer(const std::string& path, std::string& reply);
  int RiskCheck(const TradeAccountInfo& account);
  // As RiskCheck at the clock text `now` ("hh:mm:ss").
  int RiskCheckAt(const TradeAccountInfo& account, const std::string& now);
  // Stores a record edited in the settings window and writes the file; each
  // window text becomes "start至end", or "无" when a part is empty or both
  // are "00:00:00". False when the file was not written (a user id that is
  // no plain name never names one).
  bool SaveRiskSetting(const RiskControlSetting& record);

  bool CanTrade();
  // The user the settings belong to ("" before SetUser).
  std::string UserCode();
  // A copy of the settings as JSON (for windows and tests).
  std::string SettingJson();
  // The live settings copied into `out` under the lock (the settings window).
  void CopySetting(RiskControlSetting& out);
  void SetFetch(Fetch fetch) { m_fetch = std::move(fetch); }
  void SetClock(Clock clock) { m_clock = std::move(clock); }

 private:
  void PublishCanTrade();

  std::mutex m_lock;
  RiskControlSetting m_setting;
  std::string m_userCode;
  std::string m_filePath;
  bool m_drivesOrderEntry;
  Fetch m_fetch;
  Clock m_clock;
};

// The trading core's instance (drives order entry's flag).
FutureControlClass& Trade_GetFutureControl();
