// The radar's reading of a reply and the events its settings keep.
#include "alerts/radar_matcher.h"

#include <gtest/gtest.h>

namespace {

// Switches on by slot, numbers 3/3/3/5/5, other options and one range.
RadarSetting Setting(std::initializer_list<int> switches, std::vector<int> other = {0, 1, 0, 0}, int range = 0) {
  RadarSetting s;
  s.vecSwitch.assign(RadarSetting::kSwitchCount, 0);
  for (int slot : switches) s.vecSwitch[slot] = 1;
  s.vecData = {3, 3, 3, 5, 5};
  // With the default options only slot 1, the sound, is on: raises then carry list kind 3, and a
  // contract may raise repeatedly.
  s.vecOtherSet = std::move(other);
  s.vecMonitorRange.assign(RadarSetting::kRangeCount, 0);
  s.vecMonitorRange[range] = 1;
  s.strMarker = "上海商品";
  // The own list holds cu2505 alone, which is what range 3 is checked against.
  s.vecSelfBreed = {{"沪铜2505", "cu2505"}};
  return s;
}

RadarEventRecord Event(const std::string& code, const std::string& text, const std::string& exchange = "上海商品") {
  // The fields stand in the order of a reply's pieces, with the code second, the exchange third
  // and the text fourth.
  return {"1", code, exchange, text};
}

// Joins code and message so that one comparison checks which alerts were raised and in what order.
std::vector<std::string> Texts(const std::vector<FiredAlert>& fired) {
  std::vector<std::string> out;
  for (const FiredAlert& a : fired) out.push_back(a.strCode + " " + a.strMessage);
  return out;
}

struct Outcome {
  std::vector<FiredAlert> fired;
  bool sound = false;
};

// Takes the matcher by reference because it remembers raised contracts between calls; a test of
// one poll after another must pass the same one. The name lookup knows rb2505 only and gives an
// empty name for other codes.
Outcome MatchAll(RadarMatcher& m, const std::vector<RadarEventRecord>& events, const RadarSetting& s,
             const std::unordered_set<std::string>& watch = {}) {
  Outcome r;
  m.Match(events, s, watch, [](const std::string& code) { return code == "rb2505" ? "螺纹钢2505" : ""; }, r.fired,
          r.sound);
  return r;
}

}  // namespace

TEST(Radar, RepliesThatRaiseNothing) {
  // Each reply breaks at a different depth: no text, no JSON, no object, another key, a string
  // where the list belongs, and last a list whose entries have three pieces or are not strings.
  for (const char* reply : {"", "not json", "[1,2]", "{\"list\":[\"1|rb2505|上海商品|创今日新高\"]}",
                            "{\"data_list\":\"1|rb2505|上海商品|创今日新高\"}",
                            "{\"data_list\":[\"1|rb2505|创今日新高\", 7, null]}"})
    EXPECT_TRUE(Radar_ParseReply(reply).empty()) << reply;
}

TEST(Radar, RepliesReadInOrderWithEmptyPiecesKept) {
  // Pieces are found by position, so an empty one must keep its place: in |cu2505||封涨停板 the code
  // is still second and the text fourth. A fifth piece is ignored, and an entry with too few is
  // dropped without losing its neighbours.
  const auto events =
      Radar_ParseReply("{\"data_list\":[\"9|rb2505|上海商品|创今日新高3520|x\", \"|cu2505||封涨停板\", \"bad\"]}");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].strCode, "rb2505");
  EXPECT_EQ(events[0].strExchange, "上海商品");
  EXPECT_EQ(events[0].strText, "创今日新高3520");
  EXPECT_EQ(events[1].strCode, "cu2505");
  EXPECT_EQ(events[1].strExchange, "");
  EXPECT_EQ(events[1].strText, "封涨停板");
}

TEST(Radar, EachSwitchTakesItsEvents) {
  struct Case {
    int slot;
    const char* text;
    bool taken;
    int direction;
  };
  // Slot 0 accepts more text after its word, while slot 6 wants the whole text with its number:
  // 涨幅达到3% passes, but 5% or a trailing space does not. Slots 6 and 7 are tried with 3, slots 9
  // and 10 with 5, which is why 快速上涨3% is refused.
  const Case cases[] = {
      {0, "创今日新高", true, 1},      {0, "创今日新高 3520.00", true, 1}, {0, "今日创新高", false, 0},
      {1, "创今日新低", true, 2},      {2, "大买挂单1200手", true, 1},     {3, "大卖挂单", true, 2},
      {4, "高开长阴", true, 2},        {5, "低开长阳", true, 1},           {6, "涨幅达到3%", true, 1},
      {6, "涨幅达到5%", false, 0},     {6, "涨幅达到3% ", false, 0},       {7, "跌幅达到3%", true, 2},
      {9, "快速上涨5%", true, 1},      {9, "快速上涨3%", false, 0},        {10, "快速下跌5%", true, 2},
      {11, "封涨停板", true, 1},       {12, "打开涨停板", true, 2},        {13, "封跌停板", true, 1},
      {14, "打开跌停板", true, 2},     {8, "换手率达到3%", false, 0},
      // A switch that is on takes only its own word.
      {12, "封涨停板", false, 0},
  };
  for (const Case& c : cases) {
    // A new matcher for each case keeps the cases independent of what was raised before.
    RadarMatcher m;
    const Outcome r = MatchAll(m, {Event("rb2505", c.text)}, Setting({c.slot}));
    ASSERT_EQ(r.fired.size(), c.taken ? 1u : 0u) << c.slot << " " << c.text;
    if (!c.taken) continue;
    EXPECT_EQ(r.fired[0].nDirection, c.direction) << c.text;
    EXPECT_EQ(r.fired[0].strMessage, c.text);
    EXPECT_EQ(r.fired[0].strName, "螺纹钢2505");
    EXPECT_EQ(r.fired[0].nListKind, 3);
    // Slot 11, 封涨停板, raises without sound even though the sound option is on.
    EXPECT_EQ(r.sound, c.slot != 11) << c.text;
  }
}

TEST(Radar, OptionTwoPopsTheListUpAndOptionThreeRaisesOncePerContract) {
  RadarMatcher m;
  const RadarSetting s = Setting({0, 11}, {0, 1, 1, 1});
  // Four events give three alerts: the second 创今日新高 of rb2505 is held back, cu2505 counts
  // separately, and 封涨停板 is raised although rb2505 has raised already.
  const Outcome first = MatchAll(m, {Event("rb2505", "创今日新高"), Event("rb2505", "创今日新高"),
                                 Event("cu2505", "创今日新高"), Event("rb2505", "封涨停板")}, s);
  EXPECT_EQ(Texts(first.fired),
            (std::vector<std::string>{"rb2505 创今日新高", "cu2505 创今日新高", "rb2505 封涨停板"}));
  // Option 2 is on here, which gives list kind 2 in place of the 3 seen in the switch cases.
  for (const FiredAlert& a : first.fired) EXPECT_EQ(a.nListKind, 2);
  // The next poll of the same run: only 封涨停板 again.
  const Outcome second = MatchAll(m, {Event("rb2505", "创今日新高"), Event("rb2505", "封涨停板")}, s);
  EXPECT_EQ(Texts(second.fired), (std::vector<std::string>{"rb2505 封涨停板"}));
  // The only raise of this poll was 封涨停板, so nothing asks for the sound.
  EXPECT_FALSE(second.sound);
  // Without option 3 a contract raises every time.
  RadarMatcher again;
  const RadarSetting every = Setting({0}, {0, 1, 0, 0});
  EXPECT_EQ(MatchAll(again, {Event("rb2505", "创今日新高"), Event("rb2505", "创今日新高")}, every).fired.size(), 2u);
}

TEST(Radar, MonitorRanges) {
  const std::vector<RadarEventRecord> events = {Event("rb2505", "创今日新高", "上海商品"),
                                                Event("m2509", "创今日新高", "大连商品"),
                                                Event("cu2505", "创今日新高", "上海商品")};
  const std::unordered_set<std::string> watch = {"m2509"};
  const std::vector<std::vector<std::string>> want = {
      {"rb2505 创今日新高", "m2509 创今日新高", "cu2505 创今日新高"},  // 0 every contract
      {"m2509 创今日新高"},                                            // 1 the watch list
      {"rb2505 创今日新高", "cu2505 创今日新高"},                      // 2 the marker's exchange
      {"cu2505 创今日新高"},                                           // 3 the own list
  };
  // The events, watch list and switch stay the same and only the range moves, so each difference
  // in the result comes from the range.
  for (int range = 0; range < 4; ++range) {
    RadarMatcher m;
    EXPECT_EQ(Texts(MatchAll(m, events, Setting({0}, {0, 1, 0, 0}, range), watch).fired), want[range]) << range;
  }
  // The first range set wins; none set takes nothing.
  RadarSetting both = Setting({0}, {0, 1, 0, 0}, 3);
  // Ranges 1 and 3 are now both on. Range 1 gives m2509 and range 3 would give cu2505, so the
  // result tells which one was used.
  both.vecMonitorRange[1] = 1;
  RadarMatcher m;
  EXPECT_EQ(Texts(MatchAll(m, events, both, watch).fired), want[1]);
  RadarSetting none = Setting({0});
  // No range at all is not the same as range 0: it lets no contract through.
  none.vecMonitorRange.assign(4, 0);
  EXPECT_TRUE(MatchAll(m, events, none, watch).fired.empty());
}

TEST(Radar, SettingsOfOtherSizesRaiseNothing) {
  RadarSetting s = Setting({0});
  // Slot 0 is still on and would match the event, so an empty result means the size alone rules
  // out the whole setting.
  s.vecSwitch.pop_back();  // 14 flags
  RadarMatcher m;
  EXPECT_TRUE(MatchAll(m, {Event("rb2505", "创今日新高")}, s).fired.empty());
}
