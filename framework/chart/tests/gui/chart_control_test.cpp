// The chart control's window: what its owner (the page window) and the main
// window hear on the window bus, the tools, the keys and the wheel, the
// paint with its results lock and kept frame, the programs' rows, and a
// screenshot of a chart with markers, a trend line and the cross-hair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QRegion>
#include <QWidget>

#include "chart/chart_control.h"
#include "chart/chart_style.h"
#include "ui/window_bus.h"
#include "canvas/qt_canvas.h"
#include "canvas/recording_canvas.h"
#include "chart/chart_bitmaps.h"
#include "platform/installdir.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "../chart_fixture.h"

using namespace charttest;

namespace {

class RecordingLock : public ChartResultsLock {
 public:
  void Lock(const std::string& caller) override { calls.push_back("lock " + caller); }
  void Unlock(const std::string& caller) override { calls.push_back("unlock " + caller); }
  std::vector<std::string> calls;
};

// A window on the bus that keeps what it hears and answers "TOOL_DOWN_TEXT".
struct Listener {
  explicit Listener(QObject& object) : obj(object) {
    WindowBus::Instance().Attach(&obj, [this](const WindowMessage& m) {
      got.push_back(m);
      if (m.word == "TOOL_DOWN_TEXT") return reinterpret_cast<std::intptr_t>(&label);
      if (m.word == "TEXTREMARKS_DOWN") {
        if (auto* const* r = m.Payload<ToolTextRemark*>()) (*r)->SetText(remark);
      }
      return std::intptr_t{0};
    });
  }
  ~Listener() { WindowBus::Instance().Detach(&obj); }
  int Count(const std::string& word) const {
    return static_cast<int>(std::count_if(got.begin(), got.end(), [&](const WindowMessage& m) { return m.word == word; }));
  }
  int CountCode(int code) const {
    return static_cast<int>(
        std::count_if(got.begin(), got.end(), [&](const WindowMessage& m) { return m.message == WND_CHART_NOTICE && m.code == code; }));
  }
  const WindowMessage* Last(const std::string& word) const {
    for (auto it = got.rbegin(); it != got.rend(); ++it) {
      if (it->word == word) return &*it;
    }
    return nullptr;
  }
  QObject& obj;
  std::vector<WindowMessage> got;
  ChartTextLabel label;
  std::string remark;
};

// The control records the notices that reach its own window, as a chart pane would.
class PaneCtrl : public CQRXStockGraphCtrl {
 public:
  using CQRXStockGraphCtrl::CQRXStockGraphCtrl;
  std::intptr_t OnWindowMessage(const WindowMessage& m) override {
    own.push_back(m);
    return CQRXStockGraphCtrl::OnWindowMessage(m);
  }
  std::vector<WindowMessage> own;
};

// Posted messages, and what their handlers post on.
void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A page window owning an 800 x 400 chart of 150 bars of "rbZL", with the
// main window beside it.
struct Page {
  // `start`: the first bar's time (kT0's bars meet no whole hour).
  explicit Page(ChartVariant variant = ChartVariant::Terminal, double start = kT0) : owner(page), main(mainWindow) {
    plat::SetProgramDirOverride(suitetest::BuiltSuiteDir());  // the cursor files
    UseTestColours();
    Graph_ControlShared() = ChartControlShared{};
    page.resize(800, 400);
    ChartSetup setup;
    setup.variant = variant;
    setup.resultsLock = &lock;
    setup.orderMarks = &marks;
    ctrl = new PaneCtrl(&page, setup);
    ctrl->SetMainWindow(&mainWindow);
    ctrl->setGeometry(0, 0, 800, 400);
    ctrl->SetGraphType(0);
    std::vector<TickValue> bars;
    for (int i = 0; i < 150; ++i) {
      const double mid = 3800 + 60 * std::sin(i / 11.0) + 0.8 * i;
      const double open = mid + ((i * 37) % 9 - 4) * 2.0;
      const double close = mid + ((i * 53) % 11 - 5) * 2.0;
      bars.push_back(Bar(start + 60.0 * i, open, std::max(open, close) + 6, std::min(open, close) - 5, close));
    }
    kline.AddBars(bars);
    std::strcpy(kline.info.name, "K线");
    ctrl->SetChiefIndicator(&kline.info, "rbZL");
    tools.code = "rbZL";
    ctrl->m_graph.m_pToolData = &tools;
    ctrl->m_graph.m_nDragMode = 1;
    ctrl->show();
    Paint();
  }
  ~Page() {
    Graph_ControlShared() = ChartControlShared{};
    plat::SetProgramDirOverride("");
  }
  // A full paint, as after the host changed the chart's data.
  void Paint() {
    ctrl->Invalidate();
    ctrl->grab();
    Settle();
  }
  CStockGraph& g() { return ctrl->m_graph; }
  OrderMarkEntry& Entry() {
    auto held = marks.Lock();
    return marks.FindOrAdd("rbZL", held);
  }
  // A point on the main window at a value (its y by the engine's own reading).
  gdi::POINT AtValue(int x, double v) {
    for (int y = g().m_rcMain.top; y < g().m_rcMain.bottom; ++y) {
      if (g().PointToValue({x, y}) <= v) return {x, y};
    }
    return {x, g().m_rcMain.bottom - 1};
  }

  StyleGuard style;
  RecordingLock lock;
  DRAWORDREALTIME marks;
  QWidget page;
  QObject mainWindow;
  Listener owner;
  Listener main;
  PaneCtrl* ctrl = nullptr;
  TestIndicator kline;
  ToolDataSet tools;
};

// `vol` as the chart's volume pane: a column for each of the page's 150 bars.
void AddVolumePane(Page& p, TestIndicator& vol) {
  std::strcpy(vol.info.name, "Vol 成交量");
  std::strcpy(vol.info.chName, "Vol 成交量");
  std::vector<CurveType> volumes;
  for (int i = 0; i < 150; ++i) volumes.emplace_back(kT0 + 60.0 * i, 200 + (i * 37) % 300, -1);
  vol.AddCurveTarget(volumes).lstyle = LINE_TYPE_COARSE_COLUMN1;
  p.g().AddKlineIndicator(&vol.info, "rbZL");
}

}  // namespace

TEST(ChartControl, AsksForHistoryFourTimesThenRecordsTheContract) {
  Page p;
  p.g().m_bFollowLast = false;
  p.g().m_nLastIndex = 3;  // scrolled left past the oldest bar
  p.owner.got.clear();
  int sent[7];
  for (int i = 0; i < 7; ++i) {
    p.Paint();
    sent[i] = p.owner.Count("ADDTIME");
  }
  EXPECT_LT(p.g().m_nFirstIndex, 0);
  EXPECT_EQ(std::vector<int>(sent, sent + 7), (std::vector<int>{1, 2, 3, 4, 4, 4, 4}));
  ASSERT_EQ(p.ctrl->m_history.NoMore().size(), 1u);
  EXPECT_EQ(p.ctrl->m_history.NoMore()[0].contractCode, "rbZL");
  EXPECT_EQ(*p.owner.Last("ADDTIME")->Payload<CQRXStockGraphCtrl*>(), p.ctrl);
}

TEST(ChartControl, PaintHoldsTheResultsLockAndKeepsTheFrame) {
  Page p;
  p.lock.calls.clear();
  p.Paint();
  EXPECT_EQ(p.lock.calls, (std::vector<std::string>{"lock OnPaint", "unlock OnPaint"}));

  // The cross-hair moving alone repaints its layer over the kept frame.
  p.g().m_bShowCross = true;
  p.ctrl->Invalidate();
  p.Paint();
  const int frames = p.ctrl->FramesPainted();
  p.ctrl->OnMouseMove({300, 150});
  p.ctrl->grab();
  p.ctrl->OnMouseMove({320, 160});
  p.ctrl->grab();
  EXPECT_EQ(p.ctrl->FramesPainted(), frames);
  p.ctrl->grab();  // a paint Qt starts (an expose): the whole chart
  EXPECT_EQ(p.ctrl->FramesPainted(), frames + 1);
  p.ctrl->OnKeyDown(Qt::Key_Up);  // a zoom: the whole chart
  p.ctrl->grab();
  EXPECT_EQ(p.ctrl->FramesPainted(), frames + 2);
  p.ctrl->m_bCanPaint = false;
  p.lock.calls.clear();
  p.Paint();
  EXPECT_EQ(p.lock.calls.size(), 2u);  // locked even when nothing is painted
  EXPECT_EQ(p.ctrl->FramesPainted(), frames + 2);
}

TEST(ChartControl, EnterAndDoubleClickOpenAMinuteSpan) {
  struct Case {
    int value, unit;
    bool posted;
  };
  const Case cases[] = {{1, 86400, true}, {5, 60, true}, {4, 60, false}};
  for (const Case& c : cases) {
    Page p;
    p.g().m_nCycleValue = c.value;
    p.g().m_nCycleUnit = c.unit;
    p.g().MoveCrossToBar(140);
    p.g().m_bShowCross = true;
    EXPECT_FALSE(p.ctrl->OnKeyDown(Qt::Key_Return));  // the key goes on
    Settle();
    EXPECT_EQ(p.owner.Count("MINUTE"), c.posted ? 1 : 0) << c.value << "x" << c.unit;
    if (c.posted) {
      const auto* r = p.owner.Last("MINUTE")->Payload<ChartMinuteRequest>();
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->end - r->start, c.value * c.unit);
      EXPECT_EQ(r->start, static_cast<std::int64_t>(kT0 + 60 * 140));
      EXPECT_EQ(r->contractCode, "rbZL");
    }
    EXPECT_EQ(p.ctrl->OnLButtonDblClk(p.g().m_ptCursor), c.posted);
    Settle();
    EXPECT_EQ(p.owner.Count("MINUTE"), c.posted ? 2 : 0);
  }
  // The replay program has no Enter; its double click still opens the span.
  Page r(ChartVariant::Replay);
  r.g().m_nCycleUnit = 86400;
  r.g().MoveCrossToBar(140);
  r.g().m_bShowCross = true;
  EXPECT_FALSE(r.ctrl->OnKeyDown(Qt::Key_Return));
  Settle();
  EXPECT_EQ(r.owner.Count("MINUTE"), 0);
  EXPECT_TRUE(r.ctrl->OnLButtonDblClk(r.g().m_ptCursor));
  Settle();
  EXPECT_EQ(r.owner.Count("MINUTE"), 1);
}

TEST(ChartControl, TwoPointToolAndItsCancel) {
  Page p;
  p.ctrl->m_nToolType = 1;
  p.ctrl->OnLButtonDown({200, 100});
  ASSERT_EQ(p.tools.arryLine.size(), 1u);
  EXPECT_EQ(p.ctrl->m_nToolClick, 1);
  p.ctrl->OnMouseMove({300, 150});
  EXPECT_EQ(p.tools.arryLine[0].points[1].price, p.g().PointToValue({300, 150}));
  p.ctrl->OnLButtonDown({400, 120});
  EXPECT_EQ(p.owner.Count("TOOL_DOWN"), 1);
  EXPECT_EQ(p.owner.Count("BUTTON_DOWN"), 2);
  const ToolTwoPointItem& item = p.tools.arryLine[0];
  EXPECT_EQ(item.kind, 0);
  EXPECT_DOUBLE_EQ(item.points[0].time, p.g().PointToBarTime({200, 100}));
  EXPECT_DOUBLE_EQ(item.points[1].price, p.g().PointToValue({400, 120}));
  EXPECT_EQ(p.ctrl->m_nToolClick, 0);

  // A right press after one click removes the half-made item; with no click it only reports.
  p.ctrl->m_nToolType = 17;
  p.ctrl->OnLButtonDown({250, 100});
  ASSERT_EQ(p.tools.arryLine.size(), 2u);
  EXPECT_EQ(p.tools.arryLine[1].kind, 12);
  p.ctrl->OnRButtonDown({260, 100});
  EXPECT_EQ(p.tools.arryLine.size(), 1u);
  EXPECT_EQ(p.owner.Count("TOOL_DOWN"), 2);
  p.ctrl->OnRButtonDown({260, 100});
  EXPECT_EQ(p.tools.arryLine.size(), 1u);
  EXPECT_EQ(p.owner.Count("TOOL_DOWN"), 3);
}

// A press where no bar is (right of the newest) places no point of any tool
// and leaves the tool as it was: the tool-data file would keep a time no bar
// has. An open segment's end moved off the bars keeps the last bar it was on.
TEST(ChartControl, APressWhereNoBarIsPlacesNoPoint) {
  Page p;
  p.g().m_nRightBlank = 120;
  p.Paint();
  const int y = p.g().m_rcMain.top + p.g().m_rcMain.Height() / 2;
  const gdi::POINT off{p.g().m_rcMain.right - 20, y};
  ASSERT_LT(p.g().PointToBarTime(off), 0) << "a bar right of the newest";
  const auto nothingDrawn = [&] {
    return p.tools.arryLine.empty() && p.tools.arryTra.empty() && p.tools.arryPoint.empty() && p.tools.arrySignal.empty();
  };
  for (const int tool : {5, 1, 6, 10, int{kToolHorizontalLine}, int{kToolVerticalLine}, int{kToolLabel}, int{kToolSignal}}) {
    p.ctrl->m_nToolType = tool;
    for (int click = 0; click < 3; ++click) {
      p.ctrl->OnLButtonDown(off);
      p.ctrl->OnLButtonUp(off);
    }
    Settle();
    EXPECT_TRUE(nothingDrawn()) << "tool " << tool;
    EXPECT_EQ(p.ctrl->m_nToolType, tool);
    EXPECT_EQ(p.ctrl->m_nToolClick, 0) << "tool " << tool;
  }
  EXPECT_EQ(p.owner.Count("TOOL_DOWN") + p.owner.Count("TOOL_DOWN_TEXT") + p.owner.Count("SIGNAL_DOWN"), 0);
  EXPECT_EQ(p.owner.CountCode(kNoticeToolItems), 0);

  p.ctrl->m_nToolType = 5;
  const gdi::POINT first{200, y}, moved{400, y + 20}, last{450, y - 20};
  ASSERT_GE(p.g().PointToBarTime(moved), 0);
  p.ctrl->OnLButtonDown(first);
  p.ctrl->OnLButtonUp(first);
  p.ctrl->OnMouseMove(moved);
  p.ctrl->OnMouseMove(off);
  ASSERT_EQ(p.tools.arryLine.size(), 1u);
  EXPECT_DOUBLE_EQ(p.tools.arryLine[0].points[1].time, p.g().PointToBarTime(moved));
  EXPECT_DOUBLE_EQ(p.tools.arryLine[0].points[1].price, p.g().PointToValue(off));
  p.ctrl->OnLButtonDown(off);
  p.ctrl->OnLButtonUp(off);
  EXPECT_EQ(p.ctrl->m_nToolClick, 1) << "a press off the bars ended the segment";
  p.ctrl->OnLButtonDown(last);
  EXPECT_EQ(p.ctrl->m_nToolClick, 0);
  EXPECT_DOUBLE_EQ(p.tools.arryLine[0].points[0].time, p.g().PointToBarTime(first));
  EXPECT_DOUBLE_EQ(p.tools.arryLine[0].points[1].time, p.g().PointToBarTime(last));
  EXPECT_EQ(p.owner.Count("TOOL_DOWN"), 1);
}

// The owner ends the tool mode at "TOOL_DOWN", as the page window does.
struct EndsToolMode {
  explicit EndsToolMode(Page& p) : page(p) {
    WindowBus::Instance().Attach(&page.page, [this](const WindowMessage& m) {
      page.owner.got.push_back(m);
      if (m.word == "TOOL_DOWN") page.ctrl->m_nToolType = kToolNone;
      return std::intptr_t{0};
    });
  }
  ~EndsToolMode() { WindowBus::Instance().Detach(&page.page); }
  Page& page;
};

// 线段 (tool 5) by two clicks and by one drag: one segment each, and the
// release that places it neither toggles the cross-hair nor starts a pan;
// the owner hears that the drawn items changed (it keeps them in its file).
TEST(ChartControl, ASegmentByTwoClicksOrOneDragAndItsReleaseDoesNothingMore) {
  for (const bool drag : {false, true}) {
    Page p;
    EndsToolMode ends(p);
    p.ctrl->m_nToolType = 5;
    p.ctrl->OnLButtonDown({200, 100});
    if (drag) {
      p.ctrl->OnMouseMove({300, 150});
      p.ctrl->OnMouseMove({400, 180});
      p.ctrl->OnLButtonUp({400, 180});
    } else {
      p.ctrl->OnLButtonUp({200, 100});
      EXPECT_EQ(p.ctrl->m_nToolType, 5) << "one click leaves the segment open";
      p.ctrl->OnMouseMove({300, 150});
      p.ctrl->OnLButtonDown({400, 180});
      p.ctrl->OnLButtonUp({400, 180});
    }
    Settle();
    ASSERT_EQ(p.tools.arryLine.size(), 1u) << drag;
    const ToolTwoPointItem& item = p.tools.arryLine[0];
    EXPECT_EQ(item.kind, 3) << drag;
    EXPECT_DOUBLE_EQ(item.points[0].time, p.g().PointToBarTime({200, 100})) << drag;
    EXPECT_DOUBLE_EQ(item.points[1].time, p.g().PointToBarTime({400, 180})) << drag;
    EXPECT_DOUBLE_EQ(item.points[1].price, p.g().PointToValue({400, 180})) << drag;
    EXPECT_EQ(p.owner.Count("TOOL_DOWN"), 1) << drag;
    EXPECT_EQ(p.ctrl->m_nToolType, kToolNone) << drag;
    EXPECT_FALSE(p.g().m_bShowCross) << drag;
    EXPECT_EQ(p.owner.CountCode(kNoticeToolItems), 1) << drag;
    // The next plain click is the chart's again: it shows the cross-hair.
    p.ctrl->OnLButtonDown({500, 150});
    p.ctrl->OnLButtonUp({500, 150});
    EXPECT_TRUE(p.g().m_bShowCross) << drag;
    EXPECT_EQ(p.tools.arryLine.size(), 1u) << drag;
  }
  // A press released within a few pixels is a click, not a drag: the segment stays open.
  Page p;
  p.ctrl->m_nToolType = 5;
  p.ctrl->OnLButtonDown({200, 100});
  p.ctrl->OnLButtonUp({203, 102});
  EXPECT_EQ(p.ctrl->m_nToolClick, 1);
  EXPECT_EQ(p.owner.Count("TOOL_DOWN"), 0);
}

TEST(ChartControl, TextLabelsLongerThanALabelHoldsAreRefused) {
  for (int length : {199, 200}) {
    Page p;
    p.owner.label.text = std::string(static_cast<std::size_t>(length), 'x');
    p.owner.label.colour = gdi::RGB(1, 2, 3);
    p.owner.label.border = true;
    p.ctrl->m_nToolType = kToolLabel;
    p.ctrl->OnLButtonDown({300, 100});
    EXPECT_EQ(p.tools.arryPoint.size(), length == 199 ? 1u : 0u) << length;
    EXPECT_EQ(p.owner.Count("TOOL_DOWN"), length == 199 ? 1 : 0) << length;
    if (length == 199) {
      const ToolPointItem& item = p.tools.arryPoint[0];
      EXPECT_EQ(item.kind, kPointTextLabel);
      EXPECT_EQ(item.text.size(), 199u);
      EXPECT_EQ(item.style.color, gdi::RGB(1, 2, 3));
      EXPECT_EQ(item.style.border, 1);
      EXPECT_DOUBLE_EQ(item.box.time, -1.0);
    }
  }
}

TEST(ChartControl, OrderLinesArePausedDraggedAndPlayed) {
  Page p;
  OrderMarkEntry& e = p.Entry();
  e.strCode = "rbZL";
  DrawOrderLine buy;
  buy.kind = kLineBuy;
  buy.price = 3810;
  buy.volume = 2;
  buy.active = true;
  buy.id = 77;
  buy.code = "rbZL";
  e.arryDraworderdata.push_back(buy);
  p.Paint();
  const int y = p.g().MarkerY(3810);
  p.ctrl->OnMouseMove({300, y});
  p.ctrl->OnLButtonDown({300, y});
  ASSERT_EQ(p.main.Count("LINE_ORDER_PASE"), 1);
  EXPECT_EQ(p.main.Last("LINE_ORDER_PASE")->Payload<DrawOrderLine>()->id, 77);
  EXPECT_FALSE(e.arryDraworderdata[0].active);
  const gdi::POINT to = p.AtValue(300, 3830);
  p.ctrl->OnMouseMove(to);
  p.ctrl->OnLButtonUp(to);
  ASSERT_EQ(p.main.Count("LINE_ORDER_PLAY"), 1);
  const DrawOrderLine* played = p.main.Last("LINE_ORDER_PLAY")->Payload<DrawOrderLine>();
  EXPECT_DOUBLE_EQ(played->price, p.g().PointToValue(to));
  EXPECT_TRUE(played->active);
  EXPECT_TRUE(e.arryDraworderdata[0].active);

  // Deleting: the hit line, then all lines.
  p.ctrl->OnMouseMove({300, p.g().MarkerY(e.arryDraworderdata[0].price)});
  EXPECT_TRUE(p.ctrl->DeleteHitLineOrder());
  EXPECT_EQ(p.main.Count("LINE_ORDER_DELETE"), 1);
  EXPECT_TRUE(p.ctrl->SendDeleteAllLineOrders());
  EXPECT_EQ(p.main.Count("LINE_ORDER_DELETEALL"), 1);
}

TEST(ChartControl, PositionLineDroppedAtItsPrice) {
  struct Case {
    bool longSide;
    double offset;  // drop price minus position price
    int kind;
  };
  const Case cases[] = {{true, 0, kLineLongStopLoss}, {true, 1, kLineLongTakeProfit},
                        {false, 0, kLineShortTakeProfit}, {false, 1, kLineShortStopLoss}};
  for (const Case& c : cases) {
    Page p;
    OrderMarkEntry& e = p.Entry();
    e.strCode = "rbZL";
    e.longLine.price = 3790;
    e.longLine.volume = 3;
    e.shortLine.price = 3850;
    e.shortLine.volume = 4;
    p.Paint();
    const double held = c.longSide ? 3790 : 3850;
    const int y = p.g().MarkerY(held);
    p.ctrl->OnMouseMove({300, y});
    p.ctrl->OnLButtonDown({300, y});
    ASSERT_EQ(p.g().m_nDragMode, 16);
    const gdi::POINT drop = p.AtValue(300, 3820);
    const double v = p.g().PointToValue(drop);
    (c.longSide ? e.longLine : e.shortLine).price = v - c.offset;  // the drop lands exactly on it, or 1 above
    p.ctrl->OnLButtonUp(drop);
    ASSERT_EQ(p.main.Count("LINE_ORDER"), 1);
    const DrawOrderLine* line = p.main.Last("LINE_ORDER")->Payload<DrawOrderLine>();
    EXPECT_EQ(line->kind, c.kind);
    EXPECT_EQ(line->volume, c.longSide ? 3 : 4);
    EXPECT_DOUBLE_EQ(line->price, v);
    EXPECT_EQ(line->code, "rbZL");
    EXPECT_FALSE(p.g().m_bDrawOrderPreview);
  }
}

TEST(ChartControl, DrawnLinesGetDistinctIds) {
  Page p;
  p.Entry().strCode.clear();
  p.Paint();
  Graph_ControlShared().lineTemplate.kind = kLineBuy;
  Graph_ControlShared().lineTemplate.volume = 1;
  for (int i = 0; i < 2; ++i) {
    p.ctrl->m_nToolType = kToolDrawOrder;
    p.ctrl->OnLButtonDown({300, 100});
  }
  ASSERT_EQ(p.main.Count("LINE_ORDER"), 2);
  EXPECT_EQ(p.owner.Count("DRAWORDER_DOWN"), 2);
  const auto* a = p.main.got[0].Payload<DrawOrderLine>();
  const auto* b = p.main.got[1].Payload<DrawOrderLine>();
  EXPECT_NE(a->id, b->id);
  EXPECT_EQ(a->code, "rbZL");  // the entry takes the chart's contract
  EXPECT_DOUBLE_EQ(a->price, p.g().PointToValue({300, 100}));
  // Outside the main window nothing is sent.
  p.ctrl->OnLButtonDown({300, 395});
  EXPECT_EQ(p.main.Count("LINE_ORDER"), 2);
}

TEST(ChartControl, DeleteSwitchesAreOneShot) {
  Page p;
  ToolSignalItem s;
  s.time = kT0;
  s.price = 3800;
  p.tools.arrySignal.push_back(s);
  Graph_ControlShared().deleteToolItem = true;
  EXPECT_EQ(p.ctrl->CurrentCursor().shape(), Qt::BitmapCursor);  // the move cursor file
  p.g().m_nHitType = 3;  // the arrow under the mouse
  p.g().m_nHitItem = 0;
  p.ctrl->OnLButtonDown({300, 100});
  EXPECT_TRUE(p.tools.arrySignal.empty());
  EXPECT_FALSE(Graph_ControlShared().deleteToolItem);
  p.ctrl->OnLButtonUp({300, 100});
  EXPECT_FALSE(p.g().m_bShowCross);  // the release of that press does nothing

  // Nothing under the mouse: the switch goes and the press is a plain click.
  Graph_ControlShared().deleteLineOrder = true;
  p.g().m_nHitType = 0;
  p.ctrl->OnLButtonDown({300, 100});
  EXPECT_FALSE(Graph_ControlShared().deleteLineOrder);
  p.ctrl->OnLButtonUp({300, 100});
  EXPECT_TRUE(p.g().m_bShowCross);
  EXPECT_EQ(p.main.Count("LINE_ORDER_DELETE"), 0);
}

TEST(ChartControl, WheelAndArrowsAreSwallowedWhileAToolIsActive) {
  Page p;
  p.g().MoveCrossToBar(140);
  p.g().m_bShowCross = true;
  const double space = p.g().m_dBarSpace;
  const gdi::POINT cursor = p.g().m_ptCursor;
  p.ctrl->m_nToolType = 2;
  EXPECT_TRUE(p.ctrl->OnMouseWheel(120));
  EXPECT_TRUE(p.ctrl->OnMouseWheel(-120));
  EXPECT_TRUE(p.ctrl->OnKeyDown(Qt::Key_Left));
  EXPECT_TRUE(p.ctrl->OnKeyDown(Qt::Key_Up));
  EXPECT_EQ(p.g().m_dBarSpace, space);
  EXPECT_EQ(p.g().m_ptCursor, cursor);
  EXPECT_EQ(p.ctrl->CurrentCursor().shape(), Qt::BitmapCursor);  // the pen cursor file
  p.ctrl->m_nToolType = 0;
  EXPECT_TRUE(p.ctrl->OnMouseWheel(120));
  EXPECT_GT(p.g().m_dBarSpace, space);
  EXPECT_FALSE(p.ctrl->OnMouseWheel(0));
}

TEST(ChartControl, NoticesPassedToTheParent) {
  for (ChartVariant v : {ChartVariant::Terminal, ChartVariant::Replay}) {
    Page p(v);
    p.owner.got.clear();
    for (int code = 17001; code <= 17005; ++code) {
      WindowBus::Instance().Post(p.ctrl, WindowMessage(WND_CHART_NOTICE, code, {}, ChartNotice{code, CursorTimePair{5, 6}}));
    }
    Settle();
    std::vector<int> codes;
    for (const WindowMessage& m : p.owner.got) {
      if (m.message == WND_CHART_NOTICE) codes.push_back(static_cast<int>(m.code));
    }
    if (v == ChartVariant::Terminal) {
      EXPECT_EQ(codes, (std::vector<int>{17001, 17002, 17003, 17005}));
    } else {
      EXPECT_EQ(codes, (std::vector<int>{17001, 17002}));
      EXPECT_FALSE(p.owner.got[1].payload.has_value());  // 17002 without its record
    }
  }
}

TEST(ChartControl, ReplayRows) {
  Page p(ChartVariant::Replay);
  p.ctrl->own.clear();
  p.ctrl->OnLButtonDown({300, 100});
  Settle();
  const auto pressed = [&](int code) {
    return std::count_if(p.ctrl->own.begin(), p.ctrl->own.end(), [&](const WindowMessage& m) { return m.code == code; });
  };
  EXPECT_EQ(pressed(kNoticeToolItems), 1);
  EXPECT_EQ(pressed(kNoticeLeftPress), 0);
  p.owner.got.clear();
  p.ctrl->OnRButtonDown({300, 100});
  EXPECT_EQ(p.owner.Count("BUTTON_DOWN"), 0);
  EXPECT_EQ(p.g().m_ptClick, (gdi::POINT{300, 100}));

  p.ctrl->SetAutoLoadHistory(false, 500);
  EXPECT_FALSE(p.ctrl->m_bAutoLoadHistory);
  EXPECT_TRUE(p.ctrl->RepaintTimerActive());
  p.ctrl->SetAutoLoadHistory(true, 500);
  EXPECT_FALSE(p.ctrl->RepaintTimerActive());

  // The minute chart ends an order line's drag with "LINE_ORDER_PLAY".
  Page m(ChartVariant::Replay);
  m.ctrl->SetGraphType(1);
  EXPECT_EQ(m.g().m_nLeftMargin, 0);
  OrderMarkEntry& e = m.Entry();
  DrawOrderLine sell;
  sell.kind = kLineSell;
  sell.volume = 1;
  sell.active = true;
  e.arryDraworderdata.push_back(sell);
  m.Paint();
  ASSERT_FALSE(m.g().m_arryKbar.empty());
  const ChartValueRange r = m.g().m_arryKbar[0];
  e.arryDraworderdata[0].price = (r.dMax + r.dMin) / 2;
  const int y = m.g().MarkerY(e.arryDraworderdata[0].price);
  m.g().m_nDragMode = 1;
  m.ctrl->OnLButtonDown({300, y});
  ASSERT_EQ(m.g().m_nDragMode, 15);
  m.ctrl->OnLButtonUp({300, y});
  EXPECT_EQ(m.main.Count("LINE_ORDER_PLAY"), 1);
  EXPECT_EQ(m.main.Count("LINE_ORDER_PASE"), 0);  // the minute press sends no pause
}

// A host of fixed margins asks for a time axis its labels fit: at the 15 px
// the strategy programs' charts start with, the hour labels reach the
// chart's foot; fitted, the lowest rows are background again.
TEST(ChartControl, AHostOfFixedMarginsFitsTheTimeAxisToItsLabels) {
  Page p(ChartVariant::Editor, kT0 - 800);  // whole hours at bars 0, 60 and 120
  ASSERT_EQ(p.g().m_nTimeAxisHeight, 15);
  EXPECT_FALSE(suitetest::BottomRowsPlain(*p.ctrl, 2)) << "labels at the foot of a 15-px axis";
  p.ctrl->FitTimeAxisToLabels();
  p.Paint();
  EXPECT_GT(p.g().m_nTimeAxisHeight, 15);
  EXPECT_EQ(p.g().m_rcGraph.bottom, 400 - p.g().m_nTimeAxisHeight);
  EXPECT_TRUE(suitetest::BottomRowsPlain(*p.ctrl, 2)) << "the labels whole";
  suitetest::SaveScreenshotIn("ChartControl", "fixed_margins_fitted", *p.ctrl);
}

TEST(ChartControl, EditorRows) {
  Page p(ChartVariant::Editor);
  Graph_ControlShared().signalKind = kSignalShortOpen;
  const int margins[] = {p.g().m_nTitleHeight, p.g().m_nLeftMargin, p.g().m_nAxisWidth, p.g().m_nTimeAxisHeight};
  EXPECT_EQ(std::vector<int>(margins, margins + 4), (std::vector<int>{18, 3, 50, 15}));
  p.ctrl->SetGraphType(1);
  EXPECT_EQ(p.ctrl->m_graphType, 0);
  EXPECT_EQ(p.g().m_nLeftMargin, 3);
  p.ctrl->m_nToolType = kToolSignal;
  p.ctrl->OnLButtonDown({300, 100});
  ASSERT_EQ(p.tools.arrySignal.size(), 1u);
  EXPECT_EQ(p.tools.arrySignal[0].kind, kSignalLongOpen);
  EXPECT_EQ(p.owner.Count("SIGNAL_DOWN"), 1);
  DrawOrderLine line;
  line.kind = kLineBuy;
  p.Entry().arryDraworderdata.push_back(line);
  p.Paint();
  EXPECT_FALSE(p.ctrl->SendDeleteAllLineOrders());

  // The terminal's signal click takes the current kind.
  Page t;
  Graph_ControlShared().signalKind = kSignalShortOpen;
  t.ctrl->m_nToolType = kToolSignal;
  t.ctrl->OnLButtonDown({300, 100});
  ASSERT_EQ(t.tools.arrySignal.size(), 1u);
  EXPECT_EQ(t.tools.arrySignal[0].kind, kSignalShortOpen);
}

TEST(ChartControl, Screenshot) {
  Page p;
  OrderMarkEntry& e = p.Entry();
  e.strCode = "rbZL";
  e.longLine.price = 3860;
  e.longLine.volume = 3;
  e.shortLine.price = 3905;
  e.shortLine.volume = 1;
  DrawOrderLine stop;
  stop.kind = kLineLongStopLoss;
  stop.price = 3835;
  stop.volume = 3;
  e.arryDraworderdata.push_back(stop);
  DrawOrderLine alert;
  alert.kind = kLineWarning;
  alert.price = 3925;
  alert.volume = 1;
  e.arryDraworderdata.push_back(alert);
  p.Paint();
  p.ctrl->m_nToolType = 1;
  p.ctrl->OnLButtonDown({150, 300});
  p.ctrl->OnLButtonDown({560, 90});
  p.ctrl->m_nToolType = 0;
  p.ctrl->OnMouseMove({420, 180});
  p.ctrl->OnLButtonDown({420, 180});
  p.ctrl->OnLButtonUp({420, 180});
  ASSERT_TRUE(p.g().m_bShowCross);
  p.Paint();
  const QImage shot = p.ctrl->grab().toImage();
  EXPECT_FALSE(suitetest::SaveScreenshot("chart_control", shot).empty());
  // The chart covers the whole window with its background.
  EXPECT_EQ(gdi::FromQColor(shot.pixelColor(2, 2)), kBk);
}

TEST(ChartControl, TheDataWindowLeavesTheValueAxisAndTheLatestCloseWhole) {
  Page p;
  // A volume pane under the main window, as the terminal's default page has.
  TestIndicator vol(1);
  AddVolumePane(p, vol);
  p.page.resize(1000, 560);
  p.ctrl->setGeometry(0, 0, 1000, 560);
  p.Paint();
  // The cross-hair on, over the newest bars, where the old data window lay beside.
  p.ctrl->OnMouseMove({880, 160});
  p.ctrl->OnLButtonDown({880, 160});
  p.ctrl->OnLButtonUp({880, 160});
  ASSERT_TRUE(p.g().m_bShowCross);
  p.Paint();
  const QImage shot = p.ctrl->grab().toImage();
  EXPECT_FALSE(suitetest::SaveScreenshot("chart_control_datawindow", shot).empty());

  const gdi::RECT main = p.g().m_rcMain;
  const gdi::RECT box = p.g().m_rcDataWindow;
  EXPECT_TRUE(box.left > main.left && box.right < main.right && box.top > main.top && box.bottom < main.bottom)
      << box.left << "," << box.top << "-" << box.right << "," << box.bottom;
  // Right of the main window no pixel of the data window's frame or of the cross-hair: the labels
  // there, the latest close's among them, are whole.
  int cross = 0, latest = 0;
  for (int y = main.top + 1; y < main.bottom; ++y) {
    for (int x = main.right + 1; x < shot.width(); ++x) {
      const gdi::COLORREF c = gdi::FromQColor(shot.pixelColor(x, y));
      cross += c == kCross;
      latest += c == kTurn;
    }
  }
  EXPECT_EQ(cross, 0);
  EXPECT_GT(latest, 0);
}

namespace {

// Collects the regions a widget paints.
class PaintRegions : public QObject {
 public:
  explicit PaintRegions(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
  ~PaintRegions() override { m_widget->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_widget && event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
  QRegion painted;

 private:
  QWidget* m_widget;
};

long long Area(const QRegion& region) {
  long long area = 0;
  for (const QRect& r : region) area += static_cast<long long>(r.width()) * r.height();
  return area;
}

}  // namespace

TEST(ChartControl, AQuoteRepaintsOnlyWhatItChangedAndLeavesTheFrameAWholePaintMakes) {
  Page p;
  // A curve with its value in the title, and a volume pane.
  TestIndicator ma(0);
  std::strcpy(ma.info.name, "MA");
  std::strcpy(ma.info.chName, "MA");
  std::vector<CurveType> averages;
  for (const TickValue& b : *p.kline.bars.front()) averages.emplace_back(b.tradeTime, b.close - 3, -1);
  IndicatorProperty& line = ma.AddCurveTarget(averages);
  std::strcpy(line.name, "MA1");
  line.lcolor = kText1;
  p.g().AddKlineIndicator(&ma.info, "rbZL");
  TestIndicator vol(1);
  AddVolumePane(p, vol);
  p.page.show();
  p.Paint();
  Settle();

  std::vector<TickValue>& bars = *p.kline.bars.front();
  const TickValue last = bars.back();
  double highest = 0;
  for (const TickValue& b : bars) highest = std::max(highest, b.high);
  const long long whole = static_cast<long long>(p.ctrl->width()) * p.ctrl->height();
  const struct {
    const char* what;
    double close;
    bool partial;
  } cases[] = {
      {"a tick up within the range", last.close + 2, true},
      {"a tick down past the open", last.open - 3, true},
      {"back where it was", last.close, true},
      {"a high beyond the range: the scale moves", highest + 150, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bars.back().close = c.close;
    bars.back().high = std::max(last.high, c.close);
    bars.back().low = std::min(last.low, c.close);
    ma.curves.front()->back().m_value = c.close - 1;
    vol.curves.front()->back().m_value += 7;
    const int frames = p.ctrl->FramesPainted();
    const int quoteFrames = p.ctrl->QuoteFramesPainted();
    PaintRegions regions(p.ctrl);
    p.ctrl->InvalidateQuote();
    Settle();
    ASSERT_FALSE(regions.painted.isEmpty());
    if (!c.partial) {
      EXPECT_EQ(p.ctrl->FramesPainted(), frames + 1);
      EXPECT_EQ(p.ctrl->QuoteFramesPainted(), quoteFrames);
      continue;
    }
    EXPECT_EQ(p.ctrl->FramesPainted(), frames);
    EXPECT_EQ(p.ctrl->QuoteFramesPainted(), quoteFrames + 1);
    EXPECT_LT(Area(regions.painted), whole / 3) << "a quote repaints the newest bars, not the chart";
    // Pixel for pixel what a whole paint of the same data makes: the kept
    // frame, and the window on the screen with its indicator titles.
    const QImage partial = p.ctrl->KeptFrame().copy();
    const QImage screen = p.page.screen()->grabWindow(p.page.winId(), 0, 0, p.ctrl->width(), p.ctrl->height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage painted = p.ctrl->grab().toImage().convertToFormat(QImage::Format_RGB32);
    p.Paint();
    EXPECT_TRUE(partial == p.ctrl->KeptFrame());
    EXPECT_TRUE(screen == painted);
  }

  // With the cross-hair shown a quote repaints the whole chart.
  p.Paint();
  p.g().m_bShowCross = true;
  p.g().m_ptCursor = {400, 150};
  p.Paint();
  Settle();
  const int frames = p.ctrl->FramesPainted();
  bars.back().close = last.close + 1;
  p.ctrl->InvalidateQuote();
  Settle();
  EXPECT_EQ(p.ctrl->FramesPainted(), frames + 1);
}

// A chart window loads the installation's pictures itself: without them no
// strategy's buy and sell arrows were drawn on any chart of the programs.
TEST(ChartControl, AChartWindowDrawsTheTradeArrows) {
  ChartSetup setup;
  setup.installDir = suitetest::BuiltSuiteDir();
  CQRXStockGraphCtrl chart(nullptr, setup);
  gdi::RecordingCanvas dc;
  for (int id : {kBmpRedUp, kBmpRedDown, kBmpGreenUp, kBmpGreenDown})
    EXPECT_EQ(chart.m_graph.DrawGraphBmp(dc, id, 5, 100, 100), 1) << id;
  EXPECT_EQ(dc.Of(gdi::Op::Image).size(), 4u);
}
