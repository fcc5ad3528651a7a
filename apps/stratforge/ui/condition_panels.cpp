/*
 * Provides the generator window's panels for picking conditions and setting parameters, with the
 * base class that sends their commands. In the picking panel a click reaches OnControl, which
 * gathers the present choices and posts them, so the window handles them after the click has
 * ended. The formula sub-dialog works directly instead: a changed value goes to its host at once,
 * and the answer fills the result and explanation labels. The parameter panel sends nothing by
 * itself; its values are read with GetParams. Parameter rows in both places are built and deleted
 * by the same two helpers.
 */
#include "condition_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "controls/public_dlg.h"
#include "controls/scroll_panel.h"

using AUTO_CREAT_INDICATOR::OptionParam;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
QRect R(const GeneratorRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
// GeneratorRect holds edges, QRect a size: QRect(10, 5, 100, 20) becomes {10, 5, 110, 25}.
// QRect::right() would give 109, one short, so the edge is computed here.
GeneratorRect G(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// 8.8 points of 宋体, as every panel here writes.
std::unique_ptr<QFont> PanelFont() {
  auto font = std::make_unique<QFont>(QString::fromUtf8("宋体"));
  font->setPointSizeF(8.8);
  return font;
}

// The condition formula sub-dialog's own size (its template, 437 x 121 units).
constexpr int kFormulaDialogWidth = 656;
constexpr int kFormulaDialogHeight = 182;

CPublicRectButton* ImageButton(QWidget* parent, const PickingControl& c) {
  auto* b = new CPublicRectButton(parent, c.id, ControlVariant::StrategyGenerator);
  b->setObjectName(QString("button%1").arg(c.id));
  b->setText(QStringLiteral("My button"));
  b->SetStyle(c.style, 0, 0, c.text, 1, c.rect.Width(), c.rect.Height(), c.rect.left, c.rect.top);
  b->setText(Q(c.text));
  b->setFocusPolicy(Qt::NoFocus);
  b->show();
  return b;
}

// A parameter row's three controls: label, value edit and the spin beside it (0 to 1000).
template <class Row>
void MakeRowControls(Row& row, QWidget* parent, const QFont& font, const std::string& name, int value,
                     const GeneratorRect& label, const GeneratorRect& edit) {
  row.label = new QLabel(Q(name), parent);
  row.edit = new QLineEdit(QString::number(value), parent);
  row.spin = new CMySpinButtonCtrl(parent);
  row.label->setFont(font);
  row.edit->setFont(font);
  row.label->setGeometry(R(label));
  row.edit->setGeometry(R(edit));
  row.label->show();
  row.edit->show();
  row.spin->SetRange(0, 1000);
  // Must follow the edit's setGeometry, because SetBuddy takes its place and size from the edit's
  // rectangle.
  row.spin->SetBuddy(row.edit);
}

// Deletes at once rather than through deleteLater, so it must not run from a signal of one of
// these controls. The spin goes before the edit it points to.
template <class Row>
void DestroyRowControls(std::vector<Row>& rows) {
  for (Row& row : rows) {
    delete row.spin;
    delete row.edit;
    delete row.label;
  }
  rows.clear();
}

}  // namespace

// --- the panel base ---
CGeneratorPanel::CGeneratorPanel(QWidget* parent, const char* name, Send send)
    : QWidget(parent), m_send(std::move(send)), m_controls(this) {
  setObjectName(name);
}

// Calls the window's handler directly and returns its answer, or 0 when no handler was given.
int CGeneratorPanel::SendCommand(std::intptr_t code, const std::string& text) {
  GeneratorCommand command;
  command.code = code;
  command.text = text;
  return m_send ? m_send(command) : 0;
}

// The handler runs from the event loop after the caller has returned, so it may remove the very
// button that was clicked. The command is held by value until then, and Qt drops the call if the
// panel is destroyed first.
void CGeneratorPanel::PostCommand(GeneratorCommand command) {
  QMetaObject::invokeMethod(
      this, [this, command = std::move(command)] {
        if (m_send) m_send(command);
      },
      Qt::QueuedConnection);
}

// --- the spin button ---
CMySpinButtonCtrl::CMySpinButtonCtrl(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
  m_up->setArrowType(Qt::UpArrow);
  m_down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {m_up, m_down}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    // The callback is looked up at the time of the release, so it can be set after construction. A
    // press makes one step, as auto-repeat is not switched on.
    connect(b, &QToolButton::released, this, [this] {
      if (m_fnReleased) m_fnReleased(this);
    });
  }
  connect(m_up, &QToolButton::pressed, this, [this] { Step(1); });
  connect(m_down, &QToolButton::pressed, this, [this] { Step(-1); });
}

QToolButton* CMySpinButtonCtrl::Arrow(int delta) const { return delta > 0 ? m_up : m_down; }

// The arrows are cut out of the edit's own width: an edit of 60 x 20 gives w = 20 * 3 / 4 = 15,
// leaving 45 for the edit and the arrows beside it. Edit and spin must share a parent, since the
// rectangle is used in its coordinates. A second call with the same edit narrows it again.
void CMySpinButtonCtrl::SetBuddy(QLineEdit* edit) {
  m_buddy = edit;
  if (edit == nullptr) return;
  // Against the edit's right side, the edit narrowed by the arrows' width.
  const QRect r = edit->geometry();
  const int w = std::max(12, r.height() * 3 / 4);
  edit->setGeometry(r.x(), r.y(), std::max(1, r.width() - w), r.height());
  setGeometry(r.x() + r.width() - w, r.y(), w, r.height());
  m_up->setGeometry(0, 0, w, r.height() / 2);
  m_down->setGeometry(0, r.height() / 2, w, r.height() - r.height() / 2);
  show();
}

void CMySpinButtonCtrl::SetRange(int lower, int upper) {
  m_lower = std::min(lower, upper);
  m_upper = std::max(lower, upper);
}

void CMySpinButtonCtrl::Step(int delta) {
  if (m_buddy == nullptr) return;
  // The typed number is brought into range before the step: with 0 to 1000, a text of 5000 counts
  // as 1000, so down gives 999 and up stays at 1000. setText also fires the edit's textChanged.
  const int now = std::clamp(Generator_LeadingInt(m_buddy->text().toStdString()), m_lower, m_upper);
  m_buddy->setText(QString::number(std::clamp(now + delta, m_lower, m_upper)));
}

// --- the condition formula sub-dialog ---
CSubDlgConditionFormula::CSubDlgConditionFormula(ConditionFormulaHost host)
    : QWidget(nullptr), m_host(std::move(host)), m_font(PanelFont()) {
  setObjectName("CSubDlgConditionFormula");
}

CSubDlgConditionFormula::~CSubDlgConditionFormula() { ClearParamRows(); }

bool CSubDlgConditionFormula::CreateInPanel(QWidget* parent) {
  if (parent == nullptr) return false;
  setParent(parent);
  setWindowFlags(Qt::Widget);
  resize(kFormulaDialogWidth, kFormulaDialogHeight);
  m_paramBox = new QGroupBox(QString::fromUtf8("参数设置"), this);
  auto* resultBox = new QGroupBox(QString::fromUtf8("调整结果"), this);
  auto* explainBox = new QGroupBox(QString::fromUtf8("条件解释"), this);
  resultBox->setGeometry(250, 25, 396, 70);
  explainBox->setGeometry(250, 100, 396, 72);
  m_result = new QLabel(QString::fromUtf8("前1根收阳线"), resultBox);
  m_explain = new QLabel(QString::fromUtf8("前1根收阳线"), explainBox);
  for (QLabel* l : {m_result, m_explain}) {
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(10, 20, 376, 46);
  }
  m_result->setObjectName("static1051");
  m_explain->setObjectName("static1052");
  // The rows become children of the dialog, not of this box, so the box has to lie beneath them.
  m_paramBox->lower();
  m_fnSpinReleased = [this](CMySpinButtonCtrl* spin) {
    if (!m_host.setOptionParam) return;  // no main window to apply it
    for (std::size_t i = 0; i < m_rows.size(); ++i)
      if (m_rows[i].spin == spin) RecalcFromRow(i);
  };
  // Called by hand because the resize above came before the box existed. At a height of 182 the
  // box becomes 182 - 35 = 147 high.
  resizeEvent(nullptr);
  return true;
}

void CSubDlgConditionFormula::resizeEvent(QResizeEvent*) {
  if (m_paramBox != nullptr) m_paramBox->setGeometry(10, 25, 230, std::max(40, height() - 35));
}

void CSubDlgConditionFormula::ClearParamRows() {
  // The spin buttons (holding copies of the release function) go with their rows.
  DestroyRowControls(m_rows);
  // -1 stands for no rows. The ids start over too, so a rebuilt set of rows carries the same
  // object names as before.
  m_lastBottom = -1;
  m_nextId = kFormulaFirstControlId;
}

// A row takes three ids in the order label, edit, spin, so the second row starts three above the
// first. The edit has its text before textChanged is connected, so adding a row does not call the
// host; ShowConditionFormula does that once at the end.
int CSubDlgConditionFormula::AddParamRow(const std::string& name, int value) {
  FormulaRowGeometry g = Generator_FormulaRow(static_cast<int>(m_rows.size()));
  g.labelId = m_nextId++;
  g.editId = m_nextId++;
  g.spinId = m_nextId++;
  Row row{nullptr, nullptr, nullptr, static_cast<double>(value)};
  MakeRowControls(row, this, *m_font, name, value, g.label, g.edit);
  row.label->setObjectName(QString("control%1").arg(g.labelId));
  row.edit->setObjectName(QString("control%1").arg(g.editId));
  row.spin->setObjectName(QString("control%1").arg(g.spinId));
  row.spin->m_fnReleased = m_fnSpinReleased;
  // The edit pointer is captured, not the row's address, because push_back may move the rows; the
  // handler then searches for the row.
  QLineEdit* edit = row.edit;
  connect(edit, &QLineEdit::textChanged, this, [this, edit] {
    if (!m_host.setOptionParam) return;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
      if (m_rows[i].edit == edit) RecalcFromRow(i);
  });
  m_rows.push_back(row);
  m_lastBottom = g.bottom;
  return g.bottom;
}

// Sends one row's value to the host under the name shown in its label, so the label must keep the
// exact parameter name. A text without a leading number leaves the host and both result texts
// untouched and says so in the tooltip.
void CSubDlgConditionFormula::RecalcFromRow(std::size_t index) {
  if (index >= m_rows.size() || !m_host.setOptionParam) return;
  Row& row = m_rows[index];
  double value = 0;
  if (!Generator_LeadingNumber(row.edit->text().toStdString(), value)) {
    // Retyping: the last good value stays in force until a number is typed.
    row.edit->setToolTip(QString::fromUtf8("参数值须为数字，仍按 %1 计算").arg(row.lastGood));
    return;
  }
  row.edit->setToolTip({});
  row.lastGood = value;
  OptionParam param;
  param.szName = row.label->text().toStdString();
  param.dValue = value;
  // The value is applied first, so the explanation read next is asked for after the change.
  SetResultText(m_host.setOptionParam(param));
  if (m_host.optionDetail) SetExplainText(m_host.optionDetail());
}

void CSubDlgConditionFormula::SetResultText(const std::string& text) {
  if (m_result != nullptr) m_result->setText(Q(text));
}

void CSubDlgConditionFormula::SetExplainText(const std::string& text) {
  if (m_explain != nullptr) m_explain->setText(Q(text));
}

QWidget* CSubDlgConditionFormula::Control(int id) const {
  if (id == 1051) return m_result;
  if (id == 1052) return m_explain;
  return findChild<QWidget*>(QString("control%1").arg(id));
}

// --- the parameter panel ---
CDlgFuncParam::CDlgFuncParam(QWidget* parent, Send send)
    : CGeneratorPanel(parent, "CDlgFuncParam", std::move(send)),
      m_pScroll(new ScrollHelperPanel(this)),
      m_font(PanelFont()) {
  m_pScroll->setObjectName("paramScroll");
}

CDlgFuncParam::~CDlgFuncParam() { ClearParamRows(); }

void CDlgFuncParam::keyPressEvent(QKeyEvent* event) {
  // Enter in a value edit does nothing (the panel never closes on it).
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  CGeneratorPanel::keyPressEvent(event);
}

void CDlgFuncParam::resizeEvent(QResizeEvent* event) {
  CGeneratorPanel::resizeEvent(event);
  m_pScroll->setGeometry(0, 0, width(), height());
}

void CDlgFuncParam::ClearParamRows() {
  DestroyRowControls(m_rows);
  m_rowCount = 0;
}

void CDlgFuncParam::DeleteCaption() {
  delete m_pCaption;
  m_pCaption = nullptr;
}

int CDlgFuncParam::AddParamRow(const std::string& name, int value) {
  QWidget* contents = m_pScroll->contents();
  const ParamRowGeometry g = Generator_ParamRow(m_rowCount);
  ParamRow row{};
  MakeRowControls(row, contents, *m_font, name, value, g.label, g.edit);
  m_rows.push_back(row);
  ++m_rowCount;
  return g.bottom;
}

// Rebuilds the rows for a new set of parameters. An empty set clears the caption and rows and
// returns false, without moving the panel. Otherwise the panel is stretched to its parent's lower
// edge.
bool CDlgFuncParam::ShowParams(const std::string& name, const std::vector<IndicatorParamValue>& params) {
  m_pScroll->setGeometry(0, 0, width(), height());
  if (m_pCaption == nullptr) {
    m_pCaption = new QLabel(m_pScroll->contents());
    m_pCaption->setObjectName("caption100");
    m_pCaption->setFont(*m_font);
    m_pCaption->setGeometry(R(kParamCaptionRect));
    m_pCaption->show();
  }
  ClearParamRows();
  m_pScroll->helper().ScrollToOrigin();
  if (params.empty()) {
    m_pCaption->setText({});
    m_params.clear();
    m_pScroll->SetDisplaySize(0, 0);
    return false;
  }
  m_pCaption->setText(Q(name + kParamCaptionSuffix));
  m_params = params;
  int bottom = 0;
  // Ends with the last row's bottom, which decides about scrolling: in contents 300 high, a bottom
  // of 320 asks for a display height of at least 330.
  for (const IndicatorParamValue& p : params) bottom = AddParamRow(p.name, p.value);
  if (bottom < m_pScroll->contents()->height())
    m_pScroll->SetDisplaySize(0, 0);
  else
    m_pScroll->SetDisplaySize(m_displayWidth, std::max(m_displayHeight, bottom + 10));
  // The place of the first showing, kept for every later one.
  if (QWidget* parent = parentWidget()) {
    // The right edge is kept while the left goes to 0: a panel at x 20, top 40 and width 300 in a
    // parent 500 high becomes (0, 40, 320, 460). Top and right are stored once, so later moves of
    // the panel do not shift its place.
    if (!m_placed) {
      m_placed = true;
      m_placeTop = geometry().top();
      m_placeRight = geometry().x() + geometry().width();
    }
    setGeometry(0, m_placeTop, m_placeRight, std::max(0, parent->height() - m_placeTop));
    m_pScroll->setGeometry(0, 0, width(), height());
  }
  return true;
}

// Reads the edits as they stand now, not m_params, in the order of the rows.
void CDlgFuncParam::GetParams(std::vector<IndicatorParamValue>& list) const {
  list.clear();
  for (const ParamRow& row : m_rows)
    list.push_back({row.label->text().toStdString(), Generator_LeadingInt(row.edit->text().toStdString())});
}

// --- the picking panel ---
CDlgSetPolicyCondition::CDlgSetPolicyCondition(QWidget* parent, Send send, ConditionFormulaHost host)
    : CGeneratorPanel(parent, "CDlgSetPolicyCondition", std::move(send)),
      m_host(std::move(host)),
      m_pScroll(new ScrollHelperPanel(this)),
      m_font(PanelFont()) {
  m_pScroll->setObjectName("pickingScroll");
  QWidget* contents = Contents();
  for (const PickingControl& c : Generator_CommandButtons()) {
    CPublicRectButton* b = ImageButton(contents, c);
    m_controls.Keep(c.id, b);
    connect(b, &QAbstractButton::clicked, this, [this, id = c.id] { OnControl(id); });
  }
  CreateConditionControls();
}

// The sub-dialog belongs both to this pointer and to its Qt parent. Deleting it here, while the
// parent still lives, takes it off the parent's child list, so Qt does not delete it a second
// time.
CDlgSetPolicyCondition::~CDlgSetPolicyCondition() {
  m_pFormulaDlg.reset();
}

void CDlgSetPolicyCondition::resizeEvent(QResizeEvent* event) {
  CGeneratorPanel::resizeEvent(event);
  m_pScroll->setGeometry(0, 0, width(), height());
}

QWidget* CDlgSetPolicyCondition::Contents() const { return m_pScroll->contents(); }

void CDlgSetPolicyCondition::CreateConditionControls() {
  QWidget* contents = Contents();
  for (const PickingControl& c : Generator_OperandControls()) {
    if (c.id == kGenCombinationBox) {
      if (Control(c.id) != nullptr) continue;
      auto* box = new QGroupBox(Q(c.text), contents);
      box->setFont(*m_font);
      box->setGeometry(R(c.rect));
      box->lower();
      m_controls.Keep(c.id, box);
      continue;
    }
    if (c.style != 0) {
      CPublicRectButton* b = ImageButton(contents, c);
      m_controls.Keep(c.id, b);
      connect(b, &QAbstractButton::clicked, this, [this, id = c.id] { OnControl(id); });
      continue;
    }
    auto* box = new QComboBox(contents);
    box->setFont(*m_font);
    box->setGeometry(R(c.rect));
    box->setObjectName(QString("box%1").arg(c.id));
    m_controls.Keep(c.id, box);
    if (c.id == kGenLeftOperand) m_cbLeft = box;
    if (c.id == kGenOperator) m_cbOperator = box;
    if (c.id == kGenRightOperand) {
      m_cbRight = box;
      box->setEditable(true);
    }
    // activated fires on a user's choice alone, so filling the boxes in FillOperandLists posts no
    // commands.
    connect(box, &QComboBox::activated, this, [this, id = c.id] { OnControl(id); });
  }
}

// The choices are copied into the command now, because it is handled later and the controls may
// have changed by then. 向上 and 向下 use no right operand: its box is emptied and disabled, and
// Picked passes the disabled state on.
void CDlgSetPolicyCondition::OnControl(int id) {
  GeneratorCommand command;
  command.code = id;
  if (id == kGenOperator) {
    const std::string op = m_cbOperator->currentText().toStdString();
    if (op == "向上" || op == "向下") {
      m_cbRight->setEditText({});
      m_cbRight->setEnabled(false);
    } else {
      m_cbRight->setEnabled(true);
    }
  }
  // These range tests need the ids of the four add commands, and of the four quick commands, to
  // lie together between the named ends.
  if (id >= kGenAddOpenLong && id <= kGenAddCloseShort) command.picked = Picked();
  if (id >= kGenQuickOpenLong && id <= kGenQuickCloseShort) {
    GetCheckedOpenLongQuick(command.quick[0]);
    GetCheckedOpenShortQuick(command.quick[1]);
  }
  PostCommand(std::move(command));
}

GeneratorPickedCondition CDlgSetPolicyCondition::Picked() const {
  return {m_cbLeft->currentText().toStdString(), m_cbOperator->currentText().toStdString(),
          m_cbRight->currentText().toStdString(), m_cbRight->isEnabled()};
}

void CDlgSetPolicyCondition::FillOperandLists(const std::vector<std::string>& left,
                                              const std::vector<std::string>& right,
                                              const std::vector<std::string>& operators) {
  for (QComboBox* box : {m_cbLeft, m_cbRight, m_cbOperator}) box->clear();
  m_cbRight->setEnabled(true);
  // With one list empty no condition can be put together, so the three boxes stay empty.
  if (left.empty() || right.empty() || operators.empty()) return;
  const auto fill = [](QComboBox* box, const std::vector<std::string>& texts) {
    for (const std::string& t : texts) box->addItem(Q(t));
    box->setCurrentIndex(0);
  };
  fill(m_cbLeft, left);
  fill(m_cbRight, right);
  fill(m_cbOperator, operators);
}

void CDlgSetPolicyCondition::ScrollToTop() {
  m_pScroll->helper().ScrollToOrigin();
}

// Replaces the earlier quick choices with those of the two groups. A check box's caption is the
// condition itself: the GetChecked methods return it as the picked text, so it must not be
// shortened for display.
void CDlgSetPolicyCondition::BuildQuickSelection(const std::vector<std::string>& group1,
                                                 const std::vector<std::string>& group2) {
  ScrollToTop();
  ClearQuickButtons();
  ClearOpenLongQuick();
  ClearOpenShortQuick();
  const QuickSelectionLayout l = Generator_QuickSelectionLayout(group1, group2);
  QWidget* contents = Contents();
  const auto boxes = [&](const std::vector<PickingControl>& list, std::vector<QCheckBox*>& out) {
    for (const PickingControl& c : list) {
      auto* box = new QCheckBox(Q(c.text), contents);
      box->setObjectName(QString("quick%1").arg(c.id));
      box->setFont(*m_font);
      box->setGeometry(R(c.rect));
      box->setToolTip(Q(c.text));
      box->show();
      connect(box, &QCheckBox::clicked, this, [this, id = c.id] { OnControl(id); });
      out.push_back(box);
    }
  };
  boxes(l.openLong, m_quickOpenLong);
  boxes(l.openShort, m_quickOpenShort);
  for (const PickingControl& c : l.extra) {
    if (c.style != 0) {
      CPublicRectButton* b = ImageButton(contents, c);
      connect(b, &QAbstractButton::clicked, this, [this, id = c.id] { OnControl(id); });
      m_quickExtra.push_back(b);
    } else {
      auto* box = new QGroupBox(Q(c.text), contents);
      box->setObjectName(QString("quickGroup%1").arg(c.id));
      box->setFont(*m_font);
      box->setGeometry(R(c.rect));
      box->show();
      box->lower();
      m_quickExtra.push_back(box);
    }
  }
  m_pScroll->SetDisplaySize(0, l.scrollHeight);
}

void CDlgSetPolicyCondition::GetCheckedOpenLongQuick(std::vector<std::string>& list) const {
  list.clear();
  for (const QCheckBox* b : m_quickOpenLong)
    if (b->isChecked()) list.push_back(b->text().toStdString());
}

void CDlgSetPolicyCondition::GetCheckedOpenShortQuick(std::vector<std::string>& list) const {
  list.clear();
  for (const QCheckBox* b : m_quickOpenShort)
    if (b->isChecked()) list.push_back(b->text().toStdString());
}

// deleteLater lets a control finish a signal it may still be in, and hide takes it off the screen
// until then. The two methods below work alike.
void CDlgSetPolicyCondition::ClearQuickButtons() {
  for (QWidget* w : m_quickExtra) w->deleteLater(), w->hide();
  m_quickExtra.clear();
}

void CDlgSetPolicyCondition::ClearOpenLongQuick() {
  for (QCheckBox* b : m_quickOpenLong) b->deleteLater(), b->hide();
  m_quickOpenLong.clear();
}

void CDlgSetPolicyCondition::ClearOpenShortQuick() {
  for (QCheckBox* b : m_quickOpenShort) b->deleteLater(), b->hide();
  m_quickOpenShort.clear();
}

int CDlgSetPolicyCondition::ShowConditionFormula(const std::vector<OptionParam>& params) {
  ScrollToTop();
  if (!m_pFormulaDlg) {
    // Kept in a local until CreateInPanel succeeds, so a failure leaves m_pFormulaDlg empty.
    auto dialog = std::make_unique<CSubDlgConditionFormula>(m_host);
    if (!dialog->CreateInPanel(Contents())) return 0;
    m_pFormulaDlg = std::move(dialog);
  }
  m_pFormulaDlg->ClearParamRows();
  for (const OptionParam& p : params) {
    // Converting a double outside int's range is undefined, so it is clamped first: 1e12 becomes
    // 2147483647, and infinity or NaN becomes 0. The cast then drops the fraction, 2.7 giving 2.
    const double v = std::isfinite(p.dValue) ? std::clamp(p.dValue, -2147483648.0, 2147483647.0) : 0.0;
    m_pFormulaDlg->AddParamRow(p.szName, static_cast<int>(v));
  }
  // Fills the result texts for the new rows; without rows the labels keep what they showed.
  if (!m_pFormulaDlg->Rows().empty()) m_pFormulaDlg->RecalcFromRow(0);
  const GeneratorRect at = Generator_FormulaDialogRect(kFormulaDialogWidth, kFormulaDialogHeight,
                                                       m_pFormulaDlg->Rows().empty() ? -1 : m_pFormulaDlg->LastBottom());
  m_pFormulaDlg->setGeometry(R(at));
  m_pFormulaDlg->show();
  m_pScroll->SetDisplaySize(0, at.bottom + 2);
  return 1;
}

int CDlgSetPolicyCondition::CloseConditionFormula() {
  if (!m_pFormulaDlg) return 0;
  m_pFormulaDlg.reset();
  return 1;
}

void CDlgSetPolicyCondition::UseFormulaLayout() {
  const int ids[4] = {kGenAddOpenLong, kGenAddCloseLong, kGenAddOpenShort, kGenAddCloseShort};
  // Both sets of places are worked out once, before a button is moved. Working them out again
  // later would start from the moved buttons and lose the operand layout.
  if (m_operandRects.empty() && m_formulaRects.empty()) {
    const int newLeft = Control(kGenNewStrategy)->geometry().x();
    const int firstLeft = Control(kGenAddOpenLong)->geometry().x();
    for (const int id : ids) {
      const GeneratorRect r = G(Control(id)->geometry());
      m_operandRects.push_back(r);
      m_formulaRects.push_back(Generator_FormulaLayoutRect(r, newLeft, firstLeft));
    }
  }
  for (int i = 0; i < 4; ++i) Control(ids[i])->setGeometry(R(m_formulaRects[i]));
}

void CDlgSetPolicyCondition::UseOperandLayout() {
  // Nothing stored means the buttons have not been moved yet.
  if (m_operandRects.empty()) return;
  const int ids[4] = {kGenAddOpenLong, kGenAddCloseLong, kGenAddOpenShort, kGenAddCloseShort};
  for (int i = 0; i < 4; ++i) Control(ids[i])->setGeometry(R(m_operandRects[i]));
}

void CDlgSetPolicyCondition::ShowConditionControls(bool show) {
  for (const int id : {kGenLeftOperand, kGenOperator, kGenRightOperand, kGenAddOpenLong, kGenAddOpenShort,
                       kGenAddCloseLong, kGenAddCloseShort, kGenCombinationBox})
    Control(id)->setVisible(show);
}

// Unlike ShowConditionControls, leaves the four add buttons as they are.
void CDlgSetPolicyCondition::ShowOperandBoxes(bool show) {
  for (const int id : {kGenLeftOperand, kGenOperator, kGenRightOperand, kGenCombinationBox})
    Control(id)->setVisible(show);
}

// The commands are greyed, but the condition controls are hidden altogether. Enabling shows the
// operand boxes again too, even after ShowOperandBoxes(false).
void CDlgSetPolicyCondition::EnableStrategyCommands(bool enable) {
  for (const int id : {kGenSave, kGenSaveCompile, kGenPreview, kGenBacktest, kGenEvaluationRecords})
    if (QWidget* w = Control(id)) w->setEnabled(enable);
  ShowConditionControls(enable);
}
