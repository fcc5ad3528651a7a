// CAutoTradeDlg: see auto_trade_dlg.h.
#include "setup/auto_trade_dlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QMoveEvent>
#include <QScreen>

#include "dialogkit/dialogkit.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/text.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "picker/select_contract_dlg.h"
#include "platform/library.h"
#include "settings/strategysettings.h"
#include "setup/position_param_dlgs.h"
#include "setup/setup_window_rows.h"
#include "setup_widgets.h"
#include "strategyhost/host.h"
#include "trading/trade_env.h"
#include "ui/browser.h"
#include "ui/prompt.h"
#include "workspace/select_index_dlg.h"

using setupui::Label;
using setupui::Named;

namespace {

// The entry at an index here belongs to the entry at the same index in kUnitTexts, and the unit
// box is filled in that order, so its current index picks the seconds: index 2 shows " 小时" and
// stands for 3600. A new unit needs an entry in both arrays, and the loop bound of 4 in Show
// raised with them.
constexpr int kUnits[] = {1, 60, 3600, 86400};
const char* const kUnitTexts[] = {" 秒", " 分钟", " 小时", " 日"};
// The texts are also the values: Form turns the chosen text into a number, and SetModify looks a
// model's value up by its text. The constructor picks 1000 by position, so inserting an entry
// before it changes the starting choice.
const char* const kPreloads[] = {"0", "500", "1000", "2000", "3000", "4000", "5000"};

// The cycle box: its arrows step as the set-up's up-down does.
class CycleSpin : public QSpinBox {
 public:
  // `unit` is a reference to the dialog's pointer, not a copy, because the spin box is built
  // before the unit box exists. It sees the combo box once the constructor has assigned it.
  CycleSpin(QWidget* parent, AutoTradeSetup& setup, QComboBox*& unit) : QSpinBox(parent), m_setup(setup), m_unit(unit) {
    setRange(0, 100000);
  }
  // Just the direction of `steps` counts, so Page Up, which Qt sends as ten steps, moves the cycle
  // by one StepCycle like an arrow click. With no unit box yet the unit is taken as 60, a minute.
  // Typed numbers do not pass through here.
  void stepBy(int steps) override {
    const int unit = m_unit ? kUnits[std::max(0, m_unit->currentIndex())] : 60;
    setValue(m_setup.StepCycle(value(), unit, steps > 0 ? 1 : -1));
  }

 private:
  AutoTradeSetup& m_setup;
  QComboBox*& m_unit;
};

// Read at the moment of a click, not stored, so the pickers and the start follow the trading
// environment as it is then.
bool Playback() { return tradeEnv == ENV_HIS_SIM; }

}  // namespace

// The widgets hold the state of the dialog: Show lays an AutoTradeForm into them, Form reads one
// back, and changes such as a picked strategy go Form, edit, Show. Signals are connected after the
// boxes are filled but before the first Show, so filling the unit box does not touch the cycle.
CAutoTradeDlg::CAutoTradeDlg(QWidget* parent, std::shared_ptr<AutoTradeHostPort> host, SetupBuild build)
    : QDialog(parent), m_build(build), m_setup(std::move(host), build) {
  setObjectName("CAutoTradeDlg");
  const bool evaluation = build == SetupBuild::Evaluation;
  setWindowTitle(evaluation ? QStringLiteral("智能全自动—设置") : QStringLiteral("智能全自动—启动设置"));
  // Has to come before LoadGlobalConfig, which would otherwise read the remembered settings from
  // the default place.
  if (evaluation) m_setup.SetGlobalConfigFile(SetupBuild_ConfigFile(build, CFuturesInstrumentInfo::GetUserId()));
  const AutoTradeParam remembered = m_setup.LoadGlobalConfig();
  auto* settings = Named(new QGroupBox(QStringLiteral("策略设置"), this), "group8240", 10, 8, 450, 240);
  Label("策略名称", settings, 12, 24);
  m_strategy = Named(new QLineEdit(settings), "edit8203", 120, 24, 150);
  m_strategy->setReadOnly(true);
  m_pickStrategy = Named(new QPushButton(QStringLiteral("选择策略"), settings), "button8224", 276, 24, 70);
  m_params = Named(new QPushButton(QStringLiteral("修改策略参数"), settings), "button8231", 350, 24, 92);
  Label("策略周期", settings, 12, 58);
  // Cleared before the CycleSpin takes its reference, so that stepBy can test the pointer.
  m_unit = nullptr;
  m_cycle = Named(new CycleSpin(settings, m_setup, m_unit), "edit8222", 120, 58, 90);
  m_unit = Named(new QComboBox(settings), "combo8226", 216, 58, 84);
  for (const char* t : kUnitTexts) m_unit->addItem(QString::fromUtf8(t));
  Label("交易合约", settings, 12, 92);
  m_code = Named(new QLineEdit(settings), "edit8201", 120, 92, 180);
  m_code->setReadOnly(true);
  m_pickContract = Named(new QPushButton(QStringLiteral("选择合约"), settings), "button8202", 308, 92, 60);
  Label("策略开平仓手数", settings, 12, 126);
  m_custom = Named(new QRadioButton(QStringLiteral("策略自定义"), settings), "radio8209", 120, 126, 100);
  m_fixed = Named(new QRadioButton(QStringLiteral("固定手数"), settings), "radio8208", 224, 126, 84);
  m_lots = Named(new QSpinBox(settings), "edit8206", 310, 126, 70);
  m_lots->setRange(0, 10000);
  Label("手", settings, 386, 126, 20);
  auto* tip = Label("提示：《自动分批加减仓策略》请选择策略自定义，不要选固定手数。", settings, 12, 158, 430);
  tip->setWordWrap(true);
  tip->setFixedHeight(40);
  if (build == SetupBuild::Replay) tip->setStyleSheet(QStringLiteral("color: blue"));
  Label("策略开平仓价格增加滑点", settings, 12, 204, 160);
  m_slippage = Named(new QLineEdit(settings), "edit8210", 180, 204, 70);
  Label("跳", settings, 256, 204, 20);

  auto* risk = Named(new QGroupBox(QStringLiteral("策略风控设置"), this), "group8241", 10, 256, 450, 110);
  Label("最大持仓手数", risk, 12, 24);
  m_maxPosition = Named(new QSpinBox(risk), "edit1256", 180, 24, 90);
  Label("同方向最大持仓手数", risk, 12, 54, 160);
  m_samePosition = Named(new QSpinBox(risk), "edit1258", 180, 54, 90);
  for (QSpinBox* s : {m_maxPosition, m_samePosition}) s->setRange(0, 10000);
  QLabel* preloadLabel = Label("预加载数据", risk, 280, 24, 70);
  m_preload = Named(new QComboBox(risk), "combo1140", 350, 24, 70);
  for (const char* t : kPreloads) m_preload->addItem(t);
  QLabel* preloadUnit = Label("根", risk, 424, 24, 20);

  // The replay and evaluation builds: their rows below; the evaluation has no
  // risk rows, the replay no preload.
  int bottom = 366;
  // The evaluation build hides the risk group and puts its rows in the same place at 256; the
  // replay build keeps the group, which ends at 366, and starts its rows at 372. Hidden boxes
  // still exist and Form still reads them, so the preload stays at its starting 1000 there.
  if (build != SetupBuild::Terminal) {
    risk->setVisible(!evaluation);
    for (QWidget* w : {static_cast<QWidget*>(preloadLabel), static_cast<QWidget*>(m_preload),
                       static_cast<QWidget*>(preloadUnit)})
      w->setVisible(false);
    m_windows = new SetupWindowRows(this, SetupBuild_RowSet(build), SetupBuild_Rows(remembered), 10,
                                    evaluation ? 256 : 372, 450);
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the first free
    // row, the same meaning 366 has for the terminal build.
    bottom = m_windows->geometry().bottom() + 1;
  }
  setFixedSize(470, bottom + 64);

  QFont bold(QStringLiteral("宋体"));
  bold.setPixelSize(16);
  bold.setBold(true);
  auto* start = m_start = Named(new QPushButton(evaluation ? QStringLiteral("设 置") : QStringLiteral("启 动"), this),
                                "button8220", 130, bottom + 14, 100, 32);
  auto* cancel = Named(new QPushButton(QStringLiteral("取 消"), this), "button8221", 250, bottom + 14, 100, 32);
  // Push buttons in a QDialog are auto-default, so without this Enter in a field could press the
  // start button and start a model.
  for (QPushButton* b : {start, cancel}) {
    b->setFont(bold);
    b->setAutoDefault(false);
  }

  connect(m_pickStrategy, &QPushButton::clicked, this, [this] {
    if (Playback()) return Tell("以行情回放为准", false);
    if (m_build == SetupBuild::Evaluation) return PickStrategyThroughKit();
    CSelectIndexDlg picker(this);
    // An accepted picker without a name changes nothing, so the strategy chosen before stays.
    if (picker.exec() == QDialog::Accepted && !picker.SelectedName().empty()) ChooseStrategy(picker.SelectedName());
  });
  connect(m_pickContract, &QPushButton::clicked, this, [this] {
    if (Playback()) return Tell("以行情回放为准", false);
    if (m_build == SetupBuild::Evaluation) return PickContractThroughKit();
    if (m_build == SetupBuild::Replay) return;  // the contract comes from the strategy's preset
    CSelectContractDlg picker(2, true, true);
    // Beside the parameter panel, never over it.
    picker.adjustSize();
    // The picker's size was settled just above because the placement is computed from its width
    // and height before it is shown.
    const QRect frame = frameGeometry();
    const SetupPlacement::Point at = SetupPlacement::Picker(RectOf(frame), picker.width(), picker.height(), Room());
    picker.move(at.x, at.y);
    if (picker.exec() != QDialog::Accepted) return;
    const ContractNameCode picked = picker.GetSelectedContract();
    ChooseContract(picked.code, picked.name);
  });
  connect(m_params, &QPushButton::clicked, this, [this] {
    if (m_build == SetupBuild::Terminal) return ShowParamPanel();
    EditParamsAlone();
  });
  // A unit chosen by the user replaces the cycle with that unit's starting value. Index -1, an
  // empty choice, is treated as the first unit.
  connect(m_unit, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_cycle->setValue(AutoTradeSetup::CycleForUnit(kUnits[std::max(0, index)])); });
  connect(m_fixed, &QRadioButton::toggled, m_lots, &QSpinBox::setEnabled);
  connect(start, &QPushButton::clicked, this, [this] { OnBnClickedAtMbnStart(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  // A new model: cycle 1 minute, lots 1, preload 1000, the remembered settings over them.
  AutoTradeForm form;
  // ApplyRemembered overwrites fields of a default form, so what it does not set keeps the form's
  // default.
  AutoTradeSetup::ApplyRemembered(remembered, form, build);
  Show(form);
  // Show leaves the preload box alone, so it is set separately; index 2 of kPreloads is 1000.
  m_preload->setCurrentIndex(2);
}

// The slippage box sits in the strategy group, outside the extra rows, and is added here so that
// the rows' check sees it. Without extra rows the default form comes back, and
// OnBnClickedAtMbnStart passes none for the terminal build.
SetupWindowsForm CAutoTradeDlg::WindowsForm() const {
  SetupWindowsForm f;
  if (!m_windows) return f;
  f = m_windows->Form();
  f.slippage = m_slippage->text().trimmed().toStdString();
  return f;
}

// The check gives the user a precise refusal but releases the library again, so it is opened a
// second time for the call itself. A result of 1 with a name counts as a choice; anything else
// leaves the dialog as it was.
void CAutoTradeDlg::PickStrategyThroughKit() {
  const std::string kit = File_GetInstallDir() + "dialogkit.so";
  if (std::string refusal = SetupBuild_CheckDialogKit(kit, "ShowSelectIndexDlg"); !refusal.empty())
    return Tell(refusal, true);
  plat::SharedLibrary library;
  // Asked to stay resident because `library` goes out of scope when this method returns.
  if (!library.Open(kit, /*stayResident=*/true)) return Tell("dialogkit.so 加载失败！", true);
  const auto show = library.Function<ShowSelectIndexDlgFunction>("ShowSelectIndexDlg");
  if (!show) return Tell("获取 dialogkit.so 导出函数失败！", true);
  std::vector<IndicatorEntry> groups;
  File_GetAllIndicators(groups, CFuturesInstrumentInfo::GetUserId());
  std::string name;
  if (show(name, groups) == 1 && !name.empty()) ChooseStrategy(name);
}

// The library check decides whether to go on; the picker is then called through DialogKit_ShowDlg
// with local containers that CopyGoodsMaps has filled. A result other than 1 leaves the contract
// unchanged.
void CAutoTradeDlg::PickContractThroughKit() {
  if (std::string refusal = SetupBuild_CheckDialogKit(File_GetInstallDir() + "dialogkit.so", "ShowDlg");
      !refusal.empty())
    return Tell(refusal, true);
  std::map<std::string, ContractRecord> contracts;
  std::vector<ExchangeProducts> aliases;
  std::map<std::string, StrListMap> products;
  CFuturesInstrumentInfo::CopyGoodsMaps(contracts, aliases, products);
  ContractNameCode picked;
  if (DialogKit_ShowDlg(this, picked, contracts, aliases, products) == 1) ChooseContract(picked.code, picked.name);
}

// The modal way to edit parameters, used by the replay and evaluation builds. Cancelling returns
// before any member is changed, so an earlier edit survives. On OK the text, its strategy and its
// names are replaced together, since they are used together later.
void CAutoTradeDlg::EditParamsAlone() {
  const std::string name = m_strategy->text().toStdString();
  if (name.empty()) return Tell("请先选择策略", false);
  // The preset's names and values when it has both, else the strategy's own.
  const std::string path = File_GetIndicatorJsonPath(name);
  PreviewKlineCfg preset;
  if (!path.empty()) {
    CPreviewKlineFileToJson file;
    file.LoadFile(PreviewKlineKeyTable, path, &preset);
  }
  ParamPanel::Params list = PreviewKline_NamedParams(preset);
  if (list.empty()) {
    std::vector<Parameter> params;
    std::vector<std::string> lines;
    Pm_GetFormulaInfoByName(name, params, lines);
    for (const Parameter& p : params) list.emplace_back(p.name, Str_DoubleToString(2, p.par));
  }
  CModifyPolicyParam dialog(true, this);
  dialog.SetParamData(list, name, false);
  if (dialog.exec() != QDialog::Accepted) return;
  m_paramText.clear();
  // Joins the values with slashes and no trailing one: "5", "10" and "2" become "5/10/2".
  for (std::size_t i = 0; i < dialog.Values().size(); ++i) m_paramText += (i ? "/" : "") + dialog.Values()[i];
  // Marks whose values the text holds; the start compares it with the shown strategy before using
  // the text.
  m_paramStrategy = name;
  m_paramNames.clear();
  for (const auto& p : list) m_paramNames.push_back(p.first);
  // Here the values are kept as soon as the editor is confirmed, while the terminal build waits
  // until a model has started.
  AutoTradeSetup::KeepStartedParams(path, m_paramNames, m_paramText);
  File_SetConfigModify(CFuturesInstrumentInfo::GetUserId(), name);
}

// The panel's callback captures this dialog, so the panel goes first, while the dialog's members
// still exist; Qt would delete it as a child only after them. With no panel the pointer is null
// and delete does nothing.
CAutoTradeDlg::~CAutoTradeDlg() { delete m_panel.data(); }

// The counterpart of Form. The preload is not written here, so callers that need another value set
// that box themselves.
void CAutoTradeDlg::Show(const AutoTradeForm& f) {
  m_strategy->setText(QString::fromStdString(f.strategy));
  m_strategy->setCursorPosition(0);  // a long name shows its start
  // and is read whole from its tip (the box is locked while a model is modified)
  m_strategy->setToolTip(m_strategy->text());
  m_code->setText(QString::fromStdString(f.code));
  m_codeName = f.codeName;
  for (int i = 0; i < 4; ++i)
    if (kUnits[i] == f.unit) {
      // The unit goes in before the cycle, with its signal blocked, because the unit handler would
      // put in its own starting cycle. A unit that is not in kUnits leaves the box as it is.
      const QSignalBlocker block(m_unit);
      m_unit->setCurrentIndex(i);
    }
  m_cycle->setValue(f.cycle);
  (f.fixedLots ? m_fixed : m_custom)->setChecked(true);
  // Set directly as well, because `toggled` is not sent when the radio button already has the
  // wanted state.
  m_lots->setEnabled(f.fixedLots);
  m_lots->setValue(f.lots);
  m_slippage->setText(QString::fromStdString(f.slippage));
  m_maxPosition->setValue(f.maxPosition);
  m_samePosition->setValue(f.sameDirectionPosition);
  m_code->setEnabled(!f.contractLocked);
  m_pickContract->setEnabled(!f.contractLocked);
  m_cycle->setEnabled(!f.cycleLocked);
  m_unit->setEnabled(!f.cycleLocked);
  // The whole form is kept so that Form can return the fields no widget holds, such as the two
  // locks.
  m_locks = f;
}

// Starts from the form last shown, then overwrites what the user can edit. A field added to
// AutoTradeForm therefore keeps its shown value until it is read from a widget here.
AutoTradeForm CAutoTradeDlg::Form() const {
  AutoTradeForm f = m_locks;
  f.strategy = m_strategy->text().toStdString();
  f.code = m_code->text().toStdString();
  f.codeName = m_codeName;
  f.cycle = m_cycle->value();
  f.unit = kUnits[std::max(0, m_unit->currentIndex())];
  f.fixedLots = m_fixed->isChecked();
  f.lots = m_lots->value();
  f.slippage = m_slippage->text().trimmed().toStdString();
  f.maxPosition = m_maxPosition->value();
  f.sameDirectionPosition = m_samePosition->value();
  f.preload = m_preload->currentText().toInt();
  return f;
}

void CAutoTradeDlg::Tell(const std::string& text, bool appBox) {
  Prompt_MessageBox(this, text, appBox ? "" : "温馨提示", appBox ? MB_OK : MB_OK | MB_ICONEXCLAMATION);
}

// Form is read first so that fields ApplyModel does not set keep their present values. The
// parameters handed in take the place of the strategy's own list when the panel is shown.
void CAutoTradeDlg::SetModify(int modelIndex, const AutoTradeParam& model, ParamPanel::Params params) {
  m_setup.SetModify(modelIndex);
  m_modifyParams = std::move(params);
  AutoTradeForm form = Form();
  AutoTradeSetup::ApplyModel(model, form, m_build);
  Show(form);
  // A preload that is not one of the offered texts, say 1500, is not found and leaves the box
  // unchanged; 2000 selects index 3.
  const int preload = m_preload->findText(QString::number(model.dataStartTime));
  if (preload >= 0) m_preload->setCurrentIndex(preload);
  m_strategy->setEnabled(false);
  m_pickStrategy->setEnabled(false);
  m_start->setText(QStringLiteral("修改"));
  if (m_windows) m_windows->Show(SetupBuild_Rows(model));
  if (m_build == SetupBuild::Terminal) {
    m_start->hide();
    m_params->setEnabled(false);
  }
}

// The preset is laid over the current form, so entries it does not set stay as the user had them.
// Show must run before ShowParamPanel, which reads the strategy name back from its box.
void CAutoTradeDlg::ChooseStrategy(const std::string& name) {
  AutoTradeForm form = Form();
  form.strategy = name;
  const std::string path = File_GetIndicatorJsonPath(name);
  if (!path.empty()) {
    CPreviewKlineFileToJson file;
    PreviewKlineCfg preset;
    file.LoadFile(PreviewKlineKeyTable, path, &preset);
    AutoTradeSetup::ApplyPreset(preset, form, [](const std::string& code) {
      return CFuturesInstrumentInfo::ToOriginalCode(code);
    });
  }
  Show(form);
  // The replay and evaluation builds show no parameters on a pick.
  if (m_build == SetupBuild::Terminal) ShowParamPanel();
}

// Code and name change together: the name has no box of its own, and Form takes it from
// m_codeName.
void CAutoTradeDlg::ChooseContract(const std::string& code, const std::string& name) {
  m_code->setText(QString::fromStdString(code));
  m_codeName = name;
}

// The panel is created on first use and reused afterwards. Calling this again for the same
// strategy keeps the text edited so far.
void CAutoTradeDlg::ShowParamPanel() {
  const std::string name = m_strategy->text().toStdString();
  if (name.empty()) return Tell("请先选择策略", false);
  std::vector<Parameter> params;
  std::vector<std::string> lines;
  Pm_GetFormulaInfoByName(name, params, lines);
  ParamPanel::Params list;
  for (const Parameter& p : params) list.emplace_back(p.name, Str_DoubleToString(2, p.par));
  if (!m_modifyParams.empty()) list = m_modifyParams;  // modify mode: the caller's list
  if (name != m_paramStrategy) {
    // Another strategy: the text edited for the one before does not carry over.
    m_paramText.clear();
    m_paramStrategy = name;
  }
  m_paramNames.clear();
  for (const auto& p : list) m_paramNames.push_back(p.first);
  if (!m_panel) {
    m_panel = new CModifyPolicyParam(false, this, [this] { OnParamPanelSaved(); });
    // The flags make the child a window of its own, so it can lie outside the dialog. Qt hides a
    // widget when its flags change, so this comes before show().
    m_panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Wide enough that the editor's rows need no sideways scrolling.
    m_panel->resize(kPanelWidth, height());
    // The set-up and its panel side by side inside the terminal's room.
    const SetupPlacement::Point at =
        SetupPlacement::DialogWithPanel(RectOf(frameGeometry()), m_panel->width(), m_panel->height(), Room());
    // `at` is the wanted corner of the frame, so the dialog moves by the difference: with the
    // frame at (300, 200) and `at` (120, 200) it goes 180 to the left.
    move(pos() + QPoint(at.x, at.y) - frameGeometry().topLeft());
  }
  m_panel->SetParamData(list, name, false);
  PlacePanel();
  m_panel->show();
}

// QRect's right() and bottom() are the last pixels inside, so one is added to make the edges
// exclusive: left 10 and width 470 give right() 479, passed on as 480.
SetupPlacement::Rect CAutoTradeDlg::RectOf(const QRect& r) {
  return SetupPlacement::Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

SetupPlacement::Rect CAutoTradeDlg::Room() const {
  // The terminal's window when the set-up has one above it (its work area off
  // screen), else the screen's free area.
  QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
  if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
    room = owner->frameGeometry();
  return RectOf(room);
}

// right() is the last column of the frame, so the panel overlaps it by five: a frame from 100 with
// width 480 ends at 579 and the panel starts at 575. This also runs from move and resize events
// before a panel exists, hence the null test.
void CAutoTradeDlg::PlacePanel() {
  if (!m_panel || isMinimized()) return;
  const QRect frame = frameGeometry();
  m_panel->move(frame.right() - 4, frame.top());
}

// The panel is a separate window and would stay behind if the dialog did not carry it along.
void CAutoTradeDlg::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  PlacePanel();
}

void CAutoTradeDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlacePanel();
}

// The text is refreshed here whenever the panel reports, so the start can use it without asking
// the panel. ShowParamPanel has already set m_paramStrategy to the strategy shown.
void CAutoTradeDlg::OnParamPanelSaved() {
  if (!m_panel) return;
  m_paramText = AutoTradeSetup::ParamText(m_panel->Values());
  File_SetConfigModify(CFuturesInstrumentInfo::GetUserId(), m_strategy->text().toStdString());
}

void CAutoTradeDlg::OnBnClickedAtMbnStart() {
  const SetupWindowsForm windows = WindowsForm();
  // Values edited for one strategy must not reach another, so after a change of strategy an empty
  // text is passed.
  const bool sameStrategy = m_paramStrategy == m_strategy->text().toStdString();
  AutoTradeStart start = m_setup.Start(Form(), sameStrategy ? m_paramText : std::string(), Playback(),
                                       m_build == SetupBuild::Terminal ? nullptr : &windows);
  // The message is shown before `done` is tested, so a start that succeeded can carry one too. A
  // refused start leaves the dialog open with its entries.
  if (!start.message.empty()) Tell(start.message, start.appBox);
  if (!start.done) return;
  // The edited values are kept only after a start, and only if the started model is the strategy
  // they were edited for.
  if (m_build == SetupBuild::Terminal && m_paramStrategy == start.param.strPolicyModel)
    AutoTradeSetup::KeepStartedParams(File_GetIndicatorJsonPath(m_paramStrategy), m_paramNames, m_paramText);
  // Moved last, once the message, `done` and the parameters have been read from `start`.
  m_result = std::move(start);
  accept();
}
