// The evaluation report's pages: trade summary, trade analysis, periods,
// closing analysis and the paged asset detail, each computed from the report
// record alone and written as a JSON object.
#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <future>
#include <map>
#include <set>
#include <utility>

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "platform/json_text_writer.h"
#include "reports/evaluation_report.h"
#include "reports/report_stats.h"

namespace {

// Every quotient of the pages: 0 over a zero divisor, never NaN.
double Div(double a, double b) { return b == 0 ? 0 : a / b; }

std::string Text(double v) { return ReportFixed(v, 2); }
// Takes seconds: 5400 reads 1.50小时.
std::string Hours(double seconds) { return ReportFixed(seconds / 3600.0, 2) + "小时"; }
// Takes a fraction, not a percentage: 0.1234 reads 12.34%.
std::string Percent(double v) { return ReportFixed(v * 100.0, 2) + "%"; }
std::string Percent4(double v) { return ReportFixed(v * 100.0, 4) + "%"; }

// A trade as the statistics of the pages see it: a lot still open at the end
// is a trade of result 0 (a flat lot), also when the booking valued it at the
// last close for the trade table; `scratch` holds that form.
const ClosedTrade& PageView(const ReportRecord& record, const ClosedTrade& t, ClosedTrade& scratch) {
  // The returned reference is either the booked trade or scratch, so scratch must outlive it, and
  // the next call with the same scratch overwrites it. Side, lots, times, fees and opening net
  // value stay as booked.
  if (!t.held || !record.heldValued) return t;
  scratch = t;
  scratch.result = scratch.netResult = scratch.returnRate = 0;
  scratch.runningPoints = scratch.runningResult = scratch.runningNetResult = scratch.runningReturnRate = 0;
  scratch.netValueAfterClose = 0;
  return scratch;
}
std::string TimeText(std::int64_t t) { return Time_TimeToString(t, 0); }
double Hold(const ClosedTrade& t) { return static_cast<double>(t.closeTime - t.openTime); }

// Uses the local time zone, so the same second can fall in another month on a machine set to
// another zone. The C library counts years from 1900 and months from 0.
std::pair<int, int> YearMonth(std::int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1};
}

// The side is kept as the closing action, so 平多, closing a long, reads 多头; any other text reads
// 空头.
std::string SideText(const ClosedTrade& t) { return t.side == "平多" ? "多头" : "空头"; }

// The totals of one side, filled trade by trade. Add needs the trades in their booked order, since
// previous and the two run counters carry over from one to the next. maxWin stays at 0 or above,
// maxLoss at 0 or below.
struct SideFigures {
  int lots = 0;
  double net = 0;
  int winCount = 0;
  double winSum = 0;
  int winLots = 0;
  double maxWin = 0;
  int winRunLots = 0;
  int maxWinRun = 0;
  double winHold = 0;
  int lossCount = 0;
  double lossSum = 0;
  int lossLots = 0;
  double maxLoss = 0;
  int lossRunLots = 0;
  int maxLossRun = 0;
  double lossHold = 0;
  int flatLots = 0;
  double previous = 0;

  void Add(const ClosedTrade& t) {
    // Wins and losses are told apart by result, while net adds up netResult.
    const double r = t.result;
    lots += t.lots;
    net += t.netResult;
    // A zero result breaks a run here: the next win or loss starts a new one.
    if (previous >= 0 && r < 0) lossRunLots = 0;
    // Runs are counted in lots, not trades: wins of 2 and 3 lots in a row make a run of 5. With a
    // flat trade between them the second win starts again, and the longest run is 3.
    if (previous <= 0 && r > 0) winRunLots = 0;
    previous = r;
    if (r > 0) {
      ++winCount;
      winSum += r;
      winLots += t.lots;
      maxWin = std::max(maxWin, r);
      winRunLots += t.lots;
      maxWinRun = std::max(maxWinRun, winRunLots);
      winHold += Hold(t);
    } else if (r < 0) {
      ++lossCount;
      lossSum += r;
      lossLots += t.lots;
      maxLoss = std::min(maxLoss, r);
      lossRunLots += t.lots;
      maxLossRun = std::max(maxLossRun, lossRunLots);
      lossHold += Hold(t);
    } else {
      flatLots += t.lots;
    }
  }
};

// Sums are added and extremes compared, so the longest run of all trades is the longer of the two
// sides' runs, not one that crosses sides: a long win of 2 lots followed by a short win of 3 gives
// 3. The run counters and previous are left at 0, so the combined figures are for reading, not for
// adding more trades.
SideFigures Combine(const SideFigures& a, const SideFigures& b) {
  SideFigures all;
  all.lots = a.lots + b.lots;
  all.net = a.net + b.net;
  all.winSum = a.winSum + b.winSum;
  all.winLots = a.winLots + b.winLots;
  all.winCount = a.winCount + b.winCount;
  all.winHold = a.winHold + b.winHold;
  all.lossSum = a.lossSum + b.lossSum;
  all.lossLots = a.lossLots + b.lossLots;
  all.lossCount = a.lossCount + b.lossCount;
  all.lossHold = a.lossHold + b.lossHold;
  all.flatLots = a.flatLots + b.flatLots;
  all.maxWin = std::max(a.maxWin, b.maxWin);
  all.maxLoss = std::min(a.maxLoss, b.maxLoss);
  all.maxWinRun = std::max(a.maxWinRun, b.maxWinRun);
  all.maxLossRun = std::max(a.maxLossRun, b.maxLossRun);
  return all;
}

}  // namespace

double EvaluationReport::SharpeRatio(const std::vector<double>& values) {
  const std::size_t n = values.size();
  // One value has no sample deviation: n - 1 would be 0.
  if (n < 2) return 0;
  double sum = 0;
  for (double v : values) sum += v;
  const double mean = sum / static_cast<double>(n);
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  // The sample form: returns of 0.01 and 0.03 have a mean of 0.02 and a deviation of 0.01414, so
  // the ratio is 1.41. Nothing is scaled to a year.
  const double deviation = std::sqrt(squares / static_cast<double>(n - 1));
  // Equal values leave a deviation of rounding noise only; that is no
  // deviation, not a ratio of 1e15.
  return deviation <= 1e-12 * std::fabs(mean) ? 0 : mean / deviation;
}

// Walks the trades once, in order, and gathers three things together: the figures of each side,
// the returns for the Sharpe ratio and the deepest losing run. The members are then written from
// those. Each trade adds one return, so a lot that PageView shows as flat adds a 0 to the ratio's
// values.
bool EvaluationReport::BuildSummaryPage(const ReportRecord& record, Json::Value& page) {
  SideFigures longSide, shortSide;
  double totalHold = 0;
  std::vector<double> returns;
  // The drawdown walks the losing runs of all trades; a zero result neither
  // starts nor ends a run there.
  double previous = 0, runSum = 0, drawdown = 0, drawdownPeak = 0;
  std::int64_t runStart = 0, drawdownTime = 0;
  // The base for losses that come before the first win; after that, a loss following a win sets it
  // anew below.
  double runPeak = record.closedTrades.empty() ? 0 : record.closedTrades.front().netValueAtOpen;
  ClosedTrade scratch;
  for (const ClosedTrade& booked : record.closedTrades) {
    const ClosedTrade& t = PageView(record, booked, scratch);
    (t.side == "平多" ? longSide : shortSide).Add(t);
    totalHold += Hold(t);
    returns.push_back(t.returnRate);
    const double r = t.result;
    // A loss right after a win opens a new losing run. Results of 5, -3, -4, 2, -6 give sums of -3
    // and -7, then a fresh -6, so the drawdown is -7, dated at the close of the -3 trade.
    if (previous > 0 && r < 0) {
      runSum = 0;
      runStart = t.closeTime;
      runPeak = t.netValueAtOpen;
    }
    previous = r;
    if (r < 0) {
      // 0 stands for no start noted yet, as when the first losses come before any win.
      if (runStart == 0) runStart = t.closeTime;
      runSum += r;
      // Strictly deeper, so of two equal drawdowns the earlier keeps its time and peak.
      if (runSum < drawdown) {
        drawdown = runSum;
        drawdownTime = runStart;
        drawdownPeak = runPeak;
      }
    }
  }
  const SideFigures all = Combine(longSide, shortSide);

  // Calls value for all trades, longs and shorts. Being generic it takes functions that return
  // text as well as those that return a number, and each cell gets the JSON type of what comes
  // back.
  auto row = [&](const char* key, auto value) {
    Json::Value cells(Json::objectValue);
    cells["全部交易"] = value(all);
    cells["多头"] = value(longSide);
    cells["空头"] = value(shortSide);
    page[key] = cells;
  };
  // Per lot; a side without winning lots gives 0 through Div.
  auto avgWin = [](const SideFigures& g) { return Div(g.winSum, g.winLots); };
  auto avgLoss = [](const SideFigures& g) { return Div(g.lossSum, g.lossLots); };
  row("净利润", [](const SideFigures& g) { return Text(g.net); });
  row("总盈利", [](const SideFigures& g) { return Text(g.winSum); });
  row("总亏损", [](const SideFigures& g) { return Text(g.lossSum); });
  // Ratios of a profit to a loss read positive, "3.80 : 1".
  row("总盈利/总亏损", [](const SideFigures& g) { return ReportRatioText(g.winSum, g.lossSum); });
  row("交易手数", [](const SideFigures& g) { return g.lots; });
  row("盈利比率", [](const SideFigures& g) { return Text(Div(g.winLots, g.lots)); });
  row("盈利手数", [](const SideFigures& g) { return g.winLots; });
  row("亏损手数", [](const SideFigures& g) { return g.lossLots; });
  row("持平手数", [](const SideFigures& g) { return g.flatLots; });
  row("平均利润", [](const SideFigures& g) { return Text(Div(g.net, g.winLots)); });
  row("平均盈利", [&](const SideFigures& g) { return Text(avgWin(g)); });
  row("平均亏损", [&](const SideFigures& g) { return Text(avgLoss(g)); });
  row("平均盈利/平均亏损", [&](const SideFigures& g) { return ReportRatioText(avgWin(g), avgLoss(g)); });
  row("最大盈利", [](const SideFigures& g) { return Text(g.maxWin); });
  row("最大亏损", [](const SideFigures& g) { return Text(g.maxLoss); });
  row("最大盈利/总盈利", [](const SideFigures& g) { return Text(Div(g.maxWin, g.winSum)); });
  row("最大亏损/总亏损", [](const SideFigures& g) { return Text(Div(g.maxLoss, g.lossSum)); });
  // The net result over the size of the largest loss: its sign is the net's.
  row("净利润/最大亏损", [](const SideFigures& g) { return Text(Div(g.net, std::fabs(g.maxLoss))); });
  row("最大连续盈利手数", [](const SideFigures& g) { return g.maxWinRun; });
  row("最大连续亏损手数", [](const SideFigures& g) { return g.maxLossRun; });
  // Holding times are averaged over trades, unlike the averages above, which divide by lots.
  row("平均盈利周期", [](const SideFigures& g) { return Hours(Div(g.winHold, g.winCount)); });
  row("平均亏损周期", [](const SideFigures& g) { return Hours(Div(g.lossHold, g.lossCount)); });

  page["交易成本合计"] = Text(record.fees);
  // The base is the net value at the first trade's opening. The empty case stands apart because
  // front() needs an element.
  page["收益率"] = record.closedTrades.empty()
                       ? std::string("0.00%")
                       : Percent(Div(all.net, record.closedTrades.front().netValueAtOpen));
  page["夏普比率"] = Text(SharpeRatio(returns));
  page["总交易时间"] = Hours(totalHold);
  Json::Value dd(Json::objectValue);
  // A plain number, 0 or negative, where the other three members are texts.
  dd["回撤值"] = drawdown;
  dd["发生时间"] = drawdownTime == 0 ? std::string("--") : TimeText(drawdownTime);
  dd["回撤值/前期高点"] = Percent(Div(drawdown, drawdownPeak));
  // Shown without a sign: a closed result of 500 or of -500 over a drawdown of -200 reads 250.00%.
  // With no drawdown Div makes it 0.00%.
  dd["净利润/回撤值"] = Percent(std::fabs(Div(record.closedResult, std::fabs(drawdown))));
  page["最大资产回撤值"] = dd;
  return true;
}

// One pass over the trades that serves both BuildAnalysisPage and WriteAnalysisPage, so the JSON
// tree and the written text carry the same figures. The totals come back as JSON, the winning and
// losing runs as plain records that each caller writes in its own way.
EvaluationReport::AnalysisParts EvaluationReport::AnalysisPageParts(const ReportRecord& record) {
  AnalysisParts parts;
  Json::Value& page = parts.totals;
  page = Json::Value(Json::objectValue);
  int lotsAll = 0, winLots = 0, lossLots = 0, winCount = 0, lossCount = 0;
  double grossAll = 0, totalHold = 0, winHold = 0, lossHold = 0, winSum = 0, lossSum = 0;
  // These run sums are money, where the summary page counts its runs in lots.
  double winRunSum = 0, lossRunSum = 0, maxWinRun = 0, minLossRun = 0, maxWin = 0, maxLoss = 0;
  double previous = 0;
  std::vector<StreakRecord>& wins = parts.wins;
  std::vector<StreakRecord>& losses = parts.losses;
  ClosedTrade scratch;
  for (const ClosedTrade& booked : record.closedTrades) {
    const ClosedTrade& t = PageView(record, booked, scratch);
    const double r = t.result;
    lotsAll += t.lots;
    grossAll += r;
    totalHold += Hold(t);
    // A win right after a loss ends the losing run and opens a winning one. The ended run notes
    // this trade's result per lot as its next: a win of 300 on 3 lots gives 100.
    if (previous < 0 && r > 0) {
      winRunSum = 0;
      if (!losses.empty()) losses.back().next = Div(r, t.lots);
      wins.emplace_back();
    } else if (previous > 0 && r < 0) {
      lossRunSum = 0;
      if (!wins.empty()) wins.back().next = Div(r, t.lots);
      losses.emplace_back();
    }
    previous = r;
    if (r > 0) {
      winHold += Hold(t);
      ++winCount;
      winLots += t.lots;
      winSum += r;
      winRunSum += r;
      maxWinRun = std::max(maxWinRun, winRunSum);
      maxWin = std::max(maxWin, r);
      // Without a loss before it the branch above opened no record, so the first win opens one
      // here.
      if (wins.empty()) wins.emplace_back();
      StreakRecord& run = wins.back();
      ++run.trades;
      run.lots += t.lots;
      // Money per lot of the run so far. Each trade overwrites it, so the last one leaves the
      // run's average: wins of 100 on 1 lot and 200 on 2 lots end at 300 / 3 = 100.
      run.average = Div(winRunSum, run.lots);
    } else if (r < 0) {
      lossHold += Hold(t);
      ++lossCount;
      lossLots += t.lots;
      lossSum += r;
      lossRunSum += r;
      minLossRun = std::min(minLossRun, lossRunSum);
      maxLoss = std::min(maxLoss, r);
      if (losses.empty()) losses.emplace_back();
      StreakRecord& run = losses.back();
      ++run.trades;
      run.lots += t.lots;
      run.average = Div(lossRunSum, run.lots);
    }
  }

  auto three = [](Json::Value a, Json::Value w, Json::Value l) {
    Json::Value v(Json::objectValue);
    v["全部交易"] = std::move(a);
    v["盈利交易"] = std::move(w);
    v["亏损交易"] = std::move(l);
    return v;
  };
  auto two = [](Json::Value w, Json::Value l) {
    Json::Value v(Json::objectValue);
    v["盈利"] = std::move(w);
    v["亏损"] = std::move(l);
    return v;
  };
  Json::Value trades(Json::objectValue);
  trades["交易手数"] = three(lotsAll, winLots, lossLots);
  trades["平均利润"] = three(Text(Div(grossAll, lotsAll)), Text(Div(winSum, winLots)), Text(Div(lossSum, lossLots)));
  trades["平均持仓周期"] = three(Hours(Div(totalHold, winCount + lossCount)), Hours(Div(winHold, winCount)),
                                 Hours(Div(lossHold, lossCount)));
  page["交易分析"] = std::move(trades);

  Json::Value results(Json::objectValue);
  results["最大交易盈亏"] = two(Text(maxWin), Text(maxLoss));
  // Both parts of the loss quotient are negative, so the share comes out positive: -50 of -200
  // reads 25.00%.
  results["最大交易盈亏/总盈亏"] = two(Percent(Div(maxWin, winSum)), Percent(Div(maxLoss, lossSum)));
  results["最大连续盈亏"] = two(Text(maxWinRun), Text(minLossRun));
  results["最大连续盈亏/总盈亏"] = two(Percent(Div(maxWinRun, winSum)), Percent(Div(minLossRun, lossSum)));
  page["盈亏分析"] = std::move(results);
  return parts;
}

// A name's position is its meaning: lots, trades, average, next. BuildAnalysisPage fills by these
// positions and WriteAnalysisPage switches on them, so a reordering has to be made in all three
// places.
const std::array<const char*, 4>& EvaluationReport::StreakKeys(bool wins) {
  static const std::array<const char*, 4> kWins = {"连续盈利手数", "出现次数", "平均盈利", "下一笔平均亏损"};
  static const std::array<const char*, 4> kLosses = {"连续亏损手数", "出现次数", "平均亏损", "下一笔平均盈利"};
  return wins ? kWins : kLosses;
}

// Builds the page as a JSON tree, while WriteAnalysisPage puts the same members straight into
// text. A member added to one has to be added to the other.
bool EvaluationReport::BuildAnalysisPage(const ReportRecord& record, Json::Value& page) {
  AnalysisParts parts = AnalysisPageParts(record);
  for (const char* key : {"交易分析", "盈亏分析"}) page[key] = std::move(parts.totals[key]);
  auto runs = [](const std::vector<StreakRecord>& list, const std::array<const char*, 4>& keys) {
    Json::Value array(Json::arrayValue);
    for (const StreakRecord& s : list) {
      Json::Value e(Json::objectValue);
      e[keys[0]] = s.lots;
      e[keys[1]] = s.trades;
      e[keys[2]] = Text(s.average);
      e[keys[3]] = Text(s.next);
      array.append(std::move(e));
    }
    return array;
  };
  Json::Value both(Json::objectValue);
  both["盈利"] = runs(parts.wins, StreakKeys(true));
  both["亏损"] = runs(parts.losses, StreakKeys(false));
  page["连续盈亏分析"] = std::move(both);
  return true;
}

// Writes the page without building a tree for the runs. No JSON object sorts these members, so
// their order is settled here: the runs' fields follow an order worked out once, and the outer
// members are written in byte order by hand.
void EvaluationReport::WriteAnalysisPage(const ReportRecord& record, plat::JsonTextWriter& out) {
  const AnalysisParts parts = AnalysisPageParts(record);
  // Each run's fields in the order jsoncpp keeps them (their bytes' order).
  const auto order = [](bool wins) {
    const auto& keys = StreakKeys(wins);
    const std::string_view views[] = {keys[0], keys[1], keys[2], keys[3]};
    // Holds positions, not names: its k-th entry says which of the four fields comes k-th in the
    // output.
    const std::vector<std::size_t> sorted = plat::JsonKeyOrder(views);
    std::array<std::size_t, 4> fixed{};
    std::copy(sorted.begin(), sorted.end(), fixed.begin());
    return fixed;
  };
  static const std::array<std::size_t, 4> kWinOrder = order(true), kLossOrder = order(false);
  // The runs' member names quoted once for all runs.
  const auto quoted = [](bool wins) {
    std::array<std::string, 4> texts;
    for (std::size_t k = 0; k < texts.size(); ++k) plat::AppendJsoncppQuoted(texts[k], StreakKeys(wins)[k]);
    return texts;
  };
  static const std::array<std::string, 4> kWinKeys = quoted(true), kLossKeys = quoted(false);
  // The runs [from, to) of a list as the array's entries, ',' between them.
  const auto entries = [&](const std::vector<StreakRecord>& list, bool wins, std::size_t from, std::size_t to) {
    const auto& keys = wins ? kWinKeys : kLossKeys;
    const auto& fields = wins ? kWinOrder : kLossOrder;
    std::string text;
    text.reserve((to - from) * 128);
    // Each part writes into a string of its own and only reads the list, so parts can run at the
    // same time without a lock.
    plat::JsonTextWriter part(text);
    // Opened so that the writer puts the commas between the objects, but not closed here: the
    // caller joins the parts and writes the brackets. An empty range leaves only the bracket, and
    // so an empty text.
    part.BeginArray();
    char buffer[kReportFixedRoom + 1];
    for (std::size_t i = from; i < to; ++i) {
      const StreakRecord& s = list[i];
      part.BeginObject();
      for (std::size_t field : fields) {
        part.QuotedKey(keys[field]);
        switch (field) {
          case 0: part.Int(s.lots); break;
          case 1: part.Int(s.trades); break;
          case 2: part.String(std::string_view(buffer, ReportFixedTo(buffer, s.average, 2))); break;
          default: part.String(std::string_view(buffer, ReportFixedTo(buffer, s.next, 2))); break;
        }
      }
      part.EndObject();
    }
    return text.substr(1);  // without the '['
  };
  // A long run's lists are most of the page's bytes: made in parts side by
  // side (about 2,048 runs a part, at most 8 parts a list).
  using Parts = std::vector<std::future<std::string>>;
  const auto begin = [&](const std::vector<StreakRecord>& list, bool wins) {
    const std::size_t count = list.size();
    // 5000 runs give 2 parts, 20000 give 8 rather than 9, and fewer than 2048 still give one. A
    // single part is deferred: it runs in the calling thread when its result is asked for.
    const std::size_t pieces = std::clamp<std::size_t>(count / 2048, 1, 8);
    Parts made;
    // One part ends where the next begins, by the same formula: 5000 runs in 2 parts are [0, 2500)
    // and [2500, 5000).
    for (std::size_t k = 0; k < pieces; ++k)
      made.push_back(std::async(pieces == 1 ? std::launch::deferred : std::launch::async, entries, std::cref(list),
                                wins, k * count / pieces, (k + 1) * count / pieces));
    return made;
  };
  // Both lists are started before anything is written, so their parts overlap in time. The tasks
  // refer to the lists inside parts, which is declared earlier and so outlives the futures; the
  // future of an asynchronous task waits for it when destroyed.
  Parts lossParts = begin(parts.losses, false), winParts = begin(parts.wins, true);
  const auto runs = [&](Parts& made) {
    out.BeginArray();
    bool first = true;
    for (auto& part : made) {
      // Taken in list order, whichever part finishes first, so the runs stay in sequence.
      const std::string text = part.get();
      if (text.empty()) continue;
      // A part has commas only between its own runs, so the one between two parts is added here,
      // and none next to an empty part.
      if (!first) out.Out() += ',';
      out.Out() += text;
      first = false;
    }
    out.EndArray();
  };
  // The page's members in byte order: 交易分析, 盈亏分析, 连续盈亏分析; and
  // that page's 亏损 before 盈利.
  static_assert(std::string_view("交易分析") < std::string_view("盈亏分析") &&
                std::string_view("盈亏分析") < std::string_view("连续盈亏分析") &&
                std::string_view("亏损") < std::string_view("盈利"));
  out.BeginObject();
  for (const char* key : {"交易分析", "盈亏分析"}) {
    out.Key(key);
    plat::WriteJsonValue(parts.totals[key], out);
  }
  out.Key("连续盈亏分析");
  out.BeginObject();
  out.Key("亏损");
  runs(lossParts);
  out.Key("盈利");
  runs(winParts);
  out.EndObject();
  out.EndObject();
}

namespace {
// The month is not padded: March 2024 reads 2024-3. As map keys these compare as text, so 2024-10
// comes before 2024-3.
std::string MonthKeyText(std::pair<int, int> month) { return Str_Format("%04d-%d", month.first, month.second); }
}  // namespace

std::string EvaluationReport::MonthKey(std::int64_t t) { return MonthKeyText(YearMonth(t)); }

namespace {

// The sums of one period and the extremes of its floating result. best and worst start at 0, so a
// period without a floating gain shows 0 as its best, not its smallest loss. years holds the
// distinct years with a trade, the divisor of the monthly averages.
struct PeriodFigures {
  double net = 0;
  double cost = 0;
  double returnSum = 0;
  double best = 0;
  double worst = 0;
  double startValue = 0;  // the yearly return's base
  std::set<int> years;

  void AddTrade(const ClosedTrade& t) {
    net += t.netResult;
    cost += t.openFee + t.closeFee;
    returnSum += t.returnRate;
    // Set by the first trade whose opening net value is not 0 and kept from then on.
    if (startValue == 0) startValue = t.netValueAtOpen;
  }
  void AddFloat(double floating) {
    best = std::max(best, floating);
    worst = std::min(worst, floating);
  }
};

// The local year and month of times that come mostly in order: one look-up
// per month. The month found is kept with its first and last second (local
// midnights of its first day and of the next month's), checked by converting
// both back; where they do not convert back (an odd zone), one look-up per
// hour (zones whose hours start at whole UTC hours; any other looks each time
// up).
class LocalMonths {
 public:
  std::pair<int, int> Of(std::int64_t t) {
    // While KeepMonth has found no range, m_from equals m_to and this test fails for every t.
    if (t >= m_from && t < m_to) return m_month;
    if (m_hour != kNoHour && t >= m_hour && t - m_hour < 3600) return m_month;
    // Rounds down for times before 1970 as well: for t = -1 the remainder becomes 3599 and the
    // hour starts at -3600, where the plain remainder would round up to 0.
    const std::int64_t hour = t - ((t % 3600) + 3600) % 3600;
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    m_month = {tm.tm_year + 1900, tm.tm_mon + 1};
    // Kept only when the local minutes and seconds equal the offset within the UTC hour. In a zone
    // half an hour off, 10:00 UTC is 15:30 local, 1800 against 0; such an hour can straddle the
    // start of a local month, so it is not kept.
    m_hour = tm.tm_min * 60 + tm.tm_sec == t - hour ? hour : kNoHour;
    KeepMonth(tm.tm_year, tm.tm_mon);
    return m_month;
  }

 private:
  // The seconds [m_from, m_to) of the month, when both ends convert back to it.
  void KeepMonth(int year, int month) {
    // Emptied first, so that each early return below leaves no month range behind.
    m_from = m_to = 0;
    // mktime turns month 12 into January of the next year, which the call with month + 1 relies
    // on, and -1 in tm_isdst lets it work out summer time itself.
    auto midnight = [](int y, int m) {
      std::tm tm{};
      tm.tm_year = y;
      tm.tm_mon = m;
      tm.tm_mday = 1;
      tm.tm_isdst = -1;
      return static_cast<std::int64_t>(std::mktime(&tm));
    };
    auto monthOf = [](std::int64_t at) {
      std::time_t tt = static_cast<std::time_t>(at);
      std::tm tm{};
      localtime_r(&tt, &tm);
      return std::pair<int, int>{tm.tm_year, tm.tm_mon};
    };
    const std::int64_t from = midnight(year, month), to = midnight(year, month + 1);
    // mktime returns -1 on failure. Without a range Of falls back to the hour.
    if (from == -1 || to == -1 || to <= from) return;
    // Both edges are tested from both sides: the first and the last second must lie in the month,
    // the second before it and the one at its end must not.
    if (monthOf(from) != std::pair<int, int>{year, month} || monthOf(to - 1) != std::pair<int, int>{year, month} ||
        monthOf(from - 1) == std::pair<int, int>{year, month} || monthOf(to) == std::pair<int, int>{year, month})
      return;
    m_from = from;
    m_to = to;
  }

  // Not a multiple of 3600, so it cannot equal a real hour start.
  static constexpr std::int64_t kNoHour = 1;
  std::int64_t m_hour = kNoHour;
  std::int64_t m_from = 0, m_to = 0;
  std::pair<int, int> m_month;
};

// Trades (close time not 0) and floating points grouped by `keyOf` (year,
// month); only the groups that hold a trade are kept, ascending by key.
template <typename Key, typename KeyOf>
std::map<Key, PeriodFigures> GroupPeriods(const ReportRecord& record, KeyOf keyOf,
                                          const std::vector<FloatMonth>* floatMonths) {
  std::map<Key, PeriodFigures> groups;
  LocalMonths months;
  ClosedTrade scratch;
  std::pair<int, int> last{0, 0};
  // Points into the map; std::map does not move its elements on insertion, so the pointer stays
  // valid while other groups are added.
  PeriodFigures* group = nullptr;
  for (const ClosedTrade& booked : record.closedTrades) {
    const ClosedTrade& t = PageView(record, booked, scratch);
    if (t.closeTime == 0) continue;
    const std::pair<int, int> month = months.Of(t.closeTime);
    // The trades of a month come together: their group and year are noted
    // once.
    if (group == nullptr || month != last) {
      group = &groups[keyOf(month)];
      group->years.insert(month.first);
      last = month;
    }
    group->AddTrade(t);
  }
  // A point per bar: the points of one month share their group, and a run
  // of them gives its group its best and worst.
  std::vector<FloatMonth> own;
  // A caller that builds several lists passes the months in. Without them they are made in own,
  // which is declared outside this block because the pointer goes on using it.
  if (floatMonths == nullptr) {
    EvaluationReport::FloatMonths(record.floatingCurve, own);
    floatMonths = &own;
  }
  group = nullptr;
  // last still holds a month from the trades, so this flag forces the first search.
  bool looked = false;
  for (const FloatMonth& run : *floatMonths) {
    if (!looked || run.month != last) {
      // find and not operator[], so a month with floating points but no trade adds no group.
      const auto it = groups.find(keyOf(run.month));
      group = it == groups.end() ? nullptr : &it->second;
      last = run.month;
      looked = true;
    }
    if (group != nullptr) {
      // AddFloat tests its value against both extremes, so the best and the worst of a run do the
      // work of all its points: 50 and -20 stand for every value between them.
      group->AddFloat(run.best);
      group->AddFloat(run.worst);
    }
  }
  return groups;
}

}  // namespace

// Appends to out without clearing it. Each stretch of points in one month becomes one entry, so a
// month that comes up again later gets another entry; GroupPeriods merges them.
void EvaluationReport::FloatMonths(std::span<const FloatPoint> points, std::vector<FloatMonth>& out) {
  LocalMonths months;
  FloatMonth* run = nullptr;
  for (const FloatPoint& p : points) {
    const std::pair<int, int> month = months.Of(p.time);
    // The pointer is renewed with each added entry, so growth of the vector leaves no stale one in
    // use.
    if (run == nullptr || month != run->month) run = &out.emplace_back(FloatMonth{month, 0, 0});
    // As a group adds a point: a NaN leaves both as they were.
    run->best = std::max(run->best, p.floating);
    run->worst = std::min(run->worst, p.floating);
  }
}

bool EvaluationReport::BuildYearlySummary(const ReportRecord& record, Json::Value& list,
                                          const std::vector<FloatMonth>* months) {
  list = Json::Value(Json::arrayValue);
  for (const auto& [year, g] : GroupPeriods<int>(record, [](std::pair<int, int> m) { return m.first; }, months)) {
    Json::Value e(Json::objectValue);
    e["时间区间"] = Str_Format("%04d年", year);
    e["净利润"] = Text(g.net);
    // The year's net over the net value at its first trade, where the monthly lists add up the
    // trades' own rates: 500 on 10000 reads 5.00%.
    e["收益率"] = Percent(Div(g.net, g.startValue));
    e["交易成本"] = Text(g.cost);
    e["最大浮盈"] = Text(g.best);
    e["最大浮亏"] = Text(g.worst);
    list.append(std::move(e));
  }
  return true;
}

// Groups by the month of the year alone, so all Marches share one entry, and divides by the number
// of years in which that month had a trade. Nets of 100 in March 2023 and 300 in March 2024
// average 200.00; a year without a March trade does not lower it.
bool EvaluationReport::BuildMonthlyAverages(const ReportRecord& record, Json::Value& list,
                                            const std::vector<FloatMonth>* months) {
  list = Json::Value(Json::arrayValue);
  for (const auto& [month, g] : GroupPeriods<int>(record, [](std::pair<int, int> m) { return m.second; }, months)) {
    const double years = static_cast<double>(g.years.size());
    Json::Value e(Json::objectValue);
    e["月份"] = Str_Format("%d月份", month);
    e["平均净利润"] = Text(Div(g.net, years));
    e["平均收益率"] = Percent(Div(g.returnSum, years));
    e["交易成本"] = Text(Div(g.cost, years));
    e["平均最大浮盈"] = Text(Div(g.best, years));
    e["平均最大浮亏"] = Text(Div(g.worst, years));
    list.append(std::move(e));
  }
  return true;
}

bool EvaluationReport::BuildMonthlySummary(const ReportRecord& record, Json::Value& list,
                                           const std::vector<FloatMonth>* months) {
  list = Json::Value(Json::arrayValue);
  for (const auto& [key, g] : GroupPeriods<std::string>(record, MonthKeyText, months)) {
    Json::Value e(Json::objectValue);
    e["时间区间"] = key;
    e["净利润"] = Text(g.net);
    e["收益率"] = Percent(g.returnSum);
    e["交易成本"] = Text(g.cost);
    e["最大浮盈"] = Text(g.best);
    e["最大浮亏"] = Text(g.worst);
    list.append(std::move(e));
  }
  return true;
}

bool EvaluationReport::BuildPeriodPage(const ReportRecord& record, Json::Value& page) {
  std::vector<FloatMonth> months;
  // The floating curve is grouped once here and the three lists share the result, instead of each
  // walking all the points again.
  FloatMonths(record.floatingCurve, months);
  BuildYearlySummary(record, page["年度总结"], &months);
  BuildMonthlyAverages(record, page["月度盈亏分析"], &months);
  BuildMonthlySummary(record, page["月度总结"], &months);
  return true;
}

bool EvaluationReport::BuildFillRows(std::span<const ClosedTrade> trades, std::vector<FillRow>& rows, int pageSize,
                                     int pageIndex) {
  rows.clear();
  if (pageSize == 0 && pageIndex == 0) {
    std::size_t count = 0;
    for (const ClosedTrade& t : trades) count += FillRowsOf(t);
    rows.reserve(count);
  }
  VisitFillRows(trades, pageSize, pageIndex, [&rows](const FillRow& row) { rows.push_back(row); });
  return true;
}

// Turns each trade into an opening row and, where FillRowsOf gives 2, a closing row, and hands
// them to visit in trade order. The row object is filled again and again, so a visitor that keeps
// it has to copy it, as BuildFillRows does. A page size of 0 means no limit; a negative size or
// index gives no rows.
void EvaluationReport::VisitFillRows(std::span<const ClosedTrade> trades, int pageSize, int pageIndex,
                                     const std::function<void(const FillRow&)>& visit) {
  if (pageSize < 0 || pageIndex < 0) return;
  // Widened before multiplying, since the product of two large ints could overflow.
  const long long skip = static_cast<long long>(pageSize) * pageIndex;
  long long skipped = 0, taken = 0;
  double points = 0, runningPoints = 0, result = 0, runningResult = 0, runningReturnRate = 0;
  // One row object for every row: its texts keep their room.
  FillRow row;
  for (const ClosedTrade& t : trades) {
    // Paging counts two rows for each trade, also for one with an opening row only, so a trade is
    // not split between pages. Size 10 and index 1 skip five trades and visit the next five.
    if (skipped < skip) {
      skipped += 2;
      continue;
    }
    taken += 2;
    if (pageSize != 0 && taken > pageSize) break;
    const bool isLong = t.side == "平多";
    row.name = t.name;
    row.contract = t.contract;
    row.direction = isLong ? "买" : "卖";
    row.kind = "开";
    row.time = t.openTime;
    row.price = t.openPrice;
    row.fee = t.openFee;
    row.margin = t.margin;
    row.netValue = t.netValueAtOpen;
    row.available = t.netValueAtOpen - t.margin;
    // An opening row has no result of its own yet, so it shows the values left by the trade
    // visited before it, or 0 for the first.
    row.points = points;
    row.runningPoints = runningPoints;
    row.result = result;
    row.runningResult = runningResult;
    row.runningReturnRate = runningReturnRate;
    row.lots = t.lots;
    visit(row);
    points = t.points;
    runningPoints = t.runningPoints;
    result = t.result;
    runningResult = t.runningResult;
    runningReturnRate = t.runningReturnRate;
    // The closing row keeps the name, contract and lots set for the opening row and turns the
    // direction: a long is opened with 买 and closed with 卖.
    if (FillRowsOf(t) == 2) {
      row.direction = isLong ? "卖" : "买";
      row.kind = "平";
      row.time = t.closeTime;
      row.price = t.closePrice;
      row.fee = t.closeFee;
      // No margin is tied up after the close, so the whole net value is available.
      row.margin = 0;
      row.netValue = t.netValueAfterClose;
      row.available = t.netValueAfterClose;
      row.points = t.points;
      row.runningPoints = t.runningPoints;
      row.result = t.result;
      row.runningResult = t.runningResult;
      row.runningReturnRate = t.runningReturnRate;
      visit(row);
    }
  }
}

namespace {

// The view points into buffer and holds only until the buffer is written again, so it must be used
// or copied at once.
std::string_view Fixed(char* buffer, double v, int decimals) { return {buffer, ReportFixedTo(buffer, v, decimals)}; }

}  // namespace

// The view may point into a buffer that is about to be reused, so the object gets a string of its
// own.
void JsonFieldSink::Text(const char* key, std::string_view value) { m_object[key] = std::string(value); }
void JsonFieldSink::Number(const char* key, double value) { m_object[key] = value; }
void JsonFieldSink::Int(const char* key, long long value) { m_object[key] = static_cast<Json::Int64>(value); }

// Sends one trade's fields to a sink, which decides what becomes of them; JsonFieldSink stores
// them in an object. The keys have to match their list in PageKeyOrder, or the object loses its
// order there.
void EvaluationReport::ClosingAnalysisItem(const ClosedTrade& t, ReportTimeText& times, PageFieldSink& sink) {
  sink.Text("公式应用", t.name);
  sink.Text("类型", t.held ? SideText(t) + "持仓" : SideText(t));
  sink.Text("商品", t.contract);
  sink.Text("建仓时间", times.Format(t.openTime));
  sink.Number("建仓价格", t.openPrice);
  sink.Text("平仓时间", times.Format(t.closeTime));
  sink.Number("平仓价格", t.closePrice);
  sink.Int("数量", t.lots);
}

// A margin appears only on an opening row and only in the column of its side; the other column,
// and both on a closing row, hold the number 0, while a margin is text. One buffer serves all the
// texts, so the sink must take each over before the next is made.
void EvaluationReport::AssetDetailItem(const FillRow& f, ReportTimeText& times, PageFieldSink& sink) {
  // The extra byte leaves room for the percent sign put behind the last text.
  char buffer[kReportFixedRoom + 1];
  const bool opens = f.kind == "开";
  sink.Text("时间", times.Format(f.time));
  if (opens && f.direction == "买")
    sink.Text("多头保证金", Fixed(buffer, f.margin, 2));
  else
    sink.Int("多头保证金", 0);
  if (opens && f.direction == "卖")
    sink.Text("空头保证金", Fixed(buffer, f.margin, 2));
  else
    sink.Int("空头保证金", 0);
  sink.Text("可用资金", Fixed(buffer, f.available, 2));
  sink.Text("动态权益", Fixed(buffer, f.netValue, 2));
  sink.Text("交易成本", Fixed(buffer, f.fee, 2));
  sink.Text("静态权益", Fixed(buffer, f.netValue, 2));
  // The rate is a fraction: 0.0123 is written as 1.2300 and the sign is added in place.
  const std::size_t n = ReportFixedTo(buffer, f.runningReturnRate * 100.0, 4);
  buffer[n] = '%';
  sink.Text("累计收益率", std::string_view(buffer, n + 1));
}

void EvaluationReport::BuildClosingSummary(const ReportRecord& record, Json::Value& summary) {
  // Both start at 0, so a record with losses only reports 0 as its largest profit.
  double best = 0, worst = 0;
  for (const ClosedTrade& t : record.closedTrades) {
    ClosedTrade scratch;
    const double result = PageView(record, t, scratch).result;
    best = std::max(best, result);
    worst = std::min(worst, result);
  }
  summary = Json::Value(Json::objectValue);
  summary["最大平仓盈利"] = best;
  summary["最大平仓亏损"] = worst;
  summary["总利润"] = record.closedResult;
  // Per lot, and 0 through Div when the record counts no closed lots.
  summary["平均利润"] = Div(record.closedResult, record.closedLots);
}

bool EvaluationReport::BuildClosingAnalysisPage(const ReportRecord& record, Json::Value& page) {
  Json::Value list(Json::arrayValue);
  ReportTimeText times;
  for (const ClosedTrade& t : record.closedTrades) {
    Json::Value e(Json::objectValue);
    JsonFieldSink sink(e);
    ClosingAnalysisItem(t, times, sink);
    list.append(std::move(e));
  }
  page["平仓分析"] = std::move(list);
  BuildClosingSummary(record, page["平仓总结"]);
  return true;
}

void EvaluationReport::BuildAssetSummary(const ReportRecord& record, Json::Value& list) {
  double opening = 0, closing = 0, largest = 0, smallest = 0;
  if (!record.equityCurve.empty()) {
    // Both extremes start from the first balance; started from 0, the smallest of balances that
    // are all positive would stay 0. An empty curve leaves all four values at 0.
    opening = largest = smallest = record.equityCurve.front().balance;
    closing = record.equityCurve.back().balance;
    for (const EquityPoint& p : record.equityCurve) {
      largest = std::max(largest, p.balance);
      smallest = std::min(smallest, p.balance);
    }
  }
  Json::Value summary(Json::objectValue);
  summary["期初资产"] = Text(opening);
  summary["期末资产"] = Text(closing);
  summary["交易盈亏"] = Text(record.closedResult);
  summary["最大资产"] = Text(largest);
  summary["最小资产"] = Text(smallest);
  summary["交易成本合计"] = Text(record.fees);
  list = Json::Value(Json::arrayValue);
  list.append(std::move(summary));
}

bool EvaluationReport::BuildAssetPage(const ReportRecord& record, Json::Value& page, int& pageCount, int pageSize,
                                      int pageIndex) {
  BuildAssetSummary(record, page["资产概要"]);
  if (pageSize > 0) {
    // Two rows a trade, as VisitFillRows counts them: 7 trades are 14 rows and, at 10 a page, 2
    // pages. Without a page size pageCount keeps what the caller set.
    const long long rows = 2LL * static_cast<long long>(record.closedTrades.size());
    pageCount = static_cast<int>(rows / pageSize + (rows % pageSize != 0 ? 1 : 0));
  }
  std::vector<FillRow> fills;
  BuildFillRows(record.closedTrades, fills, pageSize, pageIndex);
  Json::Value detail(Json::arrayValue);
  ReportTimeText times;
  for (const FillRow& f : fills) {
    Json::Value e(Json::objectValue);
    JsonFieldSink sink(e);
    AssetDetailItem(f, times, sink);
    detail.append(std::move(e));
  }
  page["资产变化明细"] = std::move(detail);
  return true;
}

// Builds the named page and stores it in value under that name, next to what value already holds.
// An unknown name is logged, replaces value with an empty object and returns false; 交易记录 returns
// true with value untouched. Only the asset page sets a page count, the others leave it at 0.
bool EvaluationReport::GetPage(const ReportRecord& record, Json::Value& value, const std::string& pageName,
                               int& pageCount, int pageSize, int pageIndex) {
  pageCount = 0;
  if (pageName == "交易记录") return true;  // the trade list has a table of its own
  Json::Value page(Json::objectValue);
  if (pageName == "交易汇总") {
    BuildSummaryPage(record, page);
  } else if (pageName == "交易分析") {
    BuildAnalysisPage(record, page);
  } else if (pageName == "阶段总结") {
    BuildPeriodPage(record, page);
  } else if (pageName == "资产变化") {
    BuildAssetPage(record, page, pageCount, pageSize, pageIndex);
  } else if (pageName == "平仓分析") {
    BuildClosingAnalysisPage(record, page);
  } else {
    Log_Default("report", "unknown report page asked for: %s", pageName.c_str());
    value = Json::Value(Json::objectValue);
    return false;
  }
  value[pageName] = std::move(page);
  return true;
}

namespace {

std::string Int(int v) { return Str_IntToDecString(v); }
// A held lot reads "持仓多" / "持仓空": it was never closed.
std::string TableSideText(const ClosedTrade& t) {
  if (t.held) return t.side == "平多" ? "持仓多" : "持仓空";
  return SideText(t);
}

}  // namespace

void EvaluationReport::FillTradeTable(std::vector<std::string>& header,
                                      std::vector<std::vector<std::string>>& rows) const {
  FillTradeTable(m_record, header, rows);
}

// Shows the trades as booked, without PageView, so a held lot valued at the last close keeps that
// value here while the pages count it as 0.
void EvaluationReport::FillTradeTable(const ReportRecord& record, std::vector<std::string>& header,
                                      std::vector<std::vector<std::string>>& rows) {
  header = {"序号",     "合约",     "类型",     "开仓时间", "开仓价格",     "开仓费用", "平仓时间",
            "平仓价格", "平仓费用", "保证金",   "数量",     "开仓净值",     "平仓净值", "盈亏点数",
            "累计盈亏点数", "本次收益", "总收益", "净利",   "收益率",       "累计净利", "累计收益率"};
  rows.clear();
  rows.reserve(record.closedTrades.size());
  int number = 0;
  for (const ClosedTrade& t : record.closedTrades) {
    // A close time of 0 marks a trade without a close: its close time and net value after the
    // close stay blank, the other cells are still filled.
    const bool closed = t.closeTime != 0;
    // Cells and header go together by position, so a new column has to be added at the same place
    // in both.
    rows.push_back({Int(++number), t.contract, TableSideText(t), TimeText(t.openTime), Text(t.openPrice),
                    Text(t.openFee), closed ? TimeText(t.closeTime) : std::string(), Text(t.closePrice),
                    Text(t.closeFee), Text(t.margin), Int(t.lots), Text(t.netValueAtOpen),
                    closed ? Text(t.netValueAfterClose) : std::string(), Text(t.points), Text(t.runningPoints),
                    Text(t.result), Text(t.runningResult), Text(t.netResult), Percent4(t.returnRate),
                    Text(t.runningNetResult), Percent4(t.runningReturnRate)});
  }
}

void EvaluationReport::FillBestWorstCloses(ReportRecord& record) {
  FillBestWorstCloses(record.finishedEntries, record.closedTrades);
}

// Fills only the best and worst closing times and prices; a trade whose open time matches no entry
// keeps what it had. The match is by open time alone, so trades opened in the same second get the
// same entry.
void EvaluationReport::FillBestWorstCloses(std::span<const PositionEntry> entries, std::span<ClosedTrade> trades) {
  // The finished entries by open time, the earlier of equal times first (as
  // they come, usually: then no sort), and each trade's the first of its
  // time, found by halving.
  std::vector<std::pair<std::int64_t, std::size_t>> byOpenTime;
  byOpenTime.reserve(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) byOpenTime.emplace_back(entries[k].openTime, k);
  if (!std::is_sorted(byOpenTime.begin(), byOpenTime.end())) std::sort(byOpenTime.begin(), byOpenTime.end());
  for (ClosedTrade& t : trades) {
    // Index 0 sorts before any other of that time, so the search lands on the first: with entries
    // opened at 100, 200 and 200, looking for (200, 0) finds (200, 1).
    const auto it = std::lower_bound(byOpenTime.begin(), byOpenTime.end(), std::pair(t.openTime, std::size_t{0}));
    if (it == byOpenTime.end() || it->first != t.openTime) continue;
    const PositionEntry& e = entries[it->second];
    t.bestCloseTime = e.bestTime;
    t.bestClosePrice = e.bestPrice;
    t.worstCloseTime = e.worstTime;
    t.worstClosePrice = e.worstPrice;
  }
}

// Changes the record: the best and worst closes are written into its trades before the rows are
// read from them. Times and prices stay numbers here; FillExcursionTable turns them into text.
void EvaluationReport::BuildExcursionRows(ReportRecord& record, std::vector<std::string>& header,
                                          std::vector<ExcursionRow>& rows) {
  header = {"序号", "合约", "类型", "建仓时间", "建仓价格", "平仓时间", "平仓价格", "数量",
            "最佳平仓时间", "最佳平仓价", "最差平仓时间", "最差平仓价"};
  FillBestWorstCloses(record);
  rows.clear();
  rows.reserve(record.closedTrades.size());
  int number = 0;
  for (const ClosedTrade& t : record.closedTrades) {
    // Here the type comes before the contract and the two times before the prices, unlike the
    // header; FillExcursionTable restores the header's order by reading the fields by name.
    rows.push_back({Int(++number), TableSideText(t), t.contract, t.openTime, t.closeTime, t.openPrice, t.closePrice,
                    t.bestCloseTime, t.bestClosePrice, t.worstCloseTime, t.worstClosePrice, t.lots});
  }
}

void EvaluationReport::FillExcursionTable(std::vector<std::string>& header,
                                          std::vector<std::vector<std::string>>& rows) {
  std::vector<ExcursionRow> excursions;
  BuildExcursionRows(m_record, header, excursions);
  rows.clear();
  rows.reserve(excursions.size());
  // One time formatter for the table (the local offset learnt once an hour,
  // not asked of the C library for every text); a time 0 is no text.
  ReportTimeText times;
  auto timeText = [&times](std::int64_t t) { return std::string(times.Format(t)); };
  auto when = [&timeText](std::int64_t t) { return t == 0 ? std::string() : timeText(t); };
  // Blank when the time is 0, whatever the price, so that a missing close does not read 0.00.
  auto price = [](std::int64_t t, double v) { return t == 0 ? std::string() : Text(v); };
  for (const ExcursionRow& e : excursions) {
    rows.push_back({e.number, e.contract, e.side, timeText(e.openTime), Text(e.openPrice), when(e.closeTime),
                    price(e.closeTime, e.closePrice), Int(e.lots), when(e.bestCloseTime),
                    price(e.bestCloseTime, e.bestClosePrice), when(e.worstCloseTime),
                    price(e.worstCloseTime, e.worstClosePrice)});
  }
}

std::vector<std::string> EvaluationReport::PageKeyOrder(const Json::Value& object) {
  // The order each page writes its keys in; an object takes the first list
  // that holds all its keys.
  static const std::vector<std::vector<std::string>> kOrders = {
      {"净利润", "总盈利", "总亏损", "总盈利/总亏损", "交易手数", "盈利比率", "盈利手数", "亏损手数", "持平手数",
       "平均利润", "平均盈利", "平均亏损", "平均盈利/平均亏损", "最大盈利", "最大亏损", "最大盈利/总盈利",
       "最大亏损/总亏损", "净利润/最大亏损", "最大连续盈利手数", "最大连续亏损手数", "平均盈利周期", "平均亏损周期",
       "交易成本合计", "收益率", "夏普比率", "总交易时间", "最大资产回撤值"},
      {"全部交易", "多头", "空头"},
      {"回撤值", "发生时间", "回撤值/前期高点", "净利润/回撤值"},
      {"交易分析", "盈亏分析", "连续盈亏分析"},
      {"交易手数", "平均利润", "平均持仓周期"},
      {"全部交易", "盈利交易", "亏损交易"},
      {"最大交易盈亏", "最大交易盈亏/总盈亏", "最大连续盈亏", "最大连续盈亏/总盈亏"},
      {"盈利", "亏损"},
      {"连续盈利手数", "出现次数", "平均盈利", "下一笔平均亏损"},
      {"连续亏损手数", "出现次数", "平均亏损", "下一笔平均盈利"},
      {"年度总结", "月度盈亏分析", "月度总结"},
      {"时间区间", "净利润", "收益率", "交易成本", "最大浮盈", "最大浮亏"},
      {"月份", "平均净利润", "平均收益率", "交易成本", "平均最大浮盈", "平均最大浮亏"},
      {"平仓分析", "平仓总结"},
      {"公式应用", "类型", "商品", "建仓时间", "建仓价格", "平仓时间", "平仓价格", "数量"},
      {"最大平仓盈利", "最大平仓亏损", "总利润", "平均利润"},
      {"资产概要", "资产变化明细"},
      {"期初资产", "期末资产", "交易盈亏", "最大资产", "最小资产", "交易成本合计"},
      {"时间", "多头保证金", "空头保证金", "可用资金", "动态权益", "交易成本", "静态权益", "累计收益率"},
  };
  // Anything but an object has no member names; without keys the first list matches and the result
  // is empty.
  std::vector<std::string> keys = object.isObject() ? object.getMemberNames() : std::vector<std::string>{};
  // The first match wins, so a list that shares keys with an earlier one needs a key the earlier
  // one lacks: 交易手数 and 平均利润 are also in the first list, and it is 平均持仓周期 that leads to the fifth.
  for (const auto& order : kOrders) {
    const bool holdsAll = std::all_of(keys.begin(), keys.end(), [&](const std::string& k) {
      return std::find(order.begin(), order.end(), k) != order.end();
    });
    if (!holdsAll) continue;
    std::vector<std::string> ordered;
    for (const std::string& k : order)
      if (std::find(keys.begin(), keys.end(), k) != keys.end()) ordered.push_back(k);
    return ordered;
  }
  // When no list holds all the keys, the object keeps jsoncpp's own order, so a new page key has
  // to be added to its list above.
  return keys;
}
