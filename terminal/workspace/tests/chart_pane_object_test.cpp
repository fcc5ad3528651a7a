// The chart pane object of page files: written from a chart, read back.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "workspace/chart_pane_object.h"

namespace {

// Builds an indicator whose values give away their slot: parameter i is named "Pi" and holds 10 +
// i, line i is named "Li". Indicator(x, 3, 2) thus has the parameters 10, 11 and 12, and a value
// restored from a page can be told from a starting one by its number.
IndicatorInfo Indicator(const char* chName, int params, int lines) {
  IndicatorInfo info;
  std::strcpy(info.chName, chName);
  std::strcpy(info.name, chName);
  for (int i = 0; i < params; ++i) {
    Parameter p;
    std::snprintf(p.name, sizeof p.name, "P%d", i);
    p.par = 10 + i;
    info.arryPar_push_back(p);
  }
  for (int i = 0; i < lines; ++i) {
    IndicatorProperty t;
    std::snprintf(t.name, sizeof t.name, "L%d", i);
    info.arryTarget_push_back(t);
  }
  return info;
}

// Makes indicators by name and keeps them (the strategy host's part).
struct Maker {
  // A deque, because the loader is handed pointers to its elements: push_back leaves the existing
  // elements of a deque where they are, while a growing vector would move them and leave the
  // earlier pointers dangling.
  std::deque<IndicatorInfo> made;
  std::vector<std::string> asked;
  // Whatever the name, the result has three parameters and two lines. The tests pass the maker
  // through std::ref, so the names asked for and the indicators themselves stay in the test's own
  // object instead of in a copy made for the call.
  IndicatorInfo* operator()(const std::string& chName) {
    asked.push_back(chName);
    made.push_back(Indicator(chName.c_str(), 3, 2));
    return &made.back();
  }
};

TEST(ChartPaneObject, MinuteSwitchKeepsTheKlineIndicatorsAsWritten) {
  CStockGraph graph;
  IndicatorInfo kline = Indicator("K线", 0, 0), macd = Indicator("MACD 平滑异同移动平均线", 3, 4);
  // 27 differs from the 11 that Indicator gives this slot, so finding it after the load proves
  // that the value came from the page and not from the maker.
  macd.arryPar[1].par = 27;
  graph.m_instr.arryIndicator = {&kline, &macd};
  graph.m_vRectRate = {0.6, 0.2, 0.2};
  Json::Value page;
  ChartPaneObject_Write(page, graph, 0);
  // The pane becomes a minute chart: its K-line instances are released.
  IndicatorInfo sp = Indicator("SP", 0, 1);
  // With the K-line list empty, the load below can only succeed if a write of type 1 leaves the
  // idctrArry of the first write alone.
  graph.m_instr.arryIndicator.clear();
  graph.m_instr.arryIndicatorMinute = {&sp};
  ChartPaneObject_Write(page, graph, 1);
  EXPECT_EQ(page["graphType"].asInt(), 1);
  EXPECT_EQ(page["chief"]["idctrArryMinute"][0]["chName"].asString(), "SP");
  EXPECT_FALSE(page["chief"]["idctrArryMinute"][0].isMember("vRectRateArry"));
  // Back to the K-line chart: the array written before the switch.
  Maker make;
  // Emptied so that the ratios checked at the end can only have been read from the page's text.
  graph.m_vRectRate.clear();
  std::vector<std::string> bound;
  // The last argument is called for each loaded indicator, in the order of the page's array, which
  // is also the order in which the maker is asked.
  const auto list = ChartPaneObject_LoadKline(page, graph, std::ref(make),
                                              [&](IndicatorInfo& i) { bound.push_back(i.chName); });
  EXPECT_EQ(make.asked, (std::vector<std::string>{"K线", "MACD 平滑异同移动平均线"}));
  EXPECT_EQ(bound, make.asked);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->arryPar[1].par, 27);
  EXPECT_EQ(list[1]->arryPar[2].par, 12);
  EXPECT_EQ(graph.m_vRectRate, (std::vector<double>{0.6, 0.2, 0.2}));
}

TEST(ChartPaneObject, KlineWithoutIndicatorsSavesNullAndLoadsNone) {
  CStockGraph graph;
  Json::Value page;
  // A plain string, not an array: a type 0 write has to leave this key as it found it, whatever it
  // holds.
  page["chief"]["idctrArryMinute"] = "kept";
  ChartPaneObject_Write(page, graph, 0);
  EXPECT_TRUE(page["chief"]["idctrArry"].isNull());
  EXPECT_TRUE(page["chief"].isMember("idctrArry"));
  EXPECT_EQ(page["chief"]["idctrArryMinute"].asString(), "kept");
  Maker make;
  EXPECT_TRUE(ChartPaneObject_LoadKline(page, graph, std::ref(make), {}).empty());
  EXPECT_TRUE(make.asked.empty());
  // A page without "chief" loads like one with a null array: an empty list, and the maker is not
  // asked for anything.
  Json::Value noChief;
  noChief["cycleValue"] = 5;
  EXPECT_TRUE(ChartPaneObject_LoadKline(noChief, graph, std::ref(make), {}).empty());
  EXPECT_TRUE(make.asked.empty());
}

TEST(ChartPaneObject, RatiosTwoDecimalsAndZeroWidthLeavesTheWidth) {
  CStockGraph graph;
  IndicatorInfo vol = Indicator("Vol 成交量", 0, 1);
  graph.m_instr.arryIndicator = {&vol};
  graph.m_vRectRate = {0.6, 0.2, 0.2};
  graph.m_dBarSpace = 7.5;
  Json::Value page;
  ChartPaneObject_Write(page, graph, 0);
  EXPECT_EQ(page["chief"]["idctrArry"][0]["vRectRateArry"].asString(), "0.60|0.20|0.20");
  EXPECT_EQ(page["chief"]["idctrArry"][0]["dKlineWidth"].asDouble(), 7.5);

  // A stored width this close to zero counts as no width, so the graph keeps its own 11. That
  // number also differs from the 7.5 written before, so an old width could not pass for the kept
  // one. The 4.25 further down is a usable width and replaces it.
  page["chief"]["idctrArry"][0]["dKlineWidth"] = 0.0000001;
  graph.m_dBarSpace = 11;
  Maker make;
  ChartPaneObject_LoadKline(page, graph, std::ref(make), {});
  EXPECT_EQ(graph.m_dBarSpace, 11);
  page["chief"]["idctrArry"][0]["dKlineWidth"] = 4.25;
  ChartPaneObject_LoadKline(page, graph, std::ref(make), {});
  EXPECT_EQ(graph.m_dBarSpace, 4.25);
}

TEST(ChartPaneObject, SurplusParametersAndLinesAreIgnored) {
  Json::Value page;
  Json::Value e;
  e["chName"] = "MA";
  for (int j = 0; j < 60; ++j) {
    Json::Value p;
    p["par"] = 100 + j;
    e["arryPar"].append(p);
    Json::Value l;
    l["lcolor"] = 1000 + j;
    l["lstyle"] = 2;
    l["lwidth"] = 3;
    e["arryTarget"].append(l);
  }
  page["chief"]["idctrArry"].append(e);
  CStockGraph graph;
  Maker make;  // three parameters, two lines
  const auto list = ChartPaneObject_LoadKline(page, graph, std::ref(make), {});
  ASSERT_EQ(list.size(), 1u);
  // The page cannot raise the count: it fills existing parameters and adds none.
  EXPECT_EQ(list[0]->nArryParSize, 3);
  EXPECT_EQ(list[0]->arryPar[2].par, 102);
  EXPECT_EQ(list[0]->arryPar[3].par, 0);  // a slot beyond the indicator's parameters stays as it was
  EXPECT_EQ(list[0]->arryTarget[1].lcolor, 1001);
  EXPECT_EQ(list[0]->arryTarget[1].lwidth, 3u);
  EXPECT_EQ(list[0]->arryTarget[2].lcolor, IndicatorProperty{}.lcolor);
}

TEST(ChartPaneObject, StoredContractFieldsAreOnlyARecord) {
  Json::Value page;
  page["cycleValue"] = 1;
  page["cycleUnit"] = 60;
  page["showQuotation"] = true;
  page["chief"]["contractCode"] = "rb2505";
  page["chief"]["contractName"] = "old";
  page["chief"]["marketName"] = "中金所";
  page["chief"]["nDot"] = "two";  // wrong type reads 0
  CStockGraph graph;
  // Has to run before ChartPaneObject_ApplyContract: it takes over what the page stored, and the
  // contract's own details then replace the stored names. In the opposite order "old" and the
  // wrong exchange would win.
  ChartPaneObject_ReadState(page, graph);
  EXPECT_EQ(graph.m_nCycleValue * graph.m_nCycleUnit, 60);
  EXPECT_TRUE(graph.m_bShowQuotation);
  EXPECT_EQ(graph.m_instr.nDot, 0);
  // Plays the part of the contract service's answer. No contract code is set in it, so the rb2505
  // saved at the end comes from the page.
  InstrumentDetailInfo detail;
  detail.strInstrumentNameCh = "螺纹钢2505";
  detail.strExchangeCode = "SHFE";
  detail.strExchangeName = "上期所";
  detail.nReserveNum = 0;
  detail.dMinChange = 1;
  ChartPaneObject_ApplyContract(graph, detail);
  Json::Value saved;
  ChartPaneObject_Write(saved, graph, 0);
  EXPECT_EQ(saved["chief"]["marketName"].asString(), "上期所");
  EXPECT_EQ(saved["chief"]["marketCode"].asString(), "SHFE");
  EXPECT_EQ(saved["chief"]["contractName"].asString(), "螺纹钢2505");
  EXPECT_EQ(saved["chief"]["unitChange"].asDouble(), 1);
  EXPECT_EQ(saved["chief"]["unitDataSource"].asInt(), 1);
  EXPECT_EQ(saved["chief"]["contractCode"].asString(), "rb2505");
}

// The playback page reads the array of the chart's own type and each line's
// drawing style too; the bar width and window ratios only on a K-line chart.
TEST(ChartPaneObject, ThePlaybackReadsTheArrayOfItsTypeWithEachLinesDrawingStyle) {
  // One row per chart type: the array that has to be read, and whether the width and ratios are
  // taken from it.
  const struct {
    int graphType;
    const char* key;
    bool layout;
  } cases[] = {{0, "idctrArry", true}, {1, "idctrArryMinute", false}, {2, "idctrArryTick", false}};
  for (const auto& c : cases) {
    Json::Value page;
    for (const char* key : {"idctrArry", "idctrArryMinute", "idctrArryTick"}) {
      Json::Value e;
      // Each array's only indicator is named after the array's key, so the name the maker is asked
      // for shows which array was read.
      e["chName"] = key;
      e["numShowRect"] = 2;
      e["vRectRateArry"] = "0.50|0.50";
      e["dKlineWidth"] = 9.0;
      Json::Value line;
      line["lcolor"] = 255;
      line["targetStyle"] = 3;
      e["arryTarget"].append(line);
      page["chief"][key].append(e);
    }
    CStockGraph graph;
    // Differs from the 9.0 stored in all three arrays: type 0 must end at 9.0 with two ratios,
    // types 1 and 2 at 6.0 with none.
    graph.m_dBarSpace = 6;
    Maker make;
    const auto list = ChartPaneObject_LoadPlayback(page, c.graphType, graph, std::ref(make), {});
    EXPECT_EQ(make.asked, (std::vector<std::string>{c.key})) << c.graphType;
    ASSERT_EQ(list.size(), 1u) << c.graphType;
    EXPECT_EQ(list[0]->numShowRect, 2u) << c.graphType;
    EXPECT_EQ(list[0]->arryTarget[0].lcolor, 255) << c.graphType;
    EXPECT_EQ(static_cast<int>(list[0]->arryTarget[0].targetStyle), 3) << c.graphType;
    EXPECT_EQ(graph.m_dBarSpace, c.layout ? 9.0 : 6.0) << c.graphType;
    EXPECT_EQ(graph.m_vRectRate.size(), c.layout ? 2u : 0u) << c.graphType;
    EXPECT_EQ(ChartPaneObject_IndicatorArray(page, c.graphType).size(), 1u) << c.graphType;
  }
  // The live K-line load leaves the drawing style as the indicator has it.
  Json::Value page;
  Json::Value e;
  e["chName"] = "MA";
  Json::Value line;
  line["targetStyle"] = 3;
  e["arryTarget"].append(line);
  page["chief"]["idctrArry"].append(e);
  CStockGraph graph;
  Maker make;
  const auto list = ChartPaneObject_LoadKline(page, graph, std::ref(make), {});
  ASSERT_EQ(list.size(), 1u);
  // The maker leaves the style at its default, so a 3 here could only have come from the page.
  EXPECT_NE(static_cast<int>(list[0]->arryTarget[0].targetStyle), 3);
  // A page that is not an object gives a null value instead of an error.
  EXPECT_TRUE(ChartPaneObject_IndicatorArray(Json::Value("text"), 0).isNull());
}

}  // namespace
