/*
 * Keeps one user's risk limits, fills them from a local JSON file or the server, and judges an
 * account snapshot against them. A server reply is merged over the current settings, after which
 * the permission to trade is derived again from the state text. SetUser, ApplyServerReply and
 * SaveRiskSetting each end by publishing that permission, which the shared instance passes on to
 * order entry. The check itself only returns a result code; acting on it is up to the caller. One
 * lock guards the settings, the user code and the file path.
 */
#include "trading/risk_control.h"

#include <cmath>
#include <cstdio>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "trading/trade_env.h"

namespace {
constexpr double kEps = 1e-8;
const char* const kNormalState = "正常运行";
}  // namespace

RiskControlSetting::RiskControlSetting() {
  // Each key ties a JSON name to a member, and the same names are matched when a server reply is
  // merged in, so renaming one cuts off both saved files and replies.
  Register("Quarrix用户名", strUser);
  Register("风控Ctp用户名", strCtpUser);
  Register("风控用户", nRiskUser);
  Register("风控状态", strState);
  Register("canTrade", canTrade);
  Register("是否停止风控", bStopped);
  Register("警告线", dWarnLine);
  Register("警告线百分比", dWarnPercent);
  Register("减仓线", dReduceLine);
  Register("减仓线百分比", dReducePercent);
  Register("减仓后是否停止开仓", bStopOpenAfterReduce);
  Register("仓位减少值", nReduceLots);
  Register("强平线", dCloseLine);
  Register("强平线百分比", dClosePercent);
  Register("强平后是否停止开仓", bStopOpenAfterClose);
  for (int i = 0; i < 3; ++i) {
    // For i = 0 this gives 强平时间1, 强平时间1Start and 强平时间1End: the whole window as text, then its two
    // ends, which are what the check reads.
    const std::string key = "强平时间" + std::to_string(i + 1);
    Register(key, strWindow[i]);
    Register(key + "Start", strWindowStart[i]);
    Register(key + "End", strWindowEnd[i]);
  }
  Register("当日亏损值", dLossLimit);
  Register("当日亏损是否清仓", bLossClose);
  Register("可用资金剩余值", dMinAvailable);
  Register("当日交易次数达到值", nTradeCountLimit);
  Register("当日总盈利", dProfitTarget);
  Register("当日总盈利是否清仓", bProfitClose);
  Register("当日动态权益", dEquityTarget);
  Register("当日动态权益是否清仓", bEquityClose);
}

double Risk_TodayProfit(const TradeAccountInfo& account) {
  return account.CloseProfit + account.PositionProfit - account.Commission;
}

// Pads each part to two digits so that clock texts sort in time order: "9:5:0" becomes "09:05:00".
// Text that is not three groups of one or two digits comes back unchanged.
std::string Risk_PadClock(const std::string& text) {
  std::vector<std::string> parts;
  Str_Split(":", text, parts);
  if (parts.size() != 3) return text;
  std::string out;
  for (const auto& part : parts) {
    if (part.empty() || part.size() > 2 || !Str_IsNumber(part) || part.find_first_not_of("0123456789") != std::string::npos)
      return text;
    if (!out.empty()) out += ':';
    if (part.size() == 1) out += '0';
    out += part;
  }
  return out;
}

FutureControlClass::FutureControlClass(bool drivesOrderEntry) : m_drivesOrderEntry(drivesOrderEntry) {
  m_fetch = [](const std::string& url, std::string& reply) {
    // Cleared for each attempt, so a retry does not start with text left by a failed one.
    reply.clear();
    CHttpClient client;
    return client.GetLocal(url, reply, 6) == 0;
  };
  m_clock = [] { return Time_NowToString(2); };
}

void FutureControlClass::SetUser(const std::string& userCode) {
  {
    std::lock_guard lock(m_lock);
    m_userCode = userCode;
    // Only a plain name names a file: "a/b" or ".." would reach outside config/.
    const bool plain = File_IsPlainName(userCode);
    m_filePath = plain ? "config/" + userCode + "Info.json" : std::string();
    m_setting.SetFilePath(plain ? userCode + "Info.json" : std::string(), "config");
    if (plain) m_setting.LoadFromFile();
    // Set after loading, because the file may carry a different name in this field.
    m_setting.strUser = userCode;
  }
  // CanTrade takes m_lock itself, so publishing waits until the block above has released it.
  PublishCanTrade();
}

bool FutureControlClass::GetJsonDataFromServer(const std::string& path, std::string& reply) {
  std::string host;
  int port = 80;
  File_GetSeverValue(host, port, SERVER_BUSINESS);
  if (port <= 0) port = 80;
  if (host.rfind("http://", 0) != 0 && host.rfind("https://", 0) != 0) host = "http://" + host;
  const std::string url = Str_Format("%s:%d/%s", host.c_str(), port, path.c_str());
  bool ok = m_fetch(url, reply);
  // One attempt and up to three more, without a pause, so an unreachable server holds the caller
  // for as long as four attempts take.
  for (int i = 0; !ok && i < 3; ++i) {
    Log_Default("FutureControlClass::GetJsonDataFromServer", "重试 i=%d", i);
    ok = m_fetch(url, reply);
  }
  return ok;
}

// True means only that a user is set, not that the fetch worked; `applied` is filled only when a
// reply was really taken over.
bool FutureControlClass::RefreshFromServer(std::string* applied) {
  if (applied) applied->clear();
  const std::string user = UserCode();
  if (user.empty()) return false;
  std::string reply;
  if (GetJsonDataFromServer("User/ControlLine.ashx?AppKey=" + user, reply) && ApplyServerReply(reply) && applied)
    *applied = std::move(reply);
  return true;
}

std::string FutureControlClass::UserCode() {
  std::lock_guard lock(m_lock);
  return m_userCode;
}

bool FutureControlClass::ApplyServerReply(const std::string& reply) {
  // The test is on the raw text, so "null" anywhere, even as a single field's value, rejects the
  // whole reply and leaves the settings as they were.
  if (reply.find("null") != std::string::npos) return false;
  Json::Value answer;
  if (!Json_ParseString(reply, answer) || !answer.isObject()) {
    Log_Default("FutureControlClass::RefreshFromServer", "风控设置回复无法解析, 设置不变");
    return false;
  }
  {
    std::lock_guard lock(m_lock);
    // Keys the reply lacks keep their values.
    Json::Value merged;
    m_setting.ToJsonValue(merged);
    for (const auto& key : answer.getMemberNames()) merged[key] = answer[key];
    m_setting.ParseString(Json_ToCompactString(merged));
    // Overrides any canTrade the reply carried: only an empty state or the normal one permits
    // trading.
    m_setting.canTrade = m_setting.strState.empty() || m_setting.strState == kNormalState;
    for (int i = 0; i < 3; ++i) {
      if (m_setting.strWindow[i].empty()) continue;
      std::vector<std::string> parts;
      // "09:00:00-09:30:00" gives start 09:00:00 and end 09:30:00. An empty window text is skipped
      // above and keeps the earlier start and end.
      Str_Split("-", m_setting.strWindow[i], parts);
      m_setting.strWindowStart[i] = parts.empty() ? "" : parts[0];
      m_setting.strWindowEnd[i] = parts.size() > 1 ? parts[1] : "";
    }
  }
  PublishCanTrade();
  return true;
}

int FutureControlClass::RiskCheck(const TradeAccountInfo& account) { return RiskCheckAt(account, m_clock()); }

// The first rule that matches decides the result, so the order of the tests is their priority. A
// limit of 0 switches its rule off.
int FutureControlClass::RiskCheckAt(const TradeAccountInfo& account, const std::string& now) {
  std::lock_guard lock(m_lock);
  const RiskControlSetting& s = m_setting;
  if (s.bStopped) return RISK_STOPPED;
  const double e = account.Balance;
  // A balance of exactly 0 is not judged; otherwise it would fall below any positive close line
  // and report a forced close.
  if (s.nRiskUser == 0 || e == 0) return RISK_NONE;
  const std::string t = Risk_PadClock(now);
  for (int i = 0; i < 3; ++i) {
    if (s.strWindowStart[i].empty()) continue;
    const std::string start = Risk_PadClock(s.strWindowStart[i]);
    const std::string end = Risk_PadClock(s.strWindowEnd[i]);
    // Plain string comparison works because both sides are padded; the start belongs to the
    // window, the end does not.
    if (start <= t && t < end) return RISK_CLOSE_WINDOW;
  }
  // The strictest line comes first: with lines at 80000, 90000 and 100000, a balance of 85000
  // reports a reduction, not a warning. kEps makes a balance equal to the line count as reached.
  if (s.dCloseLine != 0 && e < s.dCloseLine + kEps) return RISK_FORCE_CLOSE;
  if (s.dReduceLine != 0 && e < s.dReduceLine + kEps) return RISK_REDUCE;
  if (s.dWarnLine != 0 && e < s.dWarnLine + kEps) return RISK_WARN;
  if (s.dMinAvailable != 0 && account.Available < s.dMinAvailable + kEps) return RISK_MIN_AVAILABLE;
  const double p = Risk_TodayProfit(account);
  // The limit is a positive amount: closed profit 1000, open loss 5900 and commission 100 give
  // -5000, which reaches a limit of 5000.
  if (s.dLossLimit != 0 && p < -kEps && std::fabs(p) > s.dLossLimit - kEps)
    return s.bLossClose ? RISK_LOSS_CLOSE : RISK_LOSS_WARN;
  if (s.dProfitTarget != 0 && p > kEps && p > s.dProfitTarget - kEps)
    return s.bProfitClose ? RISK_PROFIT_CLOSE : RISK_PROFIT_WARN;
  if (s.dEquityTarget != 0 && e > s.dEquityTarget - kEps)
    return s.bEquityClose ? RISK_EQUITY_CLOSE : RISK_EQUITY_WARN;
  return RISK_NONE;
}

// Returns whether the file was written. The new settings take effect in memory and are published
// even when it was not.
bool FutureControlClass::SaveRiskSetting(const RiskControlSetting& record) {
  bool ok = false;
  {
    std::lock_guard lock(m_lock);
    m_setting.CopyFrom(record);
    m_userCode = m_setting.strUser;
    m_filePath = "config/" + m_userCode + "Info.json";  // cleared below for a name that is no plain name
    for (int i = 0; i < 3; ++i) {
      const std::string& start = m_setting.strWindowStart[i];
      const std::string& end = m_setting.strWindowEnd[i];
      m_setting.strWindow[i] = "无";
      // A window missing either end, or with both at 00:00:00, is shown as 无.
      if (!start.empty() && !end.empty() && !(start == "00:00:00" && end == "00:00:00"))
        m_setting.strWindow[i] = start + "至" + end;
    }
    if (File_IsPlainName(m_userCode)) {
      m_setting.SetFilePath(m_userCode + "Info.json", "config");
      ok = m_setting.SaveToFile();
    } else {
      m_filePath.clear();
      Log_Default("FutureControlClass::SaveRiskSetting", "风控设置未保存: 用户名不是有效的文件名");
    }
  }
  PublishCanTrade();
  return ok;
}

bool FutureControlClass::CanTrade() {
  std::lock_guard lock(m_lock);
  return m_setting.canTrade;
}

std::string FutureControlClass::SettingJson() {
  std::lock_guard lock(m_lock);
  return m_setting.ToJsonString();
}

void FutureControlClass::CopySetting(RiskControlSetting& out) {
  std::lock_guard lock(m_lock);
  out.CopyFrom(m_setting);
}

void FutureControlClass::PublishCanTrade() {
  // Only an instance built with the flag, such as the shared one below, may change the global
  // permission; others keep their result to themselves.
  if (m_drivesOrderEntry) Trade_SetCanTrade(CanTrade());
}

FutureControlClass& Trade_GetFutureControl() {
  static FutureControlClass control(true);
  return control;
}
