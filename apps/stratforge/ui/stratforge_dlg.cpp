#include "stratforge_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "stratforge/logic/generator_startup.h"
#include "ui/prompt.h"

using AUTO_CREAT_INDICATOR::AutoCreatIndicator;
using AUTO_CREAT_INDICATOR::ModalOptionData;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The strategy tree's entries carry the compiled mark after the name.
constexpr const char* kCompiledMarks[2] = {"（已编译）", "（未编译）"};

// The six condition lists of the lists panel, in id order.
constexpr const char* kListNames[6] = {"开多条件", "平多条件", "开空条件", "平空条件", "时间设置", "止盈止损"};

constexpr const char* kUnsavedQuestion = "策略的选项或条件已修改，是否保存？";

}  // namespace

CGeneratorPanel::CGeneratorPanel(QWidget* parent, const char* name, Send send)
    : QWidget(parent), m_send(std::move(send)), m_controls(this) {
  setObjectName(name);
}

// --- the trees ---
CDlgPolicyList::CDlgPolicyList(QWidget* parent, Send send) : CGeneratorPanel(parent, "CDlgPolicyList", std::move(send)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_system = new QTreeWidget(this);
  m_system->setHeaderLabel(QString::fromUtf8("指标列表"));
  m_strategies = new QTreeWidget(this);
  m_strategies->setHeaderLabel(QString::fromUtf8("我的策略"));
  column->addWidget(m_system, 3);
  column->addWidget(m_strategies, 2);
  m_controls.Keep(1, m_system);
  m_controls.Keep(2, m_strategies);
  connect(m_system, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (item == nullptr || item->parent() == nullptr) return;
    const std::string text = item->parent()->text(0).toStdString() + "|" + item->text(0).toStdString();
    if (m_send(kGenChooseIndicator, text) == -1) m_system->setCurrentItem(nullptr);
  });
  connect(m_strategies, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr && item->childCount() == 0) m_send(kGenOpenStrategy, item->text(0).toStdString());
  });
}

void CDlgPolicyList::FillSystemTree(const std::vector<IndicatorEntry>& catalogue,
                                    const std::vector<std::string>& common) {
  m_system->clear();
  if (!common.empty()) {
    auto* top = new QTreeWidgetItem(m_system, {QString::fromUtf8("常用指标")});
    for (const std::string& name : common) new QTreeWidgetItem(top, {Q(name)});
  }
  for (const IndicatorEntry& entry : catalogue) {
    if (entry.kind >= 4) continue;  // strategies are no conditions
    auto* top = new QTreeWidgetItem(m_system, {Q(entry.name)});
    for (const IndicatorFileInfo& info : entry.list) new QTreeWidgetItem(top, {Q(info.displayName)});
  }
}

void CDlgPolicyList::AddCategory(const std::string& category, const std::vector<std::string>& names) {
  auto* top = new QTreeWidgetItem(m_system, {Q(category)});
  for (const std::string& name : names) new QTreeWidgetItem(top, {Q(name)});
}

void CDlgPolicyList::FillStrategyTree(const std::vector<std::string>& strategies, const std::string& select) {
  m_strategies->clear();
  auto* top = new QTreeWidgetItem(m_strategies, {QString::fromUtf8("组合策略")});
  for (const std::string& name : strategies) {
    auto* item = new QTreeWidgetItem(top, {Q(name)});
    if (!select.empty() && name.rfind(select, 0) == 0) m_strategies->setCurrentItem(item);
  }
  m_strategies->expandAll();
}

// --- the parameters ---
CDlgFuncParam::CDlgFuncParam(QWidget* parent, Send send) : CGeneratorPanel(parent, "CDlgFuncParam", std::move(send)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* box = new QGroupBox(QString::fromUtf8("参数设置"), this);
  auto* inner = new QVBoxLayout(box);
  auto* hint = new QLabel(QString::fromUtf8("在指标列表中选择一个指标，这里列出它的参数。"), box);
  hint->setWordWrap(true);
  inner->addWidget(hint);
  inner->addStretch();
  column->addWidget(box);
}

// --- the picking panel ---
CDlgSetPolicyCondition::CDlgSetPolicyCondition(QWidget* parent, Send send)
    : CGeneratorPanel(parent, "CDlgSetPolicyCondition", std::move(send)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  const struct {
    int id;
    const char* text;
  } commands[] = {{IDC_GEN_NEW, "新建策略"},        {IDC_GEN_PREVIEW, "预览策略"},
                  {IDC_GEN_BACKTEST, "回测评估"},   {IDC_GEN_SAVE, "保存策略"},
                  {IDC_GEN_SAVE_COMPILE, "保存并编译策略"}, {IDC_GEN_RECORDS, "评测记录"}};
  for (const auto& c : commands) {
    auto* b = new QPushButton(QString::fromUtf8(c.text), this);
    b->setAutoDefault(false);
    m_controls.Keep(c.id, b);
    buttons->addWidget(b);
    // The panel posts its buttons' commands: the window takes them in turn.
    connect(b, &QPushButton::clicked, this, [this, id = c.id] {
      QMetaObject::invokeMethod(this, [this, id] { m_send(id, {}); }, Qt::QueuedConnection);
    });
  }
  buttons->addStretch();
  column->addLayout(buttons);

  auto* box = new QGroupBox(QString::fromUtf8("策略条件选择"), this);
  auto* grid = new QGridLayout(box);
  auto* left = new QComboBox(box);
  auto* op = new QComboBox(box);
  for (const char* o : {"上穿", "下穿", ">=", "<=", "=", ">", "<", "向上", "向下"}) op->addItem(QString::fromUtf8(o));
  auto* right = new QComboBox(box);
  right->setEditable(true);
  auto* count = new QSpinBox(box);
  count->setRange(1, 1000);
  m_controls.Keep(IDC_GEN_LEFT_OPERAND, left);
  m_controls.Keep(IDC_GEN_OPERATOR, op);
  m_controls.Keep(IDC_GEN_RIGHT_OPERAND, right);
  m_controls.Keep(IDC_GEN_COUNT, count);
  grid->addWidget(left, 0, 0);
  grid->addWidget(op, 0, 1);
  grid->addWidget(right, 0, 2);
  grid->addWidget(count, 0, 3);
  const struct {
    int id;
    const char* text;
  } adds[] = {{IDC_GEN_ADD_OPEN_LONG, "加入开多条件"},
              {IDC_GEN_ADD_CLOSE_LONG, "加入平多条件"},
              {IDC_GEN_ADD_OPEN_SHORT, "加入开空条件"},
              {IDC_GEN_ADD_CLOSE_SHORT, "加入平空条件"}};
  int at = 0;
  for (const auto& a : adds) {
    auto* b = new QPushButton(QString::fromUtf8(a.text), box);
    b->setAutoDefault(false);
    m_controls.Keep(a.id, b);
    grid->addWidget(b, 1, at++);
    connect(b, &QPushButton::clicked, this, [this, id = a.id] {
      QMetaObject::invokeMethod(this, [this, id] { m_send(id, {}); }, Qt::QueuedConnection);
    });
  }
  grid->setRowStretch(2, 1);
  column->addWidget(box, 1);
}

void CDlgSetPolicyCondition::EnableStrategyControls(bool enable) {
  for (const int id : {IDC_GEN_PREVIEW, IDC_GEN_BACKTEST, IDC_GEN_SAVE, IDC_GEN_SAVE_COMPILE, IDC_GEN_RECORDS})
    Control(id)->setEnabled(enable);
  for (const int id : {IDC_GEN_LEFT_OPERAND, IDC_GEN_OPERATOR, IDC_GEN_RIGHT_OPERAND, IDC_GEN_COUNT,
                       IDC_GEN_ADD_OPEN_LONG, IDC_GEN_ADD_CLOSE_LONG, IDC_GEN_ADD_OPEN_SHORT, IDC_GEN_ADD_CLOSE_SHORT})
    Control(id)->setVisible(enable);
}

// --- the condition lists ---
CDlgPreviewCondition::CDlgPreviewCondition(QWidget* parent, Send send)
    : CGeneratorPanel(parent, "CDlgPreviewCondition", std::move(send)) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 6; ++i) {
    auto* box = new QGroupBox(QString::fromUtf8(kListNames[i]), this);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(4, 4, 4, 4);
    auto* list = new QListWidget(box);
    inner->addWidget(list);
    m_controls.Keep(IDC_GEN_LIST_FIRST + i, list);
    grid->addWidget(box, i / 2, i % 2);
  }
  auto* row = new QHBoxLayout;
  auto* time = new QPushButton(QString::fromUtf8("添加时间设置"), this);
  auto* stop = new QPushButton(QString::fromUtf8("添加止盈止损"), this);
  for (QPushButton* b : {time, stop}) {
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  row->addStretch();
  m_controls.Keep(IDC_GEN_ADD_TIME, time);
  m_controls.Keep(IDC_GEN_ADD_STOP, stop);
  connect(time, &QPushButton::clicked, this, [this] { m_send(kGenEditList, kListNames[4]); });
  connect(stop, &QPushButton::clicked, this, [this] { m_send(kGenEditList, kListNames[5]); });
  grid->addLayout(row, 3, 0, 1, 2);
}

QListWidget* CDlgPreviewCondition::List(int index) const {
  return static_cast<QListWidget*>(Control(IDC_GEN_LIST_FIRST + index));
}

void CDlgPreviewCondition::EnableStrategyControls(bool enable) {
  for (int i = 0; i < 6; ++i) List(i)->setEnabled(enable);
  Control(IDC_GEN_ADD_TIME)->setEnabled(enable);
  Control(IDC_GEN_ADD_STOP)->setEnabled(enable);
}

// --- the information panel ---
CDlgPolicyInfo::CDlgPolicyInfo(QWidget* parent, Send send, std::function<void()> changed)
    : CGeneratorPanel(parent, "CDlgPolicyInfo", std::move(send)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = new QGroupBox(QString::fromUtf8("策略信息"), this);
  auto* grid = new QGridLayout(box);
  int row = 0;
  const auto add = [&](const char* label, int id, QWidget* w) {
    grid->addWidget(new QLabel(QString::fromUtf8(label), box), row, 0);
    grid->addWidget(w, row++, 1);
    m_controls.Keep(id, w);
  };
  auto* hands = new QSpinBox(box);
  hands->setRange(1, 10000);
  auto* slippage = new QSpinBox(box);
  slippage->setRange(0, 1000);
  const auto combo = [box](std::initializer_list<std::string> items) {
    auto* c = new QComboBox(box);
    for (const std::string& i : items) c->addItem(Q(i));
    return c;
  };
  using namespace AUTO_CREAT_INDICATOR;
  add("开仓手数", IDC_GEN_HANDS, hands);
  add("追价（滑点）", IDC_GEN_SLIPPAGE, slippage);
  add("价格类型", IDC_GEN_PRICE_TYPE, combo({GetPriceTypeText(0), GetPriceTypeText(1)}));
  add("开仓判断方法", IDC_GEN_OPEN_JUDGE, combo({GetOpenJudgeText(0), GetOpenJudgeText(1)}));
  add("单根K线控制", IDC_GEN_BAR_CONTROL, combo({GetBarControlText(0), GetBarControlText(1)}));
  add("提示类型", IDC_GEN_TIP_TYPE, combo({GetTipTypeText(0), GetTipTypeText(1), GetTipTypeText(2)}));
  auto* debug = new QCheckBox(QString::fromUtf8("输出调试信息"), box);
  add("调试信息", IDC_GEN_DEBUG, debug);
  auto* content = new QTextEdit(box);
  content->setAcceptRichText(false);
  grid->addWidget(new QLabel(QString::fromUtf8("描述"), box), row++, 0, 1, 2);
  grid->addWidget(content, row++, 0, 1, 2);
  m_controls.Keep(IDC_GEN_CONTENT, content);
  auto* password = new QLineEdit(box);
  password->setEchoMode(QLineEdit::Password);
  // The password is kept hashed; the strategy file itself is not locked by it yet.
  password->setToolTip(QString::fromUtf8("查看密码：只保存其加密摘要。注意：策略文件本身尚未受此密码保护。"));
  add("查看密码", IDC_GEN_PASSWORD, password);
  auto* set = new QPushButton(QString::fromUtf8("密码设置"), box);
  set->setAutoDefault(false);
  grid->addWidget(set, row++, 1);
  m_controls.Keep(IDC_GEN_PASSWORD_SET, set);
  connect(set, &QPushButton::clicked, this, [this] { m_send(kGenPassword, {}); });
  grid->setRowStretch(row, 1);
  outer->addWidget(box);

  const auto touched = [this, changed] {
    if (!m_filling && changed) changed();
  };
  connect(hands, &QSpinBox::valueChanged, this, touched);
  connect(slippage, &QSpinBox::valueChanged, this, touched);
  for (const int id : {IDC_GEN_PRICE_TYPE, IDC_GEN_OPEN_JUDGE, IDC_GEN_BAR_CONTROL, IDC_GEN_TIP_TYPE})
    connect(static_cast<QComboBox*>(Control(id)), &QComboBox::currentIndexChanged, this, touched);
  connect(debug, &QCheckBox::toggled, this, touched);
  connect(content, &QTextEdit::textChanged, this, touched);
}

void CDlgPolicyInfo::Fill(const ModalOptionData& option) {
  m_filling = true;
  static_cast<QSpinBox*>(Control(IDC_GEN_HANDS))->setValue(option.openCloseVol);
  static_cast<QSpinBox*>(Control(IDC_GEN_SLIPPAGE))->setValue(option.addPrice);
  static_cast<QComboBox*>(Control(IDC_GEN_PRICE_TYPE))->setCurrentIndex(option.marketPriceType);
  static_cast<QComboBox*>(Control(IDC_GEN_OPEN_JUDGE))->setCurrentIndex(option.usePreBar);
  static_cast<QComboBox*>(Control(IDC_GEN_BAR_CONTROL))->setCurrentIndex(option.nVar);
  static_cast<QComboBox*>(Control(IDC_GEN_TIP_TYPE))->setCurrentIndex(option.tipType);
  static_cast<QCheckBox*>(Control(IDC_GEN_DEBUG))->setChecked(option.nVar1 != 0);
  static_cast<QTextEdit*>(Control(IDC_GEN_CONTENT))->setPlainText(Q(option.content));
  // The stored form is never shown.
  static_cast<QLineEdit*>(Control(IDC_GEN_PASSWORD))->clear();
  m_filling = false;
}

void CDlgPolicyInfo::Read(ModalOptionData& option) const {
  option.openCloseVol = static_cast<QSpinBox*>(Control(IDC_GEN_HANDS))->value();
  option.addPrice = static_cast<QSpinBox*>(Control(IDC_GEN_SLIPPAGE))->value();
  option.marketPriceType = static_cast<QComboBox*>(Control(IDC_GEN_PRICE_TYPE))->currentIndex();
  option.usePreBar = static_cast<QComboBox*>(Control(IDC_GEN_OPEN_JUDGE))->currentIndex();
  option.nVar = static_cast<QComboBox*>(Control(IDC_GEN_BAR_CONTROL))->currentIndex();
  option.tipType = static_cast<QComboBox*>(Control(IDC_GEN_TIP_TYPE))->currentIndex();
  option.nVar1 = static_cast<QCheckBox*>(Control(IDC_GEN_DEBUG))->isChecked() ? 1 : 0;
  option.content = static_cast<QTextEdit*>(Control(IDC_GEN_CONTENT))->toPlainText().toStdString();
}

void CDlgPolicyInfo::EnableControls(bool enable) {
  for (const int id : {IDC_GEN_HANDS, IDC_GEN_SLIPPAGE, IDC_GEN_PRICE_TYPE, IDC_GEN_OPEN_JUDGE, IDC_GEN_BAR_CONTROL,
                       IDC_GEN_TIP_TYPE, IDC_GEN_DEBUG, IDC_GEN_CONTENT, IDC_GEN_PASSWORD_SET})
    Control(id)->setEnabled(enable);
}

// --- the main window ---
CStratforgeDlg::CStratforgeDlg(const std::string& userId, Services services, QWidget* parent)
    : QDialog(parent), m_userId(userId), m_services(std::move(services)) {
  setObjectName("CStratforgeDlg");
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setWindowTitle(QString::fromUtf8("快捷组合策略指标器"));
  auto* about = new QAction(QString::fromUtf8("关于 stratforge(&A)..."), this);
  about->setObjectName("about");
  connect(about, &QAction::triggered, this, [this] {
    QMessageBox::about(this, QString::fromUtf8("关于 stratforge"),
                       QString::fromUtf8("stratforge：快捷组合策略生成器，版本 ") + kGeneratorVersion);
  });
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  m_generator = std::make_unique<AutoCreatIndicator>(m_userId);
  InitWindow();
}

CStratforgeDlg::~CStratforgeDlg() = default;

void CStratforgeDlg::InitWindow() {
  if (m_services.icon) {
    const QIcon icon = m_services.icon();
    if (!icon.isNull()) setWindowIcon(icon);
  }
  resize(1280, 800);
  if (const QScreen* screen = QApplication::primaryScreen()) {
    const QRect room = screen->availableGeometry();
    move(room.center() - rect().center());
  }
  m_layout = Generator_Layout({0, 0, width(), height()});
  setWindowTitle(Q(Generator_WindowTitle(m_userId)));
  if (m_services.catalogue) m_catalogue = m_services.catalogue();
  m_reloadPreview = false;

  const auto send = [this](std::intptr_t code, const std::string& text) { return OnGeneratorCommand(code, text); };
  m_listPanel = new CDlgPolicyList(this, send);
  std::vector<std::string> common;
  m_generator->GetCommonIndicator(common);
  m_listPanel->FillSystemTree(m_catalogue, common);
  // The option formulas of the file as it is now (a newer one is fetched in the background).
  std::string category;
  std::vector<std::string> formulas;
  m_generator->LoadOptionFormula(category, formulas);
  m_listPanel->AddCategory(category, formulas);
  std::vector<std::string> strategies;
  m_generator->GetModalList(strategies);
  m_listPanel->FillStrategyTree(strategies, {});
  m_paramPanel = new CDlgFuncParam(this, send);
  m_pickPanel = new CDlgSetPolicyCondition(this, send);
  m_listsPanel = new CDlgPreviewCondition(this, send);
  m_infoPanel = new CDlgPolicyInfo(this, send, [this] { m_modified = true; });
  ModalOptionData defaults;
  m_generator->GetUserVar(defaults);
  m_generator->Options() = defaults;
  m_infoPanel->Fill(defaults);
  LayoutPanels();

  // The strategy controls wait for a strategy.
  m_pickPanel->EnableStrategyControls(false);
  m_listsPanel->EnableStrategyControls(false);
  m_infoPanel->EnableControls(false);
  if (m_services.readAccount) m_services.readAccount();
}

void CStratforgeDlg::LayoutPanels() {
  const auto place = [](QWidget* w, const GeneratorRect& r) {
    if (w != nullptr) w->setGeometry(r.left, r.top, r.Width(), r.Height());
  };
  place(m_listPanel, m_layout.list);
  place(m_paramPanel, m_layout.parameter);
  place(m_pickPanel, m_layout.picking);
  place(m_listsPanel, m_layout.lists);
  place(m_infoPanel, m_layout.information);
}

void CStratforgeDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  m_layout = Generator_Layout({0, 0, width(), height()});
  LayoutPanels();
}

void CStratforgeDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape stay with the focused control: the window never closes on them.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CStratforgeDlg::closeEvent(QCloseEvent* event) {
  if (m_modified && !m_closing && !m_generator->CurrentName().empty()) {
    const int answer = Prompt_MessageBox(this, kUnsavedQuestion, "温馨提示", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL || (answer == IDYES && !SaveStrategy())) {
      event->ignore();
      return;
    }
  }
  QDialog::closeEvent(event);
}

void CStratforgeDlg::CloseRequested() {
  if (m_modified && !m_generator->CurrentName().empty()) SaveStrategy();
  m_closing = true;
  close();
}

void CStratforgeDlg::RaiseWindow() {
  showNormal();
  raise();
  activateWindow();
}

int CStratforgeDlg::OnGeneratorCommand(std::intptr_t code, const std::string& text) {
  return Generator_DispatchCommand(*this, code, text);
}

void CStratforgeDlg::EnableStrategyPanels() {
  m_pickPanel->EnableStrategyControls(true);
  m_listsPanel->EnableStrategyControls(true);
  m_infoPanel->EnableControls(true);
}

void CStratforgeDlg::SetTitleStrategyName(const std::string& name) {
  setWindowTitle(Q(Generator_TitleWithStrategy(windowTitle().toStdString(), m_titleStrategyName, name)));
}

std::string CStratforgeDlg::PlainStrategyName(const std::string& entry) const {
  for (const char* mark : kCompiledMarks) {
    const std::string m(mark);
    if (entry.size() > m.size() && entry.compare(entry.size() - m.size(), m.size(), m) == 0)
      return entry.substr(0, entry.size() - m.size());
  }
  return entry;
}

bool CStratforgeDlg::SaveStrategy() {
  ModalOptionData record = m_generator->Options();
  m_infoPanel->Read(record);
  const std::string typed = static_cast<QLineEdit*>(m_infoPanel->Control(IDC_GEN_PASSWORD))->text().toStdString();
  if (!typed.empty()) record.passWord = typed;
  if (!m_generator->SaveModalOption(record)) {
    Prompt_MessageBox(this, "策略没有保存：策略数据库无法写入", "温馨提示", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  static_cast<QLineEdit*>(m_infoPanel->Control(IDC_GEN_PASSWORD))->clear();
  m_modified = false;
  if (m_services.log) m_services.log("保存策略 " + m_generator->CurrentName());
  return true;
}

int CStratforgeDlg::OnNewStrategy() { return -1; }

int CStratforgeDlg::OnPreview() { return m_generator->CurrentName().empty() ? -1 : 0; }

void CStratforgeDlg::OnSave() {
  if (!m_generator->CurrentName().empty()) SaveStrategy();
}

int CStratforgeDlg::OnDeleteStrategy(const std::string&) { return -1; }

void CStratforgeDlg::OnOpenStrategy(const std::string& entry) {
  const std::string name = PlainStrategyName(entry);
  if (name.empty()) return;
  ModalOptionData record = m_generator->Options();
  const int opened = m_generator->OpenPolicy(name, record);
  if (opened == 2) return;  // already open: its unsaved changes stay
  if (opened != 1) {
    Prompt_MessageBox(this, opened == 3 ? "策略文件路径无效，无法打开策略：" + name : "策略数据无法读取：" + name,
                      "温馨提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_infoPanel->Fill(m_generator->Options());
  m_modified = false;
  SetTitleStrategyName(name);
  EnableStrategyPanels();
}

int CStratforgeDlg::OnChooseIndicator(const std::string& categoryAndName) {
  const auto bar = categoryAndName.find('|');
  m_currentIndicatorName = bar == std::string::npos ? categoryAndName : categoryAndName.substr(bar + 1);
  return 0;
}
