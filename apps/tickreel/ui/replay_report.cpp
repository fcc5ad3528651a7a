/*
 * Turns a list of fills into 26 formatted report texts in three passes. The first splits the fills
 * into opens and closes, oldest first. The second matches closes against the opens' remaining lots
 * and accumulates profit, commission, extremes and winning runs. The third takes counts, turnover
 * and dates from all fills, matched or not. Small rates are clamped before formatting, and nothing
 * is kept between calls.
 */
#include "replay_report.h"

#include <cstdlib>
#include <set>

#include "foundation/text.h"
#include "foundation/timeutil.h"

namespace {

constexpr double kTolerance = 1e-8;

// Below 0.01 (by more than the tolerance) reads 0.01.
double Floor001(double x) { return x - 0.01 < -kTolerance ? 0.01 : x; }

// A return of at least 0 and below 0.01 reads 0.01; one below 0 and above
// -0.01 reads -0.01.
double ClampReturn(double x) {
  // Zero falls in this branch, so a flat result reads 0.01, printed as "1.00 %".
  if (x > -kTolerance) return x - 0.01 < -kTolerance ? 0.01 : x;
  return x + 0.01 > kTolerance ? -0.01 : x;
}

// Used for opens and closes alike. `record` points into the input's records, so an entry must not
// outlive the call; `remaining` is only counted down for opens.
struct OpenEntry {
  const TradeFillRecord* record;
  double price;
  double time;
  int remaining;
};

std::string Money(double v) { return Str_DoubleToString(2, v) + " RMB"; }
std::string Percent(double fraction) { return Str_DoubleToString(2, fraction * 100) + " %"; }
std::string Count(int n, const char* unit) { return std::to_string(n) + unit; }

bool IsOpen(int kind) { return kind == 1 || kind == 3; }
bool IsClose(int kind) { return kind == 2 || kind == 4; }

// "YYYY-MM-DD" -> year and month (0 for a text of another form).
void YearMonth(const std::string& day, int& year, int& month) {
  year = day.size() >= 4 ? std::atoi(day.substr(0, 4).c_str()) : 0;
  month = day.size() >= 7 ? std::atoi(day.substr(5, 2).c_str()) : 0;
}

}  // namespace

std::vector<std::string> Replay_CalcTradeReport(const TradeReportInput& in) {
  if (in.records.empty()) return std::vector<std::string>(26);
  const double capital = in.capital;
  double gross = 0, commission = 0, profitMoney = 0, lossMoney = 0, highest = 0, lowest = 0;
  double run = 0, runBase = 0, bestRun = 0, bestRunRatio = 0, positionRatio = 0;
  int winning = 0, losing = 0, largestLots = 0;
  bool firstClose = true;

  // Oldest first: the opens in one list, the closes in another.
  std::vector<OpenEntry> opens;
  std::vector<OpenEntry> closes;
  // The input is newest first, so walking it backwards leaves `opens` in time order and makes the
  // first match below the earliest one.
  for (auto it = in.records.rbegin(); it != in.records.rend(); ++it) {
    const OpenEntry entry{&*it, std::atof(it->price.c_str()),
                          static_cast<double>(Time_StringToTime(it->strTime, 0)), it->nTradedVol};
    if (IsOpen(it->nDirection)) {
      opens.push_back(entry);
      // Strictly greater: among opens of equal size the first one's margin stays. This is the
      // largest single fill, not the sum of lots held.
      if (it->nTradedVol > largestLots) {
        largestLots = it->nTradedVol;
        const double margin = in.margin ? in.margin(it->strCode, entry.price, it->nTradedVol) : 0.0;
        positionRatio = Floor001(capital != 0 ? margin / capital : 0.0);
      }
    } else if (IsClose(it->nDirection)) {
      closes.push_back(entry);
    }
  }

  for (const OpenEntry& close : closes) {
    const TradeFillRecord& c = *close.record;
    double result = 0;
    int v = c.nTradedVol;
    const int matching = c.nDirection == 4 ? 3 : 1;
    for (auto it = opens.begin(); it != opens.end() && v > 0;) {
      const TradeFillRecord& o = *it->record;
      // The open must be strictly earlier; one with the same time as the close is passed over.
      if (o.nDirection != matching || o.strCode != c.strCode || !(close.time > it->time)) {
        ++it;
        continue;
      }
      // A close of 5 lots against opens of 3 and 4 erases the first and leaves 2 lots in the
      // second, whose commission is not counted yet. Lots of a close that find no open add nothing
      // to the result.
      if (v >= it->remaining) {
        // Used up: its commission counts now.
        commission += std::atof(o.dCommision.c_str());
        result += (close.price - it->price) * it->remaining;
        v -= it->remaining;
        it = opens.erase(it);
      } else {
        result += (close.price - it->price) * v;
        it->remaining -= v;
        v = 0;
      }
    }
    result = in.valueByUnit ? in.valueByUnit(c.strCode, result) : result;
    // Kind 2 closes a short, which gains when the price falls: sold at 100 and bought back at 90,
    // 2 lots give -20 above and +20 here.
    if (c.nDirection == 2) result = -result;
    gross += result;
    commission += std::atof(c.dCommision.c_str());
    if (firstClose) {
      // The extremes start from the cumulative profit after the first close, not from zero.
      highest = lowest = gross;
      firstClose = false;
    }
    if (result > 0) {
      ++winning;
      profitMoney += result;
      if (gross > highest) highest = gross;
      // Profit before the run's first win. With capital 1000 and -100 so far, wins of 50 and 70
      // give 120 / (1000 - 100), about 13.33 %. A zero result neither extends nor ends a run.
      if (run == 0) runBase = gross - result;
      run += result;
      if (run > bestRun) {
        bestRun = run;
        bestRunRatio = bestRun / (runBase + capital);
      }
    } else if (result < 0) {
      ++losing;
      lossMoney += result;
      if (gross < lowest) lowest = gross;
      run = 0;
    }
  }

  // Years between the pickers' months, at least one (a range across a new
  // year inside twelve months counts one year, never none).
  int firstYear = 0, firstMonth = 0, lastYear = 0, lastMonth = 0;
  YearMonth(in.firstDay, firstYear, firstMonth);
  YearMonth(in.lastDay, lastYear, lastMonth);
  // Whole years, rounded down: 2021-01 to 2023-06 is 29 months, so 2.
  int years = firstYear == lastYear ? 1 : ((lastYear - firstYear) * 12 + (lastMonth - firstMonth)) / 12;
  if (years < 1) years = 1;

  int trades = 0, lots = 0;
  double turnover = 0;
  std::set<std::string> days;
  for (const TradeFillRecord& r : in.records) {
    if (IsOpen(r.nDirection)) {
      ++trades;
      lots += r.nTradedVol;
    }
    turnover += r.nTradedVol * std::atof(r.price.c_str());
    const std::string day = r.strTime.substr(0, r.strTime.find(' '));
    if (!day.empty()) days.insert(day);
  }
  const int tradingDays = static_cast<int>(days.size());
  double winRate = winning + losing > 0 ? static_cast<double>(winning) / (winning + losing) : 0.0;
  winRate = Floor001(winRate);
  std::string ratio;
  // Also taken when both are zero. Otherwise the floors keep the divisor above zero: a profit of
  // 300 without losses reads "30000.00 : 1".
  if (profitMoney == -lossMoney) {
    ratio = "1 : 1";
  } else {
    const double p = Floor001(profitMoney);
    const double l = Floor001(-lossMoney);
    ratio = Str_DoubleToString(2, Floor001(p / l)) + " : 1";
  }
  const double net = gross - commission;
  const double perDay = tradingDays > 0 ? net / tradingDays : 0.0;
  const double perLot = lots > 0 ? net / lots : 0.0;
  const double annual = ClampReturn(capital != 0 ? net / (capital * years) : 0.0);
  const double total = ClampReturn(capital != 0 ? net / capital : 0.0);
  const double range = Floor001(highest + capital != 0 ? (highest - lowest) / (highest + capital) : 0.0);
  bestRunRatio = Floor001(bestRunRatio);

  // The texts are identified by position alone, so order and count must stay in step with the 26
  // empty texts returned for no fills.
  return {in.firstDay,
          in.lastDay,
          Money(capital),
          Money(capital + net),
          Money(gross),
          Money(commission),
          Count(tradingDays, " 天"),
          Count(trades, " 次"),
          Count(lots, " 手"),
          Money(turnover),
          Count(winning, " 笔"),
          Count(losing, " 笔"),
          Percent(winRate),
          Money(profitMoney),
          Money(lossMoney),
          ratio,
          Str_DoubleToString(2, perDay) + " /天",
          Str_DoubleToString(2, perLot) + " /笔",
          Percent(annual),
          Percent(total),
          Percent(range),
          Percent(bestRunRatio),
          Count(largestLots, " 手"),
          Percent(positionRatio),
          Money(highest),
          Money(lowest)};
}
