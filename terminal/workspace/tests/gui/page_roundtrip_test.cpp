// The page store with real chart panes: a page of a chart and a quote-list
// placeholder written to disk and read back by a store rebuilt from it, and
// the market-group chart that takes the user's default indicators.
#include <gtest/gtest.h>

#include <algorithm>

#include <QWidget>

#include <cstring>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/kline.h"
#include "strategyhost/policyids.h"
#include "strategyhost/host.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "workspace/custom_graph.h"
#include "workspace/graph_pane_factory.h"
#include "workspace/workspace_manager.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a temporary installation from the fixture, which sets up contract data and the
// formula host before any store exists. Panes are reached through the store's current page, so a
// reference to a chart holds only until the store is reset or its panes are closed. Expected
// indicators are compared as display names with window numbers, and cycles as value * 1000 + unit.
// Bars are added by hand to a chart's series and its formulas recalculated before anything is
// painted or read from the curves.
constexpr double kFirstBar = 1741050000;  // 2025-03-04 09:00:00 exchange time
const std::string kPages = "user/u1/workSpace/";

// The catalogue by the display names the default pane asks for; shipped
// modules stand in for MACD and Vol.
IndicatorCategoryList Catalogue() {
  // Entries go into the first category only; the other five are present but empty.
  IndicatorCategoryList list;
  for (int k = 0; k < 6; ++k) list.push_back({k, kIndicatorCategoryNames[k], {}});
  // The first argument picks the module file and the second is the name the chart reports. The two
  // need not agree: TRIX.so is listed under the MACD name, so tests using this catalogue can check
  // names and windows but not real MACD values.
  const auto entry = [](const char* name, const char* display, bool isMain) {
    IndicatorFileInfo i;
    i.name = name;
    i.displayName = display;
    i.modulePath = std::string("system/formula/standard/") + name + ".so";
    i.compiled = true;
    i.isMain = isMain;
    return i;
  };
  // The candle entry has no .so behind it: name, display name and module path are all the same
  // text.
  IndicatorFileInfo kline;
  kline.name = kline.displayName = kline.modulePath = "K线";
  list[0].list = {kline, entry("MAGroup", "MA 移动平均线组合", true), entry("TRIX", "MACD 平滑异同移动平均线", false),
                  entry("MAOBV", "Vol 成交量", false)};
  return list;
}

Json::Value Indicator(const char* chName, int window) {
  Json::Value e;
  e["chName"] = chName;
  e["numShowRect"] = window;
  // One string with the rates parted by a bar. The round trip later reads it back from the saved
  // file at indicator 2 and expects the same text.
  e["vRectRateArry"] = "0.60|0.40";
  e["dKlineWidth"] = 7.0;
  return e;
}

// rb2505 at 5 x 60 with MA in the price window and MACD below it.
Json::Value ChartObject() {
  Json::Value page;
  // Value and unit are separate fields; the checks fold them into one number, here 5 * 1000 + 60 =
  // 5060.
  page["cycleValue"] = 5;
  page["cycleUnit"] = 60;
  page["graphType"] = 0;
  page["chief"]["contractCode"] = "rb2505";
  page["chief"]["idctrArry"].append(Indicator("K线", 0));
  page["chief"]["idctrArry"].append(Indicator("MA 移动平均线组合", 0));
  page["chief"]["idctrArry"].append(Indicator("MACD 平滑异同移动平均线", 1));
  return page;
}

// Compared as a whole object after each read and save, so a key added, dropped or retyped on the
// way fails the test.
const char* kListObject = R"({"arryContract":[{"EnCode":"rb2505","ZnCode":"螺纹钢2505","varietyName":"螺纹钢","nDecimal":0}]})";

// Parallel vectors: windows[k] is the window of names[k], in the chart's own indicator order.
struct Shown {
  std::vector<std::string> names;
  std::vector<int> windows;
};
Shown IndicatorsOf(CQRXCustomGraph& graph) {
  Shown s;
  for (const IndicatorInfo* i : graph.m_graph.m_instr.arryIndicator) {
    s.names.push_back(i->chName);
    s.windows.push_back(static_cast<int>(i->numShowRect));
  }
  return s;
}

class PageRoundTrip : public ::testing::Test {
 protected:
  // Order matters here: modules and the contract file are written before the calls that use the
  // installation, and the module folders are set before Pm_Init. The user id u1 is the one in
  // kPages and in the default indicator path, so the three must change together.
  void SetUp() override {
    CFuturesInstrumentInfo::Reset();
    File_Init(&File_TerminalDataFiles());
    File_SetSystemType(0);
    File_SetLogFilePath("system/error/formula.txt");
    fs::create_directories(install / "system/formula/standard");
    for (const char* m : {"MAGroup", "MAOBV", "TRIX"}) {
      fs::copy_file(suitetest::BuiltSuiteDir() + "/system/formula/standard/" + m + ".so",
                    install / (std::string("system/formula/standard/") + m + ".so"));
    }
    install.write("update/Instrument.json", R"json({"SHFE": {"name": "上期所", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505", "rb2510"], "minchange": "1",
               "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}})json");
    CFuturesInstrumentInfo::GetAndResolveGoods();
    CFuturesInstrumentInfo::CalGoodsAndExchangeData();
    CFuturesInstrumentInfo::SetGoodsReady(true);
    CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, "");
    Pm_SetModuleCopyFolder(copies.path() + "/modules");
    Pm_SetModuleAppFolder(install.path());
    // The strategy-id counter is process-wide and was placed in the first
    // test's installation: every test counts in its own.
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_Init("main", nullptr);
    // The saved split line runs from (500, 0) to (500, 600), which halves a window of this size.
    pageWindow.resize(1000, 600);
  }
  // The store goes first, while the formula host and the page window its charts belong to still
  // exist. The folders and paths are process-wide settings and are blanked so that the next test
  // does not inherit this one's temporary directories.
  void TearDown() override {
    store.reset();
    Pm_Release();
    Pm_SetModuleAppFolder("");
    Pm_SetModuleCopyFolder("");
    CFuturesInstrumentInfo::Reset();
    File_SetLogFilePath("");
    File_Release();
  }

  // Callers reset the old store first: the assignment alone would build the new one while the old
  // one still held its panes.
  void MakeStore() {
    store = std::make_unique<_CWorkSpaceManager>(std::make_shared<GraphPaneFactory>(Catalogue));
    store->SetOwnerWnd(&pageWindow);
  }
  // The check is an EXPECT because GoogleTest's ASSERT macros need a function returning void. Pass
  // only the index of a pane that holds a chart.
  CQRXCustomGraph& GraphOf(int pane) {
    CQRXCustomGraph* graph = store->CurrentPage()->panes.at(pane).pWnd->Graph();
    EXPECT_NE(graph, nullptr);
    return *graph;
  }
  // A failed ASSERT in here leaves only this helper, not the calling test.
  static void FillSeries(CQRXCustomGraph& pane) {
    ASSERT_FALSE(pane.SeriesKey().empty());
    std::vector<TickValue> bars;
    for (int i = 0; i < 120; ++i) {
      TickValue b{};
      std::strcpy(b.instrumentCode, "rb2505");
      // Bars are 300 seconds apart whatever the chart's cycle, and run on without session breaks.
      b.tradeTime = kFirstBar + 300.0 * i;
      // The middle price jumps between two levels every nine bars and climbs 4 a bar within each
      // run. Bar 0 has 3470; bar 10 is in the second run, so 3530 + 4 = 3534.
      const double mid = 3500 + 30 * ((i / 9) % 2 ? 1 : -1) + (i % 9) * 4;
      // The different periods of open and close give both rising and falling bars. Bar 0 opens at
      // 3466 and closes at 3474; bar 10 opens at 3534 and closes at 3532.
      b.open = mid - 4 + (i % 3) * 4;
      b.close = mid + 4 - (i % 4) * 3;
      b.high = std::max(b.open, b.close) + 5;
      b.low = std::min(b.open, b.close) - 5;
      // Stays within 300 to 699. The default chart test repeats this formula, so change both
      // together.
      b.volume = 300 + (i * 53) % 400;
      b.interest = 100000 + i * 10;
      bars.push_back(b);
    }
    ASSERT_TRUE(Kline_AddHisKbar(pane.SeriesKey(), false, bars.data(), static_cast<int>(bars.size())));
    // The bars are stored under the series key, but the formulas are recalculated by the chart's
    // owner key.
    Pm_ReCalAllHisFormula(pane.OwnerKey(), CQRXCustomGraph::kRealData);
  }

  // Members are destroyed in reverse order, so the store goes before the window that parents its
  // panes, and both before the directories.
  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  QWidget pageWindow;
  std::unique_ptr<_CWorkSpaceManager> store;
};

}  // namespace

TEST_F(PageRoundTrip, ChartAndListPanesComeBackFromDisk) {
  Json::Value page;
  page["version_number"] = 1;
  page["space_name"] = "螺纹";
  page["arryLinePoint"].append(Json::Value());
  page["arryLinePoint"][0]["linePoint"] = Json::Value(Json::arrayValue);
  // Two end points, x then y: a vertical line at x 500.
  for (int v : {500, 0, 500, 600}) page["arryLinePoint"][0]["linePoint"].append(v);
  Json::Value chart(Json::arrayValue), list(Json::arrayValue);
  for (int v : {-1, -1, 0, -1, 1}) chart.append(v);
  chart.append(ChartObject());
  Json::Value listObject;
  ASSERT_TRUE(Json_ParseString(kListObject, listObject));
  for (int v : {0, -1, -1, -1, 2}) list.append(v);
  list.append(listObject);
  page["arryRectLine"].append(Json::Value());
  page["arryRectLine"][0]["rectLine"] = chart;
  page["arryRectLine"].append(Json::Value());
  page["arryRectLine"][1]["rectLine"] = list;
  fs::create_directories(install / kPages);
  ASSERT_TRUE(Json_WriteFile(install / (kPages + "螺纹.json"), page));
  // The showing page is named here, and the checks rely on it: they look at the current page
  // straight after the list is read, without switching to one.
  install.write(kPages + "workSpaceList.jn",
                R"({"all_workSpace":["螺纹"],"show_workSpace":["螺纹"],"showingSpace":"螺纹"})");

  const auto check = [&](const char* when) {
    ASSERT_EQ(store->CurrentPage()->panes.size(), 2u) << when;
    CQRXCustomGraph& graph = GraphOf(0);
    EXPECT_EQ(graph.parentWidget(), &pageWindow) << when;
    EXPECT_EQ(graph.m_graph.m_instr.contractCode, "rb2505") << when;
    EXPECT_EQ(graph.m_graph.m_nCycleValue * 1000 + graph.m_graph.m_nCycleUnit, 5060) << when;
    const Shown shown = IndicatorsOf(graph);
    EXPECT_EQ(shown.names, (std::vector<std::string>{"K线", "MA 移动平均线组合", "MACD 平滑异同移动平均线"})) << when;
    EXPECT_EQ(shown.windows, (std::vector<int>{0, 0, 1})) << when;
    PaneWindow& listPane = *store->CurrentPage()->panes[1].pWnd;
    EXPECT_EQ(listPane.Kind(), PANE_LIST);
    EXPECT_EQ(listPane.PaneObject(), listObject) << when;
    EXPECT_EQ(listPane.Widget()->parentWidget(), &pageWindow);
  };
  MakeStore();
  ASSERT_TRUE(store->ReadWorkSpaceList());
  check("first read");
  ASSERT_EQ(store->SaveWorkSpace(true), 1);
  ASSERT_EQ(store->SaveWorkSpaceList(), 1);
  // Kept as the baseline: the rebuilt store must write exactly these bytes again.
  const std::string saved = install.read(kPages + "螺纹.json");
  Json::Value written;
  ASSERT_TRUE(Json_ParseString(saved, written));
  EXPECT_EQ(written["arryRectLine"][1]["rectLine"][5], listObject);
  EXPECT_EQ(written["arryRectLine"][0]["rectLine"][5]["chief"]["idctrArry"][2]["vRectRateArry"].asString(),
            "0.60|0.40");

  // A store rebuilt from disk: the same objects, and a save that changes nothing.
  store.reset();
  MakeStore();
  ASSERT_TRUE(store->ReadWorkSpaceList());
  check("rebuilt");
  ASSERT_EQ(store->SaveWorkSpace(false), 1);
  EXPECT_EQ(install.read(kPages + "螺纹.json"), saved);

  // The page as the page window will lay it out: the line at x 500.
  FillSeries(GraphOf(0));
  GraphOf(0).setGeometry(0, 0, 500, 600);
  // The chart covers x 0 to 499 and the list 501 to 999, leaving column 500 free for the line.
  store->CurrentPage()->panes[1].pWnd->Widget()->setGeometry(501, 0, 499, 600);
  pageWindow.setStyleSheet("background: black;");
  pageWindow.show();
  suitetest::SaveScreenshot("page_roundtrip", pageWindow);
  EXPECT_GT(GraphOf(0).FramesPainted(), 0);

  // Closing the page deletes the pane windows, children of the page window.
  store->ClosePanes();
  // (dynamic_cast: the chart classes carry no meta-object for findChildren.)
  const QList<QWidget*> left = pageWindow.findChildren<QWidget*>();
  EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](QWidget* w) { return dynamic_cast<CQRXCustomGraph*>(w); }));
}

TEST_F(PageRoundTrip, MarketGroupChartTakesTheDefaultIndicatorFile) {
  // Every case asks for cycle 1 x 60, so 1060 means the file's cycle was not taken. A zero in
  // either half drops both: 3 x 0 gives 1060, not 3 x 60, while 1 x 300 is taken as 1300.
  // Indicators match by name or display name, and the candles come first even when the file leaves
  // them out. An empty list gives candles alone, whereas a missing or broken file gives the full
  // default set.
  const struct {
    const char* file;  // nullptr: no file
    bool group;
    Shown shown;
    int cycle;  // value * 1000 + unit
  } cases[] = {
      {R"({"version_number":1,"valCycle":5,"unitCycle":60,"arryIndicator":[{"name":"K线","nRect":0},
          {"name":"MAGroup","nRect":0},{"name":"MACD 平滑异同移动平均线","nRect":2}]})",
       true, {{"K线", "MA 移动平均线组合", "MACD 平滑异同移动平均线"}, {0, 0, 2}}, 5060},
      {R"({"valCycle":0,"unitCycle":60,"arryIndicator":[{"name":"MAOBV","nRect":1}]})", true,
       {{"K线", "Vol 成交量"}, {0, 1}}, 1060},
      {R"({"valCycle":3,"unitCycle":0,"arryIndicator":[]})", true, {{"K线"}, {0}}, 1060},
      {R"({"valCycle":1,"unitCycle":300,"arryIndicator":[]})", true, {{"K线"}, {0}}, 1300},
      {nullptr, true, {{"K线", "MA 移动平均线组合", "MACD 平滑异同移动平均线", "Vol 成交量"}, {0, 0, 2, 1}}, 1060},
      {"{broken", true, {{"K线", "MA 移动平均线组合", "MACD 平滑异同移动平均线", "Vol 成交量"}, {0, 0, 2, 1}}, 1060},
      // Without the group flag: "K线" only, whatever the file holds.
      {R"({"valCycle":5,"unitCycle":60,"arryIndicator":[{"name":"MAGroup","nRect":0}]})", false, {{"K线"}, {0}},
       1060},
  };
  for (const auto& c : cases) {
    const std::string what = c.file ? c.file : "no file";
    // Removes the previous case's file, which the "no file" case would otherwise read; removing an
    // absent file is no error.
    fs::remove(install / "user/u1/defaultIndicator.json");
    if (c.file) install.write("user/u1/defaultIndicator.json", c.file);
    MakeStore();
    store->addNewWorkSpace("G", -1, 0, 0, 0, 0);
    store->CreateGraphPane(0, 2, 1, 60, c.group, "上期所", "rb2505");
    CQRXCustomGraph& graph = GraphOf(0);
    const Shown shown = IndicatorsOf(graph);
    EXPECT_EQ(shown.names, c.shown.names) << what;
    EXPECT_EQ(shown.windows, c.shown.windows) << what;
    EXPECT_EQ(graph.m_graph.m_nCycleValue * 1000 + graph.m_graph.m_nCycleUnit, c.cycle) << what;
    EXPECT_EQ(graph.m_bGroupGraph, c.group) << what;
    EXPECT_EQ(graph.m_strGroupName, c.group ? "上期所" : "") << what;
    EXPECT_EQ(graph.m_graph.m_bShowQuotation, c.group) << what;
    EXPECT_EQ(store->CurrentPage()->panes[0].nKind, PANE_GRAPH);
    // The graph reference above ends here, and the next case starts without a store.
    store.reset();
  }
}

// The shipped catalogue and modules: with no default indicator file a market
// chart makes MA, MACD and Vol from the catalogue by their display names,
// MACD in window 2 and Vol in window 1, each with its lines and styles.
TEST_F(PageRoundTrip, DefaultChartMakesMaMacdAndVolFromTheShippedCatalogue) {
  fs::create_directories(install / "system/formula/lib");
  for (const char* f : {"system/formula/lib/formula.db", "system/formula/standard/VOL.so",
                        "system/formula/standard/MACD.so"}) {
    // Overwriting is allowed because copy_file otherwise fails when the target exists.
    fs::copy_file(suitetest::BuiltSuiteDir() + "/" + f, install / f, fs::copy_options::overwrite_existing);
  }
  // Done once formula.db is in place and before the factory is built, which here takes no
  // catalogue function, and again at the end so that no indicators are carried into later tests.
  File_ReleaseIndicators();
  store = std::make_unique<_CWorkSpaceManager>(std::make_shared<GraphPaneFactory>());
  store->SetOwnerWnd(&pageWindow);
  store->addNewWorkSpace("螺纹", -1, 0, 0, 0, 0);
  store->CreateGraphPane(0, 2, 1, 60, true, "上期所", "rb2505");
  CQRXCustomGraph& graph = GraphOf(0);
  const Shown shown = IndicatorsOf(graph);
  EXPECT_EQ(shown.names, (std::vector<std::string>{"K线", "MA 移动平均线组合", "MACD 平滑异同移动平均线", "Vol 成交量"}));
  EXPECT_EQ(shown.windows, (std::vector<int>{0, 0, 2, 1}));
  // columnLine indexes both the expected names and the indicator's targets: for MACD, entry 2 is
  // the line "MACD", expected with style 2.
  const struct {
    const char* indicator;
    std::vector<std::string> lines;
    int columnLine, columnStyle;
  } cases[] = {
      {"MACD 平滑异同移动平均线", {"DEA", "DIFF", "MACD", "零轴"}, 2, 2},
      {"Vol 成交量", {"Vol", "VolMA1", "VolMA2"}, 0, 3},
  };
  for (const auto& c : cases) {
    const IndicatorInfo* found = nullptr;
    for (const IndicatorInfo* i : graph.m_graph.m_instr.arryIndicator) {
      if (std::string(i->chName) == c.indicator) found = i;
    }
    ASSERT_NE(found, nullptr) << c.indicator;
    std::vector<std::string> lines;
    // The host lists the curve lines by name, then its record lines.
    for (size_t k = 0; k < c.lines.size() && k < static_cast<size_t>(found->nArryTargetSize); ++k)
      lines.push_back(found->arryTarget[k].name);
    EXPECT_EQ(lines, c.lines) << c.indicator;
    EXPECT_EQ(static_cast<int>(found->arryTarget[c.columnLine].lstyle), c.columnStyle) << c.indicator;
  }
  FillSeries(graph);
  // The volume column carries the bars' volumes (FillSeries: 300 + 53 i mod 400).
  const IndicatorInfo* vol = graph.m_graph.m_instr.arryIndicator.back();
  // Vol is last in the order checked above, and its target 0 is the line "Vol".
  ASSERT_NE(vol->arryTarget[0].CurveTypeVecPtr, nullptr);
  const std::vector<CurveType>& column = *vol->arryTarget[0].CurveTypeVecPtr;
  ASSERT_EQ(column.size(), 120u);
  // Expected 300, 353, 521 and 607; the last two lie past the wrap at 400, e.g. 57 * 53 = 3021,
  // which leaves 221.
  for (int i : {0, 1, 57, 119}) EXPECT_DOUBLE_EQ(column[static_cast<size_t>(i)].m_value, 300 + (i * 53) % 400) << i;
  graph.setGeometry(0, 0, 900, 700);
  pageWindow.resize(900, 700);
  pageWindow.setStyleSheet("background: black;");
  pageWindow.show();
  suitetest::SaveScreenshotIn("page_roundtrip", "default_chart_ma_macd_vol", pageWindow);
  EXPECT_GT(graph.FramesPainted(), 0);
  store->ClosePanes();
  File_ReleaseIndicators();
}
