// The draw-line order panel, the side chooser and the line parameter dialog.
#include "chartdialogs/draw_order_dlg.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "chartdialogs/draw_order_rules.h"
#include "controls/public_dlg.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

// Holds the one panel for Open, Instance and OnMainWindowRestored. The QPointer turns null when
// the panel is destroyed with its main window, so the next Open builds a new one instead of using
// a dead pointer.
QPointer<CDrawOrderDlg>& ThePanel() {
  static QPointer<CDrawOrderDlg> panel;
  return panel;
}

const QColor kPanelBack(44, 44, 44);
const QColor kPanelText(220, 220, 220);

struct PanelButton {
  int id;
  const char* caption;
  int style;
  int width;
};
// The table order is the order on the strip, left to right. Starting at x = 100 with 3 between
// buttons, the last one ends the run at 376, which makes the bar 379 wide.
constexpr PanelButton kPanelButtons[] = {
    {CDrawOrderDlg::kWarn, "警", 7, 30},    {CDrawOrderDlg::kBuy, "买", 7, 30},     {CDrawOrderDlg::kSell, "卖", 7, 30},
    {CDrawOrderDlg::kClose, "平", 7, 30},   {CDrawOrderDlg::kReverse, "反", 7, 30}, {CDrawOrderDlg::kDelete, "删", 7, 30},
    {CDrawOrderDlg::kDeleteAll, "全删", 7, 42}, {CDrawOrderDlg::kExit, "退", 10, 30},
};
constexpr int kPanelHeight = 32;
constexpr int kButtonHeight = 24;

// The kind a button sends, 0 for the other buttons.
int KindOf(int id) {
  switch (id) {
    case CDrawOrderDlg::kBuy: return kLineBuy;
    case CDrawOrderDlg::kSell: return kLineSell;
    case CDrawOrderDlg::kClose: return kLineClose;
    case CDrawOrderDlg::kReverse: return kLineReverse;
    case CDrawOrderDlg::kWarn: return kLineWarning;
    // OnButton takes 0 as "not an order button" and goes on to the delete and exit commands.
    default: return 0;
  }
}

// Auto-repeat keeps sending clicked while the arrow is held, and without a focus policy the click
// leaves the keyboard in the edit box. The parent owns the button.
QToolButton* Arrow(QWidget* parent, Qt::ArrowType type, int x, int y, int w, int h) {
  auto* b = new QToolButton(parent);
  b->setArrowType(type);
  b->setAutoRepeat(true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setGeometry(x, y, w, h);
  return b;
}

}  // namespace

// ---- the panel ---------------------------------------------------------------------------------

CDrawOrderDlg* CDrawOrderDlg::Open(QWidget* mainWindow) {
  // The main window and the start position count only when the panel is built; later calls bring
  // back the existing panel where the user left it.
  QPointer<CDrawOrderDlg>& panel = ThePanel();
  if (!panel) {
    panel = new CDrawOrderDlg(mainWindow);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int desktopWidth = screen ? screen->geometry().width() : 1600;
    panel->move(desktopWidth / 2, 75);
  }
  // Must be set before show, so that the panel appears without taking the focus from the window
  // being worked in.
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
  panel->show();
  // Records that the user wants the panel, apart from whether it is on screen now. Only reject
  // clears it, and OnMainWindowRestored reads it to decide whether to show the panel again.
  panel->m_bPanelVisible = true;
  return panel;
}

CDrawOrderDlg* CDrawOrderDlg::Instance() { return ThePanel(); }

void CDrawOrderDlg::OnMainWindowRestored() {
  CDrawOrderDlg* panel = ThePanel();
  if (!panel || !panel->m_bPanelVisible) return;
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
  panel->show();
}

CDrawOrderDlg::CDrawOrderDlg(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName("CDrawOrderDlg");
  setWindowTitle("画线下单");
  auto* label = new QLabel("手数", this);
  label->setGeometry(6, 0, 28, kPanelHeight);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kPanelText);
  label->setPalette(palette);
  m_editLots = new QLineEdit("1", this);
  m_editLots->setObjectName("lots");
  m_editLots->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Lets through up to four digits and also an empty box, so values over the maximum can still be
  // typed; OnLotsChanged cuts those back.
  m_editLots->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), m_editLots));
  m_editLots->setGeometry(36, 5, 44, 22);
  // The handler reaches m_labelNote, which is created further down, so the text must not change
  // between here and there.
  connect(m_editLots, &QLineEdit::textChanged, this, [this] { OnLotsChanged(); });
  // The up-down right of the box: arrows step the lots within 1 ... 1000.
  connect(Arrow(this, Qt::UpArrow, 80, 5, 14, 11), &QToolButton::clicked, this, [this] { StepLots(1); });
  connect(Arrow(this, Qt::DownArrow, 80, 16, 14, 11), &QToolButton::clicked, this, [this] { StepLots(-1); });
  int x = 100;
  for (const PanelButton& spec : kPanelButtons) {
    auto* b = new CPublicRectButton(this, spec.id);
    // Button(id) finds the button again by this name, so both must build it the same way.
    b->setObjectName(QString("button%1").arg(spec.id));
    b->SetStyleEx(spec.style, 0, gdi::RGB(kPanelBack.red(), kPanelBack.green(), kPanelBack.blue()), spec.caption, 0,
                  spec.width, kButtonHeight, 100, x, (kPanelHeight - kButtonHeight) / 2);
    b->show();
    const int id = spec.id;
    connect(b, &QAbstractButton::clicked, this, [this, id] { OnButton(id); });
    x += spec.width + 3;
  }
  m_nBarWidth = x + 3;
  m_labelNote = new QLabel(QString::fromUtf8(kLotsDefaulted), this);
  m_labelNote->setObjectName("lotsNote");
  m_labelNote->setPalette(palette);
  // Measured from the text itself, so the note fits whatever the font.
  const int noteWidth = m_labelNote->fontMetrics().horizontalAdvance(m_labelNote->text()) + 8;
  // Lies just past the bar, outside the fixed size, until ShowNote widens the window.
  m_labelNote->setGeometry(m_nBarWidth, 0, noteWidth, kPanelHeight);
  m_labelNote->hide();
  setFixedSize(m_nBarWidth, kPanelHeight);
}

void CDrawOrderDlg::ShowNote(bool shown) {
  if (shown == m_labelNote->isVisible()) return;
  m_labelNote->setVisible(shown);
  // right() is the last pixel inside the label, so a note 100 wide on a 379 bar gives 478 + 4 =
  // 482, leaving 3 pixels after it.
  setFixedSize(shown ? m_labelNote->geometry().right() + 4 : m_nBarWidth, kPanelHeight);
}

CPublicRectButton* CDrawOrderDlg::Button(int id) const {
  return findChild<CPublicRectButton*>(QString("button%1").arg(id));
}

// Runs on typing as well as on setText from code. Text within bounds ends in hiding the note,
// since the defaulted number it spoke of has been replaced.
void CDrawOrderDlg::OnLotsChanged() {
  if (const std::optional<std::string> fixed = DrawOrder_ClampLotsText(m_editLots->text().toStdString())) {
    m_editLots->setText(QString::fromStdString(*fixed));  // comes back here once, in bounds
    return;
  }
  ShowNote(false);
}

int CDrawOrderDlg::Lots() const { return m_editLots->text().toInt(); }

void CDrawOrderDlg::StepLots(int step) {
  // An empty box reads as 0, so the first step up gives 1 and a step down is held at the minimum.
  const int lots = std::clamp(Lots() + step, kDrawOrderMinLots, kDrawOrderMaxLots);
  m_editLots->setText(QString::number(lots));
}

// The word tells the receiver which command it is; a null line sends the command without a record,
// as the two delete buttons do.
void CDrawOrderDlg::Send(const char* word, const DrawOrderLine* line) {
  WindowMessage m(WND_DRAW_ORDER, 0, word);
  if (line) m.payload = *line;
  // Goes to the panel's parent window when there is one, otherwise to the window registered under
  // the name "main".
  if (QWidget* owner = parentWidget()) {
    WindowBus::Instance().Send(owner, m);
  } else {
    WindowBus::Instance().Send("main", m);
  }
}

void CDrawOrderDlg::OnButton(int id) {
  if (const int kind = KindOf(id)) {
    // A warning line places no order, so its lots are taken as they stand: an empty box sends a
    // volume of 0 and no note appears.
    if (kind == kLineWarning) {
      const DrawOrderLine line = DrawOrder_PanelRecord(kind, Lots());
      Send("DRAWORDER", &line);
      return;
    }
    // An empty box or "0" becomes the minimum lots with defaulted set; the box is then rewritten
    // so that it shows what is really sent.
    const DrawOrderLots lots = DrawOrder_LotsToPlace(m_editLots->text().toStdString());
    if (lots.defaulted) m_editLots->setText(QString::number(lots.lots));  // hides the note: shown below
    // Has to follow the setText above, because the change it triggers hides the note again.
    ShowNote(lots.defaulted);
    const DrawOrderLine line = DrawOrder_PanelRecord(kind, lots.lots);
    Send("DRAWORDER", &line);
    return;
  }
  if (id == kDelete) return Send("LINE_ORDER_DELETE", nullptr);
  if (id == kDeleteAll) return Send("LINE_ORDER_DELETEALL", nullptr);
  if (id == kExit) reject();
}

// Reached from the exit button and from the Escape key. The panel is only hidden, so its lots and
// position are still there at the next Open.
void CDrawOrderDlg::reject() {
  m_bPanelVisible = false;
  hide();
}

void CDrawOrderDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kPanelBack);
  painter.setPen(QColor(90, 90, 90));
  // drawRect paints one pixel beyond the given width and height, so without the -1 the right and
  // bottom edges would fall outside the window.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// No caption: a press on the strip itself drags the window.
void CDrawOrderDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
  m_bDragging = true;
  // Keeps the distance from the window corner to the pointer: pressed at (510, 90) with the panel
  // at (500, 75) it is (10, 15), and a move to (610, 190) puts the panel at (600, 175).
  m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CDrawOrderDlg::mouseMoveEvent(QMouseEvent* event) {
  if (m_bDragging) move(event->globalPosition().toPoint() - m_dragOffset);
}

void CDrawOrderDlg::mouseReleaseEvent(QMouseEvent* event) {
  m_bDragging = false;
  QDialog::mouseReleaseEvent(event);
}

// ---- the side chooser --------------------------------------------------------------------------

CDrawOrderSelectDlg::CDrawOrderSelectDlg(int mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_nMode(mode) {
  setObjectName("CDrawOrderSelectDlg");
  setWindowTitle("请选择");
  // Modes other than 1 and 2 give two empty captions, so the caller has to pass one of these.
  const auto [first, second] = DrawOrder_SideTexts(mode);
  m_first = new QPushButton(first, this);
  m_second = new QPushButton(second, this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 14, 14, 14);
  row->setSpacing(14);
  for (QPushButton* b : {m_first, m_second}) {
    b->setFixedSize(72, 54);
    // Keeps Enter from picking a side; the user has to choose a button.
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  connect(m_first, &QPushButton::clicked, this, [this] {
    // Set before accept, which ends the modal loop, so the caller can read 1 for the first side or
    // 2 for the second.
    m_nResult = 1;
    QDialog::accept();
  });
  connect(m_second, &QPushButton::clicked, this, [this] {
    m_nResult = 2;
    QDialog::accept();
  });
}

// ---- the parameter dialog ----------------------------------------------------------------------

CModifyDrawOrderLineParDlg::CModifyDrawOrderLineParDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CModifyDrawOrderLineParDlg");
  setWindowTitle("参数设置");
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);
  grid->addWidget(new QLabel("方向"), 0, 0);
  m_editDirection = new QLineEdit;
  m_editDirection->setReadOnly(true);
  grid->addWidget(m_editDirection, 0, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  // The grid must be the first item of this layout and be added before the rows are built:
  // NumberWithArrows fetches it back as itemAt(0) and casts without a check.
  layout->addLayout(grid);
  setLayout(layout);
  m_editPrice = NumberWithArrows(1, "价格", 1150, "");
  m_editLots = NumberWithArrows(2, "手数", 1153, "");
  m_editChase = NumberWithArrows(3, "追价", 1155, "跳");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton("确定");
  auto* cancel = new QPushButton("取消");
  ok->setObjectName("ok");
  cancel->setObjectName("cancel");
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  setMinimumWidth(260);
}

// Builds one grid row of label, box, arrow pair and optional unit, and returns the box for the
// caller to keep. Adding the widgets to the installed grid makes the dialog their owner.
QLineEdit* CModifyDrawOrderLineParDlg::NumberWithArrows(int row, const char* label, int id, const char* unit) {
  auto* grid = static_cast<QGridLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
  auto* box = new QLineEdit;
  box->setObjectName(QString("edit%1").arg(id));
  box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* arrows = new QWidget;
  arrows->setFixedSize(16, 24);
  QToolButton* up = Arrow(arrows, Qt::UpArrow, 0, 0, 16, 12);
  QToolButton* down = Arrow(arrows, Qt::DownArrow, 0, 12, 16, 12);
  grid->addWidget(new QLabel(label), row, 0);
  grid->addWidget(box, row, 1);
  grid->addWidget(arrows, row, 2);
  // An empty unit adds no fourth column; the pointer itself must not be null.
  if (*unit) grid->addWidget(new QLabel(unit), row, 3);
  // The price steps by the minimum change; lots and chase ticks by one within 0 ... 10000.
  if (id == 1150) {
    // The price arrows work through m_editPrice, which is assigned only after this method returns;
    // that holds because they read it at the click.
    connect(up, &QToolButton::clicked, this, [this] { StepPrice(1); });
    connect(down, &QToolButton::clicked, this, [this] { StepPrice(-1); });
  } else {
    connect(up, &QToolButton::clicked, this, [this, box] { StepWhole(box, 1); });
    connect(down, &QToolButton::clicked, this, [this, box] { StepWhole(box, -1); });
  }
  return box;
}

void CModifyDrawOrderLineParDlg::StepWhole(QLineEdit* box, int step) {
  // Text that is no number counts as 0, so stepping up from an empty box gives 1. Lots can be
  // stepped down to 0 here, but accept then refuses them.
  box->setText(QString::number(std::clamp(box->text().toInt() + step, 0, 10000)));
}

// Call this before the price arrows are used, since they take the minimum change and decimals
// stored here. The whole record is kept, so fields the dialog does not edit survive in m_line.
void CModifyDrawOrderLineParDlg::SetLineOrder(const DrawOrderLine& line, double minChange, int decimals) {
  m_line = line;
  m_dMinChange = minChange;
  m_nDecimals = decimals;
  m_editPrice->setText(QString::fromStdString(DrawOrder_FormatPrice(line.price, decimals)));
  m_editLots->setText(QString::number(line.volume));
  m_editChase->setText(QString::number(line.chaseTicks));
  m_editDirection->setText(QString::fromUtf8(DrawOrder_KindText(line.kind)));
}

void CModifyDrawOrderLineParDlg::StepPrice(int step) {
  m_editPrice->setText(QString::fromStdString(
      DrawOrder_StepPrice(m_editPrice->text().toStdString(), step, m_dMinChange, m_nDecimals)));
}

void CModifyDrawOrderLineParDlg::accept() {
  // Edits go into a copy: when a box is refused, the dialog stays open and m_line still holds the
  // earlier values.
  DrawOrderLine edited = m_line;
  std::string error;
  if (!DrawOrder_ReadParams(m_editPrice->text().toStdString(), m_editLots->text().toStdString(),
                            m_editChase->text().toStdString(), edited, error)) {
    Prompt_MessageBox(this, error, "参数设置", MB_ICONEXCLAMATION);
    return;
  }
  m_line = edited;
  QDialog::accept();
}
