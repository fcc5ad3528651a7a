/*
 * Checks which values a ChartStyle holds when built and which of them a scheme file replaces under
 * each chart variant. One table of keys and getters drives both directions: it writes a full
 * scheme with a distinct value for each colour and reads the loaded fields back in the same order.
 * Most tests write a file into a temporary installation folder, load it into a fresh style and
 * compare. The last one goes through the style shared by the process, so it has to put the old one
 * back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "chart/chart_style.h"
#include "testing/suite_test.h"

namespace {

// The 24 keys of a scheme file with the field each one fills.
struct KeyField {
  const char* key;
  // A long long takes switches, signed numbers and unsigned colours alike, so one comparison
  // serves all fields.
  std::function<long long(const ChartStyle&)> get;
  bool isSwitch = false;
};

// The order matters: the list of defaults and the values of the full scheme are matched to these
// entries by position.
const std::vector<KeyField>& SchemeKeys() {
  static const std::vector<KeyField> keys = {
      {"m_bk", [](const ChartStyle& s) { return s.m_bk; }},
      {"m_gridRect", [](const ChartStyle& s) { return s.m_gridRect; }},
      {"m_up", [](const ChartStyle& s) { return s.m_up; }},
      {"m_dowm", [](const ChartStyle& s) { return s.m_dowm; }},
      {"m_dowm_1", [](const ChartStyle& s) { return s.m_dowm_1; }},
      {"m_turn", [](const ChartStyle& s) { return s.m_turn; }},
      {"m_text1", [](const ChartStyle& s) { return s.m_text1; }},
      {"m_text2", [](const ChartStyle& s) { return s.m_text2; }},
      {"m_text3", [](const ChartStyle& s) { return s.m_text3; }},
      {"m_splitterLine", [](const ChartStyle& s) { return s.m_splitterLine; }},
      {"m_toolPoint", [](const ChartStyle& s) { return s.m_toolPoint; }},
      {"m_toolLine", [](const ChartStyle& s) { return s.m_toolLine; }},
      {"m_crossLine", [](const ChartStyle& s) { return s.m_crossLine; }},
      {"m_selectPointDot", [](const ChartStyle& s) { return s.m_selectPointDot; }},
      {"m_tick", [](const ChartStyle& s) { return s.m_tick; }},
      {"m_bMargin", [](const ChartStyle& s) { return s.m_bMargin; }, true},
      {"m_margin", [](const ChartStyle& s) { return s.m_margin; }},
      {"m_bUpSoild", [](const ChartStyle& s) { return s.m_bUpSoild; }, true},
      {"m_bDownSoild", [](const ChartStyle& s) { return s.m_bDownSoild; }, true},
      {"m_line[0]", [](const ChartStyle& s) { return s.m_line[0]; }},
      {"m_line[1]", [](const ChartStyle& s) { return s.m_line[1]; }},
      {"m_line[2]", [](const ChartStyle& s) { return s.m_line[2]; }},
      {"m_line[3]", [](const ChartStyle& s) { return s.m_line[3]; }},
      {"m_line[4]", [](const ChartStyle& s) { return s.m_line[4]; }},
  };
  return keys;
}

// The m_bk in the other section is a decoy: a reader that ignored section names would return 77.
std::string Scheme(const std::string& body) { return "[QuoteList]\nm_bk=77\n\n[StockGraph]\n" + body; }

// Every key with its own value: colours 1000 + position, switches "2".
std::string FullScheme(const std::string& extra = {}) {
  std::string body;
  int i = 0;
  for (const auto& k : SchemeKeys()) {
    // The position counts switches too, so m_up gets 1002 and m_margin, after the switch at 15,
    // gets 1016. Extra lines go last and so still fall in the [StockGraph] section.
    body += std::string(k.key) + "=" + (k.isSwitch ? "2" : std::to_string(1000 + i)) + "\n";
    ++i;
  }
  return Scheme(body + extra);
}

void ExpectFullScheme(const ChartStyle& s) {
  int i = 0;
  for (const auto& k : SchemeKeys()) {
    // Switches were written as "2" but must read back as 1, since they end up as a bool.
    EXPECT_EQ(k.get(s), k.isSwitch ? 1 : 1000 + i) << k.key;
    ++i;
  }
}

void ExpectReplayFieldsBuiltIn(const ChartStyle& s) {
  EXPECT_EQ(s.m_up_1, 210u);
  EXPECT_EQ(s.m_clrEntrustBuy, 255u);
  EXPECT_EQ(s.m_clrEntrustSell, 65280u);
  EXPECT_EQ(s.fontName, "宋体");
}

}  // namespace

TEST(ChartStyle, BuiltInDefaults) {
  const ChartStyle s;
  const std::vector<long long> expected = {0,        210,      210,      56320,    13816320, 711900,
                                           711900,   14803425, 8553090,  0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                           0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0,        0,        1,
                                           0,        15198183, 711900,   0xFF00FF, 61440,    7895160};
  // The loop runs over the key table, so a key added there needs its default at the same position
  // in expected.
  for (std::size_t i = 0; i < SchemeKeys().size(); ++i) {
    EXPECT_EQ(SchemeKeys()[i].get(s), expected[i]) << SchemeKeys()[i].key;
  }
  ExpectReplayFieldsBuiltIn(s);
}

TEST(ChartStyle, TerminalReadsAll24KeysOfTheSection) {
  suitetest::TempInstallDir dir;
  // The replay program's keys are not the terminal's: they leave its fields alone.
  dir.write("config/colorScheme1.ini", FullScheme("m_up_1=5\nm_clrEntrustBuy=6\nm_clrEntrustSell=7\n"));
  ChartStyle s;
  s.Load(dir / "config/colorScheme1.ini", ChartVariant::Terminal);
  ExpectFullScheme(s);
  ExpectReplayFieldsBuiltIn(s);
}

TEST(ChartStyle, MissingKeyOrFileReadsZero) {
  suitetest::TempInstallDir dir;
  // Loading does not keep the defaults of absent keys: m_gridRect falls from 210 to 0 and
  // m_bUpSoild from on to off.
  dir.write("config/partial.ini", Scheme("m_up=255\n"));
  ChartStyle partial;
  partial.Load(dir / "config/partial.ini", ChartVariant::Terminal);
  EXPECT_EQ(partial.m_up, 255u);
  EXPECT_EQ(partial.m_bk, 0u) << "other sections do not count";
  EXPECT_EQ(partial.m_crossLine, 0u) << "a scheme without m_crossLine draws black cross-hairs";
  EXPECT_EQ(partial.m_gridRect, 0u);
  EXPECT_FALSE(partial.m_bUpSoild);

  ChartStyle none;
  none.fontName = "黑体";
  none.Load(dir / "config/none.ini", ChartVariant::Terminal);
  for (const auto& k : SchemeKeys()) EXPECT_EQ(k.get(none), 0) << k.key;
  EXPECT_EQ(none.fontName, "黑体") << "the font name is never read";
}

TEST(ChartStyle, ValuesReadAsLeadingDecimalNumbers) {
  struct Case {
    const char* text;
    gdi::COLORREF colour;
  };
  // Leading blanks are skipped and reading stops at the first character that is not a digit. A
  // negative number wraps to an unsigned colour, and one too large stops at INT_MAX.
  const Case cases[] = {
      {"255", 255u},
      {"0x00FF00", 0u},  // hexadecimal reads as 0
      {"FF00", 0u},
      {"  17", 17u},
      {"12px", 12u},
      {"", 0u},
      {"-1", 0xFFFFFFFFu},
      {"99999999999", static_cast<gdi::COLORREF>(INT_MAX)},
  };
  suitetest::TempInstallDir dir;
  for (const auto& c : cases) {
    dir.write("s.ini", Scheme(std::string("m_tick=") + c.text + "\n"));
    ChartStyle s;
    s.Load(dir / "s.ini", ChartVariant::Terminal);
    EXPECT_EQ(s.m_tick, c.colour) << "'" << c.text << "'";
  }
  struct SwitchCase {
    const char* text;
    bool on;
  };
  // A switch is read as a number first and is on for anything but 0, so "-3" is on and "yes",
  // which reads 0, is off.
  for (const SwitchCase c : {SwitchCase{"2", true}, {"1", true}, {"-3", true}, {"0", false}, {"yes", false}}) {
    dir.write("s.ini", Scheme(std::string("m_bMargin=") + c.text + "\nm_bDownSoild=" + c.text + "\n"));
    ChartStyle s;
    s.Load(dir / "s.ini", ChartVariant::Terminal);
    EXPECT_EQ(s.m_bMargin, c.on) << c.text;
    EXPECT_EQ(s.m_bDownSoild, c.on) << c.text;
  }
}

TEST(ChartStyle, ReplayReadsRisingColourAndKeepsAbsentOrderColours) {
  suitetest::TempInstallDir dir;
  dir.write("a.ini", FullScheme("m_up_1=4242\n"));
  ChartStyle absent;
  absent.Load(dir / "a.ini", ChartVariant::Replay);
  ExpectFullScheme(absent);
  EXPECT_EQ(absent.m_up_1, 4242u);
  EXPECT_EQ(absent.m_clrEntrustBuy, 255u);
  EXPECT_EQ(absent.m_clrEntrustSell, 65280u);

  // Only an absent order colour keeps its default. The sell colour is present here, so "0x10"
  // reads 0 and replaces 65280.
  dir.write("b.ini", Scheme("m_clrEntrustBuy=11\nm_clrEntrustSell=0x10\n"));
  ChartStyle present;
  present.Load(dir / "b.ini", ChartVariant::Replay);
  EXPECT_EQ(present.m_up_1, 0u) << "a missing m_up_1 reads 0 like the other keys";
  EXPECT_EQ(present.m_clrEntrustBuy, 11u);
  EXPECT_EQ(present.m_clrEntrustSell, 0u);
}

TEST(ChartStyle, StrategyProgramsNeverLoadAScheme) {
  suitetest::TempInstallDir dir;
  // Had this file been read, m_bk would be 1000 and m_up 1002; the built-in values have to survive
  // instead.
  dir.write("a.ini", FullScheme());
  ChartStyle s;
  s.Load(dir / "a.ini", ChartVariant::Editor);
  EXPECT_EQ(s.m_bk, 0u);
  EXPECT_EQ(s.m_up, 210u);
  EXPECT_TRUE(s.m_bUpSoild);
  EXPECT_EQ(s.m_line[2], 0xFF00FFu);
}

TEST(ChartStyle, ProcessStyleLoadsRelativePathsBelowTheInstallationFolder) {
  suitetest::TempInstallDir dir;
  dir.write("config/colorScheme2.ini", Scheme("m_bk=3355443\n"));
  // Graph_Style() gives access to the shared style itself, so a copy is taken before the load and
  // assigned back at the end; otherwise later tests in the same process would start from this
  // scheme.
  const ChartStyle saved = Graph_Style();
  Graph_LoadColorScheme("config\\colorScheme2.ini");
  EXPECT_EQ(Graph_Style().m_bk, 3355443u);
  EXPECT_EQ(Graph_Style().m_up, 0u);
  Graph_Style() = saved;
}
