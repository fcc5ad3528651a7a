// The page window over the page store: pane contents and Back, one quote
// list a page, new page names, the choice buttons and the drag through the
// window's own events, four rb2505 charts of a 2 x 2 page, and quotes from
// worker threads while the window thread switches pages.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "controls/public_dlg.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/kline.h"
#include "strategyhost/host.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "workspace/page_window.h"
#include "workspace/custom_graph.h"
#include "workspace/graph_pane_factory.h"
#include "../chart_setup.h"

namespace fs = std::filesystem;

namespace {

// A pane that keeps the object it was made from, with a plain widget so that
// the page window has something to place, enable and disable.
class TestPane : public PaneWindow {
 public:
  TestPane(int kind, const PaneWindowPlace& place, Json::Value object)
      : m_kind(kind), m_id(place.id), m_object(std::move(object)),
        m_widget(new QLabel(qobject_cast<QWidget*>(place.parent))) {}
  ~TestPane() override { delete m_widget.data(); }
  int Kind() const override { return m_kind; }
  int ControlId() const override { return m_id; }
  Json::Value PaneObject() override { return m_object; }
  QWidget* Widget() override { return m_widget.data(); }
  // A list remembers the group and the product it was asked to show; its
  // contract in hand is its object's "code".
  void ShowGroup(const std::string& group) override { m_object["group"] = group; }
  void ShowProduct(const std::string& product) override { m_object["product"] = product; }
  std::string CurrentCode() override { return m_object["code"].asString(); }

 private:
  int m_kind;
  int m_id;
  Json::Value m_object;
  QPointer<QLabel> m_widget;
};

// Charts are objects naming their contract and cycle; each new list gets the next number.
class RecordingFactory : public PaneFactory {
 public:
  std::unique_ptr<PaneWindow> MakeGraphFromPage(const Json::Value& object, const PaneWindowPlace& place) override {
    return std::make_unique<TestPane>(PANE_GRAPH, place, object);
  }
  std::unique_ptr<PaneWindow> MakeGraph(const GraphPaneRequest& request, const PaneWindowPlace& place) override {
    Json::Value object;
    object["chief"]["contractCode"] = request.code;
    object["cycleValue"] = request.cycleValue;
    object["graphType"] = 0;
    if (request.groupFlag) object["group"] = request.groupName;
    return std::make_unique<TestPane>(PANE_GRAPH, place, object);
  }
  std::unique_ptr<PaneWindow> MakeGraphFromPlayback(int, const Json::Value& object, const std::string& code,
                                                    const PaneWindowPlace& place) override {
    Json::Value copy = object;
    copy["chief"]["contractCode"] = code;
    return std::make_unique<TestPane>(PANE_GRAPH, place, copy);
  }
  std::unique_ptr<PaneWindow> MakeList(const Json::Value& object, const PaneWindowPlace& place) override {
    Json::Value made = object;
    if (made.isNull()) made["list"] = ++m_lists;
    if (made.isMember("list") && !listCode.empty() && !made.isMember("code")) made["code"] = listCode;
    return std::make_unique<TestPane>(PANE_LIST, place, made);
  }
  // The contract in hand of the new lists ("": they are empty).
  std::string listCode;

 private:
  int m_lists = 0;
};

// What a pane shows: "chart rb2505", "list 2" or "empty".
std::string Content(PaneRect& pane) {
  if (!pane.pWnd) return "empty";
  const Json::Value o = pane.pWnd->PaneObject();
  if (pane.nKind == PANE_GRAPH) return "chart " + o["chief"]["contractCode"].asString();
  if (pane.nKind == PANE_LIST) return "list " + std::to_string(o["list"].asInt());
  return "kind " + std::to_string(pane.nKind);
}

// A mouse move over the page window without a button.
void Move(QWidget& w, int x, int y, Qt::MouseButtons buttons = Qt::NoButton) {
  QMouseEvent move(QEvent::MouseMove, QPointF(x, y), w.mapToGlobal(QPointF(x, y)), Qt::NoButton, buttons,
                   Qt::NoModifier);
  QApplication::sendEvent(&w, &move);
}

std::vector<std::string> Texts(const RecordingAnswerer& answers) {
  std::vector<std::string> texts;
  for (const MessageBoxRequest& r : answers.messageBoxes) texts.push_back(r.text);
  return texts;
}

class PaneContents : public ::testing::Test {
 protected:
  void SetUp() override {
    CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, "");
    window = std::make_unique<CQRXWnd>(nullptr, factory);
    window->resize(1000, 600);
    window->NewPage(-1);  // one empty pane
    ASSERT_NE(Page(), nullptr);
    ASSERT_EQ(Page()->panes.size(), 1u);
  }
  void TearDown() override {
    window.reset();
    CFuturesInstrumentInfo::Reset();
  }
  PageLayoutRecord* Page() { return window->WorkSpace().CurrentPage(); }
  PaneRect& Pane(int i) { return Page()->panes.at(static_cast<std::size_t>(i)); }

  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope{answers};
  std::shared_ptr<RecordingFactory> factory = std::make_shared<RecordingFactory>();
  std::unique_ptr<CQRXWnd> window;
};

TEST_F(PaneContents, ChartListChartThenBackGivesTheListThenTheFirstChart) {
  window->SetClickPoint({10, 10});
  window->ReplacePaneWithGraph(2, 1, 60, false, "", "rb2505");
  window->InsertListPane();
  window->ReplacePaneWithGraph(2, 1, 60, false, "", "cu2505");
  window->FocusPane(0);
  EXPECT_EQ(Content(Pane(0)), "chart cu2505");
  window->RestoreFocusedPane();
  EXPECT_EQ(Content(Pane(0)), "list 1");
  window->RestoreFocusedPane();
  EXPECT_EQ(Content(Pane(0)), "chart rb2505");
  // The earliest content was the empty pane: Back does nothing, the entry stays.
  window->RestoreFocusedPane();
  EXPECT_EQ(Content(Pane(0)), "chart rb2505");
  ASSERT_EQ(Pane(0).vecHistory.size(), 1u);
  EXPECT_EQ(Pane(0).vecHistory[0].nKind, PANE_EMPTY);
  EXPECT_TRUE(answers->messageBoxes.empty());
}

TEST_F(PaneContents, ChoiceButtonListThenMenuChartBackOnceFocusingTheOnlyPane) {
  window->RebuildPanes();
  ASSERT_EQ(window->EmptyButtons().size(), 2u);
  EXPECT_EQ(window->EmptyButtons()[0]->State().caption, "K线图");
  EXPECT_EQ(window->EmptyButtons()[1]->State().caption, "行情列表");
  window->EmptyButtons()[1]->click();  // 行情列表
  EXPECT_EQ(Content(Pane(0)), "list 1");
  EXPECT_TRUE(window->EmptyButtons().empty());
  window->SetClickPoint({500, 300});
  window->InsertGraphPane();  // the menu's K线图表
  EXPECT_EQ(Content(Pane(0)), "chart rbZL");
  ASSERT_EQ(Pane(0).vecHistory.size(), 2u);
  Pane(0).bFocus = false;
  window->RestoreFocusedPane();
  EXPECT_TRUE(Pane(0).bFocus);
  EXPECT_EQ(Content(Pane(0)), "list 1");
  window->RestoreFocusedPane();
  EXPECT_EQ(Content(Pane(0)), "list 1");
  EXPECT_TRUE(answers->messageBoxes.empty());
}

TEST_F(PaneContents, SwitchingGoesBetweenAListAndTheChartOpenedFromIt) {
  window->SetClickPoint({10, 10});
  window->InsertListPane();
  // A double-clicked row: the list's pane becomes a group chart of the row.
  window->ReplacePaneWithGraph(2, 1, 60, true, "上期所", "rb2505");
  Pane(0).bFocus = false;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    window->SwitchFocusPaneType();  // the first pane takes the focus
    EXPECT_TRUE(Pane(0).bFocus);
    EXPECT_EQ(Content(Pane(0)), "list 1");
    window->SwitchFocusPaneType();
    EXPECT_EQ(Content(Pane(0)), "chart rb2505");
    // The content left waits in the history, once: the empty pane, then the list.
    ASSERT_EQ(Pane(0).vecHistory.size(), 2u);
    EXPECT_EQ(Pane(0).vecHistory[0].nKind, PANE_EMPTY);
    EXPECT_EQ(Pane(0).vecHistory[1].nKind, PANE_LIST);
  }
  EXPECT_TRUE(answers->messageBoxes.empty());
}

TEST_F(PaneContents, SwitchingWithoutAnEarlierContentMakesTheOtherKind) {
  // A chart of no market group becomes the watch list.
  window->SetClickPoint({10, 10});
  window->ReplacePaneWithGraph(2, 1, 60, false, "", "rb2505");
  window->FocusPane(0);
  window->SwitchFocusPaneType();
  EXPECT_EQ(Content(Pane(0)), "list 1");
  EXPECT_EQ(Pane(0).pWnd->PaneObject()["group"].asString(), "自选");
  ASSERT_EQ(Pane(0).vecHistory.size(), 2u);
  EXPECT_EQ(Pane(0).vecHistory[1].nKind, PANE_GRAPH);
  // A list with no chart behind it becomes a group chart of its contract in
  // hand, of the page's group.
  factory->listCode = "cu2505";
  window->NewPage(-1);
  window->SetClickPoint({10, 10});
  window->InsertListPane();
  window->FocusPane(0);
  window->SwitchFocusPaneType();
  EXPECT_EQ(Content(Pane(0)), "chart cu2505");
  EXPECT_EQ(Pane(0).pWnd->PaneObject()["group"].asString(), Page()->name);
  ASSERT_EQ(Pane(0).vecHistory.size(), 2u);
  EXPECT_EQ(Pane(0).vecHistory[1].nKind, PANE_LIST);
  // An empty list has no contract to chart: it stays, and nothing joins the history.
  factory->listCode.clear();
  window->NewPage(-1);
  window->SetClickPoint({10, 10});
  window->InsertListPane();
  window->FocusPane(0);
  window->SwitchFocusPaneType();
  EXPECT_EQ(Content(Pane(0)), "list 3");
  EXPECT_EQ(Pane(0).vecHistory.size(), 1u);
  EXPECT_TRUE(answers->messageBoxes.empty());
}

TEST_F(PaneContents, SwitchingOnAPageWithoutPanesTellsThereIsNoFocus) {
  window->WorkSpace().ClosePanes();
  window->SwitchFocusPaneType();
  EXPECT_EQ(Texts(*answers), (std::vector<std::string>{"无有效分区焦点！"}));
}

TEST_F(PaneContents, AProductGoesToThePagesFirstQuoteList) {
  window->SetClickPoint({10, 10});
  window->SplitPane(PageGeometry::Side::Right);
  window->ShowProductInList("螺纹钢");  // no list on the page: nothing
  window->ReplacePaneWithGraph(2, 1, 60, false, "", "rb2505");
  window->SetClickPoint({900, 300});
  window->InsertListPane();
  window->ShowProductInList("螺纹钢");
  EXPECT_EQ(Pane(1).pWnd->PaneObject()["product"].asString(), "螺纹钢");
  EXPECT_FALSE(Pane(0).pWnd->PaneObject().isMember("product"));
}

TEST_F(PaneContents, BackOnAPageWithoutPanesTellsThereIsNoFocus) {
  window->WorkSpace().ClosePanes();
  window->RestoreFocusedPane();
  EXPECT_EQ(Texts(*answers), (std::vector<std::string>{"无有效分区焦点！"}));
}

TEST_F(PaneContents, APageHoldsOneQuoteListTheSamePaneReplacesIt) {
  window->SetClickPoint({10, 10});
  window->SplitPane(PageGeometry::Side::Right);
  ASSERT_EQ(Page()->panes.size(), 2u);
  window->InsertListPane();
  EXPECT_EQ(Content(Pane(0)), "list 1");
  window->SetClickPoint({700, 300});
  window->InsertListPane();
  EXPECT_EQ(Texts(*answers), (std::vector<std::string>{"拒绝添加多个列表！"}));
  EXPECT_EQ(Content(Pane(1)), "empty");
  EXPECT_TRUE(Pane(1).vecHistory.empty());
  window->SetClickPoint({10, 10});
  window->InsertListPane();
  EXPECT_EQ(Content(Pane(0)), "list 2");
  EXPECT_EQ(answers->messageBoxes.size(), 1u);
  // A market group's list replaces without a history entry or the one-list check.
  const std::size_t history = Pane(0).vecHistory.size();
  window->ReplacePaneWithList("中金所");
  EXPECT_EQ(Content(Pane(0)), "list 3");
  EXPECT_EQ(Pane(0).vecHistory.size(), history);
}

TEST_F(PaneContents, AChartFromAnObjectGoesIntoTheOnlyPaneWhereverTheClickWas) {
  Json::Value object;
  object["graphType"] = 0;
  object["cycleValue"] = 5;
  window->SetClickPoint({5000, 5000});
  EXPECT_TRUE(window->ReplacePaneWithGraphJson(1, "rb2505", object));
  EXPECT_EQ(Content(Pane(0)), "chart rb2505");
  EXPECT_EQ(Pane(0).pWnd->PaneObject()["cycleValue"].asInt(), 5);
  // With two panes the click decides, and outside both nothing is replaced.
  window->SetClickPoint({10, 10});
  window->SplitPane(PageGeometry::Side::Right);
  window->SetClickPoint({5000, 5000});
  EXPECT_FALSE(window->ReplacePaneWithGraphJson(1, "cu2505", object));
  EXPECT_EQ(Content(Pane(1)), "empty");
  EXPECT_EQ(window->GetClickedGraphCode(), "");
}

TEST_F(PaneContents, NewPageNamesAndTellsItsOwner) {
  struct Case {
    std::vector<std::string> pages;
    std::string name;
  };
  const Case cases[] = {
      {{}, "新建页面"},
      {{"页面", "新建K线图页面"}, "新建页面"},
      {{"新建页面"}, "新建页面1"},
      {{"新建页面", "新建页面3"}, "新建页面4"},
      {{"新建页面12", "新建页面x", "新建页面3"}, "新建页面13"},
  };
  for (const Case& c : cases) EXPECT_EQ(CQRXWnd::NextNewPageName(c.pages), c.name);

  QObject owner;
  std::vector<std::pair<std::string, std::string>> told;
  WindowBus::Instance().Attach(&owner, [&](const WindowMessage& m) -> std::intptr_t {
    const std::string* name = m.Payload<std::string>();
    if (m.message == WND_PAGE_TO_MAIN) told.emplace_back(m.word, name ? *name : "");
    return 1;
  });
  window->SetOwnerWindow(&owner);
  window->WorkSpace().addNewWorkSpace("新建页面3", -1, 0, 0, 1000, 600);
  window->NewPage(-1);
  EXPECT_EQ(told, (std::vector<std::pair<std::string, std::string>>{{"ADDTAB", "新建页面4"}}));
  EXPECT_EQ(window->WorkSpace().CurrentPage()->name, "新建页面4");
  window->SetOwnerWindow(nullptr);
}

TEST_F(PaneContents, PageTabsShowTheShownPagesAndSwitchThePage) {
  window->NewPage(-1);  // 新建页面1, now current
  CPageTabBar tabs(*window, nullptr);
  ASSERT_EQ(tabs.count(), 2);
  EXPECT_EQ(tabs.tabText(0).toStdString(), "新建页面");
  EXPECT_EQ(tabs.tabText(1).toStdString(), "新建页面1");
  EXPECT_EQ(tabs.currentIndex(), 1);
  tabs.setCurrentIndex(0);
  EXPECT_EQ(window->WorkSpace().CurrentPage()->name, "新建页面");
  // A new page adds its tab (the bar is the page window's owner) and selects it.
  window->NewPage(-1);
  ASSERT_EQ(tabs.count(), 3);
  EXPECT_EQ(tabs.tabText(2).toStdString(), "新建页面2");
  EXPECT_EQ(tabs.currentIndex(), 2);
  EXPECT_EQ(window->WorkSpace().CurrentPage()->name, "新建页面2");
  // Hiding the current page (the store's "DEL_SHOW") drops its tab and opens the first tab's page.
  EXPECT_EQ(window->WorkSpace().HideWorkSpace("新建页面2"), 1);
  ASSERT_EQ(tabs.count(), 2);
  EXPECT_EQ(window->WorkSpace().GetPageList(), (std::vector<std::string>{"新建页面", "新建页面1"}));
  EXPECT_EQ(tabs.currentIndex(), 0);
  EXPECT_EQ(window->WorkSpace().CurrentPage()->name, "新建页面");
  // Showing it again ("ADD_SHOW") puts its tab at the end.
  EXPECT_EQ(window->WorkSpace().ShowWorkSpace("新建页面2"), 1);
  ASSERT_EQ(tabs.count(), 3);
  EXPECT_EQ(tabs.tabText(2).toStdString(), "新建页面2");
  EXPECT_EQ(window->WorkSpace().GetPageList().back(), "新建页面2");
  EXPECT_EQ(window->WorkSpace().ShowWorkSpace("没有的页面"), 0);
}

// ---- the window's own layout --------------------------------------------------------------

class PageWindow : public PaneContents {};

TEST_F(PageWindow, ASplitGivesTheNewPaneItsTwoButtons) {
  window->SetClickPoint({10, 10});
  window->InsertGraphPane();
  window->SplitPane(PageGeometry::Side::Right);
  // The left pane holds the chart; the new right pane is empty.
  ASSERT_EQ(window->EmptyButtons().size(), 2u);
  EXPECT_EQ(window->EmptyButtons()[0]->geometry(), QRect(690, 240, 120, 50));
  EXPECT_EQ(window->EmptyButtons()[1]->geometry(), QRect(690, 310, 120, 50));
  EXPECT_EQ(window->EmptyButtons()[0]->GetDlgCtrlID(), 26000);
  EXPECT_EQ(window->EmptyButtons()[1]->GetDlgCtrlID(), 26001);
  // Both faces stand out on the black page: "K线图" orange-red, "行情列表" blue (normal or pressed).
  const struct {
    QRgb normal, active;
  } faces[] = {{qRgb(226, 80, 4), qRgb(204, 74, 4)}, {qRgb(49, 125, 194), qRgb(65, 139, 207)}};
  for (int i = 0; i < 2; ++i) {
    const QRgb face = window->EmptyButtons()[i]->grab().toImage().pixel(3, 3) & 0xFFFFFF;
    EXPECT_TRUE(face == (faces[i].normal & 0xFFFFFF) || face == (faces[i].active & 0xFFFFFF))
        << i << ": " << std::hex << face;
  }
  // The chart's window is inset by 3 pixels.
  EXPECT_EQ(Pane(0).pWnd->Widget()->geometry(), QRect(3, 3, 494, 594));
  // At 16 panes a split is refused with the message.
  while (Page()->panes.size() < 16) {
    gdi::RECT big{};
    for (const gdi::RECT& r : window->Geometry().PaneRects())
      if (r.Width() * r.Height() > big.Width() * big.Height()) big = r;
    window->SetClickPoint({(big.left + big.right) / 2, (big.top + big.bottom) / 2});
    window->SplitPane(big.Width() > big.Height() ? PageGeometry::Side::Right : PageGeometry::Side::Bottom);
  }
  EXPECT_TRUE(answers->messageBoxes.empty());
  window->SplitPane(PageGeometry::Side::Right);
  EXPECT_EQ(Page()->panes.size(), 16u);
  EXPECT_EQ(Texts(*answers), (std::vector<std::string>{"拆分窗口达到上限！"}));
}

TEST_F(PageWindow, PaintsBlackWithTheSplitLinesInWhite) {
  window->SetClickPoint({10, 10});
  window->SplitPane(PageGeometry::Side::Right);
  window->SetClickPoint({700, 10});
  window->SplitPane(PageGeometry::Side::Bottom);
  const QImage shot = window->grab().toImage();
  struct Case {
    int x, y;
    QRgb colour;
  };
  const Case cases[] = {{500, 100, qRgb(255, 255, 255)}, {500, 550, qRgb(255, 255, 255)},
                        {800, 300, qRgb(255, 255, 255)}, {520, 300, qRgb(255, 255, 255)},
                        {100, 100, qRgb(0, 0, 0)},       {300, 300, qRgb(0, 0, 0)},
                        {800, 150, qRgb(0, 0, 0)},       {499, 100, qRgb(0, 0, 0)}};
  for (const Case& c : cases)
    EXPECT_EQ(shot.pixel(c.x, c.y) & 0xFFFFFF, c.colour & 0xFFFFFF) << c.x << "," << c.y;
}

TEST_F(PageWindow, APressOnALineDisablesThePanesAndTheReleaseEnablesThem) {
  window->show();
  window->SetClickPoint({10, 10});
  window->InsertGraphPane();
  window->SplitPane(PageGeometry::Side::Right);
  window->SetClickPoint({700, 300});
  window->InsertListPane();
  Move(*window, 501, 300);
  EXPECT_EQ(window->Geometry().Cursor(), PageGeometry::kCursorSizeWE);
  QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(501, 300));
  EXPECT_FALSE(Pane(0).pWnd->Widget()->isEnabled());
  EXPECT_FALSE(Pane(1).pWnd->Widget()->isEnabled());
  QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(501, 300));
  EXPECT_TRUE(Pane(0).pWnd->Widget()->isEnabled());
  EXPECT_TRUE(Pane(1).pWnd->Widget()->isEnabled());
  EXPECT_EQ(Page()->lines.at(0).x1, 500);
  // A drag to x = 2 stops 5 inside the left edge; the panes follow.
  Move(*window, 501, 300);
  QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(501, 300));
  Move(*window, 2, 300, Qt::LeftButton);
  QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(2, 300));
  EXPECT_EQ(Page()->lines.at(0).x1, 5);
  EXPECT_EQ(Pane(1).pWnd->Widget()->geometry(), QRect(8, 3, 989, 594));
  // A double click shows the pane alone, another shows both again.
  Move(*window, 700, 300);
  QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(700, 300));
  EXPECT_TRUE(window->Geometry().Maximized());
  EXPECT_FALSE(Pane(0).pWnd->Widget()->isVisible());
  EXPECT_EQ(Pane(1).pWnd->Widget()->geometry(), QRect(3, 3, 994, 594));
  QTest::mouseDClick(window.get(), Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_FALSE(window->Geometry().Maximized());
  EXPECT_TRUE(Pane(0).pWnd->Widget()->isVisible());
}

// ---- real charts --------------------------------------------------------------------------

class ChartPages : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::OpenChartInstall(install, copies);
    charttest::UseChartServers(servers);
    window = std::make_unique<CQRXWnd>(nullptr, std::make_shared<GraphPaneFactory>(charttest::Catalogue));
  }
  void TearDown() override {
    window.reset();
    charttest::CloseChartInstall();
  }
  std::vector<CQRXCustomGraph*> Charts() {
    std::vector<CQRXCustomGraph*> charts;
    if (PageLayoutRecord* page = window->WorkSpace().CurrentPage())
      for (PaneRect& pane : page->panes)
        if (pane.pWnd && pane.pWnd->Graph()) charts.push_back(pane.pWnd->Graph());
    return charts;
  }
  // A chart of `minutes` in each pane of the current page, by a click in it.
  void FillPanes(const std::vector<int>& minutes, bool indicators) {
    window->ComputePaneRects();
    const std::vector<gdi::RECT> rects = window->Geometry().PaneRects();
    for (std::size_t i = 0; i < rects.size() && i < minutes.size(); ++i) {
      window->SetClickPoint({rects[i].left + 10, rects[i].top + 10});
      ASSERT_TRUE(
          window->ReplacePaneWithGraphJson(2, "rb2505", charttest::ChartObject("rb2505", minutes[i], indicators, 5.0)));
    }
  }

  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  suitetest::SuiteServer servers{suitetest::SuiteServer::Options::LatestOnHistoryPort()};
  std::unique_ptr<CQRXWnd> window;
};

TEST_F(ChartPages, FourRb2505ChartsOfATwoByTwoPage) {
  window->resize(1600, 900);
  window->show();
  window->NewPage(3);
  ASSERT_EQ(window->WorkSpace().CurrentPage()->panes.size(), 4u);
  const std::vector<int> minutes{1, 5, 15, 60};
  FillPanes(minutes, true);
  const std::vector<CQRXCustomGraph*> charts = Charts();
  ASSERT_EQ(charts.size(), 4u);
  for (std::size_t i = 0; i < charts.size(); ++i) {
    EXPECT_EQ(charts[i]->m_graph.m_nCycleValue, minutes[i]);
    const std::vector<TickValue> bars = charttest::SampleBars("rb2505", "rb2505", minutes[i]);
    ASSERT_FALSE(bars.empty());
    ASSERT_TRUE(Kline_AddHisKbar(charts[i]->SeriesKey(), false, bars.data(), static_cast<int>(bars.size())));
    Pm_ReCalAllHisFormula(charts[i]->OwnerKey(), CQRXCustomGraph::kRealData);
    charts[i]->update();
  }
  // Pane windows inset by 3 inside their quarter: 800 x 450 less 6.
  EXPECT_EQ(charts[3]->geometry(), QRect(803, 453, 794, 444));
  EXPECT_TRUE(window->EmptyButtons().empty());
  EXPECT_TRUE(suitetest::WaitForGui([&] {
    for (CQRXCustomGraph* c : charts)
      if (c->FramesPainted() == 0 || c->m_graph.m_nBarCount < 30) return false;
    return true;
  }));
  suitetest::SaveScreenshot("page_window_2x2", *window);
}

// Two workers hand ticks and list quotes to the page window while the window
// thread switches between two saved pages: every quote is carried to the
// window thread, so none reaches a pane window destroyed by a switch.
TEST_F(ChartPages, PageDispatchWhileThePagesSwitch) {
  window->resize(1000, 600);
  window->show();
  window->NewPage(0);  // two side by side
  FillPanes({1, 5}, false);
  window->SetClickPoint({900, 500});
  window->SplitPane(PageGeometry::Side::Bottom);
  window->InsertListPane();
  window->NewPage(-1);  // the first page saved on the way
  FillPanes({15}, false);
  window->WorkSpace().SaveWorkSpace(false);
  const std::string first = "新建页面", second = "新建页面1";
  ASSERT_EQ(window->WorkSpace().GetPageList(), (std::vector<std::string>{first, second}));

  std::atomic<bool> stop{false};
  std::atomic<long long> pushed{0};
  const auto quote = [](const char* code, int n) {
    QuoteRecord q{};
    std::strncpy(q.instrumentCode, code, sizeof q.instrumentCode - 1);
    q.tradeTime = 1741050000 + n;
    q.close = q.open = q.high = q.low = 3500 + n % 7;
    q.volume = n;
    q.preSettlement = 3500;
    return q;
  };
  std::thread ticks([&] {
    for (int n = 0; !stop.load(); ++n) {
      window->DispatchTick(quote(n % 3 ? "rb2505" : "cu2505", n));
      ++pushed;
      if (n % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::thread lists([&] {
    for (int n = 0; !stop.load(); ++n) {
      window->DispatchQuoteToLists(quote("rb2505", n));
      if (n % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int i = 0; i < 1000; ++i) {
    window->SwitchToPage(i % 2 ? second : first, true, true);
    QApplication::processEvents();
  }
  stop = true;
  ticks.join();
  lists.join();
  QApplication::processEvents();
  EXPECT_GT(pushed.load(), 0);
  EXPECT_GT(window->QuotesHandedToPanes(), 0);

  // The first page again: two charts and the list.
  window->SwitchToPage(first, true, true);
  ASSERT_EQ(Charts().size(), 2u);
  std::vector<int> before;
  for (CQRXCustomGraph* c : Charts()) before.push_back(c->QuotesReceived());
  window->DispatchTick(quote("cu2505", 1));
  for (std::size_t i = 0; i < Charts().size(); ++i) EXPECT_EQ(Charts()[i]->QuotesReceived(), before[i]);
  window->DispatchTick(quote("rb2505", 2));
  for (std::size_t i = 0; i < Charts().size(); ++i) EXPECT_EQ(Charts()[i]->QuotesReceived(), before[i] + 1);
}

}  // namespace
