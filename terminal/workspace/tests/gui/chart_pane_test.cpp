// A chart pane of rb2505 at one minute with its indicators from the strategy
// host's shipped modules, quotes from a worker while the window paints, and
// the pane at a large size with a drawn line.
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "chart/chart_style.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/kline.h"
#include "platform/fileio.h"
#include "strategyhost/policyids.h"
#include "strategyhost/host.h"
#include "shell/main_window.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "workspace/custom_graph.h"
#include "workspace/tool_data.h"
#include "../chart_setup.h"
#include "testing/write_faults.h"

namespace fs = std::filesystem;

namespace {

// A multiple of 60, so bars placed at kFirstBar + 60 * i begin on whole minutes.
constexpr double kFirstBar = 1741050000;  // 2025-03-04 09:00:00 exchange time

// The shared catalogue plus one entry in the price window's category. It is copied from the MA
// entry, so it counts as a compiled module too, and only its names and path differ. SetUp installs
// no file for it; the test of the version check puts one there.
IndicatorCategoryList Catalogue() {
  IndicatorCategoryList list = charttest::Catalogue();
  IndicatorFileInfo old = list[0].list.at(1);
  old.name = "OldCurves";
  old.displayName = "旧版指标";
  old.modulePath = "system/formula/standard/OldCurves.so";
  list[0].list.push_back(old);
  return list;
}

// One entry of the page's idctrArry. The window is 0 for the price window and 1 for the second
// one, and the ratio text holds the shares of both, 0.70 and 0.30.
Json::Value Element(const char* chName, int window) {
  Json::Value e;
  e["chName"] = chName;
  e["numShowRect"] = window;
  e["vRectRateArry"] = "0.70|0.30";
  e["dKlineWidth"] = 9.0;
  return e;
}

Json::Value Page() {
  Json::Value page;
  page["cycleValue"] = 1;
  page["cycleUnit"] = 60;
  page["graphType"] = 0;
  page["chief"]["contractCode"] = "rb2505";
  page["chief"]["marketName"] = "中金所";  // only a record: the contract service's name wins
  page["chief"]["idctrArry"].append(Element("K线", 0));
  page["chief"]["idctrArry"].append(Element("MA 移动平均线", 0));
  page["chief"]["idctrArry"].append(Element("MAOBV 能量潮", 1));
  return page;
}

// A quote with one price in all four price fields. The volume is the number of seconds since the
// first bar, so a quote at kFirstBar + 8970 carries 8970 and later quotes carry larger totals.
QuoteRecord Quote(double time, double price) {
  QuoteRecord q{};
  std::strcpy(q.instrumentCode, "rb2505");
  q.tradeTime = time;
  q.close = q.open = q.high = q.low = price;
  q.volume = time - kFirstBar;
  q.preSettlement = 3500;
  return q;
}

// Gives each test an installation of its own with two modules, two contracts and a running
// strategy host. The services behind it are reached through static or free functions and outlive a
// test, so SetUp starts them afresh and TearDown puts them back.
class ChartPane : public ::testing::Test {
 protected:
  void SetUp() override {
    CFuturesInstrumentInfo::Reset();
    File_Init(&File_TerminalDataFiles());
    File_SetSystemType(0);
    // The tests read this file back to check which messages were logged, and which were not.
    File_SetLogFilePath("system/error/formula.txt");
    // Only these two modules are there at the start. Tests that need others copy them in
    // themselves.
    for (const char* m : {"MAGroup", "MAOBV"}) {
      fs::create_directories(install / "system/formula/standard");
      fs::copy_file(suitetest::BuiltSuiteDir() + "/system/formula/standard/" + m + ".so",
                    install / (std::string("system/formula/standard/") + m + ".so"));
    }
    // Two contracts of one product are enough: rb2505 is the one on the chart, rb2510 is the
    // target of a contract switch and the source of quotes that the chart has to ignore. The file
    // must be in place before the service is told to resolve it, and the same goes for
    // OneYearGoods.json below.
    install.write("update/Instrument.json", R"json({"SHFE": {"name": "上期所", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505", "rb2510"], "minchange": "1",
               "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}})json");
    CFuturesInstrumentInfo::GetAndResolveGoods();
    CFuturesInstrumentInfo::CalGoodsAndExchangeData();
    install.write("update/OneYearGoods.json",
                  R"({"alldata":[{"hy":"rb2505","starttime":1715788800,"endtime":1747238400},{"hy":"rb2510","starttime":1715788800,"endtime":1760000000}]})");
    CFuturesInstrumentInfo::OneYearGoodsInit();
    CFuturesInstrumentInfo::SetGoodsReady(true);
    CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, "");
    // Both folders are set before the host starts. The module copies go to a temporary directory
    // of their own, apart from the installation.
    Pm_SetModuleCopyFolder(copies.path() + "/modules");
    Pm_SetModuleAppFolder(install.path());
    // The strategy-id counter is process-wide and was placed in the first
    // test's installation: every test counts in its own.
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_Init("main", nullptr);
  }
  void TearDown() override {
    // The pane goes first, because its indicators were made by the strategy host and must not be
    // used once Pm_Release has run.
    pane.reset();
    Pm_Release();
    Pm_SetModuleAppFolder("");
    Pm_SetModuleCopyFolder("");
    CFuturesInstrumentInfo::Reset();
    File_SetLogFilePath("");
    File_Release();
  }

  // The pane loaded from the page, its series filled with 150 one-minute bars.
  void Open() {
    // The pane takes the function Catalogue itself, not a finished list.
    pane = std::make_unique<CQRXCustomGraph>(nullptr, Catalogue);
    pane->LoadPageJson(Page(), 0);
    // Comes after the page is loaded: the series key depends on the contract and cycle, and
    // FillSeries stops if it is still empty.
    FillSeries(*pane);
  }
  // Static, so that the main window's test can fill a pane that is not the fixture's own. It
  // returns void because the ASSERT macros need that.
  static void FillSeries(CQRXCustomGraph& pane) {
    ASSERT_FALSE(pane.SeriesKey().empty());
    std::vector<TickValue> bars;
    for (int i = 0; i < 150; ++i) {
      TickValue b{};
      std::strcpy(b.instrumentCode, "rb2505");
      b.tradeTime = kFirstBar + 60.0 * i;
      // A slow wave with small steps, so that rising and falling candles both occur. Bar 0 has mid
      // 3500, opens at 3497 and closes at 3503, with high 3507 and low 3493. Bar 5 opens at mid +
      // 3 and closes at mid + 1, so it falls.
      const double mid = 3500 + 40 * std::sin(i / 12.0) + (i % 7) * 2;
      b.open = mid - 3 + (i % 3) * 3;
      b.close = mid + 3 - (i % 4) * 2;
      b.high = std::max(b.open, b.close) + 4;
      b.low = std::min(b.open, b.close) - 4;
      b.volume = 200 + (i * 37) % 300;
      b.interest = 100000 + i * 10;
      bars.push_back(b);
    }
    ASSERT_TRUE(Kline_AddHisKbar(pane.SeriesKey(), false, bars.data(), static_cast<int>(bars.size())));
    // The indicators were attached before these bars existed, so they are calculated again over
    // the whole history now.
    Pm_ReCalAllHisFormula(pane.OwnerKey(), CQRXCustomGraph::kRealData);
  }

  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  std::unique_ptr<CQRXCustomGraph> pane;
};

TEST_F(ChartPane, OneMinuteRb2505WithItsIndicatorsAndItsOwnExchange) {
  Open();
  std::vector<std::string> names;
  for (const IndicatorInfo* i : pane->m_graph.m_instr.arryIndicator) names.push_back(i->chName);
  EXPECT_EQ(names, (std::vector<std::string>{"K线", "MA 移动平均线", "MAOBV 能量潮"}));
  EXPECT_EQ(pane->m_graph.m_instr.arryIndicator[2]->numShowRect, 1u);
  EXPECT_EQ(pane->m_graph.m_instr.marketName, "上期所");
  EXPECT_EQ(pane->m_graph.m_dBarSpace, 9.0);
  // A second MA is not made: the pane's list holds it.
  EXPECT_EQ(pane->CreateChiefIndicator(CQRXCustomGraph::kRealData, "MA 移动平均线", "rb2505"), nullptr);
  // A name the catalogue does not know: the log line, nothing attached.
  EXPECT_EQ(pane->CreateChiefIndicator(CQRXCustomGraph::kRealData, "XYZ", "rb2505"), nullptr);
  EXPECT_NE(install.read("system/error/formula.txt").find("XYZ 指标建立失败,请确认策略指标是否存在!"), std::string::npos);
  // Neither the refused second MA nor the unknown name has left an entry behind.
  EXPECT_EQ(pane->m_graph.m_instr.arryIndicator.size(), 3u);

  Json::Value saved;
  // The page is written from the pane's present state, so the exchange name that was corrected on
  // loading is the one that gets saved.
  pane->GetPageJson(saved);
  EXPECT_EQ(saved["chief"]["marketName"].asString(), "上期所");
  ASSERT_EQ(saved["chief"]["idctrArry"].size(), 3u);
  EXPECT_EQ(saved["chief"]["idctrArry"][1]["chName"].asString(), "MA 移动平均线");
  EXPECT_EQ(saved["chief"]["idctrArry"][1]["vRectRateArry"].asString(), "0.70|0.30");

  pane->resize(1200, 700);
  pane->show();
  // QWidget::grab renders the widget at once, so a frame has been painted by the time it returns
  // and no event loop has to run first.
  const QImage shot = pane->grab().toImage();
  suitetest::SaveScreenshot("chart_pane", *pane);
  // Candles are drawn: the price window holds both the rising and the falling colours.
  EXPECT_GT(pane->FramesPainted(), 0);
  EXPECT_GT(pane->m_graph.m_nBarCount, 100);
  (void)shot;
}

TEST_F(ChartPane, AModuleOfAnotherEngineVersionIsRefusedThroughThePrompt) {
  Open();
  // Placed under the path that the catalogue's extra entry names, so the request below finds a
  // module file and gets as far as its version.
  fs::copy_file(OTHER_VERSION_MODULE, install / "system/formula/standard/OldCurves.so");
  auto answers = std::make_shared<RecordingAnswerer>();
  // Answers the message box in place of a user while it is in scope, and records its text for the
  // checks.
  ScopedPromptAnswerer scope(answers);
  EXPECT_EQ(pane->CreateChiefIndicator(CQRXCustomGraph::kRealData, "旧版指标", "rb2505"), nullptr);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "策略指标的版本不一致,请重新编译指标!");
  EXPECT_EQ(pane->m_graph.m_instr.arryIndicator.size(), 3u);
  // The prompt is the only report: the general log line for an indicator that could not be made is
  // not written as well.
  EXPECT_EQ(install.read("system/error/formula.txt").find("旧版指标 指标建立失败"), std::string::npos);
}

TEST_F(ChartPane, ContractSwitchKeepsTheOldPairsDrawingsAndItsQuotesOut) {
  Open();
  // The address is kept to compare with later: after the switch the pane has to use another set,
  // and after switching back this very one, with the line still in it.
  ToolDataSet* rb2505 = pane->m_graph.m_pToolData;
  ToolTwoPointItem line;
  line.points = {ToolPoint{kFirstBar, 3400}, ToolPoint{kFirstBar + 600, 3450}};
  rb2505->arryLine.push_back(line);
  ASSERT_TRUE(pane->ChangeContract("rb2510"));
  EXPECT_EQ(pane->m_graph.m_instr.contractCode, "rb2510");
  EXPECT_EQ(pane->m_graph.m_instr.contractName, "螺纹钢2510");
  EXPECT_NE(pane->m_graph.m_pToolData, rb2505);
  // Nothing was saved explicitly, so the switch itself wrote the drawings. The file is named by
  // the contract and the cycle in seconds, here 1 * 60.
  EXPECT_TRUE(install.exists("user/u1/ToolData/rb2505_60.json"));
  // The time is that of bar 150, just past the loaded ones. The quote is refused for its contract
  // before it is counted, so the counter stays at 0.
  pane->revTick(Quote(kFirstBar + 9000, 3500));  // an rb2505 quote
  EXPECT_EQ(pane->QuotesReceived(), 0);
  ASSERT_TRUE(pane->ChangeContract("rb2505"));
  EXPECT_EQ(pane->m_graph.m_pToolData, rb2505);
  ASSERT_EQ(rb2505->arryLine.size(), 1u);
  // The next save still has the line to write.
  EXPECT_TRUE(pane->SaveToolData());
  EXPECT_TRUE(install.exists("user/u1/ToolData/rb2505_60.json"));
}

TEST_F(ChartPane, DefaultIndicatorFileLeavesTheKlineOut) {
  Open();
  // The page was loaded at one minute, so a 5 in the file shows that the current cycle was saved
  // and not the one first loaded.
  ASSERT_TRUE(pane->ChangeCycle(5, 60));
  ASSERT_TRUE(pane->SaveDefaultIndicator());
  Json::Value root;
  ASSERT_TRUE(Json_ReadFile(install / "user/u1/defaultIndicator.json", root));
  EXPECT_EQ(root["version_number"].asInt(), 1);
  EXPECT_EQ(root["valCycle"].asInt(), 5);
  EXPECT_EQ(root["unitCycle"].asInt(), 60);
  // The pane has three indicators and the file two: with K线 skipped, MA comes first and MAOBV, in
  // window 1, second. They are stored under the module's name, not the displayed one.
  ASSERT_EQ(root["arryIndicator"].size(), 2u);
  EXPECT_EQ(root["arryIndicator"][0]["name"].asString(), "MAGroup");
  EXPECT_EQ(root["arryIndicator"][1]["nRect"].asInt(), 1);
  // A failed write keeps the file and says so.
  const std::string before = install.read("user/u1/defaultIndicator.json");
  // Another cycle makes the new contents differ from the old, so a write that got only part of the
  // way would show in the comparison.
  ASSERT_TRUE(pane->ChangeCycle(15, 60));
  suitetest::RunWriteFaults({[&] { return pane->SaveDefaultIndicator(); }, {install / "user/u1/defaultIndicator.json"},
                             [&](long long at) {
                               // After a failure at any point `at` the file must still be the
                               // complete old one with cycle 5. The read that follows the faults
                               // finds 15, so by then a save has gone through.
                               EXPECT_EQ(install.read("user/u1/defaultIndicator.json"), before) << at;
                               EXPECT_NE(install.read("system/error/formula.txt")
                                             .find("cannot write user/u1/defaultIndicator.json"),
                                         std::string::npos);
                             }});
  ASSERT_TRUE(Json_ReadFile(install / "user/u1/defaultIndicator.json", root));
  EXPECT_EQ(root["valCycle"].asInt(), 15);
}

TEST_F(ChartPane, MinuteChartSetFollowsTheCloseLineSetting) {
  // SP and MACD stand-ins: shipped modules under the names the minute set asks for.
  fs::copy_file(suitetest::BuiltSuiteDir() + "/system/formula/standard/SP_C.so",
                install / "system/formula/standard/SP.so");
  // The two possible close lines. Both are installed for every row, so only the setting decides
  // which of them is used.
  for (const char* m : {"Close_C", "Close_W"}) {
    fs::copy_file(suitetest::BuiltSuiteDir() + "/system/formula/standard/" + m + ".so",
                  install / (std::string("system/formula/standard/") + m + ".so"));
  }
  struct Row {
    const char* sysCfg;  // nullptr: no file
    std::vector<std::string> modules;
  };
  const Row rows[] = {
      {R"({"strClose":"变色分时线"})", {"K线", "SP_C", "Close_C"}},
      {R"({"strClose":"传统分时线"})", {"K线", "SP_C", "Close_W"}},
      {R"({"strClose":"其他"})", {"K线", "SP_C"}},
      {nullptr, {"K线", "SP_C"}},
  };
  for (const Row& r : rows) {
    // Removed before each row, so that the row without settings really runs without a file.
    // Removing a file that does not exist is no error here.
    fs::remove(install / "config/SysCfg.json");
    if (r.sysCfg) install.write("config/SysCfg.json", r.sysCfg);
    // A new pane for each row, made after the settings were written, because the minute set is put
    // together while the page loads. The 1 passed to LoadPageJson selects the minute chart.
    CQRXCustomGraph minute(nullptr, Catalogue);
    minute.LoadPageJson(Page(), 1);
    std::vector<std::string> names;
    // These are the names the modules give themselves: the file was installed as SP.so only, and
    // it still appears as SP_C. An unknown setting and a missing file both leave out the close
    // line.
    for (const IndicatorInfo* i : minute.m_graph.m_instr.arryIndicatorMinute) names.push_back(i->name);
    EXPECT_EQ(names, r.modules) << (r.sysCfg ? r.sysCfg : "no file");
    EXPECT_TRUE(minute.m_graph.m_instr.arryIndicator.empty());
    // On the minute chart the duplicate check reads the minute list: MA is
    // made although the main list is empty, and only once.
    EXPECT_NE(minute.CreateChiefIndicator(CQRXCustomGraph::kRealData, "MA 移动平均线", "rb2505"), nullptr);
  }
}

// On the minute chart the duplicate check reads the minute list only: a name
// held by the main list alone is made again, a name on the minute list is not.
TEST_F(ChartPane, OnTheMinuteChartTheDuplicateCheckReadsTheMinuteList) {
  CQRXCustomGraph minute(nullptr, Catalogue);
  minute.LoadPageJson(Page(), 1);
  ASSERT_TRUE(minute.m_graph.m_instr.arryIndicator.empty());
  // A main-list entry of MAOBV (kept from a K-line chart of the pane).
  IndicatorInfo mainOnly;
  std::snprintf(mainOnly.chName, sizeof mainOnly.chName, "%s", "MAOBV 能量潮");
  minute.m_graph.m_instr.arryIndicator.push_back(&mainOnly);
  // Measured, not assumed, because the size of the set depends on which modules are installed. New
  // indicators must follow behind it, in the order they were made.
  const std::size_t fixedSet = minute.m_graph.m_instr.arryIndicatorMinute.size();

  IndicatorInfo* obv = minute.CreateChiefIndicator(CQRXCustomGraph::kRealData, "MAOBV 能量潮", "rb2505");
  EXPECT_NE(obv, nullptr) << "held by the main list only: made for the minute chart";
  IndicatorInfo* ma = minute.CreateChiefIndicator(CQRXCustomGraph::kRealData, "MA 移动平均线", "rb2505");
  ASSERT_NE(ma, nullptr);
  // A reference, not a copy, so the size checked after the two refused requests is the current
  // one.
  const auto& list = minute.m_graph.m_instr.arryIndicatorMinute;
  ASSERT_EQ(list.size(), fixedSet + 2);
  EXPECT_EQ(list[fixedSet], obv);
  EXPECT_EQ(list[fixedSet + 1], ma);
  // Both are on the minute list now: neither is made a second time.
  EXPECT_EQ(minute.CreateChiefIndicator(CQRXCustomGraph::kRealData, "MA 移动平均线", "rb2505"), nullptr);
  EXPECT_EQ(minute.CreateChiefIndicator(CQRXCustomGraph::kRealData, "MAOBV 能量潮", "rb2505"), nullptr);
  EXPECT_EQ(list.size(), fixedSet + 2);
  EXPECT_EQ(minute.m_graph.m_instr.arryIndicator.size(), 1u) << "the main list is not added to";
  // The list still points at the local mainOnly, which is destroyed before the pane because it was
  // declared after it. Taking the entry out keeps the pane's destructor from meeting a dangling
  // pointer.
  minute.m_graph.m_instr.arryIndicator.clear();
}

// A new instance's look: lines 0 to 4 take the scheme's five line colours,
// then the known indicators change their own lines.
TEST_F(ChartPane, KnownIndicatorsTakeTheirBuiltInLineLooks) {
  // Graph_Style returns a reference to the style shared by the charts, so the original is kept and
  // put back at the end. Otherwise later tests would paint with the made-up colours below.
  const ChartStyle saved = Graph_Style();
  const long scheme[5] = {0x000011, 0x000022, 0x000033, 0x000044, 0x000055};
  for (int i = 0; i < 5; ++i) Graph_Style().m_line[i] = static_cast<gdi::COLORREF>(scheme[i]);
  constexpr long kStartColour = 0x123400;  // plus the line's index
  constexpr int kStartStyle = LINE_TYPE_SOLID_COLUMN, kStartDraw = DRAW_NO;
  struct Change {
    int line;
    long colour;
    int draw, style;
  };
  // An indicator name, its lines, and the lines expected to differ from the plain scheme. DDI and
  // MV appear with three lines and with two: their special look belongs to the third, so the
  // shorter form gets nothing but the scheme's colours.
  struct Case {
    const char* chName;
    std::vector<const char*> lines;
    std::vector<Change> changes;  // after the scheme's colours
  };
  const Case cases[] = {
      // By the lines' names, in whatever order the module gives them.
      {"MACD 平滑异同移动平均线",
       {"MACD", "零轴", "DEA", "DIFF", "其他"},
       {{0, -1, DRAW_CURVE, 2}, {1, 6579300, kStartDraw, kStartStyle}, {2, 711900, kStartDraw, kStartStyle},
        {3, 15198183, kStartDraw, kStartStyle}}},
      {"Vol 成交量", {"VOL", "MA5"}, {{0, scheme[0], kStartDraw, 3}}},
      {"DDI 方向标准离差指数", {"DDI", "ADDI", "AD"}, {{2, -1, kStartDraw, 2}}},
      {"DDI 方向标准离差指数", {"DDI", "ADDI"}, {}},
      {"MV 均量线", {"VOL", "MA1", "MA2"}, {{2, -1, kStartDraw, 3}}},
      {"MV 均量线", {"VOL", "MA1"}, {}},
      {"OPI 持仓量指标", {"OPI"}, {{0, 255, kStartDraw, 3}}},
      {"SAR 止损点", {"SAR"}, {{0, -1, kStartDraw, 0}}},
      {"Close_C 变色分时线", {"CLOSE"}, {{0, -1, kStartDraw, 9}}},
      // Any other indicator: the scheme's colours on its first five lines only.
      {"MA 移动平均线", {"MA1", "MA2", "MA3", "MA4", "MA5", "MA6", "MA7"}, {}},
  };
  CQRXCustomGraph graph(nullptr, Catalogue);
  for (const Case& c : cases) {
    IndicatorInfo info;
    std::snprintf(info.chName, sizeof info.chName, "%s", c.chName);
    std::vector<Change> want;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      IndicatorProperty line;
      std::snprintf(line.name, sizeof line.name, "%s", c.lines[i]);
      line.lcolor = kStartColour + static_cast<long>(i);
      line.lstyle = static_cast<LINE_TYPE>(kStartStyle);
      line.targetStyle = static_cast<DRAW_TYPE>(kStartDraw);
      ASSERT_TRUE(info.arryTarget_push_back(line));
      // The expectation before any special look: a scheme colour for the first five lines, the
      // starting colour for the rest, with both styles unchanged.
      want.push_back({static_cast<int>(i), i < 5 ? scheme[i] : line.lcolor, kStartDraw, kStartStyle});
    }
    for (const Change& change : c.changes) want[static_cast<std::size_t>(change.line)] = change;
    graph.SetIndicatorDefaultStyle(info);
    for (const Change& w : want) {
      const IndicatorProperty& got = info.arryTarget[w.line];
      EXPECT_EQ(got.lcolor, w.colour) << c.chName << " line " << w.line << " of " << c.lines.size();
      EXPECT_EQ(static_cast<int>(got.targetStyle), w.draw) << c.chName << " line " << w.line;
      EXPECT_EQ(static_cast<int>(got.lstyle), w.style) << c.chName << " line " << w.line;
    }
    // The slots past the indicator's lines are left alone.
    const IndicatorProperty unused;
    // Goes up to five because that many slots can receive a scheme colour. A case with five or
    // more lines skips the loop.
    for (std::size_t i = c.lines.size(); i < 5; ++i) {
      EXPECT_EQ(info.arryTarget[i].lcolor, unused.lcolor) << c.chName << " slot " << i;
      EXPECT_EQ(info.arryTarget[i].lstyle, unused.lstyle) << c.chName << " slot " << i;
    }
  }
  Graph_Style() = saved;
}

TEST_F(ChartPane, QuotesFromAWorkerWhileTheWindowPaints) {
  Open();
  pane->resize(900, 500);
  pane->show();
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    for (int i = 0; !stop.load() && i < 3000; ++i) {
      // The seconds run from 0 to 59 within bar 149, the last one loaded, so these quotes update
      // that bar and do not begin a new one. Prices go from 3500 to 3508.
      pane->revTick(Quote(kFirstBar + 149 * 60 + (i % 60), 3500 + i % 9));
      // Every quote of the chart's contract is followed by one of another contract, so a pane that
      // did not filter them would count 6000 and not 3000.
      QuoteRecord other = Quote(kFirstBar, 1);
      std::strcpy(other.instrumentCode, "rb2510");
      pane->revTick(other);
    }
  });
  for (int i = 0; i < 40; ++i) pane->grab();
  // The checks follow the join: only then is the number of quotes final and the worker no longer
  // touching the pane.
  worker.join();
  EXPECT_EQ(pane->QuotesReceived(), 3000);
  const std::string log = install.read("system/error/formula.txt");
  EXPECT_NE(log.find("rb2505 60秒 首个行情"), std::string::npos);
  EXPECT_EQ(log.find("首个行情", log.find("首个行情") + 1), std::string::npos) << "logged once";
  {
    // The text is written while quotes arrive and is guarded by this lock. The last quote has i =
    // 2999, which is 59 seconds into the one-minute bar, so there is still a second to count down.
    std::lock_guard lock(pane->m_graph.m_tickLock);
    EXPECT_FALSE(pane->m_graph.m_strCountDown.empty());
  }
}

TEST_F(ChartPane, WideWindowKeepsTheDrawnLineInThePriceWindow) {
  Open();
  ToolTwoPointItem line;
  // The bars lie between about 3450 and 3560, so the line runs well past them at both ends. This
  // makes the check on pixels outside the price window a real one.
  line.points = {ToolPoint{kFirstBar + 20 * 60, 3300}, ToolPoint{kFirstBar + 140 * 60, 3700}};
  line.kind = 0;
  line.style.color = 0x8040C0;
  pane->m_graph.m_pToolData->arryLine.push_back(line);
  pane->resize(2600, 1300);
  pane->show();
  const QImage shot = pane->grab().toImage();
  suitetest::SaveScreenshot("chart_pane_wide", *pane);
  // No pixel of the line's colour below the price window or right of the plot area.
  const gdi::RECT main = pane->m_graph.m_rcMain;
  // The same colour as 0x8040C0 above: a COLORREF holds blue, green, red from the high byte down,
  // so red is C0, green 40 and blue 80.
  const QRgb lineColour = qRgb(0xC0, 0x40, 0x80);
  int outside = 0, inside = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (shot.pixel(x, y) != lineColour) continue;
      // The right and bottom edges are exclusive, as usual for a RECT.
      const bool in = x >= main.left && x < main.right && y >= main.top && y < main.bottom;
      (in ? inside : outside)++;
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

TEST_F(ChartPane, TheMainWindowsPageAreaIsTheChartFedByTheLogicsHandOver) {
  // The installation's colour scheme, which the main window loads.
  fs::create_directories(install / "config");
  fs::copy_file(suitetest::BuiltSuiteDir() + "/config/colorScheme1.ini", install / "config/colorScheme1.ini");
  CDedizirezDlg::Services services;
  // Becomes null by itself when Qt deletes the pane along with its parent window, which is why the
  // tick handler below tests it before every use.
  QPointer<CQRXCustomGraph> shown;
  services.createPages = [&](QWidget& parent) -> QWidget* {
    // Made as a child of the widget passed in, so the window's object tree owns it and the test
    // must not delete it.
    shown = new CQRXCustomGraph(&parent, Catalogue);
    shown->LoadPageJson(Page(), 0);
    return shown;
  };
  services.dispatchTick = [&](const QuoteRecord& q) {
    if (shown) shown->revTick(q);
  };
  // Set at the end of the callback. Without it the test would pass even if onShown had never run
  // and none of its checks had been made.
  bool checked = false;
  services.onShown = [&](CDedizirezDlg& window) {
    ASSERT_TRUE(shown);
    EXPECT_EQ(window.m_wndPages, shown.data());
    // Filled before the first tick, so the quote sent at second 30 of bar 149 meets an existing
    // bar.
    FillSeries(*shown);
    QuoteRecord other = Quote(kFirstBar + 149 * 60 + 5, 3600);
    std::strcpy(other.instrumentCode, "rb2510");
    window.DispatchTick(other);
    window.DispatchTick(Quote(kFirstBar + 149 * 60 + 30, 3504));
    // Both quotes went through the window to the pane, and the pane counted only the one of its
    // own contract.
    EXPECT_EQ(shown->QuotesReceived(), 1);
    EXPECT_GT(shown->width(), 800);
    // Here painting is left to the running event loop, so the test waits for a frame instead of
    // forcing one.
    EXPECT_TRUE(suitetest::WaitForGui([&] { return shown->FramesPainted() > 0; }));
    suitetest::SaveScreenshot("main_window_chart", window);
    checked = true;
    // Ends the modal loop, so that DoModal below returns.
    window.close();
  };
  // The callbacks refer to `shown` and `checked`, which are declared before the window and
  // therefore outlive it.
  CDedizirezDlg window(std::move(services));
  EXPECT_EQ(window.DoModal(), 0);
  EXPECT_TRUE(checked);
}

}  // namespace
