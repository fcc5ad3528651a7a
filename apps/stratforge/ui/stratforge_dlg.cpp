/*
 * Builds the strategy generator's main window and carries every panel action to the code that
 * performs it. A panel calls the send lambda made in InitWindow, OnGeneratorCommand hands the
 * command to Generator_DispatchCommand, and the private handler methods pass it on to m_flows for
 * conditions and indicators or to m_commands for whole strategies. Both work on the one generator
 * object and call back through the view methods here, which touch the panels, open dialogs or ask
 * the user. Construction order matters: generator, flows and commands, then the panels. The
 * m_modified flag ties the information panel's edits to the question asked on closing.
 */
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

#include "foundation/programs.h"
#include "preview_kline_dlg.h"
#include "stratforge/logic/generator_startup.h"
#include "ui/prompt.h"

using AUTO_CREAT_INDICATOR::AutoCreatIndicator;
using AUTO_CREAT_INDICATOR::ModalOptionData;

namespace {

// Reads the bytes as UTF-8, which is what QString::fromStdString expects.
QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* kUnsavedQuestion = "策略的选项或条件已修改，是否保存？";

}  // namespace

// --- the main window ---
CStratforgeDlg::CStratforgeDlg(const std::string& userId, Services services, QWidget* parent)
    : QDialog(parent), m_userId(userId), m_services(std::move(services)) {
  setObjectName("CStratforgeDlg");
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  // A first title only; InitWindow replaces it with one made from the user id.
  setWindowTitle(QString::fromUtf8("快捷组合策略指标器"));
  auto* about = new QAction(QString::fromUtf8("关于 stratforge(&A)..."), this);
  about->setObjectName("about");
  connect(about, &QAction::triggered, this, [this] {
    QMessageBox::about(this, QString::fromUtf8("关于 stratforge"),
                       QString::fromUtf8("stratforge：快捷组合策略生成器，版本 ") + kGeneratorVersion);
  });
  addAction(about);
  // With this policy a right click on the window lists the actions added to it, so the addAction
  // call above is what puts the about entry in the menu.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  m_generator = std::make_unique<AutoCreatIndicator>(m_userId);
  // The view bases are inherited privately, so the conversion has to happen here, inside a member.
  // Passing *this straight to make_unique would attempt it in library code, where the base is not
  // accessible, and would not compile.
  GeneratorConditionView& view = *this;
  m_flows = std::make_unique<GeneratorConditionFlows>(*m_generator, view);
  GeneratorStrategyView& commandsView = *this;
  m_commands = std::make_unique<GeneratorStrategyCommands>(*m_generator, commandsView, m_userId,
                                                           Sys_GetScorecardExeName());
  // Must come last: InitWindow uses m_generator and m_flows, and the panels it creates send
  // commands that end in m_flows or m_commands.
  InitWindow();
}

// Members go in reverse order of declaration, so m_commands and m_flows are destroyed before the
// m_generator they were built on. Keep that order in the header.
CStratforgeDlg::~CStratforgeDlg() = default;

void CStratforgeDlg::InitWindow() {
  // Each service may be left unset. Calling an empty std::function throws, so each one is tested
  // before use, here and in the methods below.
  if (m_services.icon) {
    const QIcon icon = m_services.icon();
    if (!icon.isNull()) setWindowIcon(icon);
  }
  resize(1280, 800);
  if (const QScreen* screen = QApplication::primaryScreen()) {
    const QRect room = screen->availableGeometry();
    // Puts the window's centre on the centre of the usable screen area. With 1920 x 1040 available
    // at the origin, the centres are (959, 519) and (639, 399), so the window moves to (320, 120).
    move(room.center() - rect().center());
  }
  m_layout = Generator_Layout({0, 0, width(), height()});
  setWindowTitle(Q(Generator_WindowTitle(m_userId)));
  // Without the service the catalogue stays empty, and the system tree, which needs at least six
  // categories, then stays empty too.
  if (m_services.catalogue) m_catalogue = m_services.catalogue();
  m_flows->SetCatalogue(m_catalogue);

  // Shared by all five panels. It captures the window itself, and the panels are created as its
  // children.
  const auto send = [this](const GeneratorCommand& command) { return OnGeneratorCommand(command); };
  m_listPanel = new CDlgPolicyList(this, send, m_userId);
  std::vector<std::string> common;
  m_generator->GetCommonIndicator(common);
  // The option formulas of the file as it is now (a newer one is fetched in the background).
  std::string category;
  std::vector<std::string> formulas;
  m_generator->LoadOptionFormula(category, formulas);
  m_listPanel->FillSystemTree(m_catalogue, common, category, formulas);
  std::vector<std::string> strategies;
  m_generator->GetModalList(strategies);
  m_listPanel->FillStrategyTree(strategies, {});
  m_paramPanel = new CDlgFuncParam(this, send);
  ConditionFormulaHost host;
  // The formula host supplies only the parameter; the option's name is taken from the flows at the
  // moment of the call, so it belongs to the option then chosen.
  host.setOptionParam = [this](const AUTO_CREAT_INDICATOR::OptionParam& p) {
    return m_flows->SetOptionParam(p, m_flows->OptionName());
  };
  host.optionDetail = [this] { return m_flows->GetOptionDetail(); };
  m_pickPanel = new CDlgSetPolicyCondition(this, send, std::move(host));
  m_listsPanel = new CDlgPreviewCondition(this, send, *m_generator);
  // Runs when the panel reports a change; Saved() lowers the flag again. The flag alone does not
  // cause a question on closing, since closeEvent also wants a strategy to be open.
  m_infoPanel = new CDlgPolicyInfo(this, send, [this] { m_modified = true; });
  ModalOptionData defaults;
  m_generator->GetUserVar(defaults);
  // The generator and the information panel start from the same defaults, so what is shown agrees
  // with what the generator holds before any strategy is opened.
  m_generator->Options() = defaults;
  m_infoPanel->FillDefaults(defaults);
  LayoutPanels();
  // Comes after LayoutPanels because the height read on the next line is the one the layout has
  // just given the panel.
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
    // The panel pointers are null until InitWindow has created them, so a layout pass before that
    // skips them.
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
    // QDialog would answer Escape by rejecting the dialog and Enter by pressing a default button.
    // Returning before the base class is called prevents both.
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CStratforgeDlg::closeEvent(QCloseEvent* event) {
  // Asks only if something changed, a strategy is open and the close was not requested through
  // CloseRequested.
  if (m_modified && !m_closing && !m_generator->CurrentName().empty()) {
    const int answer = Prompt_MessageBox(this, kUnsavedQuestion, "温馨提示", MB_YESNOCANCEL | MB_ICONQUESTION);
    // Cancel keeps the window open, and so does Yes when the save is refused, so the edits are not
    // lost. No skips the save and closes. SaveStrategy runs only after Yes.
    if (answer == IDCANCEL || (answer == IDYES && !SaveStrategy())) {
      event->ignore();
      return;
    }
  }
  QDialog::closeEvent(event);
}

void CStratforgeDlg::CloseRequested() {
  if (m_modified && !m_generator->CurrentName().empty()) SaveStrategy();
  // Set before close(), which runs closeEvent: the flag suppresses the question there, so a close
  // requested by another program does not wait for that answer.
  m_closing = true;
  close();
}

void CStratforgeDlg::RaiseWindow() {
  // Brings a minimized window back first; raising and activating alone would not restore it.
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
  // Goes through the flows and not through this window's own LeaveFormulaMode, which is just the
  // panel side of the change.
  m_flows->LeaveFormulaMode();
  m_pickPanel->EnableStrategyCommands(true);
  m_listsPanel->EnableStrategyControls(true);
  m_listsPanel->RefreshAllLists();
  m_infoPanel->EnableControls(true);
}

void CStratforgeDlg::SetTitleStrategyName(const std::string& name) {
  // The new title is worked out from the one now displayed, so InitWindow must have set its title
  // before.
  setWindowTitle(Q(Generator_TitleWithStrategy(windowTitle().toStdString(), m_titleStrategyName, name)));
}

bool CStratforgeDlg::SaveStrategy() {
  // The result decides whether closeEvent may go on: false leaves the window open after the
  // message. Only a successful save is logged.
  if (!m_commands->SaveOptions()) {
    Prompt_MessageBox(this, kStrategyNotSaved, kCaptionHint, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (m_services.log) m_services.log("保存策略 " + m_generator->CurrentName());
  return true;
}

// --- the strategy commands (stratforge/logic/strategy_commands.h) ---
int CStratforgeDlg::OnNewStrategy() { return m_commands->NewStrategy(); }

int CStratforgeDlg::OnPreview() { return m_commands->Preview(); }

void CStratforgeDlg::OnBacktest() { m_commands->Backtest(); }

// Runs the command object's SaveStrategy, not this window's method of the same name, which calls
// SaveOptions and serves the closing paths.
void CStratforgeDlg::OnSave() { m_commands->SaveStrategy(); }

void CStratforgeDlg::OnSaveCompile() { m_commands->SaveAndCompile(); }

void CStratforgeDlg::OnEvaluationRecords() { m_commands->EvaluationRecords(); }

// The result travels back to the strategy tree, which keeps its entry when the answer is -1.
int CStratforgeDlg::OnDeleteStrategy(const std::string& entry) { return m_commands->DeleteTreeEntry(entry); }

void CStratforgeDlg::OnOpenStrategy(const std::string& entry) { m_commands->OpenStrategy(entry); }

void CStratforgeDlg::OnPassword() { m_commands->SetPassword(); }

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

// Takes the same route as a panel's command and returns its answer, so the flows can tell a
// cancelled creation (-1) from a finished one.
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
  // The operand boxes and quick buttons make way before the formula is shown with the flows'
  // current option parameters.
  m_pickPanel->ShowOperandBoxes(false);
  m_pickPanel->UseFormulaLayout();
  m_pickPanel->ClearQuickButtons();
  m_pickPanel->ClearOpenLongQuick();
  m_pickPanel->ClearOpenShortQuick();
  m_pickPanel->ShowConditionFormula(m_flows->OptionParams());
}

void CStratforgeDlg::LeaveFormulaMode() {
  // Undoes the boxes and the layout of EnterFormulaMode, but not the cleared quick buttons;
  // filling those is left to BuildQuickSelection.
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

// --- the strategy commands' view ---
void CStratforgeDlg::Tell(const std::string& text, const std::string& caption) {
  // An empty caption falls back to the generator's own. The AskOkCancel and AskYesNo overloads
  // below have no such fallback and pass the caption on unchanged.
  Prompt_MessageBox(this, text, caption.empty() ? std::string(kGeneratorCaption) : caption, MB_OK | MB_ICONINFORMATION);
}

bool CStratforgeDlg::AskOkCancel(const std::string& text, const std::string& caption) {
  return Prompt_MessageBox(this, text, caption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

bool CStratforgeDlg::AskYesNo(const std::string& text, const std::string& caption) {
  return Prompt_MessageBox(this, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

ModalOptionData CStratforgeDlg::ReadOptions() { return m_infoPanel->ReadRecord(); }

void CStratforgeDlg::ShowOptions(const ModalOptionData& record) {
  m_infoPanel->ShowRecord(record);
  // The condition lists are refreshed along with the record, so both panels change to the opened
  // strategy together.
  m_listsPanel->RefreshAllLists();
}

std::string CStratforgeDlg::PasswordText() { return m_infoPanel->GetFieldText(IDC_INFO_PASSWORD); }

void CStratforgeDlg::SetPasswordText(const std::string& text) { m_infoPanel->SetFieldText(IDC_INFO_PASSWORD, text); }

bool CStratforgeDlg::RunNewStrategyDialog(std::string& name, std::string& category) {
  CDlgNewPolicy dlg(
      m_userId,
      [this](const std::string& strategy) {
        // The category editor may take strategies with a category; never the open one.
        return strategy != m_generator->CurrentName() && m_generator->DeletePolicy(strategy);
      },
      this);
  // On cancel the caller's name and category stay untouched; they are written only after the
  // dialog was accepted.
  if (dlg.exec() != QDialog::Accepted) return false;
  name = dlg.GetPolicyName();
  category = dlg.CategoryText();
  return true;
}

bool CStratforgeDlg::RunPasswordDialog(const std::string& current, std::string& password) {
  CDlgPwdSetting dlg(current, this);
  if (dlg.exec() != QDialog::Accepted) return false;
  // Copied only on acceptance, so an empty password can be told from a cancelled dialog by the
  // return value.
  password = dlg.GetPassword();
  return true;
}

void CStratforgeDlg::FillStrategyTree(const std::vector<std::string>& entries, const std::string& select) {
  m_listPanel->FillStrategyTree(entries, select);
}

void CStratforgeDlg::MarkCompiled(const std::string& name) { m_listPanel->MarkCompiled(name); }

int CStratforgeDlg::DeleteSelectedCategory() { return m_listPanel->DeleteSelectedCategory(); }

void CStratforgeDlg::ShowPreview(const std::string& name, bool reload,
                                 const std::map<std::string, std::string>& indicators) {
  // The preview opens (or comes forward) on the built strategy's module.
  ScriptFuncInfo row;
  // Nothing opens when the strategy is not found or has no function name yet. The preview is given
  // row.funcname, not the strategy name passed in.
  if (!m_generator->QryUserPolicyInfo(name, row) || row.funcname.empty()) return;
  if (m_services.showPreview) m_services.showPreview(this, row.funcname, reload, indicators);
}

void CStratforgeDlg::ScriptLog(const std::string& line) {
  if (m_services.scriptLog) m_services.scriptLog(line);
}

bool CStratforgeDlg::RaiseProgram(const std::string& instanceName, const std::string& userId) {
  // A missing service gives the same false as a program that did not respond, so the caller
  // handles both cases alike.
  return m_services.raiseProgram && m_services.raiseProgram(instanceName, userId);
}

bool CStratforgeDlg::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  return m_services.startProgram && m_services.startProgram(program, args);
}

bool CStratforgeDlg::ShowEvaluationRecords(const std::string& userId) {
  return m_services.showEvaluationRecords && m_services.showEvaluationRecords(this, userId);
}
