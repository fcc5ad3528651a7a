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

#include "preview_kline_dlg.h"
#include "stratforge/logic/generator_startup.h"
#include "ui/prompt.h"

using AUTO_CREAT_INDICATOR::AutoCreatIndicator;
using AUTO_CREAT_INDICATOR::ModalOptionData;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The strategy tree's entries carry the compiled mark after the name.
constexpr const char* kCompiledMarks[2] = {"（已编译）", "（未编译）"};


constexpr const char* kUnsavedQuestion = "策略的选项或条件已修改，是否保存？";

}  // namespace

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
    if (SendCommand(kGenChooseIndicator, text) == -1) m_system->setCurrentItem(nullptr);
  });
  connect(m_strategies, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr && item->childCount() == 0) SendCommand(kGenOpenStrategy, item->text(0).toStdString());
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

void CDlgPolicyList::RefreshCommonIndicators(const std::vector<std::string>& names) {
  const QString common = QString::fromUtf8(kCommonCategory);
  QTreeWidgetItem* top = nullptr;
  for (int i = 0; i < m_system->topLevelItemCount(); ++i)
    if (m_system->topLevelItem(i)->text(0) == common) top = m_system->topLevelItem(i);
  if (top == nullptr) {
    if (names.empty()) return;
    top = new QTreeWidgetItem({common});
    m_system->insertTopLevelItem(0, top);
  }
  qDeleteAll(top->takeChildren());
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
  connect(set, &QPushButton::clicked, this, [this] { SendCommand(kGenPassword, {}); });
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
  GeneratorConditionView& view = *this;
  m_flows = std::make_unique<GeneratorConditionFlows>(*m_generator, view);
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
  m_flows->SetCatalogue(m_catalogue);
  m_reloadPreview = false;

  const auto send = [this](const GeneratorCommand& command) { return OnGeneratorCommand(command); };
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
  ConditionFormulaHost host;
  host.setOptionParam = [this](const AUTO_CREAT_INDICATOR::OptionParam& p) {
    return m_flows->SetOptionParam(p, m_flows->OptionName());
  };
  host.optionDetail = [this] { return m_flows->GetOptionDetail(); };
  m_pickPanel = new CDlgSetPolicyCondition(this, send, std::move(host));
  m_listsPanel = new CDlgPreviewCondition(this, send, *m_generator);
  m_infoPanel = new CDlgPolicyInfo(this, send, [this] { m_modified = true; });
  ModalOptionData defaults;
  m_generator->GetUserVar(defaults);
  m_generator->Options() = defaults;
  m_infoPanel->Fill(defaults);
  LayoutPanels();
  m_paramPanel->m_displayWidth = 0;
  m_paramPanel->m_displayHeight = m_paramPanel->height();

  // The strategy controls wait for a strategy.
  m_pickPanel->EnableStrategyCommands(false);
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

int CStratforgeDlg::OnGeneratorCommand(const GeneratorCommand& command) {
  return Generator_DispatchCommand(*this, command);
}

void CStratforgeDlg::EnableStrategyPanels() {
  m_flows->LeaveFormulaMode();
  m_pickPanel->EnableStrategyCommands(true);
  m_listsPanel->EnableStrategyControls(true);
  m_listsPanel->RefreshAllLists();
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

int CStratforgeDlg::OnPreview() {
  if (m_generator->CurrentName().empty()) return -1;
  // The built strategy's module name: the preview opens (or comes forward) on it.
  ScriptFuncInfo row;
  if (!m_generator->QryUserPolicyInfo(m_generator->CurrentName(), row) || row.funcname.empty()) return -1;
  Stratforge_ShowPreview(this, row.funcname, m_generator->IndicatorNameMap(), m_reloadPreview);
  m_reloadPreview = false;
  return 0;
}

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
  return m_flows->SelectIndicator(categoryAndName);
}

void CStratforgeDlg::OnAddCondition(int kind, const GeneratorPickedCondition& picked) {
  m_flows->AddCondition(kind, picked);
}

void CStratforgeDlg::OnAddQuickConditions(int kind, const std::vector<std::string> (&quick)[2]) {
  m_flows->AddQuickConditions(kind, quick);
}

void CStratforgeDlg::OnClearList(const std::string& listName) { m_flows->ClearConditionList(listName); }

void CStratforgeDlg::OnRemoveEntry(const std::string& itemAndList) { m_flows->DeleteConditionItem(itemAndList); }

void CStratforgeDlg::OnEditList(const std::string& listName) { m_flows->EditList(listName); }

// --- the condition flows' view ---
bool CStratforgeDlg::AskOkCancel(const std::string& text) {
  return Prompt_MessageBox(this, text, "提示", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void CStratforgeDlg::Tell(const std::string& text) { Prompt_MessageBox(this, text, "提示", MB_OK | MB_ICONINFORMATION); }

int CStratforgeDlg::NewStrategy() { return OnGeneratorCommand(kGenNewStrategy, {}); }

std::vector<std::pair<std::string, double>> CStratforgeDlg::ReadFormulaParams(const std::string& modulePath) {
  return m_services.readParams ? m_services.readParams(modulePath) : std::vector<std::pair<std::string, double>>{};
}

void CStratforgeDlg::ShowParams(const std::string& name, const std::vector<IndicatorParamValue>& params) {
  m_paramPanel->ShowParams(name, params);
}

std::vector<IndicatorParamValue> CStratforgeDlg::GetParams() {
  std::vector<IndicatorParamValue> list;
  m_paramPanel->GetParams(list);
  return list;
}

void CStratforgeDlg::ClearParams() {
  m_paramPanel->ClearParamRows();
  m_paramPanel->DeleteCaption();
}

void CStratforgeDlg::FillOperandLists(const std::vector<std::string>& left, const std::vector<std::string>& right,
                                      const std::vector<std::string>& operators) {
  m_pickPanel->FillOperandLists(left, right, operators);
}

void CStratforgeDlg::BuildQuickSelection(const std::vector<std::string>& group1,
                                         const std::vector<std::string>& group2) {
  m_pickPanel->BuildQuickSelection(group1, group2);
}

void CStratforgeDlg::EnterFormulaMode() {
  m_pickPanel->ShowOperandBoxes(false);
  m_pickPanel->UseFormulaLayout();
  m_pickPanel->ClearQuickButtons();
  m_pickPanel->ClearOpenLongQuick();
  m_pickPanel->ClearOpenShortQuick();
  m_pickPanel->ShowConditionFormula(m_flows->OptionParams());
}

void CStratforgeDlg::LeaveFormulaMode() {
  m_pickPanel->CloseConditionFormula();
  m_pickPanel->ShowOperandBoxes(true);
  m_pickPanel->UseOperandLayout();
}

void CStratforgeDlg::RefreshList(int code) { m_listsPanel->RefreshList(code); }

void CStratforgeDlg::EditTimeSettings() { m_listsPanel->EditTimeSettings(); }

void CStratforgeDlg::EditProfitLossEntry() { m_listsPanel->EditProfitLossEntry(); }

void CStratforgeDlg::RefreshCommonIndicators(const std::vector<std::string>& names) {
  m_listPanel->RefreshCommonIndicators(names);
}
