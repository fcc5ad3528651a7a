// The strategy report record: the report statistics on the running net
// result, with the record's own texts (highest result and streak ratios).
#include "reports/policy_report.h"

#include "foundation/text.h"
#include "foundation/timeutil.h"

// Turns a list of trades into a strategy report: statistics, display texts, two curves and the
// rows of a trade table. CalPolicyReport works out the figures, applies the fees, derives the
// ratios and spreads the texts over the record by fixed position. BuildPolicyTradeRows reads the
// pairs and price decimals which that call left in the result, so it needs the same trades in the
// same order. Texts hands the record out as one flat list whose order is its own, not that of the
// source texts.
std::vector<std::string> PolicyReportRecord::Texts() const {
  return {strFormulaName,   strCode,          strCycle,          strTimeZone,         strMaxProfit,
          strDynOrStatic,   strStartTime,     strInitMoney,      strFinalMoney,       strGoodsPL,
          strPoundage,      strTradeDayNum,   strTradeTimeNum,   strTradeHandNum,     strTotalTurnover,
          strProfitPenNum,  strLossPenNum,    strWinRate,        strProfitMoney,      strLossMoney,
          strPLRate,        strSharpeRatio,   strDayPL,          strPenPL,            strYearYR,
          strTotalYR,       strMaxSingleProfit, strMaxSingleLoss, strMaxSerBackprobe, strMaxBackprobeMoney,
          strMaxSpTS,       strMaxSpTE,       strMaxSerProfit,   strMaxPosHandNum,    strMaxPosRatio,
          strMaxCapital,    strMinCapital,    strReserved1};
}

bool CalPolicyReport(std::vector<TradeType>& trades, const PolicyReportInput& input, const ContractFacts& facts,
                     PolicyReportResult& result) {
  // Cleared first, so a caller who reuses one result finds no leftovers, not even when the list is
  // empty and the call returns false.
  result = PolicyReportResult{};
  if (trades.empty()) return false;
  result.figures = CalReportFigures(trades, facts);
  // The fees are applied before DeriveFigures reads the figures; swapped, the ratios would miss
  // whatever ApplyFees changes.
  ApplyFees(trades, result.figures);
  FigureRules rules;
  rules.capital = input.capital;
  rules.start = input.start;
  rules.end = input.end;
  result.derived = DeriveFigures(result.figures, rules);
  const DerivedFigures& d = result.derived;

  ReportTextForm form;
  form.strategyName = input.strategyName;
  form.contractCode = trades.front().strCode;
  // A text given by the caller wins; the value and unit are spelled out only when it is empty.
  form.cycleText = input.cycleText.empty() ? CycleText(input.cycleValue, input.cycleUnit) : input.cycleText;
  form.capitalAsMoney = input.evaluationProgram;
  form.dateTextType = input.evaluationProgram ? 1 : 0;
  result.values = ReportTexts(result.figures, d, rules, form);
  // Read by position up to v[34], so a change in the order or length of ReportTexts has to be
  // followed here.
  const std::vector<std::string>& v = result.values;
  result.startText = v[3];
  result.endText = v[4];

  PolicyReportRecord& r = result.record;
  r.strFormulaName = v[0];
  r.strCode = v[1];
  r.strCycle = v[2];
  r.strTimeZone = input.periodText;
  // This ratio and the streak ratio below come from the derived figures, not from the text list.
  r.strMaxProfit = ReportPercentText(d.highRatio);
  r.strDynOrStatic = input.dataMode;
  r.strStartTime = input.runStartTime;
  r.strInitMoney = v[5];
  r.strFinalMoney = v[6];
  r.strGoodsPL = v[7];
  r.strPoundage = v[8];
  r.strTradeDayNum = v[9];
  r.strTradeTimeNum = v[10];
  r.strTradeHandNum = v[11];
  r.strTotalTurnover = v[12];
  r.strProfitPenNum = v[13];
  r.strLossPenNum = v[14];
  r.strWinRate = v[15];
  r.strProfitMoney = v[16];
  r.strLossMoney = v[17];
  r.strPLRate = v[18];
  r.strSharpeRatio = v[19];
  r.strDayPL = v[20];
  r.strPenPL = v[21];
  r.strYearYR = v[22];
  r.strTotalYR = v[23];
  r.strReserved1 = v[24];
  r.strMaxSingleProfit = v[25];
  r.strMaxSingleLoss = v[26];
  r.strMaxSerBackprobe = v[27];
  r.strMaxSpTS = v[28];
  r.strMaxSpTE = v[29];
  r.strMaxBackprobeMoney = v[30];
  r.strMaxPosHandNum = v[31];
  r.strMaxPosRatio = v[32];
  r.strMaxCapital = v[33];
  r.strMinCapital = v[34];
  r.strMaxSerProfit = ReportPercentText(d.streakRatio);

  for (const CloseFigure& c : result.figures.closes) {
    result.curve.push_back({c.runningNet, WholeSeconds(c.time)});
    result.closeResults.push_back({c.net, WholeSeconds(c.time)});
  }
  // One pair per trade row; BuildPolicyTradeRows looks them up by the trade's index.
  result.pairs.reserve(trades.size());
  for (const TradeRowFigure& row : result.figures.rows) result.pairs.emplace_back(row.cumPoints, row.cumGross);
  result.priceDecimals = facts.Terms(trades.front().strCode).priceDecimals;
  return true;
}

std::vector<PolicyTradeRow> BuildPolicyTradeRows(const std::vector<TradeType>& trades,
                                                 const PolicyReportResult& result) {
  const int decimals = result.priceDecimals;
  const std::size_t n = trades.size();
  std::vector<PolicyTradeRow> rows;
  rows.reserve(n);
  // Last trade first. The test comes before the decrement, so the unsigned k stops at 0 and an
  // empty list gives no row. With three trades k runs 2, 1, 0 and the numbers n - k read 1, 2, 3.
  for (std::size_t k = n; k-- > 0;) {
    const TradeType& t = trades[k];
    const int kind = t.direction;
    // A trade past the end of pairs shows 0 for both running values.
    const auto pair = k < result.pairs.size() ? result.pairs[k] : std::pair<double, double>{0, 0};
    PolicyTradeRow row;
    row[0] = Str_Format("%d", static_cast<int>(n - k));
    row[1] = t.strCode;
    // Other kinds are no trades: they show neither side nor effect.
    row[2] = kind == SHORT_BUY || kind == LONG_SELL ? "卖" : kind == SHORT_SELL || kind == LONG_BUY ? "买" : "";
    // The side alone does not tell the effect: SHORT_BUY reads 卖 and 开, SHORT_SELL reads 买 and 平.
    row[3] = kind == SHORT_BUY || kind == LONG_BUY ? "开" : kind == SHORT_SELL || kind == LONG_SELL ? "平" : "";
    row[4] = Str_DoubleToString(decimals, t.price);
    row[5] = Str_Format("%d", t.vol);
    row[6] = Str_Format("%.2f", t.fee);
    row[7] = Str_DoubleToString(decimals, pair.first);
    row[8] = Str_DoubleToString(decimals, pair.second);
    row[9] = Time_TimeToString(WholeSeconds(t.tradeTime), 0);
    rows.push_back(std::move(row));
  }
  return rows;
}
