#include "mirrordesk/logic/server_data.h"

#include <json/value.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "foundation/text.h"
#include "platform/json.h"

namespace {

std::vector<std::string> Fields(const std::string& record) {
  std::vector<std::string> out;
  Str_Split("|", record, out);
  return out;
}

// A whole decimal number (a fraction is dropped); 0 for text that is none.
std::int64_t Whole(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || errno != 0 || !(value > -9.2e18 && value < 9.2e18)) return 0;
  return static_cast<std::int64_t>(value);
}

std::string ClockText(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return Str_Format("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

std::string DateText(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return Str_Format("%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool SafeValue(const std::string& value) { return value.find_first_of("|&#") == std::string::npos; }

}  // namespace

void Trade_TypeToText(int type, bool closeToday, std::string& side, std::string& offset) {
  switch (type) {
    case 1: side = "卖"; offset = "开空"; break;
    case 2: side = "买"; offset = closeToday ? "平空" : "平昨空"; break;
    case 3: side = "买"; offset = "开多"; break;
    case 4: side = "卖"; offset = closeToday ? "平多" : "平昨多"; break;
    case 5: side = "警告"; offset = "警告"; break;
    default: break;
  }
}

std::string Mirrordesk_TimeText(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return Str_Format("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour, local.tm_min, local.tm_sec);
}

std::int64_t ServerModelRow::Field(int index) const {
  const int at = index - 8;
  return at >= 0 && at < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(at)] : 0;
}

std::vector<std::string> ServerModelRow::Cells() const {
  std::string unit;
  switch (Field(10)) {
    case 1: unit = "秒"; break;
    case 60: unit = "分钟"; break;
    case 3600: unit = "小时"; break;
    case 86400: unit = "日"; break;
    default: break;
  }
  const std::int64_t mode = Field(11);
  const std::string modeText = mode == 1 ? "全自动" : mode == 2 ? "半自动" : "无效";
  const std::int64_t start = Field(19);
  const std::string hours =
      Field(25) == 0 ? std::string("无") : Str_Format("%s-%s", ClockText(Field(24)).c_str(), ClockText(Field(25)).c_str());
  const std::string clear = Field(36) == 0 ? std::string("无") : ">= " + ClockText(Field(36));
  return {strCode,
          strName,
          strModelNo.empty() ? std::string("无") : strModelNo,
          strModelName,
          std::to_string(Field(13)),
          Str_Format("%d %s", static_cast<int>(Field(8)), unit.c_str()),
          modeText,
          "无",
          start == 0 ? std::string("无") : Mirrordesk_TimeText(start),
          hours,
          clear};
}

CMirrordeskServerData::CMirrordeskServerData(Fetch fetch, std::string programUserId,
                                             std::function<std::int64_t()> now)
    : m_fetch(std::move(fetch)), m_programUserId(std::move(programUserId)), m_now(std::move(now)) {
  if (!m_now) m_now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

std::string CMirrordeskServerData::Get(const std::string& path, const std::vector<std::string>& values) const {
  std::string query;
  for (const std::string& v : values) {
    if (!SafeValue(v)) return {};
    if (!query.empty()) query += "|";
    query += Str_UrlEncodeComponent(v);
  }
  return m_fetch ? m_fetch(path + query) : std::string();
}

bool CMirrordeskServerData::Qry_GetBindAccount(const std::string& qrxId, std::string& ctpId,
                                               std::string& serverName) const {
  const std::string answer = Get("login/firmLogin.ashx?appKey=", {qrxId});
  if (answer.empty()) return false;
  const std::vector<std::string> f = Fields(answer);
  serverName = f[0];
  ctpId = qrxId.starts_with("B") ? qrxId : (f.size() > 1 ? f[1] : std::string());
  if (f.size() != 3) return false;
  return Whole(f[2]) != 0;
}

bool CMirrordeskServerData::Qry_GetUserBindAccount(std::string& ctpId, std::string& serverName) const {
  if (m_programUserId.starts_with("M")) {
    ctpId = m_programUserId;
    serverName = "Quarrix模拟";
    return true;
  }
  return Qry_GetBindAccount(m_programUserId, ctpId, serverName);
}

void CMirrordeskServerData::Qry_GetOrderData(std::vector<std::string>& list, int count, int type,
                                             const std::string& user) const {
  const std::string who = user.empty() ? m_programUserId : user;
  const std::string answer = type == 0
                                 ? Get("trade/getorder.ashx?appKey=", {who, "2", std::to_string(count)})
                                 : Get("trade/GetOrderMa.ashx?appkey=", {who, std::to_string(type)});
  Json::Value root;
  if (answer.empty() || !plat::ParseJsonObject(answer, root)) return;
  const Json::Value& data = root["data"];
  if (!data.isArray()) return;
  for (const Json::Value& item : data) {
    if (item.isString()) list.push_back(item.asString());
    else if (item.isNumeric() || item.isBool()) list.push_back(item.asString());
  }
}

void CMirrordeskServerData::Qry_ParseTrades(std::vector<ServerTradeRow>& list, const std::string& key) const {
  std::vector<std::string> records;
  Qry_GetOrderData(records, 50, 0, key);
  for (const std::string& record : records) {
    const std::vector<std::string> f = Fields(record);
    if (f.size() != 16) continue;
    ServerTradeRow row;
    row.strCode = f[2];
    Trade_TypeToText(static_cast<int>(Whole(f[3])), false, row.strDirect, row.strOffset);
    row.strPrice = f[4];
    row.strVol = f[5];
    row.strTradeTime = f[6];
    row.strReportNo = f[7];
    row.strTradeNo = f[9];
    row.strCondition = f[11];
    row.strOrderTime = f[12];
    row.strReportTime = f[13];
    row.strName = f[14];
    row.strCommission = f[15];
    row.strStatus = "已成交";
    list.push_back(std::move(row));
  }
}

void CMirrordeskServerData::Qry_ParseOrders(std::vector<ServerOrderRow>& list, const std::string& key) const {
  std::vector<std::string> records;
  Qry_GetOrderData(records, 0, 3, key);
  for (std::string record : records) {
    std::erase(record, '\'');
    const std::vector<std::string> f = Fields(record);
    if (f.size() < 24) continue;
    ServerOrderRow row;
    row.strCode = f[5];
    row.strName = f[6];
    switch (Whole(f[7])) {
      case 1: row.strDirect = "卖"; row.strOffset = "开空"; break;
      case 2: row.strDirect = "买"; row.strOffset = "平昨空"; break;
      case 3: row.strDirect = "买"; row.strOffset = "开多"; break;
      case 4: row.strDirect = "卖"; row.strOffset = "平昨多"; break;
      case 5: row.strDirect = "警告"; row.strOffset = "警告"; break;
      default: break;
    }
    row.strPrice = f[9];
    row.strVol = f[8];
    row.strValidity = "即日";
    row.strCondition = f[14];
    row.strStatus = "工作中";
    row.strReportTime = Mirrordesk_TimeText(Whole(f[23]));
    list.push_back(std::move(row));
  }
}

void CMirrordeskServerData::Qry_ParseModels(std::vector<ServerModelRow>& list, const std::string& key) const {
  std::vector<std::string> records;
  Qry_GetOrderData(records, 0, 1, key);
  for (const std::string& record : records) {
    const std::vector<std::string> f = Fields(record);
    if (f.size() < 43) continue;
    ServerModelRow row;
    row.strCode = f[5];
    row.strName = f[6];
    row.strModelName = f[7];
    for (std::size_t i = 8; i <= 42; ++i) row.fields.push_back(Whole(f[i]));
    list.push_back(std::move(row));
  }
}

void CMirrordeskServerData::Qry_ParseUserCurve(std::vector<ServerCurvePoint>& list, const std::string& key) const {
  std::vector<std::string> records;
  Qry_GetOrderData(records, 0, 4, key);
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    const std::vector<std::string> f = Fields(*it);
    if (f.size() < 5) continue;
    list.push_back({Str_ToDouble(f[4]), Whole(f[3])});
  }
}

void CMirrordeskServerData::Qry_ParseCurve() {
  std::vector<ServerCurvePoint> points;
  Qry_ParseUserCurve(points, "");
  if (points.empty()) points.push_back({0, m_now()});
  std::map<std::string, double> byDate;
  for (const ServerCurvePoint& p : points) byDate[DateText(p.time)] = p.amount;
  std::lock_guard hold(m_lock);
  m_currentAmount = points.back().amount;
  m_curve = std::move(points);
  m_curveByDate = std::move(byDate);
  m_curveRefresh = true;
}

std::vector<ServerCurvePoint> CMirrordeskServerData::Curve() const {
  std::lock_guard hold(m_lock);
  return m_curve;
}

std::map<std::string, double> CMirrordeskServerData::CurveByDate() const {
  std::lock_guard hold(m_lock);
  return m_curveByDate;
}

double CMirrordeskServerData::CurrentAmount() const {
  std::lock_guard hold(m_lock);
  return m_currentAmount;
}

bool CMirrordeskServerData::TakeCurveRefresh() {
  std::lock_guard hold(m_lock);
  return std::exchange(m_curveRefresh, false);
}
