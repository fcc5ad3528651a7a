/*
 * Holds three dialogs: one adds or modifies a contract's price alert, one lists the stored alerts,
 * and one sets the market radar. Each is a shell over a form or model object that works with the
 * engine; the controls are filled from that object and redrawn after a change, and the two editing
 * dialogs read them back before storing. The list dialog hears of an edit, and the radar dialog of
 * a picked contract, through messages on the window bus.
 */
#include "alerts/alert_setting_dlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "canvas/qt_canvas.h"
#include "controls/grid_bases.h"
#include "marketdata/contracts.h"
#include "picker/select_contract_dlg.h"
#include "ui/contract_pick.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// The picker of one contract that closes on OK; false when cancelled.
bool PickOneContract(std::string& name, std::string& code) {
  CSelectContractDlg picker(0, false, true);
  if (picker.exec() != QDialog::Accepted) return false;
  const ContractNameCode picked = picker.GetSelectedContract();
  // OK without a contract counts as a cancel, and the caller's name and code stay as they were.
  if (picked.code.empty()) return false;
  name = picked.name;
  code = picked.code;
  return true;
}
}  // namespace

void OpenWarnManageDlg(QWidget* parent) {
  CWarnManageDlg dlg(parent);
  dlg.exec();
}

// The lambdas keep the parent pointer, so the parent must outlive them; the dialogs here pass
// themselves and keep the prompts as members. An answer other than yes counts as no, so closing
// the question box does not replace an alert.
AlertDlgPrompts AlertDlgPrompts::Boxes(QWidget* parent) {
  return {[parent](const std::string& text) {
            Prompt_MessageBox(parent, text, WarnSettingForm::kCaption, MB_OK | MB_ICONEXCLAMATION);
          },
          [parent](const std::string& text) {
            return Prompt_MessageBox(parent, text, WarnSettingForm::kCaption, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
          }};
}

// --- CAddWarnCodeDlg ---------------------------------------------------------

CAddWarnCodeDlg::CAddWarnCodeDlg(bool modify, const std::string& code, QWidget* parent, AlertEngine& engine)
    : QDialog(parent), m_form(modify, code, engine), m_prompts(AlertDlgPrompts::Boxes(this)), m_pick(PickOneContract) {
  setObjectName("CAddWarnCodeDlg");
  setWindowTitle(Q(m_form.WindowCaption()));
  setFont(ToQFont(CPublicDefine::GetInstance().GetFont(90)));
  m_name = new QLineEdit(this);
  m_name->setObjectName("warnName");
  m_name->setReadOnly(true);
  m_name->setAlignment(Qt::AlignCenter);
  m_btnPick = new QPushButton("...", this);
  m_btnPick->setFixedWidth(32);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("合约名称", this));
  top->addWidget(m_name, 1);
  top->addWidget(m_btnPick);

  auto* group = new QGroupBox("警告设置", this);
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(8);
  const int half = WarnSettingForm::kConditionCount / 2;
  for (int i = 0; i < WarnSettingForm::kConditionCount; ++i) {
    // The twelve conditions fill two blocks of six rows, three columns wide: box, edit and percent
    // sign. Condition 7 gives row 7 % 6 = 1 and column 7 / 6 * 3 = 3, so its edit stands in column
    // 4.
    const int row = i % half, column = (i / half) * 3;
    m_boxes[i] = new QCheckBox(WarnSettingForm::Label(i), group);
    m_edits[i] = new QLineEdit(group);
    m_boxes[i]->setObjectName(QString("warnBox%1").arg(i));
    m_edits[i]->setObjectName(QString("warnEdit%1").arg(i));
    m_edits[i]->setMinimumWidth(90);
    grid->addWidget(m_boxes[i], row, column);
    grid->addWidget(m_edits[i], row, column + 1);
    // These indexes follow the form's check order, so reordering the conditions there means
    // changing them here. Conditions 4 and 10 share row 4, with their percent signs in columns 2
    // and 5.
    const bool percent = i == 4 || i == 5 || i == 10 || i == 11;
    if (percent) grid->addWidget(new QLabel("%", group), row, column + 2);
  }
  grid->setColumnMinimumWidth(2, 16);
  m_limitUp = new QCheckBox("涨停价", group);
  m_limitDown = new QCheckBox("跌停价", group);
  grid->addWidget(m_limitUp, half, 0);
  grid->addWidget(m_limitDown, half, 3);

  m_mode = new QComboBox(this);
  // The item index is the mode number kept in the form, so the order of the two items must stay.
  m_mode->insertItem(0, "预警一次");
  m_mode->insertItem(1, "连续预警");
  auto* mode = new QHBoxLayout;
  mode->addWidget(new QLabel("预警方式", this));
  mode->addWidget(m_mode);
  mode->addStretch(1);

  m_btnManage = new QPushButton("预警管理", this);
  m_btnOk = new QPushButton(Q(m_form.OkText()), this);
  auto* cancel = new QPushButton("取消", this);
  m_btnPick->setObjectName("warnPick");
  m_btnManage->setObjectName("warnManage");
  m_btnOk->setObjectName("warnOk");
  cancel->setObjectName("warnCancel");
  m_btnOk->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_btnManage);
  buttons->addStretch(1);
  buttons->addWidget(m_btnOk);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(group);
  layout->addLayout(mode);
  layout->addLayout(buttons);

  // The contract is fixed in modify mode, so neither the name box nor the picker may be used to
  // change it.
  if (m_form.IsModify()) {
    m_name->setEnabled(false);
    m_btnPick->setEnabled(false);
    m_btnManage->hide();
  }
  connect(m_btnPick, &QPushButton::clicked, this, [this] {
    std::string name, picked;
    if (m_pick && m_pick(name, picked)) {
      m_form.SetContract(name, picked);
      ShowName();
    }
  });
  connect(m_btnManage, &QPushButton::clicked, this, [this] { OpenWarnManageDlg(this); });
  connect(m_btnOk, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Runs last because it writes to the controls built above. In modify mode the form already holds
  // the stored alert by now.
  ShowForm();
}

void CAddWarnCodeDlg::SetContract(const std::string& code) {
  m_form.SetContract(code);
  ShowName();
}

void CAddWarnCodeDlg::ShowName() {
  // A contract the service does not name shows its code, not an empty box.
  m_name->setText(Q(m_form.Name().empty() ? m_form.Code() : m_form.Name()));
}

void CAddWarnCodeDlg::ShowForm() {
  for (int i = 0; i < WarnSettingForm::kConditionCount; ++i) {
    m_boxes[i]->setChecked(m_form.At(i).bChecked);
    m_edits[i]->setText(Q(m_form.At(i).strText));
  }
  m_limitUp->setChecked(m_form.m_bLimitUp);
  m_limitDown->setChecked(m_form.m_bLimitDown);
  m_mode->setCurrentIndex(m_form.m_nMode);
  ShowName();
}

// Copies the controls into the form, then lets Store decide. Only kStored closes the dialog; after
// a refusal or a declined replacement it stays open with the typed texts, and an empty message
// shows nothing.
void CAddWarnCodeDlg::Confirm() {
  for (int i = 0; i < WarnSettingForm::kConditionCount; ++i)
    m_form.At(i) = {m_boxes[i]->isChecked(), S(m_edits[i]->text())};
  m_form.m_bLimitUp = m_limitUp->isChecked();
  m_form.m_bLimitDown = m_limitDown->isChecked();
  m_form.m_nMode = m_mode->currentIndex() == 1 ? 1 : 0;
  std::string message;
  const auto result = m_form.Store(message, m_prompts.ask);
  if (result == WarnSettingForm::StoreResult::kStored) {
    accept();
  } else if (!message.empty() && m_prompts.tell) {
    m_prompts.tell(message);
  }
}

// --- CWarnManageDlg ------------------------------------------------------------

CWarnManageDlg::CWarnManageDlg(QWidget* parent, AlertEngine& engine)
    : QDialog(parent), m_model(engine), m_engine(engine), m_prompts(AlertDlgPrompts::Boxes(this)) {
  setObjectName("CWarnManageDlg");
  setWindowTitle("预警管理");
  setFont(ToQFont(CPublicDefine::GetInstance().GetFont(90)));
  m_grid = new CNoteListEx(this);
  m_grid->setColumnCount(WarnManageModel::kColumns);
  QStringList header;
  for (int c = 0; c < WarnManageModel::kColumns; ++c) header << WarnManageModel::HeaderText(c);
  m_grid->setHorizontalHeaderLabels(header);
  m_grid->SetFixedRowCount(1);
  m_grid->SetEditable(false);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setWordWrap(false);
  m_grid->verticalHeader()->setDefaultSectionSize(CPublicDefine::GetInstance().RowHeight());
  m_grid->horizontalHeader()->setFixedHeight(QFontMetrics(font()).height() + 15);
  m_grid->horizontalHeader()->setStretchLastSection(true);
  const QFontMetrics metrics(font());
  // Column 1 gets 40 pixels on top of the 20 of padding: a heading 56 pixels wide gives 76 in
  // column 0 and 116 in column 1.
  for (int c = 0; c < 2; ++c)
    m_grid->setColumnWidth(c, metrics.horizontalAdvance(WarnManageModel::HeaderText(c)) + 20 + (c == 1 ? 40 : 0));
  m_grid->setStyleSheet("QTableWidget { background: white; }");
  m_btnEdit = new QPushButton("修改", this);
  m_btnDelete = new QPushButton("删除", this);
  m_btnDeleteAll = new QPushButton("全部删除", this);
  m_grid->setObjectName("warnGrid");
  m_btnEdit->setObjectName("manageEdit");
  m_btnDelete->setObjectName("manageDelete");
  m_btnDeleteAll->setObjectName("manageDeleteAll");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_btnEdit);
  buttons->addWidget(m_btnDelete);
  buttons->addWidget(m_btnDeleteAll);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addLayout(buttons);
  resize(400, 300);

  // The edit dialog reports a stored change through its owner notice, which comes back to this
  // window over the bus as a WND_NOTIFY carrying kWarnChanged. The handler attached below passes
  // it to Notify, which redraws the list.
  m_openEdit = [this](const std::string& code) {
    CAddWarnCodeDlg dlg(true, code, this, m_engine);
    dlg.SetOwnerNotice([this](int notice) { WindowBus::Instance().Send(this, WindowMessage(WND_NOTIFY, notice)); });
    dlg.exec();
  };
  WindowBus::Instance().Attach(this, [this](const WindowMessage& message) -> std::intptr_t {
    if (message.message == WND_NOTIFY) Notify(static_cast<int>(message.code));
    return 0;
  });
  connect(m_btnEdit, &QPushButton::clicked, this, [this] { EditRow(FocusedRow()); });
  connect(m_btnDelete, &QPushButton::clicked, this, [this] {
    const std::string text = m_model.Delete(FocusedRow());
    if (!text.empty() && m_prompts.tell) m_prompts.tell(text);
    Repaint();
  });
  connect(m_btnDeleteAll, &QPushButton::clicked, this, [this] {
    m_model.DeleteAll();
    Repaint();
  });
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { EditRow(row + 1); });
  Repaint();
}

// Rows handed to the model's Delete and Target count from 1, while its CellText counts from 0: the
// third data row is current row 2 and gives 3. Without a focused cell the result is -1.
int CWarnManageDlg::FocusedRow() const {
  const int row = m_grid->currentRow();
  return row >= 0 && m_grid->currentColumn() >= 0 ? row + 1 : -1;
}

void CWarnManageDlg::EditRow(int gridRow) {
  std::string code;
  // Target either returns a text to show or puts the contract to edit into `code`. If both are
  // empty, nothing opens.
  const std::string text = m_model.Target(gridRow, code);
  if (!text.empty()) {
    if (m_prompts.tell) m_prompts.tell(text);
    return;
  }
  if (!code.empty() && m_openEdit) m_openEdit(code);
}

void CWarnManageDlg::Notify(int code) {
  // The bus handler forwards every WND_NOTIFY, so other codes are dropped here.
  if (code != kWarnChanged) return;
  m_model.Notify(code);
  Repaint();
}

void CWarnManageDlg::Repaint() {
  const int rows = m_model.RowCount();
  m_grid->setRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < WarnManageModel::kColumns; ++c) {
      QTableWidgetItem* item = m_grid->item(r, c);
      // setRowCount leaves new cells without an item. Existing items are reused, and the table
      // owns them.
      if (!item) {
        item = new QTableWidgetItem;
        m_grid->setItem(r, c, item);
      }
      item->setText(Q(m_model.CellText(r, c)));
      item->setTextAlignment(Qt::AlignCenter);
      item->setForeground(Qt::black);
      item->setBackground(c == 0 ? QColor(236, 233, 217) : QColor(Qt::white));
    }
  }
  // Leaves no focused cell in an empty list, so FocusedRow gives -1.
  if (rows == 0) m_grid->setCurrentCell(-1, -1);
}

// --- CMarketRadarSetDlg ----------------------------------------------------------

namespace {
// Returns the exchange names in the order the contract service lists them. CopyGoodsMaps fills
// three outputs at once; the contracts and properties are dropped.
std::vector<std::string> ExchangeGroups() {
  std::map<std::string, ContractRecord> contracts;
  std::vector<ExchangeProducts> exchanges;
  std::map<std::string, StrListMap> properties;
  CFuturesInstrumentInfo::CopyGoodsMaps(contracts, exchanges, properties);
  std::vector<std::string> names;
  for (const auto& exchange : exchanges) names.push_back(exchange.name);
  return names;
}
}  // namespace

// The exchange names are read once, as the dialog is created, so exchanges added later do not
// appear in it.
CMarketRadarSetDlg::CMarketRadarSetDlg(QWidget* parent, AlertEngine& engine)
    : CMarketRadarSetDlg(ExchangeGroups(), parent, engine) {}

CMarketRadarSetDlg::CMarketRadarSetDlg(std::vector<std::string> exchanges, QWidget* parent, AlertEngine& engine)
    : QDialog(parent), m_form(std::move(exchanges), engine) {
  // The result of exec is not used: picked contracts arrive as kRadarContractPicked messages,
  // which the handler attached below hands to ContractPicked.
  m_openPicker = [this] {
    CSelectContractDlg picker(0, false, false);
    picker.SetNotifyWindow(this);
    picker.exec();
  };
  WindowBus::Instance().Attach(this, [this](const WindowMessage& message) -> std::intptr_t {
    if (message.message != WND_NOTIFY || message.code != kRadarContractPicked) return 0;
    if (const auto* pair = message.Payload<ContractNameCode>()) ContractPicked(pair->name, pair->code);
    return 0;
  });
  // Build must come first, since ShowForm writes to the controls it creates.
  Build();
  ShowForm();
}

void CMarketRadarSetDlg::Build() {
  setObjectName("CMarketRadarSetDlg");
  setWindowTitle("市场雷达设置");
  setFont(ToQFont(CPublicDefine::GetInstance().GetFont(90)));
  auto* switches = new QGroupBox("雷达开关", this);
  auto* grid = new QGridLayout(switches);
  for (std::size_t i = 0; i < RadarSettingForm::kSwitches; ++i)
    m_switches[i] = new QCheckBox(RadarSettingForm::SwitchLabel(i), switches);
  for (std::size_t i = 0; i < RadarSettingForm::kSwitches; ++i)
    m_switches[i]->setObjectName(QString("radarSwitch%1").arg(i));
  // Slot -> (row, column); the number combos stand beside their switch.
  const int place[RadarSettingForm::kSwitches][2] = {{0, 0}, {0, 3}, {1, 0}, {1, 3}, {2, 0}, {2, 3}, {3, 0}, {3, 3},
                                                      {4, 0}, {5, 0}, {5, 3}, {6, 0}, {6, 3}, {7, 0}, {7, 3}};
  // Names the switch that each number combo belongs to. Combo 0 goes with slot 6, placed at row 3,
  // column 0, so the combo and its percent sign land in row 3, column 1.
  const std::size_t numberSlot[RadarSettingForm::kNumbers] = {6, 7, 8, 9, 10};
  for (std::size_t i = 0; i < RadarSettingForm::kSwitches; ++i)
    grid->addWidget(m_switches[i], place[i][0], place[i][1]);
  for (std::size_t n = 0; n < RadarSettingForm::kNumbers; ++n) {
    m_numbers[n] = new QComboBox(switches);
    m_numbers[n]->setObjectName(QString("radarNumber%1").arg(n));
    for (const auto& item : RadarSettingForm::ComboItems(n)) m_numbers[n]->addItem(Q(item));
    auto* percent = new QLabel("%", switches);
    const auto* at = place[numberSlot[n]];
    auto* cell = new QHBoxLayout;
    cell->addWidget(m_numbers[n]);
    cell->addWidget(percent);
    cell->addStretch(1);
    grid->addLayout(cell, at[0], at[1] + 1);
    // Combo 2 belongs to slot 8, whose switch is hidden as well. Both are still created, so the
    // array indexes stay aligned with the form, and ShowForm and TakeControls can run over the
    // full arrays.
    if (n == 2) {
      m_numbers[n]->hide();
      percent->hide();
    }
  }
  m_switches[8]->hide();
  grid->setColumnMinimumWidth(2, 16);
  grid->addWidget(new QLabel("大单的默认阈值：持仓量/1000", switches), 8, 0, 1, 5);

  auto* others = new QGroupBox("其他设置", this);
  auto* otherLayout = new QHBoxLayout(others);
  // Radio buttons with the same parent exclude one another in Qt, so this pair needs no button
  // group.
  m_noSound = new QRadioButton("无声音", others);
  m_sound = new QRadioButton("有声音", others);
  m_popList = new QCheckBox("弹出列表对话框", others);
  m_once = new QCheckBox("每个品种只预警一次", others);
  otherLayout->addWidget(m_noSound);
  otherLayout->addWidget(m_sound);
  otherLayout->addWidget(m_popList);
  otherLayout->addWidget(m_once);
  otherLayout->addStretch(1);

  auto* range = new QGroupBox("监控范围", this);
  auto* rangeLayout = new QGridLayout(range);
  const char* rangeText[4] = {"所有市场的合约品种", "自选合约", "期货市场选择", "自设监控品种"};
  auto* rangeGroup = new QButtonGroup(range);
  for (int i = 0; i < 4; ++i) {
    // The position in rangeText is the value of m_nRange, so the order of the texts is part of the
    // setting; 1 is the watch list.
    m_ranges[i] = new QRadioButton(rangeText[i], range);
    m_ranges[i]->setObjectName(QString("radarRange%1").arg(i));
    rangeGroup->addButton(m_ranges[i], i);
    rangeLayout->addWidget(m_ranges[i], i, 0);
  }
  m_marker = new QComboBox(range);
  // Filled in the order of Markers(), because the item index is what goes into m_nMarker. The
  // combo stands in row 2, beside the range it belongs to.
  for (const auto& name : m_form.Markers()) m_marker->addItem(Q(name));
  rangeLayout->addWidget(m_marker, 2, 1);
  m_own = new QListWidget(range);
  m_own->setObjectName("radarOwn");
  m_own->setMinimumHeight(90);
  rangeLayout->addWidget(m_own, 4, 0, 1, 2);
  m_btnAdd = new QPushButton("添加", range);
  m_btnAdd->setObjectName("radarAdd");
  auto* remove = new QPushButton("删除", range);
  auto* clear = new QPushButton("清空", range);
  auto* listButtons = new QVBoxLayout;
  listButtons->addWidget(m_btnAdd);
  listButtons->addWidget(remove);
  listButtons->addWidget(clear);
  listButtons->addStretch(1);
  rangeLayout->addLayout(listButtons, 4, 2);
  rangeLayout->setColumnStretch(1, 1);

  m_btnDefaults = new QPushButton("系统缺省设置", this);
  m_btnOk = new QPushButton("确认", this);
  auto* cancel = new QPushButton("取消", this);
  m_btnDefaults->setObjectName("radarDefaults");
  m_btnOk->setObjectName("radarOk");
  cancel->setObjectName("radarCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_btnDefaults);
  buttons->addStretch(1);
  buttons->addWidget(m_btnOk);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(switches);
  layout->addWidget(others);
  layout->addWidget(range);
  layout->addLayout(buttons);

  connect(m_btnAdd, &QPushButton::clicked, this, [this] {
    if (m_openPicker) m_openPicker();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    // The list shows Lines() in order, so the row number serves as the index in the form. It is -1
    // without a current row, and a false return leaves the list as it is.
    if (m_form.RemoveLine(m_own->currentRow())) ShowLines();
  });
  connect(clear, &QPushButton::clicked, this, [this] {
    m_form.ClearContracts();
    ShowLines();
  });
  connect(m_btnDefaults, &QPushButton::clicked, this, [this] {
    // The controls are read first so that edits not yet in the form survive in whatever
    // ApplyDefaults leaves alone; ShowForm would otherwise overwrite them with old values.
    TakeControls();
    m_form.ApplyDefaults();
    ShowForm();
  });
  connect(m_btnOk, &QPushButton::clicked, this, [this] {
    // Switches, combos and options reach the form only through TakeControls; without it Confirm
    // would use the values of the last ShowForm. The contract list needs no such step, as its
    // buttons edit the form directly.
    TakeControls();
    m_form.Confirm();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMarketRadarSetDlg::ContractPicked(const std::string& name, const std::string& code) {
  if (m_form.AddContract(name, code)) ShowLines();
}

// Rebuilds the list from the form, which keeps its rows in step with the indexes RemoveLine takes.
void CMarketRadarSetDlg::ShowLines() {
  m_own->clear();
  for (const auto& line : m_form.Lines()) m_own->addItem(Q(line));
}

void CMarketRadarSetDlg::ShowForm() {
  for (std::size_t i = 0; i < RadarSettingForm::kSwitches; ++i) m_switches[i]->setChecked(m_form.m_switch[i]);
  for (std::size_t n = 0; n < RadarSettingForm::kNumbers; ++n) m_numbers[n]->setCurrentIndex(m_form.m_comboIndex[n]);
  (m_form.m_nSound == 0 ? m_noSound : m_sound)->setChecked(true);
  m_popList->setChecked(m_form.m_bPopList);
  m_once->setChecked(m_form.m_bOncePerContract);
  // A range outside 0 to 3 is clamped to stay within the array: 7 checks button 3 and -1 checks
  // button 0.
  m_ranges[std::clamp(m_form.m_nRange, 0, 3)]->setChecked(true);
  m_marker->setCurrentIndex(m_form.m_nMarker);
  ShowLines();
}

void CMarketRadarSetDlg::TakeControls() {
  for (std::size_t i = 0; i < RadarSettingForm::kSwitches; ++i) m_form.m_switch[i] = m_switches[i]->isChecked();
  for (std::size_t n = 0; n < RadarSettingForm::kNumbers; ++n) m_form.m_comboIndex[n] = m_numbers[n]->currentIndex();
  // ShowForm takes any non-zero sound value as on, so a value of 2 comes back as 1.
  m_form.m_nSound = m_noSound->isChecked() ? 0 : 1;
  m_form.m_bPopList = m_popList->isChecked();
  m_form.m_bOncePerContract = m_once->isChecked();
  for (int i = 0; i < 4; ++i)
    if (m_ranges[i]->isChecked()) m_form.m_nRange = i;
  m_form.m_nMarker = m_marker->currentIndex();
}
