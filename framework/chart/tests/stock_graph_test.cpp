/*
 * Builds charts with and without a setup and checks what they hold before any bars reach them. The
 * values in ChartSetup are followed through the constructor: the dpi becomes a scale, the variant
 * picks a rule set, and the image loader is asked for the bitmaps while the chart is being built.
 * Invalidate and PostNotice are then traced from the chart to its window sink. The other tests
 * cover the scoped results lock, the mapping from program names to variants, and the drawn items
 * with their set per contract and period. Graph_Style() is shared state, so the test that changes
 * it also puts it back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "chart/chart_style.h"
#include "chart/stock_graph.h"

namespace {

// Each notice is stored beside its target in order of arrival, so a test can check the route as
// well as the content.
class RecordingSink : public ChartNoticeSink {
 public:
  void Invalidate() override { ++invalidations; }
  void PostNotice(NoticeTarget target, const ChartNotice& notice) override { posted.push_back({target, notice}); }
  int invalidations = 0;
  std::vector<std::pair<NoticeTarget, ChartNotice>> posted;
};

}  // namespace

TEST(StockGraph, ConstructionSetsTheInitialValues) {
  const CStockGraph g;
  // Contract block.
  EXPECT_EQ(g.m_instr.unitDataSource, 1);
  EXPECT_EQ(g.m_instr.marketCode, "CFFEX");
  EXPECT_EQ(g.m_instr.marketName, "中金所");
  EXPECT_EQ(g.m_instr.contractCode, "rbZL");
  EXPECT_EQ(g.m_instr.contractName, "股指");
  EXPECT_EQ(g.m_instr.nDot, 1);
  EXPECT_EQ(g.m_instr.unitChange, 0.2);
  EXPECT_EQ(g.m_instr.dRefPrice, 0.0);
  EXPECT_TRUE(g.m_instr.arryIndicator.empty());
  EXPECT_TRUE(g.m_instr.arryIndicatorMinute.empty());
  // Contract, period and data.
  EXPECT_EQ(g.m_nCycleValue, 1);
  EXPECT_EQ(g.m_nCycleUnit, 60);
  EXPECT_EQ(g.m_pToolData, nullptr);
  EXPECT_EQ(g.m_pOrderData, nullptr);
  EXPECT_EQ(g.m_pKbarData, nullptr);
  EXPECT_TRUE(g.m_arryTick.empty());
  EXPECT_FALSE(g.m_bTickBusy);
  // Layout.
  const std::vector<std::pair<const char*, int>> layout = {
      {"m_nTitleHeight", g.m_nTitleHeight}, {"m_nLeftMargin", g.m_nLeftMargin},
      {"m_nAxisWidth", g.m_nAxisWidth},     {"m_nTimeAxisHeight", g.m_nTimeAxisHeight},
      {"m_nPanelWidth", g.m_nPanelWidth},   {"m_nRightGap", g.m_nRightGap},
      {"m_nRightBlank", g.m_nRightBlank},   {"m_nSplitterY", g.m_nSplitterY},
      {"m_nSplitterIndex", g.m_nSplitterIndex}};
  // The loop below pairs the two lists by position, so a field added to layout needs its value at
  // the same place here; a shorter list would be read past its end. The third entry, 50, belongs
  // to m_nAxisWidth.
  const std::vector<int> layoutExpected = {18, 3, 50, 15, 0, 5, 30, 0, 0};
  for (std::size_t i = 0; i < layout.size(); ++i) EXPECT_EQ(layout[i].second, layoutExpected[i]) << layout[i].first;
  for (const gdi::RECT* r : {&g.m_rcClient, &g.m_rcGraph, &g.m_rcMain, &g.m_rcCycleSel, &g.m_rcPrevContract,
                             &g.m_rcNextContract, &g.m_rcPanelGlyph}) {
    EXPECT_EQ(*r, gdi::RECT{});
  }
  EXPECT_TRUE(g.m_arrSubRect.empty());
  EXPECT_TRUE(g.m_vRectRate.empty());
  EXPECT_TRUE(g.m_mapTitleRect.empty());
  EXPECT_TRUE(g.m_bShowContractButtons);
  EXPECT_FALSE(g.m_bShowQuotation);
  EXPECT_FALSE(g.m_bInvertY);
  EXPECT_FALSE(g.m_bLinkWnd);
  // Visible bars and ranges.
  EXPECT_EQ(g.m_dBarSpace, 11.0);
  // First 0 with last -1 is an empty range: a loop from first to last runs zero times.
  EXPECT_EQ(g.m_nFirstIndex, 0);
  EXPECT_EQ(g.m_nLastIndex, -1) << "not placed until bars arrive";
  EXPECT_EQ(g.m_nEdgeIndex, 0);
  EXPECT_EQ(g.m_nBarCount, 0);
  EXPECT_TRUE(g.m_bFollowLast);
  EXPECT_EQ(g.m_dFirstBarTime, 0.0);
  EXPECT_EQ(g.m_dLastBarTime, 0.0);
  EXPECT_TRUE(g.m_arryKbar.empty());
  EXPECT_EQ(g.m_nMinuteDays, 1);
  EXPECT_TRUE(g.m_arryMinuteSeg.empty());
  EXPECT_EQ(g.m_nMinuteDayCount, 0);
  EXPECT_EQ(g.m_dMinuteSpan, 0.0);
  // Mouse.
  EXPECT_EQ(g.m_ptCursor, gdi::POINT{});
  EXPECT_FALSE(g.m_bShowCross);
  EXPECT_EQ(g.m_nCursorId, ChartCursor::Arrow);
  EXPECT_EQ(g.m_nHitType, 0);
  EXPECT_EQ(g.m_nHitItem, 0);
  EXPECT_EQ(g.m_nHitIndex, 0);
  EXPECT_EQ(g.m_pHitIndicator, nullptr);
  EXPECT_EQ(g.m_pSelectedIndicator, nullptr);
  EXPECT_EQ(g.m_nDragMode, 0);
  EXPECT_FALSE(g.m_bLButtonDown);
  EXPECT_EQ(g.m_nPressLastIndex, 0);
  EXPECT_FALSE(g.m_bDrawOrderPreview);
  EXPECT_EQ(g.m_pSelRect, nullptr);
  EXPECT_FALSE(g.m_bSelRect);
  EXPECT_EQ(g.m_cursorTime, CursorTimePair{});
  // Texts, caches, notices.
  EXPECT_TRUE(g.m_strCountDown.empty());
  EXPECT_TRUE(g.m_mapPen.empty());
  EXPECT_EQ(g.m_pWnd, nullptr);
  EXPECT_TRUE(g.m_bIndicatorsChanged);
  EXPECT_TRUE(g.m_arryBigOrder.empty());
  // The addresses are compared, which proves that a chart without its own store uses the shared
  // instance itself and not a copy of it.
  EXPECT_EQ(&g.orderMarks(), &DRAWORDREALTIME::Instance());
  EXPECT_EQ(g.resultsLock(), nullptr);
  EXPECT_EQ(g.variant(), ChartVariant::Terminal);
}

TEST(StockGraph, ScaleComesFromTheDpiTheHostPasses) {
  struct Case {
    int dpi;
    double scale;
  };
  // The expected values follow 1 + (dpi - 96) x 0.01041666. For 120 that is 1 + 24 x 0.01041666 =
  // 1.24999984, not the 1.25 of a plain dpi / 96. The tolerance of 1e-12 is tight enough to tell
  // the two apart.
  for (const Case c : {Case{96, 1.0}, {120, 1.24999984}, {144, 1.49999968}, {192, 1.99999936}}) {
    ChartSetup setup;
    setup.dpi = c.dpi;
    EXPECT_NEAR(CStockGraph(setup).m_dScale, c.scale, 1e-12) << c.dpi;
  }
}

TEST(StockGraph, BackgroundIsTheStylesAtConstruction) {
  // The style outlives this test, so it is copied first and restored at the end. The check in
  // between is an EXPECT, which lets the restore run even when it fails.
  const ChartStyle saved = Graph_Style();
  Graph_Style().m_bk = 0x123456;
  const CStockGraph g;
  // Changing the style after construction shows that the chart took its own copy of the colour and
  // does not read the style again.
  Graph_Style().m_bk = 0;
  EXPECT_EQ(g.m_clrBk, 0x123456u);
  Graph_Style() = saved;
}

TEST(StockGraph, SetupFixesVariantWindowLockStoreAndPictures) {
  // The lock does nothing because only its address is checked, to see that the chart hands back
  // the pointer it was given.
  struct NoLock : ChartResultsLock {
    void Lock(const std::string&) override {}
    void Unlock(const std::string&) override {}
  } lock;
  RecordingSink sink;
  DRAWORDREALTIME store;
  std::vector<std::string> asked;
  ChartSetup setup;
  setup.variant = ChartVariant::Replay;
  setup.window = &sink;
  setup.resultsLock = &lock;
  setup.orderMarks = &store;
  setup.installDir = "/opt/suite";
  // Every request is recorded before it is answered, so refused pictures count too. Only the path
  // containing "smile" succeeds, which gives one loaded bitmap and ten failed ones to compare. The
  // lambda refers to asked, which therefore has to be declared before the chart.
  setup.imageLoader = [&](const std::string& path, gdi::Image& out) {
    asked.push_back(path);
    if (path.find("smile") == std::string::npos) return false;
    out = gdi::Image(4, 4, gdi::ArgbOf(0xFFFFFF));
    return true;
  };
  CStockGraph g(setup);
  EXPECT_EQ(g.variant(), ChartVariant::Replay);
  EXPECT_EQ(g.rules().schemeLoad, SchemeLoad::WithReplayKeys);
  EXPECT_EQ(g.resultsLock(), &lock);
  EXPECT_EQ(&g.orderMarks(), &store);
  EXPECT_EQ(g.m_pWnd, &sink);

  // The set makes the comparison independent of loading order, but it also hides repeats. The size
  // of the asked vector is checked separately for that reason.
  const std::set<std::string> files(asked.begin(), asked.end());
  const std::set<std::string> expected = {
      "/opt/suite/resource/graphBmp/red_up_soid.bmp",      "/opt/suite/resource/graphBmp/red_down_soid2.bmp",
      "/opt/suite/resource/graphBmp/gre_down_soid.bmp",    "/opt/suite/resource/graphBmp/gre_up_soid2.bmp",
      "/opt/suite/resource/graphBmp/yellow_down_soid.bmp", "/opt/suite/resource/graphBmp/yellow_up_soid.bmp",
      "/opt/suite/resource/graphBmp/smile.bmp",            "/opt/suite/resource/graphBmp/cattle.bmp",
      "/opt/suite/resource/graphBmp/bear.bmp",             "/opt/suite/resource/graphBmp/pig.bmp",
      "/opt/suite/resource/graphBmp/cry.bmp"};
  EXPECT_EQ(files, expected);
  EXPECT_EQ(asked.size(), 11u) << "each bitmap is read once";
  EXPECT_TRUE(g.m_bitmaps.IsLoaded(kBmpSmile));
  EXPECT_FALSE(g.m_bitmaps.IsLoaded(kBmpCattle));
  EXPECT_EQ(g.m_bitmaps.imageDir(), "/opt/suite/resource/graphImage/");
  EXPECT_EQ(g.m_bitmaps.SignalImageId("笑脸.bmp"), kBmpSmile);
  // The loader refused cry.bmp, yet its name still gives an id: the lookup does not depend on the
  // picture being loaded. A file name such as smile.bmp is not one of the signal names and gives
  // 0.
  EXPECT_EQ(g.m_bitmaps.SignalImageId("哭脸.bmp"), kBmpCry);
  EXPECT_EQ(g.m_bitmaps.SignalImageId("smile.bmp"), 0);

  g.Invalidate();
  g.PostNotice(NoticeTarget::MainWindow, ChartNotice{kNoticeCursorTime, CursorTimePair{60, 120}});
  EXPECT_EQ(sink.invalidations, 1);
  // ASSERT ends the test here if nothing was posted, since posted[0] below would otherwise read an
  // empty vector.
  ASSERT_EQ(sink.posted.size(), 1u);
  EXPECT_EQ(sink.posted[0].first, NoticeTarget::MainWindow);
  EXPECT_EQ(sink.posted[0].second.code, 17002);
  // std::get throws if the record holds another type, so this checks the type of the record as
  // well as its times. The extra parentheses keep the macro from splitting its arguments at the
  // comma inside the braces.
  EXPECT_EQ(std::get<CursorTimePair>(sink.posted[0].second.record), (CursorTimePair{60, 120}));

  const CStockGraph alone;  // without a window nothing goes anywhere
  alone.Invalidate();
  alone.PostNotice(NoticeTarget::ChartWindow, ChartNotice{kNoticeToolItems, {}});
}

TEST(StockGraph, ResultsGuardLocksForItsScope) {
  struct Log : ChartResultsLock {
    void Lock(const std::string& caller) override { calls.push_back("lock " + caller); }
    void Unlock(const std::string& caller) override { calls.push_back("unlock " + caller); }
    std::vector<std::string> calls;
  } lock;
  {
    // The inner block ends the guard's life before the second check, so the unlock has to come
    // from its destructor and carry the same caller name.
    ChartResultsGuard guard(&lock, "OnPaint");
    EXPECT_EQ(lock.calls, std::vector<std::string>{"lock OnPaint"});
  }
  EXPECT_EQ(lock.calls, (std::vector<std::string>{"lock OnPaint", "unlock OnPaint"}));
  ChartResultsGuard none(nullptr, "OnPaint");  // one-thread use: no lock
}

TEST(ChartVariant, ProgramsAndTheirRules) {
  struct Case {
    const char* program;
    ChartVariant variant;
  };
  // The names also show what is ignored: a leading directory, the _Sp suffix and an .exe ending,
  // as in scorecard_Sp.exe, which counts as scorecard.
  const Case cases[] = {
      {"dedizirez", ChartVariant::Terminal},        {"dedizirez_Sp", ChartVariant::Terminal},
      {"tickreel", ChartVariant::Replay},           {"/opt/suite/tickreel_Sp", ChartVariant::Replay},
      {"scriptstudio", ChartVariant::Editor},       {"scorecard_Sp.exe", ChartVariant::Editor},
      {"stratforge", ChartVariant::Editor},         {"paramtuner", ChartVariant::Terminal},
  };
  for (const auto& c : cases) EXPECT_EQ(ChartVariantOfProgram(c.program), c.variant) << c.program;
  EXPECT_EQ(ChartRulesOf(ChartVariant::Terminal).schemeLoad, SchemeLoad::Standard);
  EXPECT_EQ(ChartRulesOf(ChartVariant::Replay).schemeLoad, SchemeLoad::WithReplayKeys);
  EXPECT_EQ(ChartRulesOf(ChartVariant::Editor).schemeLoad, SchemeLoad::Never);
}

TEST(ToolItems, TextsHoldAtMost199Characters) {
  ToolPointItem label;
  EXPECT_EQ(label.box.time, -1.0) << "a new label's box is not placed";
  EXPECT_TRUE(label.SetText(std::string(199, 'a')));
  std::string chinese;
  // This character takes three bytes in UTF-8, so the text is 597 bytes long but still 199
  // characters.
  for (int i = 0; i < 199; ++i) chinese += "涨";
  EXPECT_TRUE(label.SetText(chinese)) << "characters, not bytes";
  EXPECT_EQ(label.text, chinese);
  EXPECT_FALSE(label.SetText(chinese + "x"));
  EXPECT_FALSE(label.SetText(std::string(200, 'a')));
  // The bytes FF and FE never occur in valid UTF-8. The text is far below the limit, so it is
  // refused for its encoding and not for its length.
  EXPECT_FALSE(label.SetText("\xFF\xFE"));
  EXPECT_EQ(label.text, chinese) << "a refused text leaves the label as it was";
  ToolTextRemark remark;
  EXPECT_FALSE(remark.SetText(std::string(200, 'b')));
  EXPECT_TRUE(remark.SetText("备注"));
}

TEST(ToolItems, SetOfAContractAndPeriod) {
  ToolDataSet set("rb2501", 300);
  EXPECT_EQ(set.nCycleVal, 1);
  EXPECT_EQ(set.nCycleUnit, 300);
  EXPECT_TRUE(set.Matches("rb2501", 300));
  // 5 x 60 gives the same 300 as 1 x 300, so the set still matches. The unit 60 taken alone must
  // not match.
  set.nCycleVal = 5;
  set.nCycleUnit = 60;
  EXPECT_TRUE(set.Matches("rb2501", 300)) << "only the product counts";
  EXPECT_FALSE(set.Matches("rb2501", 60));
  EXPECT_FALSE(set.Matches("rb2505", 300));

  const ToolStyle style;
  EXPECT_EQ(style.color, 0xFFFFFFu);
  EXPECT_EQ(style.width, 1);
  EXPECT_EQ(style.penStyle, 0);
  // One item of each kind goes in first, so that a list forgotten by Clear would show up as not
  // empty.
  set.arrySignal.emplace_back();
  set.arryTra.emplace_back();
  set.arryLine.emplace_back();
  set.arryPoint.emplace_back();
  set.arryTextRemark.emplace_back();
  EXPECT_EQ(set.arrySignal[0].polygon, (std::array<gdi::POINT, 7>{})) << "a new signal's outline is cleared";
  set.Clear();
  EXPECT_TRUE(set.arrySignal.empty() && set.arryTra.empty() && set.arryLine.empty() && set.arryPoint.empty() &&
              set.arryTextRemark.empty());
}
