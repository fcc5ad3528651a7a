// The window of one chart: it embeds the engine (m_graph), paints it off
// screen, turns mouse, wheel and keys into engine calls, runs the drawing
// tools (items made from clicks, a two-point one also from one drag; the
// release that places an item does nothing more), starts and ends drags of order lines, asks
// its owner for earlier history, and reports to its owner (the page window)
// and the main window with command words on the window bus:
//
//   owner, WND_CHART_WORDS: "BUTTON_DOWN", "TOOL_DOWN", "TOOL_DOWN_TEXT"
//     (answered with the address of a ChartTextLabel), "SIGNAL_DOWN",
//     "TEXTREMARKS_DOWN" (payload: a ToolTextRemark* the owner fills),
//     "DRAWORDER_DOWN", "Kline_rect" (a SelRectStat), "MOUSEUNION", "ADDTIME"
//     (all sent; payload: the control unless named) and "MINUTE" (posted; a
//     ChartMinuteRequest);
//   main window, WND_MAIN_WORDS: "LINE_ORDER", "LINE_ORDER_PASE",
//     "LINE_ORDER_PLAY", "LINE_ORDER_DELETE", "LINE_ORDER_DELETEALL"
//     (payload: a copy of the DrawOrderLine);
//   itself, WND_CHART_NOTICE: the engine's notices; it passes some on to its
//     parent (and the main window's go to the window named "main").
//
// The chart pane derives from it: the handlers are virtual.
#pragma once

#include <any>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include <QCursor>
#include <QImage>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>

#include "chart/history_request.h"
#include "canvas/qt_canvas.h"
#include "chart/stock_graph.h"
#include "foundation/window_message.h"

// The span a "MINUTE" request opens as a minute chart (a copy travels).
struct ChartMinuteRequest {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string contractCode;
};

// What the owner answers to "TOOL_DOWN_TEXT": the label's text and look
// (the reply is the address of the owner's record; 0 creates nothing).
struct ChartTextLabel {
  std::string text;  // UTF-8
  gdi::Font font;
  gdi::COLORREF colour = 0xFFFFFF;
  bool border = false;
};

// What all charts of the process share (window thread only).
struct ChartControlShared {
  bool deleteToolItem = false;   // the next left press deletes the drawn item under the mouse
  bool deleteLineOrder = false;  // the next left press deletes the order line under the mouse
  int signalKind = kSignalLongOpen;  // kind of the next signal click
  ToolStyle defaultStyle;            // copied into every new item
  DrawOrderLine lineTemplate;        // kind and volume set before draw-line order mode
  ChartSelection selection;          // the range being selected (tools 26, 27)
  // Last id given to a drawn line: a line's id is the time in seconds, one
  // more than the last when two come within a second.
  int lastLineId = 0;
};
ChartControlShared& Graph_ControlShared();

// The drawing-tool modes of m_nToolType.
enum ChartToolMode : int {
  kToolNone = 0,
  kToolHorizontalLine = 3,
  kToolVerticalLine = 4,
  kToolLabel = 20,
  kToolMoveA = 21,
  kToolMoveB = 22,
  kToolSignal = 23,
  kToolTextRemark = 24,
  kToolDrawOrder = 25,
  kToolZoomRect = 26,
  kToolStatRect = 27,
};
// The kind of the two-point item a tool makes; -1 for other tools.
int TwoPointKindOfTool(int tool);
// The kind of the three-point item a tool makes (6, 10, 15); -1 otherwise.
int ThreePointKindOfTool(int tool);

class CQRXStockGraphCtrl : public QWidget, public ChartNoticeSink {
 public:
  explicit CQRXStockGraphCtrl(QWidget* parent = nullptr, ChartSetup setup = {});
  ~CQRXStockGraphCtrl() override;

  // Where the command words go: the owner (default: the parent widget) and
  // the main window (default: the window named "main").
  void SetOwner(QObject* owner) { m_owner = owner; }
  void SetMainWindow(QObject* main) { m_main = main; }

  // --- operations of the chart pane and the page window ---
  // Chart type 0..3, with the margins measured from the chart font
  // (CStockGraph::MeasureMargins); the replay program's minute chart takes a
  // left margin of 0. Ignored in the strategy programs (their charts are
  // K-line charts with fixed margins).
  void SetGraphType(int type);
  // For a host of fixed margins (the strategy programs): the time axis made
  // as high as its labels need (CStockGraph::FitTimeAxisToLabels).
  void FitTimeAxisToLabels();
  void SetChiefIndicator(IndicatorInfo* indicator, std::string code);
  // Any thread: the text is written under the engine's tick lock, which the paint copies it under.
  void SetCountDownText(std::string text) {
    std::lock_guard lock(m_graph.m_tickLock);
    m_graph.m_strCountDown = std::move(text);
  }
  void ResetPlayCursor();
  void SetNumberList(std::vector<double> rates) { m_graph.m_vRectRate = std::move(rates); }
  void GetNumberList(std::vector<double>& rates) const { rates = m_graph.m_vRectRate; }
  bool DeleteHitLineOrder();
  // Not in the strategy programs (false there).
  bool SendDeleteAllLineOrders();
  // The replay program: with autoLoad clear, a repaint every `intervalMs` (timer 2).
  void SetAutoLoadHistory(bool autoLoad, int intervalMs);
  bool RepaintTimerActive() const { return m_repaintTimer.isActive(); }

  // --- the handlers (points in client pixels) ---
  // Under the results lock (caller "OnPaint"): the frame into a kept image,
  // the cross-hair layer over a copy of it (a cross-hair move repaints the
  // layer only; a quote's repaint the frame only within the painter's clip,
  // where InvalidateQuote asked), then the check for earlier history.
  virtual void OnPaint(QPainter& painter);
  virtual void OnLButtonDown(gdi::POINT p);
  virtual void OnLButtonUp(gdi::POINT p);
  virtual void OnMouseMove(gdi::POINT p);
  virtual void OnRButtonDown(gdi::POINT p);
  virtual void OnMouseLeave();
  // Keys, double click and wheel: true when consumed.
  virtual bool OnKeyDown(int qtKey);
  virtual bool OnLButtonDblClk(gdi::POINT p);
  virtual bool OnMouseWheel(int delta);
  // The cursor the chart shows now: the engine's standard cursor, or one of
  // the cursor files resource/cur/hmove.cur (delete switches, move tools) and
  // aero_pen.cur (drawing tools), each read once for the process (the
  // standard cursor when the file is missing).
  virtual QCursor CurrentCursor() const;
  // Messages of the window bus to this window (17000 notices).
  virtual std::intptr_t OnWindowMessage(const WindowMessage& message);

  // A quote changed the chart's data: while the frame's layout, bars shown
  // and ranges stay (ChartFrameKey), only where the new data changes it is
  // painted again (CStockGraph::QuoteDamage), else the whole frame. Takes
  // the results lock.
  void InvalidateQuote();
  // How many frames were painted only where a quote changed them.
  int QuoteFramesPainted() const { return m_nQuoteFramesPainted; }
  // The frame kept between paints (what the cross-hair layer goes over).
  const QImage& KeptFrame() const { return m_frame; }

  // ChartNoticeSink
  void Invalidate() override;
  void PostNotice(NoticeTarget target, const ChartNotice& notice) override;
  bool HasFocus() const override { return hasFocus(); }
  void MovePointer(int x, int y) override;

  // How many frames were painted (a cross-hair move paints only its layer).
  int FramesPainted() const { return m_nFramesPainted; }

  CStockGraph m_graph;
  gdi::POINT m_ptContextMenu;
  bool m_bAutoLoadHistory = true;
  ChartHistoryRequests m_history;
  int m_nToolType = 0;
  int m_graphType = 0;
  bool m_bCanPaint = true;
  int m_nToolClick = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

  // Sends a command word to the owner; the reply.
  std::intptr_t SendOwner(const char* word);
  std::intptr_t SendOwner(const char* word, std::any payload);
  void SendMain(const char* word, const DrawOrderLine& line);
  QObject* Owner() const;
  // The main window: the one set, else the window named "main" (null when none).
  QObject* MainWindow() const;

 private:
  void RequestHistory();
  bool PostMinute(double startTime);
  void PressWithTool(gdi::POINT p);
  // A drawn item's last point placed: "TOOL_DOWN", its release swallowed, the
  // items-changed notice to the owner.
  void ItemPlaced();
  void AddSignal(gdi::POINT p);
  void DrawLineOrder(gdi::POINT p);
  void DropPositionLine(gdi::POINT p);
  bool Is(ChartVariant v) const { return m_graph.variant() == v; }

  QObject* m_owner = nullptr;
  QObject* m_main = nullptr;
  // The frame painted by the parts a quote changed; false when its key no
  // longer holds (the whole frame is then painted and shown).
  bool PaintQuoteFrame(const QRegion& region, const gdi::RECT& client);
  // Where the data now changes the kept frame; empty when the whole frame
  // must be painted. Under the results lock.
  std::vector<gdi::RECT> QuoteDamageNow(const gdi::RECT& client);

  QImage m_frame;
  bool m_bFullPaint = true;   // a repaint of everything is pending
  bool m_bLayerOnly = false;  // only the cross-hair layer needs repainting
  bool m_bQuotePaint = false;            // a quote's repaint is pending
  ChartFrameKey m_frameKey;              // of the kept frame
  int m_nQuoteFramesPainted = 0;
  gdi::TextExtentCache m_textExtents;    // the paints' text measures
  bool m_bInCrossMove = false;
  bool m_bSwallowRelease = false;
  // A two-point tool's first press; a release this far away (x + y) is its second point.
  static constexpr int kToolDragPixels = 6;
  gdi::POINT m_ptToolPress{};
  int m_nFramesPainted = 0;
  QTimer m_repaintTimer;
};

// Where a drive file's "click-at" clicks a chart: "last+3" is three price
// moves above its last price in the middle of the bars, "last-2@80" two below
// it 80 % of the way across; the point in the chart's own coordinates, only
// on a bar inside the price window. Nothing for another text or while the
// chart has no last price or no laid-out bars yet. Window thread.
std::optional<QPoint> Chart_PricePlace(CQRXStockGraphCtrl& chart, const std::string& where);

// What a program's layout file (the drive's "layout" step) says of a chart:
// "contract", "contractName" and "marketName" (its title's), and with bars
// "bars", "firstBar", "lastBar" (times as text) and "barDays" (one
// {"day": "YYYYMMDD", "bars": n} a day) of its main K-line series; an empty
// object for a widget that is no chart. Window thread.
QJsonObject Chart_LayoutFacts(const QWidget& widget);
