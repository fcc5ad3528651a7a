// What the business server keeps of the platform accounts, turned into the
// records the registry and the main window use: the CTP account a platform
// account is bound to, and an account's trades, working orders, running
// strategies ("models") and money curve. Every request goes through one
// fetch (a GET of a path with its query, the answer text or "" when it
// failed), so tests answer it themselves. Values put into a query are
// percent-encoded; a value holding "|", "&" or "#" (the server splits its key
// on "|") is refused: nothing is asked and the answer counts as empty.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// One trade row (columns "合约", "名称", "买卖", "开平", "价格", "手数",
// "手续费", "下单时间", "报单时间", "成交时间", "报单号", "成交号", "条件"), its status "已成交".
struct ServerTradeRow {
  std::string strCode, strName, strDirect, strOffset, strPrice, strVol, strCommission, strOrderTime, strReportTime,
      strTradeTime, strReportNo, strTradeNo, strCondition, strStatus;
};

// One working order (columns "合约", "名称", "买卖", "开平", "价格", "手数",
// "有效期", "条件", "状况", "报单时间").
struct ServerOrderRow {
  std::string strCode, strName, strDirect, strOffset, strPrice, strVol, strValidity, strCondition, strStatus,
      strReportTime;
};

// One running strategy (fields 5 to 42 of its record); `Cells` gives the
// columns "合约", "名称", "模型编号", "模型名", "仓位", "周期", "状况", "提示",
// "启动时间", "交易时段", "清仓时间".
struct ServerModelRow {
  std::string strCode, strName, strModelNo, strModelName;
  std::vector<std::int64_t> fields;  // fields 8 to 42 as numbers (index 0 is field 8)
  std::int64_t Field(int index) const;
  std::vector<std::string> Cells() const;
};

struct ServerCurvePoint {
  double amount = 0;
  std::int64_t time = 0;  // seconds since 1970
};

// The side and offset texts of a trade or order code: 1 "卖"/"开空", 2 "买"/
// ("平空" when closing today, else "平昨空"), 3 "买"/"开多", 4 "卖"/("平多" or
// "平昨多"), 5 "警告" twice; other codes leave both as they were.
void Trade_TypeToText(int type, bool closeToday, std::string& side, std::string& offset);

// "%04d-%02d-%02d %02d:%02d:%02d" of a moment, local time.
std::string Mirrordesk_TimeText(std::int64_t seconds);

class CMirrordeskServerData {
 public:
  using Fetch = std::function<std::string(const std::string& pathAndQuery)>;
  // `programUserId`: the platform user the program runs for.
  CMirrordeskServerData(Fetch fetch, std::string programUserId, std::function<std::int64_t()> now = {});

  const std::string& ProgramUserId() const { return m_programUserId; }

  // "login/firmLogin.ashx?appKey=<id>": field 0 the server, field 1 the CTP
  // id (the id itself when it begins with "B"); true only for exactly three
  // fields with a non-zero whole number in field 2. An empty answer: false,
  // the outputs as they were.
  bool Qry_GetBindAccount(const std::string& qrxId, std::string& ctpId, std::string& serverName) const;
  // The program user's: an id beginning with "M" is itself on "Quarrix模拟".
  bool Qry_GetUserBindAccount(std::string& ctpId, std::string& serverName) const;
  // The raw records: type 0 "trade/getorder.ashx?appKey=<user>|2|<count>",
  // else "trade/GetOrderMa.ashx?appkey=<user>|<type>"; the texts of "data".
  // An empty user asks for the program user.
  void Qry_GetOrderData(std::vector<std::string>& list, int count, int type, const std::string& user) const;

  // The parsers; an empty key is the program user.
  void Qry_ParseTrades(std::vector<ServerTradeRow>& list, const std::string& key) const;
  void Qry_ParseOrders(std::vector<ServerOrderRow>& list, const std::string& key) const;
  void Qry_ParseModels(std::vector<ServerModelRow>& list, const std::string& key) const;
  void Qry_ParseUserCurve(std::vector<ServerCurvePoint>& list, const std::string& key) const;
  // The program user's curve, kept for the profit-curve window (one point of
  // 0 at now when the server has none); raises the refresh flag.
  void Qry_ParseCurve();

  std::vector<ServerCurvePoint> Curve() const;
  std::map<std::string, double> CurveByDate() const;
  double CurrentAmount() const;
  // True once after each Qry_ParseCurve.
  bool TakeCurveRefresh();

 private:
  std::string Get(const std::string& path, const std::vector<std::string>& values) const;

  Fetch m_fetch;
  std::string m_programUserId;
  std::function<std::int64_t()> m_now;
  mutable std::mutex m_lock;
  std::vector<ServerCurvePoint> m_curve;
  std::map<std::string, double> m_curveByDate;
  double m_currentAmount = 0;
  bool m_curveRefresh = false;
};
