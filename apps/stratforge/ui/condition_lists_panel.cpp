/*
 * Shows the generator's time settings, stop rules and conditions in six lists and turns clicks on
 * them into commands for the window. A list pulls its texts from the generator on Reload, and a
 * right-click choice leaves through the panel's SendCommand as a code with a text. The add buttons
 * run m_flows, which reaches back through ConditionListsHost to open a dialog or read rows. A
 * dialog takes over m_preset and m_bModify when first shown, so both must be set before exec.
 */
#include "condition_lists_panel.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include "controls/public_dlg.h"
#include "stratforge/logic/condition_flows.h"
#include "stratforge/logic/condition_picking.h"
#include "ui/prompt.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// By index: 开多, 平多, 开空, 平空, 时间设置, 止盈止损设置; their ids and labels.
constexpr const char* kNames[6] = {"开多条件", "平多条件", "开空条件", "平空条件", "时间设置", "止盈止损设置"};
// Entry i here and in kLabelIds, kLabels and kNames describes the same list, so a new order must
// be made in all four and in kIndexOfList. Entry 2 is list 1034 with label 1057, 开空条件.
constexpr int kListIds[6] = {1035, 1033, 1034, 1032, 1037, 1036};
constexpr int kLabelIds[6] = {1056, 1058, 1057, 1059, 1054, 1055};
constexpr const char* kLabels[6] = {"开多条件", "平多条件", "开空条件", "平空条件", "时间设置", "止盈止损"};
// Refresh lists (0 time, 1 stop, 2 开多, 3 开空, 4 平多, 5 平空) to the indexes above.
constexpr int kIndexOfList[6] = {4, 5, 0, 2, 1, 3};

// 09:30:00 gives 9 * 3600 + 30 * 60 = 34200; TimeOf turns 34200 back with / 3600 = 9, / 60 % 60 =
// 30 and % 60 = 0.
int SecondsOf(const QTime& t) { return t.hour() * 3600 + t.minute() * 60 + t.second(); }
QTime TimeOf(TimeValue v) {
  if (v == 0) return QTime(0, 0, 0);
  const int s = Time_GetSecondsOfDay(v);
  return QTime(s / 3600, s / 60 % 60, s % 60);
}

}  // namespace

// --- the list ---
CListCtrlPopupMenu::CListCtrlPopupMenu(QWidget* parent, const std::string& listName, int menu, Send send)
    : QTableWidget(0, 2, parent), m_rows(listName, menu), m_send(std::move(send)) {
  setHorizontalHeaderLabels({QString::fromUtf8("序号"), QString::fromUtf8("条件")});
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  setColumnWidth(0, 40);
  setColumnWidth(1, 325);
  verticalHeader()->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setObjectName(Q(listName));
}

// Rebuilds the table from nothing; going to zero rows first deletes the old items. Afterwards
// table row i shows m_rows.Texts()[i], and SelectedTexts depends on that match, so the two must
// not be changed apart.
void CListCtrlPopupMenu::Reload() {
  m_rows.Reload();
  setRowCount(0);
  const std::vector<std::string>& texts = m_rows.Texts();
  setRowCount(static_cast<int>(texts.size()));
  for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
    auto* number = new QTableWidgetItem(Q(ConditionListRows::Number(i)));
    number->setTextAlignment(Qt::AlignCenter);
    auto* text = new QTableWidgetItem(Q(texts[i]));
    text->setTextAlignment(Qt::AlignCenter);
    setItem(i, 0, number);
    setItem(i, 1, text);
  }
}

std::vector<std::string> CListCtrlPopupMenu::SelectedTexts() const {
  std::vector<std::string> out;
  for (const QModelIndex& index : selectionModel()->selectedRows())
    if (index.row() < static_cast<int>(m_rows.Texts().size())) out.push_back(m_rows.Texts()[index.row()]);
  return out;
}

// False means m_rows refused a menu for this row. A command that yields nothing to send still
// returns true, because the row did have its menu.
bool CListCtrlPopupMenu::ChooseFromMenu(int row, int command) {
  if (!m_rows.RightClick(row)) return false;
  std::intptr_t code = 0;
  std::string text;
  if (m_rows.MenuCommand(command, code, text) && m_send) m_send(code, text);
  return true;
}

void CListCtrlPopupMenu::contextMenuEvent(QContextMenuEvent* event) {
  const int row = rowAt(viewport()->mapFrom(this, event->pos()).y());
  if (!m_rows.RightClick(row)) return;
  QMenu menu(this);
  for (const ListMenuItem& item : Generator_ListMenuItems(m_rows.Menu()))
    menu.addAction(QString::fromUtf8(item.text))->setData(item.command);
  // exec runs its own event loop, so the list may have been reloaded by the time it returns;
  // ChooseFromMenu puts the row to m_rows again. Null means the menu was dismissed.
  const QAction* chosen = menu.exec(event->globalPos());
  if (chosen == nullptr) return;
  ChooseFromMenu(row, chosen->data().toInt());
}

// --- the trading-time dialog ---
CPolicyTimeSetDlg::CPolicyTimeSetDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CPolicyTimeSetDlg");
  setWindowTitle(QString::fromUtf8("时间设置"));
  setFixedSize(376, 246);
  // Pickers are numbered 8601 + 2 * row + k and stored in that order: row 3, k 1 is picker 8608 at
  // m_pickers[7]. Entries 0 to 5 are the no-trade periods, 6 to 9 the clearing times. Init and
  // OnOK use the same entry number for At, so the order of creation matters.
  for (int row = 0; row < 5; ++row) {
    const int y = 15 + row * 34;
    auto* label = new QLabel(QString::fromUtf8(row < 3 ? "不交易时段" : "清仓时间"), this);
    label->setGeometry(15, y, 80, 24);
    for (int k = 0; k < 2; ++k) {
      auto* picker = new QTimeEdit(this);
      picker->setDisplayFormat("HH:mm:ss");
      picker->setAlignment(Qt::AlignRight);
      picker->setObjectName(QString("picker%1").arg(8601 + 2 * row + k));
      picker->setGeometry(k == 0 ? 100 : 240, y, 120, 24);
      m_pickers.push_back(picker);
    }
    auto* to = new QLabel(QString::fromUtf8("至"), this);
    to->setGeometry(225, y, 15, 24);
  }
  auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
  ok->setObjectName("button1");
  ok->setGeometry(180, 200, 85, 28);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
  cancel->setObjectName("button2");
  cancel->setGeometry(275, 200, 85, 28);
  connect(ok, &QPushButton::clicked, this, &CPolicyTimeSetDlg::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QTimeEdit* CPolicyTimeSetDlg::Picker(int id) const {
  const int i = id - 8601;
  return i >= 0 && i < 10 ? m_pickers[i] : nullptr;
}

// The preset is taken over once, so showing the dialog again keeps what the user entered. Values
// from an earlier direct call of Init stay as well.
void CPolicyTimeSetDlg::showEvent(QShowEvent* event) {
  if (!m_initialised) Init();
  QDialog::showEvent(event);
}

void CPolicyTimeSetDlg::Init() {
  m_initialised = true;
  for (QTimeEdit* p : m_pickers) p->setTime(QTime(0, 0, 0));
  if (!m_bModify) return;
  findChild<QPushButton*>("button1")->setText(QString::fromUtf8("修改"));
  for (int i = 0; i < 10; ++i) {
    m_pickers[i]->setTime(TimeOf(m_preset.At(i)));
    // A stored text that is no time is shown as it is until the time is changed.
    const std::string& bad = m_preset.unparsed[static_cast<std::size_t>(i)];
    if (!bad.empty()) {
      // Qt shows the special value text while a picker stands at its minimum. With minimum and
      // time both at 00:00:00 the stored text appears instead of a time, and gives way once
      // another time is set.
      m_pickers[i]->setMinimumTime(QTime(0, 0, 0));
      m_pickers[i]->setTime(QTime(0, 0, 0));
      m_pickers[i]->setSpecialValueText(QString::fromStdString(bad));
      m_pickers[i]->setToolTip(QString::fromUtf8("保存的时间无法识别：") + QString::fromStdString(bad));
    }
  }
}

// Runs for the button and for Enter; a failed check shows its message and leaves the dialog open.
// m_result is written before the last check, so it may hold a refused setting and should be read
// after acceptance only.
void CPolicyTimeSetDlg::OnOK() {
  // A stored text that is no time and was not replaced: refused with its row's message.
  for (int i = 0; i < 10; ++i) {
    // Outside modify mode Init sets no special text, so m_preset.unparsed blocks nothing there. In
    // modify mode an entry blocks while its picker still stands at the minimum that shows the bad
    // text.
    if (m_preset.unparsed[static_cast<std::size_t>(i)].empty() || m_pickers[i]->specialValueText().isEmpty() ||
        m_pickers[i]->time() != m_pickers[i]->minimumTime())
      continue;
    Prompt_MessageBox(this, i < 6 ? kNoTradeFault : kClearFault, "时间设置", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Midnight is read once, so the ten values rest on the same day even if the clock passes
  // midnight during the loop.
  const TimeValue midnight = Time_GetDayStart(Time_GetNow());
  PolicyTimeSetting r;
  for (int i = 0; i < 10; ++i) r.At(i) = Generator_PickerValue(midnight, SecondsOf(m_pickers[i]->time()));
  m_result = r;
  const std::string problem = Generator_TimeSettingProblem(r);
  if (!problem.empty()) {
    Prompt_MessageBox(this, problem, "时间设置", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  accept();
}

void CPolicyTimeSetDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return;  // swallowed
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnOK();
    return;
  }
  QDialog::keyPressEvent(event);
}

// --- the stop-rule dialog ---
CProfitLossSetDlg::CProfitLossSetDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CProfitLossSetDlg");
  setWindowTitle(QString::fromUtf8("止盈止损设置"));
  setFixedSize(346, 300);
  // The rows follow the order of StopRule: SelectRule finds a radio as 8665 + rule, so the radio
  // ids must stay consecutive. The stepped rule's second edit, 8659, is made after the loop.
  const struct {
    int radio, edit, unit;
    const char* text;
  } rows[] = {{8665, 8653, 8654, "固定止盈：盈利"},
              {8666, 8655, 8656, "固定止损：亏损"},
              {8667, 8657, 8658, "移动平仓：回撤"},
              {8668, 8669, 8663, "梯级平仓：启动跳数"}};
  int y = 15;
  for (const auto& r : rows) {
    auto* radio = new QRadioButton(QString::fromUtf8(r.text), this);
    radio->setObjectName(QString("radio%1").arg(r.radio));
    radio->setGeometry(15, y, 150, 24);
    auto* edit = new QLineEdit("0", this);
    edit->setObjectName(QString("edit%1").arg(r.edit));
    edit->setGeometry(170, y, 70, 24);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    auto* unit = new QLabel(QString::fromUtf8(kTickUnit), this);
    unit->setObjectName(QString("static%1").arg(r.unit));
    unit->setGeometry(245, y, 20, 24);
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      if (on) SelectRule(Selected());
    });
    if (r.edit != 8669) edit->installEventFilter(this);
    y += 32;
  }
  auto* stepLabel = new QLabel(QString::fromUtf8("梯级"), this);
  stepLabel->setObjectName("static8670");
  stepLabel->setGeometry(40, y, 40, 24);
  auto* step = new QLineEdit("0", this);
  step->setObjectName("edit8659");
  step->setGeometry(170, y, 70, 24);
  auto* stepUnit = new QLabel(QString::fromUtf8(kTickUnit), this);
  stepUnit->setObjectName("static8660");
  stepUnit->setGeometry(245, y, 20, 24);
  y += 34;
  auto* note = new QLabel(QString::fromUtf8("注意：如果不设置相关的止盈止损请把值设置为0即可"), this);
  note->setGeometry(15, y, 320, 20);
  y += 24;
  auto* help = new QLabel(QString::fromUtf8("盈亏跳数：例如螺纹期货（每跳1点，每点价格10元）。若设置止盈100跳，"
                                            "盈利  = 止盈跳数*每跳点数*每点价格 = 100*1*10 = 1000元"),
                          this);
  help->setObjectName("static8661");
  help->setWordWrap(true);
  help->setFrameShape(QFrame::Box);
  help->setGeometry(15, y, 316, 56);
  auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
  ok->setObjectName("button1");
  ok->setGeometry(246, 262, 85, 28);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CProfitLossSetDlg::OnOK);
}

QRadioButton* CProfitLossSetDlg::Radio(int id) const { return findChild<QRadioButton*>(QString("radio%1").arg(id)); }
QLineEdit* CProfitLossSetDlg::Edit(int id) const { return findChild<QLineEdit*>(QString("edit%1").arg(id)); }

// With no radio checked this answers kStepped; Init chooses a rule before the dialog is shown, so
// that case does not arise there.
StopRule CProfitLossSetDlg::Selected() const {
  if (Radio(8665)->isChecked()) return kFixedProfit;
  if (Radio(8666)->isChecked()) return kFixedLoss;
  if (Radio(8667)->isChecked()) return kTrailing;
  return kStepped;
}

// If the check changes, toggled calls this method again with the same rule; the radio is then
// already checked, no further signal comes and the nesting ends. The stepped rule opens two edits,
// the others one.
void CProfitLossSetDlg::SelectRule(StopRule rule) {
  Radio(8665 + rule)->setChecked(true);
  Edit(8653)->setEnabled(rule == kFixedProfit);
  Edit(8655)->setEnabled(rule == kFixedLoss);
  Edit(8657)->setEnabled(rule == kTrailing);
  Edit(8659)->setEnabled(rule == kStepped);
  Edit(8669)->setEnabled(rule == kStepped);
}

void CProfitLossSetDlg::showEvent(QShowEvent* event) {
  if (!m_initialised) Init();
  QDialog::showEvent(event);
}

// A new rule starts as trailing with zeros. In modify mode all five stored numbers are filled in,
// also in the disabled edits, so changing the rule brings them into use.
void CProfitLossSetDlg::Init() {
  m_initialised = true;
  m_strUnit = kTickUnit;
  for (const int id : {8653, 8655, 8657, 8659, 8669}) Edit(id)->setText("0");
  SelectRule(kTrailing);
  if (!m_bModify) return;
  findChild<QPushButton*>("button1")->setText(QString::fromUtf8("修改"));
  SelectRule(Generator_PresetRule(m_preset));
  Edit(8653)->setText(QString::number(m_preset.nFixedProfit));
  Edit(8655)->setText(QString::number(m_preset.nFixedLoss));
  Edit(8657)->setText(QString::number(m_preset.nTrailingDrawdown));
  Edit(8659)->setText(QString::number(m_preset.nStepSize));
  Edit(8669)->setText(QString::number(m_preset.nStepStartTicks));
}

void CProfitLossSetDlg::OnOK() {
  const StopRule rule = Selected();
  // The stepped rule also ends at 8657 here; its own numbers travel in the two further arguments,
  // 8659 for the step and 8669 for the start.
  const int valueEdit = rule == kFixedProfit ? 8653 : (rule == kFixedLoss ? 8655 : 8657);
  const std::string problem =
      Generator_ReadStopRule(rule, Edit(valueEdit)->text().toStdString(), Edit(8659)->text().toStdString(),
                             Edit(8669)->text().toStdString(), m_result);
  if (!problem.empty()) {
    Prompt_MessageBox(this, problem, "止盈止损设置", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  accept();
}

// Takes typing in the first three edits away from Qt: Generator_StopEditKey applies the key to a
// copy of the text, which is written back whole. It is not told the caret position, and setText
// leaves the caret at the end.
bool CProfitLossSetDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit == nullptr || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape ||
      key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
    return false;  // the dialog's keys
  std::string text = edit->text().toStdString();
  // Arrow keys carry no text and give '\0', as does a character outside Latin-1, so neither
  // changes the edit. Control combinations are refused below, which keeps Ctrl+V from pasting past
  // the key check.
  const char typed = key->key() == Qt::Key_Backspace ? '\b'
                     : key->text().size() == 1       ? key->text().at(0).toLatin1()
                                                     : '\0';
  if (typed != '\0' && (key->modifiers() & Qt::ControlModifier) == 0 && Generator_StopEditKey(text, typed))
    edit->setText(QString::fromStdString(text));
  return true;  // every other key refused
}

void CProfitLossSetDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnOK();
    return;
  }
  QDialog::keyPressEvent(event);
}

// --- the panel ---
CDlgPreviewCondition::CDlgPreviewCondition(QWidget* parent, Send send, AUTO_CREAT_INDICATOR::AutoCreatIndicator& generator)
    : CGeneratorPanel(parent, "CDlgPreviewCondition", std::move(send)),
      m_generator(generator),
      m_flows(generator, *this, [] { return Time_GetDayStart(Time_GetNow()); }) {
  for (int i = 0; i < 6; ++i) {
    auto* label = new QLabel(QString::fromUtf8(kLabels[i]), this);
    m_controls.Keep(kLabelIds[i], label);
    auto* list = new CListCtrlPopupMenu(this, kNames[i], i >= 4 ? kMenuTimeStop : kMenuCondition,
                                        [this](std::intptr_t code, const std::string& text) { SendCommand(code, text); });
    // Times and stop rules have getters of their own; the four condition kinds are looked up by
    // list name, so kNames must match what the generator expects.
    list->SetItemSource([this, i](const std::string& name) {
      std::vector<std::string> out;
      if (i == 4) return m_generator.TimeFilters();
      if (i == 5) return m_generator.ProfitLosses();
      m_generator.GetConditionList(name, out);
      return out;
    });
    m_lists[i] = list;
    m_controls.Keep(kListIds[i], list);
  }
  const PickingControl buttons[2] = {{1000, {}, "添加时间设置", 7}, {1001, {}, "添加止盈止损", 7}};
  for (const PickingControl& c : buttons) {
    auto* b = new CPublicRectButton(this, c.id, ControlVariant::StrategyGenerator);
    // Named apart from the picking panel's buttons of the same ids.
    b->setObjectName(c.id == 1000 ? "addTimeSetting" : "addProfitLoss");
    b->SetStyle(7, 0, 0, c.text, 1, 100, 22, 0, 0);
    b->setText(Q(c.text));
    b->setFocusPolicy(Qt::NoFocus);
    b->show();
    m_controls.Keep(c.id, b);
  }
  connect(static_cast<QAbstractButton*>(Control(1000)), &QAbstractButton::clicked, this, [this] { OnAddTimeSetting(); });
  connect(static_cast<QAbstractButton*>(Control(1001)), &QAbstractButton::clicked, this, [this] { OnAddProfitLoss(); });
  auto* sameShort = new QCheckBox(QString::fromUtf8("和开空条件一致"), this);
  auto* sameLong = new QCheckBox(QString::fromUtf8("和开多条件一致"), this);
  sameShort->hide();
  sameLong->hide();
  m_controls.Keep(1009, sameShort);
  m_controls.Keep(1010, sameLong);
  // Box 1009 acts on list 1 (平多条件) and box 1010 on list 3 (平空条件): the closing list is cleared and
  // locked, not the opening list named on the box.
  connect(sameShort, &QCheckBox::toggled, this,
          [this, sameShort] { Mirror(sameShort, m_lists[1], "平多条件将会和开空条件保持一致"); });
  connect(sameLong, &QCheckBox::toggled, this,
          [this, sameLong] { Mirror(sameLong, m_lists[3], "平空条件将会和开多条件保持一致"); });
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::VLine);
  divider->setFrameShadow(QFrame::Sunken);
  m_controls.Keep(1060, divider);
  // The preset and the mode go in before exec, because the first showing reads them. result is
  // written on acceptance alone, so a cancelled dialog leaves the caller's value as it was.
  m_timeDialog = [this](const PolicyTimeSetting& preset, bool modify, PolicyTimeSetting& result) {
    CPolicyTimeSetDlg dlg(this);
    dlg.m_preset = preset;
    dlg.m_bModify = modify;
    if (dlg.exec() != QDialog::Accepted) return false;
    result = dlg.m_result;
    return true;
  };
  m_stopDialog = [this](const ProfitLossSetting& preset, bool modify, ProfitLossSetting& result) {
    CProfitLossSetDlg dlg(this);
    dlg.m_preset = preset;
    dlg.m_bModify = modify;
    if (dlg.exec() != QDialog::Accepted) return false;
    result = dlg.m_result;
    return true;
  };
  LayoutLists();
}

// Ticking asks first. On consent the clear command runs before the reload, since the other order
// would leave the old rows on screen, and then the list is locked. Unticking unlocks it but does
// not bring the cleared entries back.
void CDlgPreviewCondition::Mirror(QCheckBox* box, CListCtrlPopupMenu* list, const char* question) {
  if (!box->isChecked()) {
    list->SetLocked(false);
    return;
  }
  if (Prompt_MessageBox(this, question, "提示", MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
    SendCommand(kGenClearList, list->GetListName());
    list->Reload();
    list->SetLocked(true);
  } else {
    // Without the blocker, taking the tick back would fire toggled and run Mirror a second time.
    const QSignalBlocker quiet(box);
    box->setChecked(false);
    list->SetLocked(false);
  }
}

void CDlgPreviewCondition::resizeEvent(QResizeEvent* event) {
  CGeneratorPanel::resizeEvent(event);
  LayoutLists();
}

void CDlgPreviewCondition::LayoutLists() {
  // Two columns beside the centred divider: label, list three times, lists sharing the height.
  const int w = width(), h = height();
  const int gap = 6, label = 22, mid = w / 2;
  Control(1060)->setGeometry(mid - 1, gap, 2, std::max(0, h - 2 * gap));
  // At h = 600 this is (600 - 6 - 84) / 3 = 170. A row then takes 22 + 2 + 170 + 6 = 200, and the
  // third list ends at 600, the panel's lower edge. Below h = 150 the minimum of 20 applies and
  // the lists run past the bottom.
  const int listHeight = std::max(20, (h - gap - 3 * (label + gap)) / 3);
  const int columns[2][3] = {{4, 0, 2}, {5, 1, 3}};  // 时间/开多/开空 left, 止盈止损/平多/平空 right
  for (int c = 0; c < 2; ++c) {
    const int left = c == 0 ? gap : mid + gap, right = c == 0 ? mid - gap : w - gap;
    int y = gap;
    for (int r = 0; r < 3; ++r) {
      const int i = columns[c][r];
      Control(kLabelIds[i])->setGeometry(left, y, 100, label);
      if (r == 0) Control(c == 0 ? 1000 : 1001)->setGeometry(right - 100, y, 100, label);
      // (the mirror boxes 1009 and 1010 stay hidden: nothing in the generator shows them)
      if (i == 1) Control(1009)->setGeometry(right - 120, y, 120, label);
      if (i == 3) Control(1010)->setGeometry(right - 120, y, 120, label);
      y += label + 2;
      m_lists[i]->setGeometry(left, y, std::max(0, right - left), listHeight);
      y += listHeight + gap;
    }
  }
}

CListCtrlPopupMenu* CDlgPreviewCondition::List(int index) const { return m_lists[index]; }

// A negative answer means the code belongs to no list and is ignored. Otherwise the number is
// translated first: refresh list 3 is 开空, which stands at index 2.
void CDlgPreviewCondition::RefreshList(int code) {
  const int list = Generator_ListOfRefreshCode(code);
  if (list >= 0) m_lists[kIndexOfList[list]]->Reload();
}

void CDlgPreviewCondition::RefreshAllLists() {
  for (CListCtrlPopupMenu* list : m_lists) list->Reload();
}

void CDlgPreviewCondition::EnableStrategyControls(bool enable) {
  for (CListCtrlPopupMenu* list : m_lists) list->setEnabled(enable);
  Control(1000)->setEnabled(enable);
  Control(1001)->setEnabled(enable);
}

bool CDlgPreviewCondition::RunTimeDialog(const PolicyTimeSetting& preset, bool modify, PolicyTimeSetting& result) {
  return m_timeDialog && m_timeDialog(preset, modify, result);
}

bool CDlgPreviewCondition::RunStopDialog(const ProfitLossSetting& preset, bool modify, ProfitLossSetting& result) {
  return m_stopDialog && m_stopDialog(preset, modify, result);
}

// Goes out as a window command; the list on screen is not reloaded here.
void CDlgPreviewCondition::ClearTimeList() { SendCommand(kGenClearList, kTimeListName); }

std::vector<std::string> CDlgPreviewCondition::SelectedStopEntries() { return m_lists[5]->SelectedTexts(); }

// The rows as of the last Reload, which may lag behind the generator.
std::vector<std::string> CDlgPreviewCondition::TimeRows() { return m_lists[4]->Texts(); }
