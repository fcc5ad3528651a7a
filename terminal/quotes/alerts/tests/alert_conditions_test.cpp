// The conditions of one quote against one alert: the texts, the boundaries,
// the order, the modes and the first quote of a contract.
#include "alerts/alert_conditions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

#include "alert_fixture.h"

using alerttest::Alert;
using alerttest::Quote;
using alerttest::QuoteSpec;

namespace {

// One row of the table below. A field that a row leaves out of its quote keeps the default in
// QuoteSpec, so a row names just the values its condition reads. An empty want means that the
// quote must fire nothing.
struct OneQuoteCase {
  const char* name;
  // Edits a fresh alert that has no condition yet, so whatever fires comes from this row's own
  // settings.
  std::function<void(WarnCodeSetting&)> set;
  QuoteSpec quote;
  // In these rows direction 1 goes with the upper limits, rise, volume and limit up, and 2 with
  // the lower limits, fall and limit down.
  std::vector<std::pair<std::string, int>> want;  // message, direction
};

// Keeps the firing order, so comparing the result with a literal list checks the texts, the
// directions, the number of alerts and their order in one step.
std::vector<std::pair<std::string, int>> Messages(const std::vector<FiredAlert>& fired) {
  std::vector<std::pair<std::string, int>> out;
  for (const FiredAlert& a : fired) out.emplace_back(a.strMessage, a.nDirection);
  return out;
}

}  // namespace

// Boundaries are inclusive: 3450 fires against 3450 and 3449.99 does not; a fall of 2.00 % fires
// against 2 and 1.99 % does not. Percentages are taken over the reference, so 97.5 over 100 gives
// -2.50 %. The limit appears in the message as it was typed ("3300.5"), while prices and
// percentages get two decimals.
TEST(AlertConditions, OneQuoteAgainstOneCondition) {
  const std::vector<OneQuoteCase> cases = {
      {"upper 1 above", [](auto& s) { s.strUpPrice1 = "3450"; }, {.last = 3500}, {{"最新价3500.00超出价格1上限3450", 1}}},
      {"upper 1 at the limit", [](auto& s) { s.strUpPrice1 = "3450"; }, {.last = 3450}, {{"最新价3450.00超出价格1上限3450", 1}}},
      {"upper 1 just below", [](auto& s) { s.strUpPrice1 = "3450"; }, {.last = 3449.99}, {}},
      {"lower 1 at the limit", [](auto& s) { s.strLowPrice1 = "3400"; }, {.last = 3400}, {{"最新价3400.00超出价格1下限3400", 2}}},
      {"lower 1 above", [](auto& s) { s.strLowPrice1 = "3400"; }, {.last = 3400.5}, {}},
      {"upper 2", [](auto& s) { s.strUpPrice2 = "3600"; }, {.last = 3601}, {{"最新价3601.00超出价格2上限3600", 1}}},
      {"lower 2", [](auto& s) { s.strLowPrice2 = "3300.5"; }, {.last = 3300}, {{"最新价3300.00超出价格2下限3300.5", 2}}},
      {"rise 3 at +3 %", [](auto& s) { s.strRiseRate = "3"; }, {.last = 103, .reference = 100}, {{"涨幅3.00%超出涨幅阈值3", 1}}},
      {"rise 3 at +2.9 %", [](auto& s) { s.strRiseRate = "3"; }, {.last = 102.9, .reference = 100}, {}},
      {"fall 2 at -2.50 %", [](auto& s) { s.strFallRate = "2"; }, {.last = 97.5, .reference = 100}, {{"跌幅-2.50%超出跌幅阈值2", 2}}},
      {"fall 2 at -2.00 %", [](auto& s) { s.strFallRate = "2"; }, {.last = 98, .reference = 100}, {{"跌幅-2.00%超出跌幅阈值2", 2}}},
      {"fall 2 at -1.99 %", [](auto& s) { s.strFallRate = "2"; }, {.last = 98.01, .reference = 100}, {}},
      {"fall 2 at +1 %", [](auto& s) { s.strFallRate = "2"; }, {.last = 101, .reference = 100}, {}},
      {"volume", [](auto& s) { s.strVolume = "1000"; }, {.volume = 1500}, {{"成交量1500超出成交量上限1000", 1}}},
      {"volume below", [](auto& s) { s.strVolume = "1000"; }, {.volume = 999}, {}},
      {"interest upper", [](auto& s) { s.strHoldUp = "6000"; }, {.interest = 6000}, {{"持仓量6000超出持仓量上限6000", 1}}},
      {"interest lower", [](auto& s) { s.strHoldLow = "4000"; }, {.interest = 3990}, {{"持仓量3990超出持仓量下限4000", 2}}},
      {"limit up", [](auto& s) { s.bLimitUp = true; }, {.last = 3800, .upperLimit = 3800}, {{"最新价3800.00等于涨停价3800.00", 1}}},
      {"limit up not reached", [](auto& s) { s.bLimitUp = true; }, {.last = 3799, .upperLimit = 3800}, {}},
      {"limit down", [](auto& s) { s.bLimitDown = true; }, {.last = 3200, .lowerLimit = 3200}, {{"最新价3200.00等于跌停价3200.00", 2}}},
      // A quote without a reference price or limits tests none of them.
      {"rise without reference", [](auto& s) { s.strRiseRate = "0"; }, {.last = 3500, .reference = 0}, {}},
      {"fall without reference", [](auto& s) { s.strFallRate = "0"; }, {.last = 3500, .reference = -1}, {}},
      {"limit up without limit", [](auto& s) { s.bLimitUp = true; }, {.last = 3500, .upperLimit = 0}, {}},
      {"limit down without limit", [](auto& s) { s.bLimitDown = true; }, {.last = 3500, .lowerLimit = 0}, {}},
      // A text that is not a number reads 0.
      {"text not a number", [](auto& s) { s.strUpPrice1 = "abc"; }, {.last = 1}, {{"最新价1.00超出价格1上限abc", 1}}},
      {"several in order",
       [](auto& s) {
         // The alerts must come in the order price, rise, volume, limit up. The rise is (3800 -
         // 3500) / 3500 = 8.571 %, printed as 8.57.
         s.strUpPrice1 = "3450";
         s.strRiseRate = "1";
         s.strVolume = "50";
         s.bLimitUp = true;
       },
       {.last = 3800, .volume = 60, .reference = 3500, .upperLimit = 3800},
       {{"最新价3800.00超出价格1上限3450", 1},
        {"涨幅8.57%超出涨幅阈值1", 1},
        {"成交量60超出成交量上限50", 1},
        {"最新价3800.00等于涨停价3800.00", 1}}},
  };
  for (const OneQuoteCase& c : cases) {
    // A new object for each row, because AlertConditions remembers earlier quotes of a contract
    // and one row must not influence the next.
    AlertConditions conditions;
    // Mode 1 leaves a fired text condition in place; mode 0 would empty it in s.
    WarnCodeSetting s = Alert("rb2505", 1);
    c.set(s);
    std::vector<FiredAlert> fired;
    conditions.Test(Quote("rb2505", c.quote), s, fired);
    EXPECT_EQ(Messages(fired), c.want) << c.name;
    // The alert's name is the setting's strRemark, which the fixture builds as 螺纹钢 plus the last
    // four characters of the code. List kind 1 is the number under which the list tests store
    // price alerts.
    for (const FiredAlert& a : fired) {
      EXPECT_EQ(a.strCode, "rb2505") << c.name;
      EXPECT_EQ(a.strName, "螺纹钢2505") << c.name;
      EXPECT_EQ(a.nListKind, 1) << c.name;
    }
  }
}

// In mode 0 a condition that fires has its text emptied in the caller's setting. The second quote,
// 3470, is above 3450 too, but by then there is no limit left to test.
TEST(AlertConditions, ModeZeroFiresOnceAndEmptiesTheCondition) {
  AlertConditions conditions;
  WarnCodeSetting s = Alert("rb2505", 0);
  s.strUpPrice1 = "3450";
  // Far above the fixture's default volume of 100, so this condition stays unmet through both
  // quotes.
  s.strVolume = "1000000";
  std::vector<FiredAlert> fired;
  conditions.Test(Quote("rb2505", {.time = 1, .last = 3460}), s, fired);
  conditions.Test(Quote("rb2505", {.time = 2, .last = 3470}), s, fired);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(s.strUpPrice1, "");
  EXPECT_EQ(s.strVolume, "1000000");  // the other condition stays
  EXPECT_FALSE(AlertConditions::IsSpent(s));
  // Emptying the last text by hand leaves the alert without any condition, which is the state
  // IsSpent reports.
  s.strVolume.clear();
  EXPECT_TRUE(AlertConditions::IsSpent(s));
}

// A limit flag is cleared when it fires even in mode 1, while a price text stays. Three equal
// quotes therefore give 2 + 1 + 1 = 4 alerts.
TEST(AlertConditions, ModeOneFiresOnEveryQuoteButALimitFlagOnce) {
  AlertConditions conditions;
  WarnCodeSetting s = Alert("rb2505", 1);
  s.strUpPrice1 = "3450";
  s.bLimitUp = true;
  std::vector<FiredAlert> fired;
  for (int i = 0; i < 3; ++i)
    conditions.Test(Quote("rb2505", {.time = 1.0 + i, .last = 3800, .upperLimit = 3800}), s, fired);
  EXPECT_EQ(Messages(fired), (std::vector<std::pair<std::string, int>>{{"最新价3800.00超出价格1上限3450", 1},
                                                                      {"最新价3800.00等于涨停价3800.00", 1},
                                                                      {"最新价3800.00超出价格1上限3450", 1},
                                                                      {"最新价3800.00超出价格1上限3450", 1}}));
  EXPECT_EQ(s.strUpPrice1, "3450");
  EXPECT_FALSE(s.bLimitUp);
}

// Current hand and fast moves compare a quote with earlier quotes of the same contract, so the
// first one can only store its volume and its change. Volume 100 on the first quote is not taken
// as 100 hands.
TEST(AlertConditions, TheFirstQuoteOfAContractTestsNeitherHandNorFastMoves) {
  AlertConditions conditions;
  WarnCodeSetting s = Alert("rb2505", 1);
  s.strCurHand = "1";
  s.strFastRise = "1";
  s.strFastFall = "0.5";
  std::vector<FiredAlert> fired;
  // Changes of 0.2 %, 0.5 %, 1.3 % over the reference 1000.
  conditions.Test(Quote("rb2505", {.time = 1, .last = 1002, .volume = 100, .reference = 1000}), s, fired);
  EXPECT_TRUE(fired.empty());
  conditions.Test(Quote("rb2505", {.time = 2, .last = 1005, .volume = 100, .reference = 1000}), s, fired);
  EXPECT_TRUE(fired.empty());  // 0 hands, a rise of 0.3 points
  // The hand is 107 - 100 = 7. The fast rise is measured from the lowest change in the window, not
  // from the previous quote: 1.3 - 0.2 = 1.10, where the previous quote would give 0.8 and stay
  // silent.
  conditions.Test(Quote("rb2505", {.time = 3, .last = 1013, .volume = 107, .reference = 1000}), s, fired);
  EXPECT_EQ(Messages(fired), (std::vector<std::pair<std::string, int>>{{"现手7超出现手上限1", 1},
                                                                      {"速涨1.10超出速涨阈值1", 1}}));
  // Test appends to the list it is given, so the earlier alerts have to go before the next
  // comparison.
  fired.clear();
  // Down to 0.6 %: 0.7 points below the window's highest.
  conditions.Test(Quote("rb2505", {.time = 4, .last = 1006, .volume = 107, .reference = 1000}), s, fired);
  // The hand is 107 - 107 = 0 and the rise from the lowest change is 0.6 - 0.2 = 0.4. Both stay
  // under their limit of 1, which leaves the fall alone.
  EXPECT_EQ(Messages(fired), (std::vector<std::pair<std::string, int>>{{"速跌-0.70超出速跌阈值0.5", 2}}));
}

// 现手 is the volume since the contract's previous tested quote: every tested
// quote stores its volume, whether the condition is set, held or fired.
TEST(AlertConditions, EveryTestedQuoteStoresItsVolumeForTheNextHand) {
  // Quotes of two contracts are interleaved on purpose: a volume kept per engine instead of per
  // contract would give wrong hands at each switch.
  struct Step {
    const char* code;
    const char* limit;  // the current-hand condition, "" off
    double volume;
  };
  // The rb2505 volumes 100 and 150 are stored while the condition is off, so 155 is a hand of 5
  // and stays silent. 175 then fires with 20; it would read 25 if the silent quote at 155 had not
  // been stored. For hc2505 the hands are 4 (silent) and 26 (fires). The last rb2505 quote repeats
  // 200, a hand of 0.
  const Step steps[] = {
      {"rb2505", "", 100},   {"rb2505", "", 150},   {"hc2505", "10", 1000}, {"rb2505", "10", 155},
      {"rb2505", "10", 175}, {"hc2505", "10", 1004}, {"rb2505", "10", 180}, {"rb2505", "10", 200},
      {"hc2505", "10", 1030}, {"rb2505", "10", 200},
  };
  AlertConditions conditions;
  std::map<std::string, WarnCodeSetting> settings = {{"rb2505", Alert("rb2505", 1)}, {"hc2505", Alert("hc2505", 1)}};
  // The test's own record of the last volumes. The expected alerts are worked out from it and not
  // from anything AlertConditions holds.
  std::map<std::string, double> previous;
  double time = 0;
  for (const Step& step : steps) {
    WarnCodeSetting& s = settings.at(step.code);
    s.strCurHand = step.limit;
    std::vector<std::pair<std::string, int>> want;
    // No alert is expected on a contract's first quote or while its limit text is empty.
    if (auto p = previous.find(step.code); p != previous.end() && *step.limit != '\0') {
      const double hand = step.volume - p->second;
      // The small tolerance makes a hand equal to the limit count as reached even after
      // floating-point rounding: 10 against 10 gives 0, which is above -1e-8.
      if (hand - std::atof(step.limit) > -1e-8)
        want.push_back({"现手" + std::to_string(static_cast<long long>(hand)) + "超出现手上限" + step.limit, 1});
    }
    // Runs on each step, after the hand was computed from the older volume. Storing it earlier
    // would make each expected hand 0.
    previous[step.code] = step.volume;
    std::vector<FiredAlert> fired;
    time += 1;
    conditions.Test(Quote(step.code, {.time = time, .volume = step.volume}), s, fired);
    EXPECT_EQ(Messages(fired), want) << step.code << " at volume " << step.volume;
  }
}

// The window is limited by a number of changes, so an old low stops counting once enough newer
// quotes have come in.
TEST(AlertConditions, TheFastMoveWindowKeepsTheLastTenChanges) {
  AlertConditions conditions;
  WarnCodeSetting s = Alert("rb2505", 1);
  s.strFastRise = "1";
  std::vector<FiredAlert> fired;
  // 0 % once, then ten quotes at +0.5 %: the 0 % drops out of the window.
  conditions.Test(Quote("rb2505", {.time = 0, .last = 1000, .reference = 1000}), s, fired);
  // These ten stay silent too: against the 0 % still in the window they rise by only 0.5 points,
  // under the limit of 1. An alert here would also make the final check fail.
  for (int i = 1; i <= 10; ++i)
    conditions.Test(Quote("rb2505", {.time = 1.0 * i, .last = 1005, .reference = 1000}), s, fired);
  conditions.Test(Quote("rb2505", {.time = 11, .last = 1013, .reference = 1000}), s, fired);
  // 1.3 - 0.5 = 0.8 < 1 with the window of the last ten; 1.3 - 0 would fire.
  EXPECT_TRUE(fired.empty());
}
