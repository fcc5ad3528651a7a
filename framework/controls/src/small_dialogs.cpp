/*
 * Provides three small windows: a dialog for entering text with a font and border choice, a tool
 * panel of icon buttons, and a thin bar laid along its owner. The text dialog builds its widgets
 * in the constructor and copies them into its members on OK. The panel is a single shared object
 * reached through PanelSlot; its buttons map ids to values that are posted as commands to a target
 * window. The bar takes no mouse input and is placed anew whenever it is shown.
 */
#include "controls/small_dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "chart/chart_style.h"
#include "controls/public_rules.h"
#include "canvas/qt_canvas.h"
#include "foundation/install.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

// The flat look of the small dialogs: light panel, white fields, one blue
// main button.
constexpr const char* kInputStyle = R"(
QDialog { background: #f5f5f5; }
QPlainTextEdit { background: #ffffff; border: 1px solid #d9d9d9; padding: 2px; }
QPlainTextEdit:focus { border: 1px solid #317dc2; }
QPushButton { background: #ffffff; color: #333333; border: 1px solid #c8c8c8; border-radius: 2px;
              min-width: 64px; min-height: 24px; padding: 0 8px; }
QPushButton:hover { border-color: #317dc2; color: #317dc2; }
QPushButton#ok { background: #317dc2; color: #ffffff; border-color: #317dc2; }
QPushButton#ok:hover { background: #418bcf; border-color: #418bcf; }
QCheckBox { color: #333333; }
)";

}  // namespace

// --- CInputTextDlg ---

CInputTextDlg::CInputTextDlg(QWidget* parent) : QDialog(parent), m_clrText(Graph_Style().m_text1) {
  m_logFont = gdi::Font{};
  m_logFont.face = "宋体";
  // Height 0 stands for "no size chosen yet"; OnFont and ShowChosenFont each put in a default of
  // their own while it lasts.
  m_logFont.height = 0;
  setWindowTitle("输入");
  setStyleSheet(kInputStyle);
  m_pEdit = new QPlainTextEdit(this);
  m_pEdit->setMinimumSize(320, 110);
  m_pFont = new QPushButton("字体", this);
  m_pBorder = new QCheckBox("加边框", this);
  m_pOk = new QPushButton("确定", this);
  m_pOk->setObjectName("ok");
  m_pCancel = new QPushButton("取消", this);
  // Push buttons in a QDialog are auto-default, so Enter could press one of them; this turns that
  // off.
  for (QPushButton* b : {m_pFont, m_pOk, m_pCancel}) b->setAutoDefault(false);

  auto* row = new QHBoxLayout;
  row->addWidget(m_pFont);
  row->addSpacing(8);
  row->addWidget(m_pBorder);
  row->addStretch(1);
  row->addWidget(m_pOk);
  row->addWidget(m_pCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(10);
  layout->addWidget(m_pEdit);
  layout->addLayout(row);

  connect(m_pFont, &QPushButton::clicked, this, [this] { OnFont(); });
  connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
  // Comes last because it sets the check box and the font of the edit field, which must exist by
  // then.
  OnInitDialog();
}

bool CInputTextDlg::OnInitDialog() {
  m_pBorder->setChecked(true);
  ShowChosenFont();
  return true;
}

void CInputTextDlg::OnFont() {
  // Works on a copy, so a cancelled chooser leaves m_logFont with its height of 0.
  FontChoice initial{m_logFont, Graph_Style().m_text1};
  // Height 0 is "the default size": the chooser starts at 9 points.
  if (initial.font.height <= 0) initial.font.height = gdi::Font::Point(90, initial.font.face).height;
  const std::optional<FontChoice> chosen = Prompt_ChooseFont(this, initial);
  if (!chosen) return;
  m_logFont = chosen->font;
  m_clrText = chosen->color;
  ShowChosenFont();
}

void CInputTextDlg::ShowChosenFont() {
  // The text is typed in the remark's own face (and size, once chosen).
  QFont font = gdi::ToQFont(m_logFont.height > 0 ? m_logFont : gdi::Font::Point(100, m_logFont.face));
  m_pEdit->setFont(font);
}

void CInputTextDlg::OnOK() {
  // The members are filled before accept() ends the dialog, so the caller finds them ready. Cancel
  // skips this and leaves them as they were.
  m_bBorder = m_pBorder->isChecked();
  m_strText = m_pEdit->toPlainText().toStdString();
  accept();
}

// --- CInterfaceDlg ---

namespace {

// Returns a reference to the pointer itself, so Instance can fill the slot and DeletePanel can
// clear it; Existing only reads it and may get null.
CInterfaceDlg*& PanelSlot() {
  static CInterfaceDlg* panel = nullptr;
  return panel;
}

// The panel goes with the application (its window cannot outlive it).
void DeletePanel() {
  delete PanelSlot();
  // Cleared so that Existing() reports null instead of a deleted panel.
  PanelSlot() = nullptr;
}

}  // namespace

// The dialog gets no Qt parent, so no other widget deletes it. The parent argument is kept just as
// the target for commands.
CInterfaceDlg::CInterfaceDlg(std::vector<int> values, QWidget* parent)
    : QDialog(nullptr, Qt::Tool), m_pParent(parent) {
  m_vecValues = std::move(values);
  m_nCount = static_cast<int>(m_vecValues.size());
  setWindowTitle("周期");
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CInterfaceDlg& CInterfaceDlg::Instance(std::vector<int> values, QWidget* parent) {
  CInterfaceDlg*& panel = PanelSlot();
  if (panel == nullptr) {
    panel = new CInterfaceDlg(std::move(values), parent);
    // Registered in the creating branch alone, so the routine is added once per panel. Qt runs it
    // while the application object is being destroyed.
    qAddPostRoutine(DeletePanel);
    return *panel;
  }
  panel->m_vecValues = std::move(values);
  panel->m_nCount = static_cast<int>(panel->m_vecValues.size());
  panel->m_mapIdToValue.clear();
  // A null parent keeps the earlier target.
  if (parent != nullptr) panel->m_pParent = parent;
  return *panel;
}

CInterfaceDlg* CInterfaceDlg::Existing() { return PanelSlot(); }

bool CInterfaceDlg::Create() {
  // The buttons are built once; further calls report success without adding a second set.
  if (m_bCreated) return true;
  m_bCreated = true;
  return OnInitDialog();
}

bool CInterfaceDlg::OnInitDialog() {
  for (int i = 0; i < m_nCount; ++i) {
    const int id = kInterfaceFirstId + i;
    const int value = m_vecValues[static_cast<std::size_t>(i)];
    auto* button = new QPushButton(this);
    const gdi::RECT r = InterfaceDlg_ButtonRect(i);
    button->setGeometry(r.left, r.top, r.Width(), r.Height());
    // The value names the picture: 5 loads res/bitmap/5.png below the install directory.
    button->setIcon(QIcon(QString::fromStdString(File_GetInstallDir() + "res/bitmap/" + std::to_string(value) + ".png")));
    button->setIconSize(QSize(32, 32));
    // A click on the panel then does not take the keyboard focus within it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(
        "QPushButton { background: #fbfaf5; border: 1px solid #b9b5a5; border-radius: 3px; }"
        "QPushButton:hover { background: #ffffff; border-color: #2676c4; }"
        "QPushButton:pressed { background: #e3eefa; }");
    // A child added to a window that is already visible stays hidden until it is shown itself.
    button->show();
    // Captures the id and not the value, so OnButton looks the value up at the time of the click.
    connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    m_vecButtons.push_back(button);
    m_mapIdToValue[id] = value;
  }
  return true;
}

// Prefers the stored parent, then the window registered as "main". The result is null if neither
// exists or the named object is no widget.
QWidget* CInterfaceDlg::Target() const {
  if (m_pParent) return m_pParent;
  return qobject_cast<QWidget*>(WindowBus::Instance().FindNamed("main"));
}

void CInterfaceDlg::OnButton(int id) {
  if (id < kInterfaceFirstId || id > kInterfaceLastId) return;
  QWidget* target = Target();
  // Activation goes to the target's top-level window before the lookup, so it moves there even if
  // the id has no value.
  if (target != nullptr) target->window()->activateWindow();
  const auto it = m_mapIdToValue.find(id);
  if (it == m_mapIdToValue.end() || target == nullptr) return;
  WindowBus::Instance().Post(target, WindowMessage{WND_MAIN_COMMAND, it->second});
}

void CInterfaceDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  gdi::QtCanvas canvas(painter);
  canvas.FillSolidRect(gdi::RECT{0, 0, width(), height()}, gdi::RGB(236, 233, 216));
}

void CInterfaceDlg::MoveToCursor() {
  const QPoint at = QCursor::pos();
  // Both the cursor position and the place of a top-level window are in screen coordinates, so no
  // mapping is needed.
  const gdi::RECT r = InterfaceDlg_PanelRect(gdi::POINT{at.x(), at.y()});
  move(r.left, r.top);
  resize(r.Width(), r.Height());
}

void CInterfaceDlg::ShowNoActivate() {
  // Qt reads this attribute while showing the window, so it has to be set before show().
  setAttribute(Qt::WA_ShowWithoutActivating);
  show();
}

// --- CEdgeDlg ---

CEdgeDlg::CEdgeDlg(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Mouse events go through the bar to what lies below, so it does not get in the way of the
  // pointer.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CEdgeDlg::ShowBar(bool show) {
  if (!show) {
    hide();
    return;
  }
  const QWidget* owner = parentWidget();
  if (owner == nullptr) return;
  // The bar is a window of its own and needs the owner's place on the screen, not within its
  // parent.
  const QPoint origin = owner->mapToGlobal(QPoint(0, 0));
  const gdi::RECT r =
      EdgeDlg_BarRect(gdi::RectXYWH(origin.x(), origin.y(), owner->width(), owner->height()), QCursor::pos().y());
  setGeometry(r.left, r.top, r.Width(), r.Height());
  QDialog::show();
}

void CEdgeDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  gdi::QtCanvas canvas(painter);
  canvas.FillSolidRect(gdi::RECT{0, 0, width(), height()}, gdi::RGB(236, 233, 217));
}
