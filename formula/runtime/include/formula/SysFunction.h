// The host bridge: the one path from a running formula to its host.
//
// The host owns one SysFunction per process and installs its table of four
// callbacks with SetExternFun before any formula is created; every formula
// object keeps a pointer to that object (m_SysFunPtr) and reads the table at
// each call, so a table installed later is seen at once. Each operation
// below is one call of one table entry with a fixed code. Texts are passed
// as pointers to the bridge's own copy, valid for the call only: the host
// copies what it keeps.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "formula/public.h"

// Entry [0]: value of line "indicator@line" `bar` points back from the newest.
using GetIndicatorValueFun = Numeric (*)(const char* name, int bar, int policyId);
// Entry [1]: place an order; above 0 when the host placed it.
using TradeOrderFun = Bool (*)(const char* code, SIGNAL_KIND kind, int lots, double price, int policyId);
// Entry [2]: a handle code with its data (a TradeHandleRecord, or a text for sounds).
using TradeHandleFun = double (*)(int code, const void* data);
// Entry [3]: an account, quote or position query.
using TradeQueryFun = double (*)(const char* code, int number, int queryType);

// The host callback table, one typed pointer per EXTERN_FUN_ENUM entry.
struct ExternFunTable {
  GetIndicatorValueFun getIndicatorValue = nullptr;  // FUN_GetIndicatorValue
  TradeOrderFun tradeOrder = nullptr;                // FUN_TradeOrder
  TradeHandleFun tradeHandleFun = nullptr;           // FUN_TradeHandleFun
  TradeQueryFun tradeQuery = nullptr;                // FUN_Trade_Query
};
using SysPf = const ExternFunTable*;

// printf-style formatting into a text of any length.
std::string Formula_FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Debugger output of the desktop build (order traces, plot-data warnings):
// written to the error stream only while the environment variable
// SUITE_DEBUG_TRACE is set, as the host's own traces are; otherwise dropped, so
// live strategies do not queue on one stream for lines nobody reads.
void Formula_DebugTrace(const std::string& text);
// Whether debugger output is shown now: a trace is made only when it is.
bool Formula_DebugTraceOn();
// A text made safe as one field of a "|"-separated drawing record: every "|"
// becomes a full-width "｜", so the record keeps its fields.
std::string Formula_RecordField(const std::string& text);

// The host's answer to a query it does not serve.
inline constexpr double kNoHostValue = -920;

// The host's number of a run-time query (-1 when the host serves none): the
// desktop host numbers its queries by a table of its own, which differs from
// TradeQueryType; the phone build sends TradeQueryType's numbers as they stand.
int HostQueryCode(TradeQueryType type);

class SysFunction {
 public:
  std::vector<int> m_errorIdVec;
  SysPf Fun_Array_Ptr = nullptr;
  std::map<std::string, int> m_hostMap;                           // kept for the strategy host
  std::map<std::string, std::vector<double>> m_namedSeriesMap;   // series published by name

  SysFunction() { ClearError(); }

  void SetExternFun(SysPf table) { Fun_Array_Ptr = table; }

  // Entry [0].
  Numeric GetIndicatorValue(const std::string& name, int index, int policyId);

  // Entry [1] with LONG_BUY, LONG_SELL, SHORT_BUY, SHORT_SELL.
  int Buy(const std::string& code, int policyId, int count, double price);
  int Sell(const std::string& code, int policyId, int count, double price);
  int SellShort(const std::string& code, int policyId, int count, double price);
  int BuyToCover(const std::string& code, int policyId, int count, double price);

  // Entry [3] queries.
  Numeric A_FreeMargin(const std::string& code, int policyId);
  Numeric A_TotalPosition(const std::string& code, int policyId);
  Numeric A_TodayBuyPosition(const std::string& code, int policyId);
  Numeric A_TodaySellPosition(const std::string& code, int policyId);
  Numeric A_BuyPosition(const std::string& code, int policyId);
  Numeric A_SellPosition(const std::string& code, int policyId);
  Numeric A_BuyAvgPrice(const std::string& code, int policyId);
  Numeric A_SellAvgPrice(const std::string& code, int policyId);
  Numeric Q_UpdateLogicTrade(const std::string& code, int policyId);
  Numeric A_CurrentEquity();
  Numeric A_BuyProfitLoss(const std::string& code);
  Numeric A_SellProfitLoss(const std::string& code);
  Numeric Q_AskPrice(const std::string& code, Integer nIndex);
  Numeric Q_BidPrice(const std::string& code, Integer nIndex);
  Numeric Q_Last(const std::string& code, Integer nIndex);
  Numeric Q_LastVol(const std::string& code, Integer nIndex);
  Numeric Q_AskVol(const std::string& code, Integer nIndex);
  Numeric Q_BidVol(const std::string& code, Integer nIndex);
  Integer BarsSinceEntry(const std::string& code, Integer nIndex);
  // The raw query: entry [3] with the run-time's query code mapped to the host's table.
  Numeric Query(const std::string& code, int number, TradeQueryType type);

  // Entry [2].
  int Sound(const std::string& soundName);
  void Alert(const std::string& text);
  double TradeHandle(int code, const TradeHandleRecord& record);
  // Entry [3] with query 43: clear the strategy's position at the host.
  void ClearPolicyPosition(int policyId);

  // Stick record (kind 1) for the chart. `sequence` is the caller's drawing
  // sequence number; it grows by one on every call, sent or not.
  void DrawStickLine(int policyId, bool first, bool second, int colour, int width, int unused, double barTime,
                     double price1, double price2, int& sequence);

  // Kind 3: a text marker at a bar and price.
  void DrawMarkText(int policyId, int colour, int itemId, double barTime, const std::string& text, double price,
                    int& sequence);
  // Kind 2: the style of an output line; returns 1.
  int SetLineStyle(int policyId, int first, int second, int flag, const std::string& name);
  // Kind 0: a candle at a bar.
  void DrawKLine(int policyId, int unused, int colour, bool flag, double barTime, double high, double low,
                 double open, double close, int& sequence);
  // A picture file "<name>.png" at a bar and price (a kind 3 record).
  void DrawPicture(int policyId, double barTime, const std::string& name, double price, int& sequence);

  Numeric IIF(Bool condition, Numeric a, Numeric b) { return condition != 0 ? a : b; }

  void SetError(int id) { m_errorIdVec.push_back(id); }
  std::vector<int>& GetError() { return m_errorIdVec; }
  void ClearError() { m_errorIdVec.clear(); }

  Numeric GrossProfit() { return 0.0; }
  Numeric GrossLoss() { return 0.0; }
  Numeric NetProfit() { return 0.0; }
  Numeric PositionProfit() { return 0.0; }
  Numeric Portfolio_UsedMargin() { return 0; }

  // The look-ahead data of one data entry: rewrite the series "C_<id>",
  // "H_<id>" and "L_<id>" with one value per bar, in bar order. Series of
  // other ids keep their values.
  void PublishKBarSeries(int id, const std::vector<TickValue>& bars);
};
