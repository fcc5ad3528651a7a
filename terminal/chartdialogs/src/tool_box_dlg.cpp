/*
 * Runs a floating drawing-tool window: a grid of tool buttons above controls for line colour,
 * width and style. A tool click is mapped to a code and posted to the parent window, while a pen
 * change is kept in m_pen and written to the shared default style. One instance is held through a
 * guarded pointer. Closing only hides it, and m_bShown remembers whether it should come back when
 * the main window is restored.
 */
#include "chartdialogs/tool_box_dlg.h"

#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

// QPointer turns null when the dialog is destroyed, for example along with its parent, so Open can
// then build a new one instead of using a dangling pointer.
QPointer<CQRXToolBoxDlg>& TheToolBox() {
  static QPointer<CQRXToolBoxDlg> box;
  return box;
}

// The bitmap with white made transparent; a null icon when it does not load.
QIcon ToolIcon(int row, int column) {
  QImage image;
  if (!image.load(QString::fromStdString(ToolBox_BitmapPath(row, column)))) return {};
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setMask(pixmap.createMaskFromColor(Qt::white));
  return QIcon(pixmap);
}

// A COLORREF keeps red in its lowest byte: 0x0000FF becomes QColor(255, 0, 0).
QColor FromColorRef(gdi::COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

CQRXToolBoxDlg* CQRXToolBoxDlg::Open(QWidget* mainWindow) {
  QPointer<CQRXToolBoxDlg>& box = TheToolBox();
  // Read before the box is created, because afterwards the pointer no longer tells a new box from
  // a reused one. A reused box stays where the user moved it.
  const bool first = !box;
  if (first) box = new CQRXToolBoxDlg(mainWindow);
  // Set before show() so the box does not take activation from the main window; PlaceBesideChart
  // still has to see which chart holds the focus.
  box->setAttribute(Qt::WA_ShowWithoutActivating);
  box->show();
  // Placed once shown, when its frame is known.
  if (first) box->PlaceBesideChart(mainWindow);
  box->m_bShown = true;
  return box;
}

CQRXToolBoxDlg* CQRXToolBoxDlg::Instance() { return TheToolBox(); }

void CQRXToolBoxDlg::PlaceBesideChart(QWidget* mainWindow) {
  if (!mainWindow) return;
  // The chart the box is for: the one with the focus, else the first shown.
  QWidget* chart = nullptr;
  for (QWidget* w : mainWindow->findChildren<QWidget*>(QStringLiteral("StockGraph"))) {
    if (!w->isVisible()) continue;
    // The first visible chart is taken as a fallback, and a later one replaces it only if it has
    // the focus itself.
    if (!chart || w->hasFocus()) chart = w;
  }
  const QRect area = chart ? QRect(chart->mapToGlobal(QPoint(0, 0)), chart->size()) : mainWindow->geometry();
  const QScreen* screen = mainWindow->screen();
  // The screen's free area, and at least the main window's (off screen the
  // "screen" may be smaller than the work area the main window takes).
  const QRect room = (screen ? screen->availableGeometry() : QRect()).united(mainWindow->frameGeometry());
  const QSize frame = frameGeometry().size().expandedTo(size());
  // QRect::right() is left + width - 1, while these RECTs use the edge just past the last pixel. A
  // chart at 100 that is 400 wide has right() = 499 and is passed as 500.
  const gdi::POINT at = ToolBox_PlaceBeside(gdi::RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1},
                                            gdi::SIZE{frame.width(), frame.height()},
                                            gdi::RECT{room.left(), room.top(), room.right() + 1, room.bottom() + 1});
  move(at.x, at.y);
}

// Shows the box again only if the user had not closed it: closeEvent and reject clear m_bShown,
// while hiding by other means leaves it set.
void CQRXToolBoxDlg::OnMainWindowRestored() {
  CQRXToolBoxDlg* box = TheToolBox();
  if (!box || !box->m_bShown) return;
  box->setAttribute(Qt::WA_ShowWithoutActivating);
  box->show();
}

CQRXToolBoxDlg::CQRXToolBoxDlg(QWidget* mainWindow) : QDialog(mainWindow, Qt::Tool) {
  setWindowTitle("工具箱");
  setFixedSize(7 + 26 * kToolBoxColumns + 6, 7 + 26 * kToolBoxRows + 94);
  for (int r = 0; r < kToolBoxRows; ++r) {
    for (int c = 0; c < kToolBoxColumns; ++c) {
      // Row-major index, shared by the button table and m_btnTool. ToolButton relies on both
      // arrays using the same position for the same tool.
      const ToolButtonSpec& spec = kToolBoxButtons[static_cast<std::size_t>(r * kToolBoxColumns + c)];
      auto* button = new QToolButton(this);
      // Cells are 26 apart and buttons 20 wide, so column 2 starts at 7 + 52 = 59 and ends 6
      // before column 3.
      button->setGeometry(7 + 26 * c, 7 + 26 * r, 20, 20);
      button->setIcon(ToolIcon(r, c));
      button->setIconSize(QSize(16, 16));
      button->setAutoRaise(true);
      button->setToolTip(QString::fromUtf8(spec.name));
      button->setObjectName(QString::number(spec.id));
      // A negative code marks a slot with no tool; it keeps its place in the grid but cannot be
      // clicked.
      if (spec.code < 0) button->setEnabled(false);
      const int id = spec.id;
      connect(button, &QToolButton::clicked, this, [this, id] { OnToolButton(id); });
      m_btnTool[static_cast<std::size_t>(r * kToolBoxColumns + c)] = button;
    }
  }
  const int top = 7 + 26 * kToolBoxRows + 4;
  const char* labels[] = {"颜色", "粗细", "线型"};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
    label->setGeometry(10, top + 28 * i, 34, 24);
  }
  m_btnColor = new QPushButton(this);
  m_btnColor->setObjectName(QString::number(kToolBoxColorButtonId));
  m_btnColor->setGeometry(46, top + 2, 80, 22);
  connect(m_btnColor, &QPushButton::clicked, this, [this] { OnColorButton(); });
  m_widthBox = new QComboBox(this);
  m_widthBox->setGeometry(46, top + 28, 80, 24);
  for (const char* w : {"1", "2", "3", "4", "5"}) m_widthBox->addItem(w);
  m_styleBox = new QComboBox(this);
  m_styleBox->setGeometry(46, top + 56, 80, 24);
  m_styleBox->addItem("实线");
  m_styleBox->addItem("虚线");
  // Connected after the items are in: the first addItem moves the current index from -1 to 0 and
  // would otherwise run the handler during construction.
  connect(m_widthBox, &QComboBox::currentIndexChanged, this, [this] { OnLineWidthChange(); });
  connect(m_styleBox, &QComboBox::currentIndexChanged, this, [this] { OnLineStyleChange(); });
  PaintColorButton();
  // Puts this box's starting pen into the shared style, so lines drawn before any change already
  // match what the controls show.
  DrawingPen_Store(m_pen);
}

QToolButton* CQRXToolBoxDlg::ToolButton(int id) const {
  for (std::size_t i = 0; i < m_btnTool.size(); ++i)
    if (kToolBoxButtons[i].id == id) return m_btnTool[i];
  return nullptr;
}

// The button id is only a key; the parent gets the tool code. An id without a code shows a message
// and posts nothing, and without a parent there is no receiver.
void CQRXToolBoxDlg::OnToolButton(int id) {
  const std::optional<int> code = ToolBox_CodeOf(id);
  if (!code) {
    Prompt_MessageBox(this, "功能待装！", "工具箱");
    return;
  }
  if (parentWidget()) WindowBus::Instance().Post(parentWidget(), WindowMessage(WND_TOOLBOX_TOOL, *code));
}

void CQRXToolBoxDlg::OnColorButton() {
  const std::optional<gdi::COLORREF> chosen = Prompt_ChooseColor(this, m_pen.color);
  // An empty result leaves the pen, the button and the shared style as they were.
  if (!chosen) return;
  m_pen.color = *chosen;
  PaintColorButton();
  DrawingPen_Store(m_pen);
}

void CQRXToolBoxDlg::OnLineWidthChange() {
  // The pen is passed through the rule function, which hands back the old width if the text is not
  // a usable number.
  m_pen = DrawingPen_WithWidth(m_pen, m_widthBox->currentText().toStdString());
  DrawingPen_Store(m_pen);
}

void CQRXToolBoxDlg::OnLineStyleChange() {
  m_pen = DrawingPen_WithStyle(m_pen, m_styleBox->currentText().toStdString());
  DrawingPen_Store(m_pen);
}

void CQRXToolBoxDlg::PaintColorButton() {
  const QColor c = FromColorRef(m_pen.color);
  m_btnColor->setStyleSheet(QString("QPushButton { background-color: %1; border: 1px solid #808080; }").arg(c.name()));
  update();
}

// Ignoring the event keeps Qt from carrying out the close, so the same object, its pen and its
// position survive for the next Open.
void CQRXToolBoxDlg::closeEvent(QCloseEvent* event) {
  m_bShown = false;
  event->ignore();
  hide();
}

// Escape in a dialog ends here rather than in closeEvent, so the flag has to be cleared here as
// well.
void CQRXToolBoxDlg::reject() {
  m_bShown = false;
  hide();
}
