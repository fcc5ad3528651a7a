/*
 * Ties the chart engine to a Qt widget: Qt events become engine calls, and engine notices become
 * repaints or messages on the window bus. A paint redraws the kept frame image wholly, redraws it
 * where a quote changed it, or leaves it alone, then puts the cross-hair layer over it on the
 * window; flags set by Invalidate and InvalidateQuote choose which. Mouse presses run the active
 * tool, which fills the engine's tool store, while the owner and the main window are told by
 * words. Pending delete modes, the default style and the order line template are shared by the
 * charts of the process.
 */
#include "chart/chart_control.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include "chart/chart_style.h"
#include "canvas/qt_canvas.h"
#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "ui/window_bus.h"
#include "platform/installdir.h"

namespace {

constexpr int kMinutePeriod = 300;  // "MINUTE" only from charts of at least five minutes
// The bus name by which the main window is found when m_main is not set.
constexpr char kMainWindowName[] = "main";

// The casts cut off the fraction of Qt's position, so 10.9 becomes pixel 10.
gdi::POINT PointOf(const QPointF& p) { return {static_cast<int>(p.x()), static_cast<int>(p.y())}; }

// `measure` handed a canvas that draws nowhere, for measuring texts (the
// chart's margins are measured on it, before any paint).
template <class Measure>
void OnProbeCanvas(Measure measure) {
  // QPainter needs a device to give font metrics; one pixel is enough because the picture is
  // thrown away.
  QImage probe(1, 1, QImage::Format_RGB32);
  QPainter painter(&probe);
  gdi::QtCanvas dc(painter);
  measure(dc);
}

// A cursor file of ours: one 32-bit image with alpha, the hot spot in its
// directory entry. Empty when the file is missing or not of that form.
std::optional<QCursor> LoadCursorFile(const std::string& path) {
  // A file that cannot be opened leaves `data` empty, and the size test below turns that into
  // nullopt.
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Little-endian reads: the bytes 34 12 (hex) give 0x1234. The casts to unsigned char keep bytes
  // from 0x80 up from being sign-extended. Neither reader checks `at`, so the size tests must come
  // before the reads.
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8);
  };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  // 22 bytes are the 6-byte header and the first 16-byte directory entry. The size is tested
  // first, since the operands after it already read from the data.
  if (data.size() < 22 || u16(0) != 0 || u16(2) != 2 || u16(4) < 1) return std::nullopt;
  // One byte cannot hold 256, so the format stores that width or height as 0.
  const int w = static_cast<unsigned char>(data[6]) == 0 ? 256 : static_cast<unsigned char>(data[6]);
  const int h = static_cast<unsigned char>(data[7]) == 0 ? 256 : static_cast<unsigned char>(data[7]);
  const int hotX = static_cast<int>(u16(10));
  const int hotY = static_cast<int>(u16(12));
  const std::size_t offset = u32(18);
  // The pixels follow a 40-byte bitmap header. For a 32 by 32 cursor the file must hold 32 * 32 *
  // 4 = 4096 bytes from here on; that test also covers the bit count read at offset + 14.
  const std::size_t pixels = offset + 40;
  if (data.size() < pixels + static_cast<std::size_t>(w) * h * 4 || u16(offset + 14) != 32) return std::nullopt;
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    // Image row 0 is the last row in the file: with h = 32, y = 0 reads file row 31 and y = 31
    // reads file row 0.
    const char* row = data.data() + pixels + static_cast<std::size_t>(h - 1 - y) * w * 4;  // bottom up
    std::memcpy(image.scanLine(y), row, static_cast<std::size_t>(w) * 4);
  }
  return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

// The two cursor files, each read once for the life of the process.
const QCursor& FileCursor(const char* name, Qt::CursorShape fallback) {
  // A failed load is stored as well, with the fallback shape, so the file is not tried again and
  // the log line appears once per name. Map nodes do not move, so a returned reference stays valid
  // when the other cursor is added later.
  static std::map<std::string, QCursor> loaded;
  auto it = loaded.find(name);
  if (it == loaded.end()) {
    const std::optional<QCursor> c = LoadCursorFile(plat::ProgramDir() + "/resource/cur/" + name);
    if (!c) Log_Default("CQRXStockGraphCtrl::OnSetCursor", "cursor file %s not found, the standard cursor is used\r\n", name);
    it = loaded.emplace(name, c ? *c : QCursor(fallback)).first;
  }
  return it->second;
}

// Arrow leaves the switch, as would a value without a case, and both end at the arrow cursor.
Qt::CursorShape ShapeOf(ChartCursor c) {
  switch (c) {
    case ChartCursor::SizeNS: return Qt::SizeVerCursor;
    case ChartCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case ChartCursor::SizeWE: return Qt::SizeHorCursor;
    case ChartCursor::Hand: return Qt::PointingHandCursor;
    case ChartCursor::Arrow: break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

// Built at the first call and shared by the chart controls of the process: a delete mode switched
// on for one chart is used up by the next press on whichever K-line chart gets it.
ChartControlShared& Graph_ControlShared() {
  static ChartControlShared shared;
  return shared;
}

// Gives the item kind of a tool that is placed with two points, or -1 for other tools, which
// callers use as the test for this family. The numbers must agree with ToolShapeOf: tool 7 gives 4
// here and {2, 4} there.
int TwoPointKindOfTool(int tool) {
  switch (tool) {
    case 1: return 0;
    case 2: return 2;
    case 5: return 3;
    case 7: return 4;
    case 8: return 5;
    case 9: return 6;
    case 11: return 7;
    case 12: return 8;
    case 13: return 9;
    case 14: return 10;
    case 16: return 11;
    case 17: return 12;
    case 18: return 13;
    case 19: return 14;
    default: return -1;
  }
}

// The same for tools placed with three points. No tool number may appear in both functions,
// because PressWithTool and OnMouseMove ask this one first.
int ThreePointKindOfTool(int tool) {
  switch (tool) {
    case 6: return kThreePointChannel;
    case 10: return kThreePointTriangle;
    case 15: return kThreePointWaveRuler;
    default: return -1;
  }
}

namespace {
// A chart on screen draws its pictures (trade arrows, icons, formula
// images): the installation's files, read through Qt, unless told otherwise.
ChartSetup WithWindow(ChartSetup setup, ChartNoticeSink* window) {
  // The window is overwritten whatever the caller put there, while an image loader of the caller's
  // own is kept.
  setup.window = window;
  if (!setup.imageLoader) setup.imageLoader = gdi::LoadImageFile;
  return setup;
}
}  // namespace

// The engine gets this object as its notice sink before the constructor body has run. m_history
// reads the variant from m_graph, so m_graph has to be declared ahead of it in the class.
CQRXStockGraphCtrl::CQRXStockGraphCtrl(QWidget* parent, ChartSetup setup)
    : QWidget(parent), m_graph(WithWindow(std::move(setup), this)), m_history(m_graph.variant()) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the chart covers its whole client: no erase
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setAcceptDrops(true);
  m_owner = parent;
  m_repaintTimer.setParent(this);
  // A timer tick comes outside a cross-hair move, so Invalidate asks for a full frame.
  connect(&m_repaintTimer, &QTimer::timeout, this, [this] { Invalidate(); });
  // From here on, messages posted to this widget arrive in OnWindowMessage, including those it
  // posts to itself.
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) { return OnWindowMessage(m); });
}

CQRXStockGraphCtrl::~CQRXStockGraphCtrl() {
  // The timer and the bus handler both call back through `this`, so they are cut off before the
  // members are destroyed.
  m_repaintTimer.stop();
  WindowBus::Instance().Detach(this);
}

// The receiver of the chart's words, which starts as the constructor's parent. Relayed notices use
// parentWidget() instead, which follows a change of parent.
QObject* CQRXStockGraphCtrl::Owner() const { return m_owner; }

// A main window that was set directly wins over the one registered by name.
QObject* CQRXStockGraphCtrl::MainWindow() const {
  return m_main != nullptr ? m_main : WindowBus::Instance().FindNamed(kMainWindowName);
}

std::intptr_t CQRXStockGraphCtrl::SendOwner(const char* word) {
  // The cast fixes the type stored in the std::any: a receiver has to ask for exactly
  // CQRXStockGraphCtrl*, not for a base class pointer.
  return SendOwner(word, static_cast<CQRXStockGraphCtrl*>(this));
}

// Sent, not posted: callers use what the handler did as soon as this returns, such as the remark
// filled in for TEXTREMARKS_DOWN. Without an owner the result is 0, which PressWithTool takes as
// "no label".
std::intptr_t CQRXStockGraphCtrl::SendOwner(const char* word, std::any payload) {
  if (Owner() == nullptr) return 0;
  return WindowBus::Instance().Send(Owner(), WindowMessage(WND_CHART_WORDS, 0, word, std::move(payload)));
}

// The callers in this file release the order-mark lock first, so the receiver does not run under
// it.
void CQRXStockGraphCtrl::SendMain(const char* word, const DrawOrderLine& line) {
  // A copy travels: the receiver may keep it after the line changed.
  const WindowMessage m(WND_MAIN_WORDS, 0, word, line);
  if (m_main != nullptr) {
    WindowBus::Instance().Send(m_main, m);
  } else {
    WindowBus::Instance().Send(kMainWindowName, m);
  }
}

// --- engine notices ---

void CQRXStockGraphCtrl::Invalidate() {
  // Only a repaint asked for by a cross-hair move alone reuses the frame;
  // every other paint (also one Qt or the host starts) draws it anew.
  if (m_bInCrossMove && !m_bFullPaint) {
    // This branch is reached only with no full paint pending, so a cross-hair move cannot
    // downgrade an earlier request for a new frame.
    m_bLayerOnly = true;
  } else {
    m_bFullPaint = true;
    m_bLayerOnly = false;
  }
  // This only schedules a paint. Requests that come before it are merged by Qt, and the flags
  // carry the strongest of them to OnPaint.
  update();
}

// The code travels both as the message code and inside the payload. Notices for the chart window
// are posted to this widget itself, and OnWindowMessage decides which of them go on to the parent.
void CQRXStockGraphCtrl::PostNotice(NoticeTarget target, const ChartNotice& notice) {
  WindowMessage m(WND_CHART_NOTICE, notice.code, {}, notice);
  if (target == NoticeTarget::MainWindow) {
    if (m_main != nullptr) {
      WindowBus::Instance().Post(m_main, std::move(m));
    } else {
      WindowBus::Instance().Post(kMainWindowName, std::move(m));
    }
    return;
  }
  WindowBus::Instance().Post(this, std::move(m));
}

// x and y are relative to the chart, while QCursor::setPos takes screen coordinates.
void CQRXStockGraphCtrl::MovePointer(int x, int y) { QCursor::setPos(mapToGlobal(QPoint(x, y))); }

// Returns 1 for a chart notice even when it is not passed on, and 0 for a message of another sort.
std::intptr_t CQRXStockGraphCtrl::OnWindowMessage(const WindowMessage& m) {
  if (m.message != WND_CHART_NOTICE) return 0;
  QObject* parent = parentWidget();
  if (parent == nullptr) return 1;
  const auto code = static_cast<int>(m.code);
  // The replay program's parent gets two notices, and the cursor one without its payload. Its
  // tool-item notices end here.
  if (Is(ChartVariant::Replay)) {
    if (code == kNoticeStatistics) WindowBus::Instance().Post(parent, m);
    if (code == kNoticeCursorTime) WindowBus::Instance().Post(parent, WindowMessage(WND_CHART_NOTICE, code));
    return 1;
  }
  if (code == kNoticeStatistics || code == kNoticeCursorTime || code == kNoticeToolItems ||
      code == kNoticeIndicatorList) {
    WindowBus::Instance().Post(parent, m);
  }
  return 1;
}

// --- operations ---

void CQRXStockGraphCtrl::SetGraphType(int type) {
  // Returning here leaves both m_graphType and the margins untouched.
  if (Is(ChartVariant::Editor)) return;  // the strategy programs' charts are K-line charts with fixed margins
  m_graphType = type;
  OnProbeCanvas([&](gdi::Canvas& dc) { m_graph.MeasureMargins(dc, type); });
  // This has to follow the measuring, so that the zero is the value that stays.
  if (Is(ChartVariant::Replay) && type == 1) m_graph.m_nLeftMargin = 0;
  Invalidate();
}

void CQRXStockGraphCtrl::FitTimeAxisToLabels() {
  OnProbeCanvas([this](gdi::Canvas& dc) { m_graph.FitTimeAxisToLabels(dc); });
  Invalidate();
}

// Types 0 and 2 share the K-line indicators and type 1 has the minute ones; with another type the
// call does nothing.
void CQRXStockGraphCtrl::SetChiefIndicator(IndicatorInfo* indicator, std::string code) {
  if (m_graphType == 0 || m_graphType == 2) m_graph.AddKlineIndicator(indicator, code);
  if (m_graphType == 1) m_graph.AddMinuteIndicator(indicator, code);
}

// First 0 and last -1 make an empty range of visible bars. DrawToolSignals, for one, then clears
// the outline of each signal instead of placing it.
void CQRXStockGraphCtrl::ResetPlayCursor() {
  m_graph.m_nFirstIndex = 0;
  m_graph.m_nEdgeIndex = 0;
  m_graph.m_nLastIndex = -1;
}

// Returns true when the request was sent. The line is not erased here; that is left to the
// receiver of the word.
bool CQRXStockGraphCtrl::DeleteHitLineOrder() {
  if (m_graph.m_nHitType != 7 || m_graph.m_pOrderData == nullptr) return false;
  std::optional<DrawOrderLine> line;
  {
    // The index comes from an earlier hit test and the list may have changed since, so the range
    // is checked and the line copied under one lock.
    auto held = m_graph.orderMarks().Lock();
    const auto& lines = m_graph.m_pOrderData->arryDraworderdata;
    if (m_graph.m_nHitItem >= 0 && m_graph.m_nHitItem < static_cast<int>(lines.size())) line = lines[m_graph.m_nHitItem];
  }
  if (!line) return false;
  SendMain("LINE_ORDER_DELETE", *line);
  return true;
}

// The word concerns the whole list, but the message has room for one line, so the first one goes
// along; an empty list sends nothing.
bool CQRXStockGraphCtrl::SendDeleteAllLineOrders() {
  if (Is(ChartVariant::Editor) || m_graph.m_pOrderData == nullptr) return false;
  std::optional<DrawOrderLine> first;
  {
    auto held = m_graph.orderMarks().Lock();
    const auto& lines = m_graph.m_pOrderData->arryDraworderdata;
    if (!lines.empty()) first = lines.front();
  }
  if (!first) return false;
  SendMain("LINE_ORDER_DELETEALL", *first);
  return true;
}

// Exactly one of the two runs: loading history on demand, or a repaint every intervalMs
// milliseconds. The flag itself is read in RequestHistory after a paint.
void CQRXStockGraphCtrl::SetAutoLoadHistory(bool autoLoad, int intervalMs) {
  m_bAutoLoadHistory = autoLoad;
  if (autoLoad) {
    m_repaintTimer.stop();
  } else {
    m_repaintTimer.start(intervalMs);
  }
}

// --- paint ---

void CQRXStockGraphCtrl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The region as the painter's clip: what lies wholly outside it is not drawn.
  painter.setClipRegion(event->region());
  // OnPaint reads the clip back from the painter to learn which part of the window was asked for.
  OnPaint(painter);
}

// Returns the rectangles a new quote can have changed. An empty result means the change cannot be
// confined and the whole frame must be drawn. Both callers hold the results lock.
std::vector<gdi::RECT> CQRXStockGraphCtrl::QuoteDamageNow(const gdi::RECT& client) {
  // m_frameKey describes the layout of the kept image. If the layout worked out now differs, the
  // old pixels no longer fit the new ones and a partial repaint would mix the two.
  if (!(m_graph.LayOutKLineFrame(client) == m_frameKey)) return {};
  QImage probe(1, 1, QImage::Format_RGB32);
  QPainter painter(&probe);
  painter.setClipRect(QRect());  // it measures; nothing is drawn
  gdi::QtCanvas measure(painter, &m_textExtents);
  return m_graph.QuoteDamage(m_graphType, measure);
}

// The cheap path needs a kept K-line frame of the present size and no full paint pending;
// otherwise this is a plain Invalidate.
void CQRXStockGraphCtrl::InvalidateQuote() {
  if (m_bFullPaint || m_graphType != 0 || m_frame.size() != size()) {
    Invalidate();
    return;
  }
  std::vector<gdi::RECT> damage;
  {
    // The block ends the lock before the repaint is requested.
    ChartResultsGuard guard(m_graph.resultsLock(), "InvalidateQuote");
    damage = QuoteDamageNow(gdi::RECT{0, 0, width(), height()});
  }
  if (damage.empty()) {
    Invalidate();
    return;
  }
  // Just a hint for OnPaint, which tests the conditions again. Rectangles of several quotes before
  // one paint add up in Qt's update region.
  m_bQuotePaint = true;
  for (const gdi::RECT& r : damage) update(QRect(r.left, r.top, r.Width(), r.Height()));
}

// Returns false, with the frame untouched, when the partial repaint will not do; OnPaint then
// draws the whole frame.
bool CQRXStockGraphCtrl::PaintQuoteFrame(const QRegion& region, const gdi::RECT& client) {
  // Newer data than the request's may have come: its damage must lie within the region.
  const std::vector<gdi::RECT> damage = QuoteDamageNow(client);
  if (damage.empty()) return false;
  QRegion needed;
  for (const gdi::RECT& r : damage) needed += QRect(r.left, r.top, r.Width(), r.Height());
  // Say the region starts at x = 700 and a newer quote's damage at 690: the ten columns between
  // would stay stale in the frame, so the partial paint is refused.
  if (!needed.subtracted(region).isEmpty()) return false;
  QPainter framePainter(&m_frame);
  // The engine draws as for a full frame; the clip keeps the pixels outside the region as they
  // were.
  framePainter.setClipRegion(region);
  gdi::QtCanvas dc(framePainter, &m_textExtents);
  m_graph.DrawChartFrame(m_graphType, dc, client);
  ++m_nQuoteFramesPainted;
  return true;
}

// The results lock is held to the end of the paint, also while the owner handles MOUSEUNION and
// ADDTIME.
void CQRXStockGraphCtrl::OnPaint(QPainter& painter) {
  ChartResultsGuard guard(m_graph.resultsLock(), "OnPaint");
  // The request flags are left standing, so the first paint after painting is allowed still
  // honours them.
  if (!m_bCanPaint) return;
  const QSize size = this->size();
  const gdi::RECT client{0, 0, size.width(), size.height()};
  // A move of the cross-hair alone repaints its layer over the kept frame.
  const bool layerOnly = m_bLayerOnly && !m_bFullPaint && m_frame.size() == size;
  // Cleared before the drawing, because the branch below may set it again for a follow-up paint.
  m_bLayerOnly = false;
  // A quote alone repaints the frame where it can have changed it.
  const bool quoteOnly = m_bQuotePaint && !m_bFullPaint && !layerOnly && m_frame.size() == size && m_graphType == 0;
  m_bQuotePaint = false;
  if (!layerOnly) {
    // A painter without a clip stands for the whole window.
    const QRegion region = painter.hasClipping() ? painter.clipRegion() : QRegion(0, 0, size.width(), size.height());
    // PaintQuoteFrame runs only for a quote paint; if it refuses, the same branch draws the
    // complete frame as for other paints.
    if (!quoteOnly || !PaintQuoteFrame(region, client)) {
      if (m_frame.size() != size) m_frame = QImage(size, QImage::Format_RGB32);
      m_frame.fill(Qt::white);
      // There is no clip here: the whole image is renewed even if the window asked for a part, so
      // later paints can reuse it.
      QPainter framePainter(&m_frame);
      gdi::QtCanvas dc(framePainter, &m_textExtents);
      m_graph.DrawChartFrame(m_graphType, dc, client);
      ++m_nFramesPainted;
      // Cleared only after a complete frame. A quote paint does not reach this line unless it was
      // refused, and it needs the flag to be false already.
      m_bFullPaint = false;
      // Only the quote's part was asked for: the rest of the new frame follows, shown as it is.
      if (quoteOnly && region != QRegion(0, 0, size.width(), size.height())) {
        // The follow-up paint copies the finished frame to the rest of the window without drawing
        // it a second time.
        m_bLayerOnly = true;
        update();
      }
    }
    // Taken after either kind of frame paint, so that the next quote is compared with what the
    // image really holds.
    m_frameKey = m_graph.FrameKey();
  }
  // The kept frame straight onto the window, the layer over it: no copy of
  // the frame is made (or allocated) for a move.
  painter.drawImage(0, 0, m_frame);
  {
    // The layer goes to the window and not into m_frame; otherwise old cross-hairs would stay in
    // the kept image.
    gdi::QtCanvas dc(painter, &m_textExtents);
    m_graph.DrawChartCrossLayer(m_graphType, dc);
  }
  // Of the linked charts only the focused one reports, so the others do not answer its report with
  // their own when they repaint.
  if (m_graphType == 0 && Graph_CrossLink().linked && hasFocus()) SendOwner("MOUSEUNION");
  RequestHistory();
}

void CQRXStockGraphCtrl::RequestHistory() {
  // OnPaint calls this last, so the check works with the bars the paint has just laid out.
  if (m_history.Check(m_graph, m_graphType, m_bAutoLoadHistory)) SendOwner("ADDTIME");
}

// --- mouse ---

void CQRXStockGraphCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonDown(PointOf(event->position()));
  if (event->button() == Qt::RightButton) OnRButtonDown(PointOf(event->position()));
  // Set after the handler, because a press can end a delete mode or a tool and thereby change the
  // cursor.
  setCursor(CurrentCursor());
}

void CQRXStockGraphCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonUp(PointOf(event->position()));
  setCursor(CurrentCursor());
}

void CQRXStockGraphCtrl::mouseMoveEvent(QMouseEvent* event) {
  OnMouseMove(PointOf(event->position()));
  setCursor(CurrentCursor());
}

void CQRXStockGraphCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt's default handler treats a double click as another press, so one that is not used here
  // still reaches mousePressEvent.
  if (event->button() != Qt::LeftButton || !OnLButtonDblClk(PointOf(event->position()))) {
    QWidget::mouseDoubleClickEvent(event);
  }
}

void CQRXStockGraphCtrl::wheelEvent(QWheelEvent* event) {
  // A purely sideways scroll has y = 0, which is refused and goes on to the base class.
  if (!OnMouseWheel(event->angleDelta().y())) QWidget::wheelEvent(event);
}

void CQRXStockGraphCtrl::keyPressEvent(QKeyEvent* event) {
  // QWidget ignores the key, which lets Qt offer it to the parent widget.
  if (!OnKeyDown(event->key())) QWidget::keyPressEvent(event);
}

void CQRXStockGraphCtrl::leaveEvent(QEvent* event) {
  OnMouseLeave();
  QWidget::leaveEvent(event);
}

void CQRXStockGraphCtrl::OnMouseLeave() {
  m_graph.m_bShowCross = false;
  // Called outside a cross-hair move, so this draws a full frame and not just the layer.
  Invalidate();
}

void CQRXStockGraphCtrl::OnLButtonDown(gdi::POINT p) {
  m_bSwallowRelease = false;  // only the release of this press may be swallowed
  setFocus(Qt::MouseFocusReason);
  SendOwner("BUTTON_DOWN");
  const int pressNotice = Is(ChartVariant::Replay) ? kNoticeToolItems : kNoticeLeftPress;
  WindowBus::Instance().Post(this, WindowMessage(WND_CHART_NOTICE, pressNotice));
  // The minute chart has no drawing tools: with a tool active the press does nothing, and a
  // pending delete mode stays pending for a K-line chart.
  if (m_graphType == 1) {
    if (m_nToolType == kToolNone) m_graph.OnMinuteLButtonDown(p);
    return;
  }
  ChartControlShared& shared = Graph_ControlShared();
  if (shared.deleteToolItem) {
    // One shot: the press deletes the item under the mouse or ends the mode.
    shared.deleteToolItem = false;
    // What gets deleted is the item found by the last hit test. If there is none, the press goes
    // on to PressWithTool like an ordinary one.
    if (m_graph.DeleteSelectedToolItem()) {
      // The delete flag is already off, so OnLButtonUp needs this one to recognise the release
      // that belongs to the deletion.
      m_bSwallowRelease = true;
      Invalidate();
      return;
    }
  } else if (shared.deleteLineOrder) {
    shared.deleteLineOrder = false;
    if (DeleteHitLineOrder()) {
      m_bSwallowRelease = true;
      Invalidate();
      return;
    }
  }
  PressWithTool(p);
}

// Carries out a press for the active tool; OnLButtonUp also calls it to set the second point of a
// drag. m_nToolClick is the number of points the open item already has, and so the index of the
// next one.
void CQRXStockGraphCtrl::PressWithTool(gdi::POINT p) {
  ChartControlShared& shared = Graph_ControlShared();
  ToolDataSet* store = m_graph.m_pToolData;
  const ToolPoint at{m_graph.PointToBarTime(p), m_graph.PointToValue(p)};
  // A drawn item's points lie on bars: a press where no bar is (right of the
  // newest, or before the chart has laid out its bars) places no point and
  // the tool stays as it was. The tool-data file would otherwise keep a time
  // of -1, which no bar has and where the item can never be drawn again.
  const bool onBar = at.time >= 0;
  // A copy, so that the branches below stay consistent even if an owner's handler changes the tool
  // during a SendOwner call.
  const int tool = m_nToolType;
  if (tool == kToolNone) {
    m_graph.OnKlineLButtonDown(p);
    if (m_graph.m_nHitType == 7 && m_graph.m_pOrderData != nullptr) {
      std::optional<DrawOrderLine> line;
      {
        auto held = m_graph.orderMarks().Lock();
        auto& lines = m_graph.m_pOrderData->arryDraworderdata;
        if (m_graph.m_nHitIndex >= 0 && m_graph.m_nHitIndex < static_cast<int>(lines.size())) {
          // A pressed order line is inactive while it is dragged; OnLButtonUp makes it active
          // again and sends its new state.
          lines[m_graph.m_nHitIndex].active = false;
          line = lines[m_graph.m_nHitIndex];
        }
      }
      if (line) SendMain("LINE_ORDER_PASE", *line);
    }
    return;
  }
  if (tool == kToolHorizontalLine || tool == kToolVerticalLine || tool == kToolLabel) {
    if (store == nullptr || !onBar) return;
    ToolPointItem item;
    // A time of -1 marks the box as not yet placed: DrawToolLabel chooses its position at the
    // first paint, when the text can be measured.
    item.box = ToolPoint{-1.0, 0};
    item.style = shared.defaultStyle;
    item.kind = tool == kToolHorizontalLine ? kPointHorizontalLine
                : tool == kToolVerticalLine ? kPointVerticalLine
                                            : kPointTextLabel;
    if (tool == kToolLabel) {
      // The handler's integer result is a pointer to the label, and 0 means none. It has to stay
      // valid until the text, font and colour are copied below.
      const auto* label = reinterpret_cast<const ChartTextLabel*>(SendOwner("TOOL_DOWN_TEXT"));
      // A text longer than a label holds creates nothing.
      if (label == nullptr || !item.SetText(label->text)) return;
      item.style.font = label->font;
      item.style.color = label->colour;
      item.style.border = label->border ? 1 : 0;
    }
    item.anchor = at;
    store->arryPoint.push_back(item);
    ItemPlaced();
    return;
  }
  if (const int kind = ThreePointKindOfTool(tool); kind >= 0) {
    if (store == nullptr || !onBar) return;
    // The three presses take the counter through 0, 1, 2 and back to 0.
    m_nToolClick %= 3;
    if (m_nToolClick == 0) {
      ToolThreePointItem item;
      item.style = shared.defaultStyle;
      item.kind = kind;
      // All points start at the press, so the item can be painted at once; OnMouseMove then pulls
      // the next point along.
      item.points = {at, at, at};
      store->arryTra.push_back(item);
      m_nToolClick = 1;
    } else if (!store->arryTra.empty()) {
      store->arryTra.back().points[m_nToolClick] = at;
      // The second press only fixes a point. The third completes the item, and only then is the
      // owner told.
      if (m_nToolClick == 2) ItemPlaced();
      m_nToolClick = (m_nToolClick + 1) % 3;
    }
    return;
  }
  if (const int kind = TwoPointKindOfTool(tool); kind >= 0) {
    if (store == nullptr || !onBar) return;
    // A counter of 2 left by a three-point tool becomes 0 here and starts a new item.
    m_nToolClick %= 2;
    if (m_nToolClick == 0) {
      ToolTwoPointItem item;
      item.style = shared.defaultStyle;
      item.kind = kind;
      item.points = {at, at};
      store->arryLine.push_back(item);
      m_nToolClick = 1;
      // OnLButtonUp measures from here whether the item is being drawn by a drag.
      m_ptToolPress = p;
    } else if (!store->arryLine.empty()) {
      store->arryLine.back().points[1] = at;
      // Reset before the owner hears of the item, so that a handler already finds it finished.
      m_nToolClick = 0;
      ItemPlaced();
    }
    return;
  }
  switch (tool) {
    case kToolSignal:
      if (onBar) AddSignal(p);
      break;
    case kToolTextRemark: {
      ToolTextRemark remark;
      // The owner fills the remark through the pointer before the call returns; leaving the text
      // empty adds nothing.
      SendOwner("TEXTREMARKS_DOWN", &remark);
      if (!remark.text.empty() && store != nullptr) store->arryTextRemark.push_back(remark);
      break;
    }
    case kToolDrawOrder:
      DrawLineOrder(p);
      break;
    case kToolZoomRect:
    case kToolStatRect:
      m_nToolClick %= 2;
      if (m_nToolClick == 0) {
        shared.selection.corners = {at, at};
        m_nToolClick = 1;
        // The engine points into the shared selection, which outlives the charts' presses; both
        // corners are equal until the mouse moves.
        m_graph.m_pSelRect = &shared.selection;
        m_graph.m_bSelRect = true;
      } else {
        shared.selection.corners[1] = at;
        m_nToolClick = 0;
        // The selection is still switched on while it is used, and is switched off afterwards.
        // This tool ends itself here, whereas the drawn items leave that to the owner's handling
        // of TOOL_DOWN.
        if (tool == kToolZoomRect) {
          m_graph.ZoomToSelRect();
        } else {
          SendOwner("Kline_rect", m_graph.CalSelRectStat());
        }
        m_graph.m_bSelRect = false;
        m_nToolType = kToolNone;
      }
      Invalidate();
      break;
    default:  // 21, 22: nothing
      break;
  }
}

void CQRXStockGraphCtrl::ItemPlaced() {
  // Sent first and handled at once; the notice below is posted, so it is dealt with after the
  // owner has had TOOL_DOWN.
  SendOwner("TOOL_DOWN");
  // The release of this press belongs to the placing: it neither toggles the
  // cross-hair nor starts anything else once the tool mode has ended.
  m_bSwallowRelease = true;
  // The drawn items changed: the owner keeps them (its tool-data file).
  WindowBus::Instance().Post(this, WindowMessage(WND_CHART_NOTICE, kNoticeToolItems));
  Invalidate();
}

// The owner is told of the press even when there is no store to put the signal in.
void CQRXStockGraphCtrl::AddSignal(gdi::POINT p) {
  SendOwner("SIGNAL_DOWN");
  m_graph.m_bShowCross = true;
  if (m_graph.m_pToolData == nullptr) return;
  ToolSignalItem s;
  s.time = m_graph.PointToBarTime(p);
  s.price = m_graph.PointToValue(p);
  // Read after SIGNAL_DOWN was handled, so a kind the owner sets there still counts. The editor
  // programs have a single kind.
  s.kind = Is(ChartVariant::Editor) ? kSignalLongOpen : Graph_ControlShared().signalKind;
  m_graph.m_pToolData->arrySignal.push_back(s);
}

void CQRXStockGraphCtrl::DrawLineOrder(gdi::POINT p) {
  SendOwner("DRAWORDER_DOWN");
  m_graph.m_bShowCross = true;
  m_graph.m_bDrawOrderPreview = false;
  // An order line needs a price, so only a press in window 0 makes one; elsewhere the press just
  // ends the preview.
  if (m_graph.PointToWindow(p) != 0 || m_graph.m_pOrderData == nullptr) return;
  ChartControlShared& shared = Graph_ControlShared();
  DrawOrderLine& line = shared.lineTemplate;
  line.price = m_graph.PointToValue(p);
  {
    auto held = m_graph.orderMarks().Lock();
    // An entry without a code takes that of the charted contract, and the line gets the same code
    // as its entry.
    if (m_graph.m_pOrderData->strCode.empty()) m_graph.m_pOrderData->strCode = m_graph.m_instr.contractCode;
    line.code = m_graph.m_pOrderData->strCode;
  }
  // The id identifies the line for its removal: two lines drawn within one
  // second get different ids.
  int id = static_cast<int>(std::time(nullptr));
  // With a last id of 1000 and the clock still at 1000 the new line gets 1001, and a third in that
  // second gets 1002. The last id is shared, so this holds across charts too.
  if (id <= shared.lastLineId) id = shared.lastLineId + 1;
  shared.lastLineId = id;
  line.id = id;
  SendMain("LINE_ORDER", line);
  line.active = true;
}

void CQRXStockGraphCtrl::OnMouseMove(gdi::POINT p) {
  // The preview belongs to the order tool alone and goes at the first move after a change of tool.
  if (m_nToolType != kToolDrawOrder) m_graph.m_bDrawOrderPreview = false;
  if (m_graphType == 1) {
    if (m_nToolType == kToolNone) m_graph.OnMinuteMouseMove(p);
    return;
  }
  ToolDataSet* store = m_graph.m_pToolData;
  // The open item's point follows the mouse: its value always, its time only
  // where a bar is (off the bars it keeps the last bar it was on).
  const auto follow = [&](ToolPoint& point) {
    const double time = m_graph.PointToBarTime(p);
    if (time >= 0) point.time = time;
    point.price = m_graph.PointToValue(p);
  };
  const auto at = [&] { return ToolPoint{m_graph.PointToBarTime(p), m_graph.PointToValue(p)}; };
  const int tool = m_nToolType;
  if (tool == kToolNone) {
    // Tells Invalidate that only the cross-hair will move. With a button down or in another drag
    // mode the bars or items may move as well, and the kept frame would be out of date.
    m_bInCrossMove = m_graph.m_nDragMode == 1 && m_graph.m_bShowCross && !m_graph.m_bLButtonDown &&
                     m_graph.m_rcGraph.Contains(p);
    m_graph.OnChartMouseMove(p);
    // Must be reset right after the call, or later repaints for other reasons would reuse the old
    // frame.
    m_bInCrossMove = false;
  } else if (ThreePointKindOfTool(tool) >= 0) {
    // With no open item (counter 0) the last stored item is a finished one and must not follow the
    // mouse.
    if (store != nullptr && !store->arryTra.empty() && (m_nToolClick == 1 || m_nToolClick == 2)) {
      follow(store->arryTra.back().points[m_nToolClick]);
      Invalidate();
    }
  } else if (TwoPointKindOfTool(tool) >= 0) {
    if (store != nullptr && !store->arryLine.empty() && m_nToolClick == 1) {
      follow(store->arryLine.back().points[1]);
      Invalidate();
    }
  } else if (tool == kToolDrawOrder) {
    m_graph.m_ptDrawOrder = p;
    m_graph.m_bDrawOrderPreview = true;
    Invalidate();
  } else if ((tool == kToolZoomRect || tool == kToolStatRect) && m_nToolClick == 1) {
    // Unlike follow(), this takes the time as it is, so off the bars the corner gets a negative
    // time. DrawSelRectBounds draws no bounds while a corner lies before the first bar.
    Graph_ControlShared().selection.corners[1] = at();
    Invalidate();
  }
}

void CQRXStockGraphCtrl::OnLButtonUp(gdi::POINT p) {
  const ChartControlShared& shared = Graph_ControlShared();
  // The flag is used up here, so one placing or deletion swallows one release.
  if (shared.deleteToolItem || shared.deleteLineOrder || m_bSwallowRelease) {
    m_bSwallowRelease = false;
    return;
  }
  // A two-point tool drawn by a drag: the release away from the press is its second point.
  if (TwoPointKindOfTool(m_nToolType) >= 0 && m_nToolClick == 1 &&
      std::abs(p.x - m_ptToolPress.x) + std::abs(p.y - m_ptToolPress.y) >= kToolDragPixels) {
    // The distance is the sum of both axes: from (100, 100) to (103, 102) it is 5. A shorter move
    // counts as a click and the item waits for a second press. Released where no bar is, the item
    // stays open too.
    PressWithTool(p);
    // ItemPlaced has just set the flag for a release to come, but this is that release.
    m_bSwallowRelease = false;
    return;
  }
  if (m_nToolType != kToolNone) return;
  const bool minute = m_graphType == 1;
  // Order and position lines end on the replay program's minute chart too.
  const bool linesHere = !minute || Is(ChartVariant::Replay);
  // Read before the engine's own release handler is called at the end.
  const int mode = m_graph.m_nDragMode;
  if (linesHere && mode == 15) {
    std::optional<DrawOrderLine> line;
    std::size_t count = 0;
    {
      auto held = m_graph.orderMarks().Lock();
      if (m_graph.m_pOrderData != nullptr) {
        auto& lines = m_graph.m_pOrderData->arryDraworderdata;
        count = lines.size();
        if (m_graph.m_nHitIndex >= 0 && m_graph.m_nHitIndex < static_cast<int>(count)) {
          // Undoes the deactivation made by the press in PressWithTool. The index is checked
          // again, since the list can change during a drag.
          lines[m_graph.m_nHitIndex].active = true;
          line = lines[m_graph.m_nHitIndex];
        }
      }
    }
    if (!Is(ChartVariant::Replay)) {
      const void* data = m_graph.m_pOrderData;
      Log_Default("CQRXStockGraphCtrl::OnLButtonUp",
                  "stockgraphctrl_lbuttonup: m_graphType %d, orderdata %p, size %zu, tindex %d\n\r\n", m_graphType, data,
                  count, m_graph.m_nHitIndex);
      Log_Default("CQRXStockGraphCtrl::OnLButtonUp", "stockgraphctrl_lbuttonup: arryDraworderdatasize %zu\n\r\n", count);
    }
    if (!line) return;  // the line went meanwhile
    SendMain("LINE_ORDER_PLAY", *line);
  } else if (linesHere && mode == 16) {
    // A position line let go outside window 0 places no order.
    if (m_graph.PointToWindow(p) != 0) return;
    DropPositionLine(p);
  }
  if (minute) {
    m_graph.OnMinuteLButtonUp(p);
  } else {
    m_graph.OnKlineLButtonUp(p);
  }
}

// Turns a dragged position line into an order. Index 1 is the long position: held at 100, a drop
// at 95 is a stop loss and one at 105 a take profit. Index 2 is the short one, with the sides
// reversed. A drop exactly on the price is a stop loss for the long and a take profit for the
// short.
void CQRXStockGraphCtrl::DropPositionLine(gdi::POINT p) {
  if (m_graph.m_pOrderData == nullptr) return;
  const double v = m_graph.PointToValue(p);
  DrawOrderLine& line = Graph_ControlShared().lineTemplate;
  {
    // The position's price, volume and code are read under one lock, so they belong together; the
    // word is sent after it is released.
    auto held = m_graph.orderMarks().Lock();
    const OrderMarkEntry& e = *m_graph.m_pOrderData;
    if (m_graph.m_nHitIndex == 1) {
      line.kind = v <= e.longLine.price ? kLineLongStopLoss : kLineLongTakeProfit;
      line.volume = e.longLine.volume;
    } else if (m_graph.m_nHitIndex == 2) {
      line.kind = v > e.shortLine.price ? kLineShortStopLoss : kLineShortTakeProfit;
      line.volume = e.shortLine.volume;
    }
    line.code = e.strCode;
  }
  line.price = v;
  SendMain("LINE_ORDER", line);
}

// A right press gives up the active tool. Items already complete stay, and the owner hears the
// same word as after a placing.
void CQRXStockGraphCtrl::OnRButtonDown(gdi::POINT p) {
  if (!Is(ChartVariant::Replay)) SendOwner("BUTTON_DOWN");
  m_graph.m_ptClick = p;
  if (m_graphType == 1) {
    Invalidate();
    return;
  }
  ToolDataSet* store = m_graph.m_pToolData;
  const int tool = m_nToolType;
  // These items are complete with one press, so there is no unfinished one to remove.
  if (tool == kToolHorizontalLine || tool == kToolVerticalLine || tool == kToolLabel) {
    SendOwner("TOOL_DOWN");
  } else if (ThreePointKindOfTool(tool) >= 0) {
    // The unfinished item goes.
    if (store != nullptr && m_nToolClick % 3 != 0 && !store->arryTra.empty()) store->arryTra.pop_back();
    SendOwner("TOOL_DOWN");
    // Without the reset the next press would be taken as a further point of the item just removed.
    m_nToolClick = 0;
  } else if (TwoPointKindOfTool(tool) >= 0) {
    // For two points an odd counter means an open item, which is the last in the list.
    if (store != nullptr && m_nToolClick % 2 == 1 && !store->arryLine.empty()) store->arryLine.pop_back();
    SendOwner("TOOL_DOWN");
    m_nToolClick = 0;
  } else if (tool == kToolSignal) {
    SendOwner("SIGNAL_DOWN");
    m_graph.m_bShowCross = true;
  } else if (tool == kToolTextRemark) {
    // The result is dropped; the remark is there because the word carries a pointer for the owner
    // to fill.
    ToolTextRemark remark;
    SendOwner("TEXTREMARKS_DOWN", &remark);
  } else if (tool == kToolDrawOrder) {
    SendOwner("DRAWORDER_DOWN");
    m_graph.m_bShowCross = true;
    m_graph.m_bDrawOrderPreview = false;
  }
  Invalidate();
}

// --- keys, double click, wheel ---

bool CQRXStockGraphCtrl::PostMinute(double startTime) {
  // The product is the bar length in seconds: 15 units of 60 make 900 and pass, 1 unit of 60 does
  // not. It is widened first so that it cannot overflow an int.
  const long long period = static_cast<long long>(m_graph.m_nCycleValue) * m_graph.m_nCycleUnit;
  if (period < kMinutePeriod || Owner() == nullptr) return false;
  ChartMinuteRequest r;
  r.start = static_cast<std::int64_t>(startTime);
  // The request spans the one bar: a start of 36000 with a period of 900 ends at 36900.
  r.end = r.start + period;
  r.contractCode = m_graph.m_instr.contractCode;
  // Posted, so the owner opens its minute view after the key or mouse handler has returned.
  return WindowBus::Instance().Post(Owner(), WindowMessage(WND_CHART_WORDS, 0, "MINUTE", r));
}

// Returns true when the key is used up. The arrow keys are used up even while a tool is active,
// when they move nothing.
bool CQRXStockGraphCtrl::OnKeyDown(int key) {
  const bool free = m_nToolType == kToolNone;
  if (m_graphType == 1) {
    switch (key) {
      case Qt::Key_Left:
      case Qt::Key_Right:
        if (free) m_graph.MoveMinuteCrossByBars(key == Qt::Key_Left ? -1 : 1);
        return true;
      case Qt::Key_Up:
        // At least one day stays on the minute chart.
        if (free && m_graph.m_nMinuteDays > 1) {
          --m_graph.m_nMinuteDays;
          Invalidate();
        }
        return true;
      case Qt::Key_Down:
        if (free) {
          m_graph.AddMinuteDay();
          Invalidate();
        }
        return true;
      default:
        return false;
    }
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The key goes on in any case.
      if (!Is(ChartVariant::Replay) && m_graph.m_bShowCross) PostMinute(m_graph.CursorBarTime());
      return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (free) m_graph.MoveCrossByBars(key == Qt::Key_Left ? -1 : 1);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (free) {
        // Up passes true and Down false, matching the wheel turned forward and back.
        m_graph.ZoomAtCross(key == Qt::Key_Up);
        Invalidate();
      }
      return true;
    // Consumed without effect, so the parent does not get them as key presses.
    case Qt::Key_F8:
    case Qt::Key_F11:
      return true;
    default:
      return false;
  }
}

bool CQRXStockGraphCtrl::OnLButtonDblClk(gdi::POINT) {
  if (m_graphType == 1) return false;
  if (!m_graph.IsCursorOnBar()) return false;
  const long long period = static_cast<long long>(m_graph.m_nCycleValue) * m_graph.m_nCycleUnit;
  // PostMinute makes the same test, but here a short period has to return false so that the double
  // click goes on as a press.
  if (period < kMinutePeriod) return false;
  PostMinute(m_graph.CursorBarTime());
  return true;
}

bool CQRXStockGraphCtrl::OnMouseWheel(int delta) {
  const bool free = m_nToolType == kToolNone;
  // A zero delta has no direction, and graph type 3 leaves the wheel to the base class.
  if (delta == 0 || m_graphType == 3) return false;
  if (m_graphType == 1) {
    if (delta > 0) {
      // One wheel step takes away or adds a day, and the count does not go below 1.
      m_graph.m_nMinuteDays = std::max(1, m_graph.m_nMinuteDays - 1);
    } else {
      m_graph.AddMinuteDay();
    }
    if (free) Invalidate();
    return true;
  }
  if (!free) return true;  // swallowed while a tool is active
  m_graph.ZoomAtCross(delta >= 1);
  Invalidate();
  return true;
}

QCursor CQRXStockGraphCtrl::CurrentCursor() const {
  const ChartControlShared& shared = Graph_ControlShared();
  // A delete mode wins over the active tool, just as the next press will act on the mode first.
  if (shared.deleteToolItem || shared.deleteLineOrder) return FileCursor("hmove.cur", Qt::SizeAllCursor);
  const int tool = m_nToolType;
  // Without a tool the engine's choice counts, so the shape follows the drag or hit state it
  // worked out.
  if (tool == kToolNone) return QCursor(ShapeOf(m_graph.m_nCursorId));
  if (tool == kToolMoveA || tool == kToolMoveB) return FileCursor("hmove.cur", Qt::SizeAllCursor);
  if ((tool >= 1 && tool <= 20) || (tool >= kToolSignal && tool <= kToolDrawOrder)) {
    return FileCursor("aero_pen.cur", Qt::CrossCursor);
  }
  return cursor();  // 26, 27: as it is
}

// Finds the widget point of a price some steps from the last one. With a last price of 100 and
// steps of 0.5, "last+3@30" means 101.5; on a pane from 0 to 800 it gives x = 240. The result is
// empty if the text is malformed or the place cannot be shown.
std::optional<QPoint> Chart_PricePlace(CQRXStockGraphCtrl& chart, const std::string& where) {
  if (where.size() < 6 || where.compare(0, 4, "last") != 0 || (where[4] != '+' && where[4] != '-'))
    return std::nullopt;
  // "last+3@30": 30 % of the way across the bars (default: the middle).
  const std::size_t at = where.find('@');
  const char* const movesEnd = where.data() + (at == std::string::npos ? where.size() : at);
  int moves = 0, across = 50;
  const auto [end, ec] = std::from_chars(where.data() + 5, movesEnd, moves);
  // The number must fill the text up to the @ or the end, so "last+3x" is refused.
  if (ec != std::errc() || end != movesEnd) return std::nullopt;
  if (at != std::string::npos) {
    const auto [acrossEnd, acrossEc] = std::from_chars(movesEnd + 1, where.data() + where.size(), across);
    // The share runs from 1 to 99. An @ with nothing after it fails in from_chars.
    if (acrossEc != std::errc() || acrossEnd != where.data() + where.size() || across <= 0 || across >= 100)
      return std::nullopt;
  }
  if (where[4] == '-') moves = -moves;
  CStockGraph& g = chart.m_graph;
  double last = 0;
  {
    // The lock covers just the copy of the close; `last` stays 0 without a tick and is refused
    // below.
    std::lock_guard held(g.m_tickLock);
    if (!g.m_arryTick.empty()) last = g.m_arryTick.back().close;
  }
  if (last <= 0 || g.m_arryKbar.empty() || g.m_rcMain.Height() <= 0) return std::nullopt;
  const double price = last + moves * g.m_instr.unitChange;
  const int y = g.ValueToY(price, g.m_rcMain, g.m_arryKbar[0]);
  // A price on the edge of the pane or beyond has no usable place.
  if (y <= g.m_rcMain.top || y >= g.m_rcMain.bottom) return std::nullopt;
  const QPoint point(g.m_rcMain.left + (g.m_rcMain.right - g.m_rcMain.left) * across / 100, y);
  // Only on a bar: until the chart has laid out its history the place may
  // hold none (the live quotes' few bars stand at the right edge).
  if (g.PointToBarTime({point.x(), point.y()}) < 0) return std::nullopt;
  return point;
}

// Reports the contract and a count of bars per day. A widget that is not a chart gives an empty
// object, and a chart without bars the contract alone.
QJsonObject Chart_LayoutFacts(const QWidget& widget) {
  const auto* chart = dynamic_cast<const CQRXStockGraphCtrl*>(&widget);
  if (!chart) return {};
  const CStockGraph& g = chart->m_graph;
  const QJsonObject contract{{"contract", QString::fromStdString(g.m_instr.contractCode)},
                             {"contractName", QString::fromStdString(g.m_instr.contractName)},
                             {"marketName", QString::fromStdString(g.m_instr.marketName)}};
  // Held to the end, because `bars` points into the engine's own series.
  ChartResultsGuard held(g.resultsLock(), "Chart_LayoutFacts");
  const std::vector<TickValue>* bars = g.ChiefKlineSeries();
  if (!bars || bars->empty()) return contract;
  QJsonArray days;
  std::string day;
  int onDay = 0;
  const auto closeDay = [&] {
    if (onDay > 0) days.append(QJsonObject{{"day", QString::fromStdString(day)}, {"bars", onDay}});
  };
  // Counts runs of bars with the same day in one pass: three bars on one day and two on the next
  // give two entries, with 3 and 2. A day forms one entry only if its bars stand together.
  for (const TickValue& bar : *bars) {
    const std::time_t t = static_cast<std::time_t>(bar.tradeTime);
    std::tm tm{};
    // Days are split at midnight of the machine's local time zone.
    localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &tm);
    // `day` starts empty, so the first bar lands here too; closeDay adds nothing then because
    // onDay is still 0.
    if (day != text) {
      closeDay();
      day = text;
      onDay = 0;
    }
    ++onDay;
  }
  // No change of day follows the last bar, so its day is added here.
  closeDay();
  QJsonObject facts = contract;
  facts["bars"] = static_cast<int>(bars->size());
  facts["firstBar"] = QString::fromStdString(Time_TimeToString(static_cast<TimeValue>(bars->front().tradeTime), 0));
  facts["lastBar"] = QString::fromStdString(Time_TimeToString(static_cast<TimeValue>(bars->back().tradeTime), 0));
  facts["barDays"] = days;
  return facts;
}
