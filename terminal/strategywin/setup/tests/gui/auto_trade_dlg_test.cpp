// "智能全自动—启动设置" offscreen as a new user fills it, over a recording
// strategy host: a strategy and a contract chosen, 7 seconds refused with the
// seconds message, the up-down turning 7 into 5, then 5 分钟, fixed lots 2
// and 启 动: the model is created, started and stored and the dialog closes.
// The parameter panel lies against the dialog's right edge and follows it.
// Screenshot build/screenshots/strategy_setup/autotrade.png.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <memory>

#include "foundation/log.h"
#include "setup/auto_trade_dlg.h"
#include "setup/position_param_dlgs.h"
#include "strategyhost/host.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "window_rows_drive.h"
#include "workspace/editor_param_dlg.h"

namespace {

class RecordingHost : public AutoTradeHostPort {
 public:
  int CreatModal(AutoTradeParam& p) override {
    vars.push_back(p.strPolicyVar);
    calls.push_back("create " + p.strPolicyModel + " " + p.strCode + " " + std::to_string(p.nCycle) + "/" +
                    std::to_string(p.emCycleType) + " lots " + std::to_string(p.nBuyNum));
    return 0;
  }
  void StartModal(int index) override { calls.push_back("start " + std::to_string(index)); }
  bool SaveModalOption(const AutoTradeParam&) override {
    calls.push_back("store");
    return true;
  }
  void ModifyAutoTradeParam(int index, const AutoTradeParam& p) override {
    calls.push_back("modify " + std::to_string(index) + " " + p.strPolicyModel + " " + p.strCode + " " +
                    std::to_string(p.nCycle) + "/" + std::to_string(p.emCycleType) + " lots " +
                    std::to_string(p.nBuyNum));
  }
  std::vector<std::string> calls;
  std::vector<std::string> vars;  // the parameter text of each creation
};

// The strategy host started on a throw-away installation, one test module
// (parameters N 5, M 20, Lots 1) registered under two strategy names.
class HostWithTwoStrategies {
 public:
  HostWithTwoStrategies() {
    File_SetLogFilePath("system/error/formula.txt");
    Pm_SetModuleCopyFolder(copies.path() + "/modules");
    Pm_SetModuleAppFolder(install.path());
    Pm_Init("main", nullptr);
    for (const char* name : {"双均线", "突破"}) Pm_RegisterRunModule(name, SIGNAL_MODULE);
  }
  ~HostWithTwoStrategies() {
    Pm_Release();
    Pm_SetModuleAppFolder("");
    Pm_SetModuleCopyFolder("");
    File_SetLogFilePath("");
  }
  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
};

// Types `text` over the first value of the dialog's parameter panel.
void TypeFirstParam(CAutoTradeDlg& dialog, const char* text) {
  ASSERT_NE(dialog.Panel(), nullptr);
  ASSERT_NE(dialog.Panel()->Editor(), nullptr);
  QLineEdit* value = dialog.Panel()->Editor()->ValueEdit(0);
  value->selectAll();
  QTest::keyClicks(value, text);
}

}  // namespace

TEST(AutoTradeDialog, ANewUserStartsAModel) {
  suitetest::TempInstallDir install;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  auto host = std::make_shared<RecordingHost>();
  CAutoTradeDlg dialog(nullptr, host);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.ChooseStrategy("双均线");
  ASSERT_NE(dialog.Panel(), nullptr);
  EXPECT_TRUE(dialog.Panel()->isVisible());
  EXPECT_EQ(dialog.Panel()->pos(), QPoint(dialog.frameGeometry().right() - 4, dialog.frameGeometry().top()));
  dialog.move(dialog.pos() + QPoint(30, 20));
  EXPECT_EQ(dialog.Panel()->pos(), QPoint(dialog.frameGeometry().right() - 4, dialog.frameGeometry().top()));
  dialog.ChooseContract("rb2505", "螺纹钢2505");

  auto* unit = dialog.findChild<QComboBox*>("combo8226");
  auto* cycle = dialog.findChild<QSpinBox*>("edit8222");
  unit->setCurrentIndex(0);  // seconds: the count becomes 5
  EXPECT_EQ(cycle->value(), 5);
  cycle->setValue(7);
  auto* start = dialog.findChild<QPushButton*>("button8220");
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "K线周期以秒为单位，请输入5到1000间且为5的倍数的整数值！");
  EXPECT_TRUE(host->calls.empty());
  cycle->stepDown();
  EXPECT_EQ(cycle->value(), 5);

  unit->setCurrentIndex(1);
  cycle->setValue(5);
  QTest::mouseClick(dialog.findChild<QRadioButton*>("radio8208"), Qt::LeftButton);
  dialog.findChild<QSpinBox*>("edit8206")->setValue(2);
  suitetest::SaveScreenshotIn("strategy_setup", "autotrade", dialog);
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_EQ(host->calls, (std::vector<std::string>{"create 双均线 rb2505 5/60 lots 2", "start 0", "store"}));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetRunParam().modelIndex, 0);
  EXPECT_EQ(dialog.GetRunParam().param.strCodeName, "螺纹钢2505");
}

// The values typed in the panel go to the model of the strategy they were
// typed for; picking another strategy starts it without them.
TEST(AutoTradeDialog, EditedParametersGoWithTheirStrategyOnly) {
  HostWithTwoStrategies strategies;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  auto host = std::make_shared<RecordingHost>();
  struct Case {
    std::vector<const char*> picks;  // the strategies picked in turn; the first gets N 7
    std::string started;             // the parameter text the model is created with
  };
  const Case cases[] = {
      {{"双均线"}, "7/20/1"},
      {{"双均线", "双均线"}, "7/20/1"},  // the same strategy again keeps its edits
      {{"双均线", "突破"}, ""},
  };
  for (const Case& c : cases) {
    CAutoTradeDlg dialog(nullptr, host);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.ChooseStrategy(c.picks[0]);
    TypeFirstParam(dialog, "7");
    for (std::size_t i = 1; i < c.picks.size(); ++i) dialog.ChooseStrategy(c.picks[i]);
    dialog.ChooseContract("rb2505", "螺纹钢2505");
    QTest::mouseClick(dialog.findChild<QPushButton*>("button8220"), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << c.picks.back();
    ASSERT_FALSE(host->vars.empty());
    EXPECT_EQ(host->vars.back(), c.started) << c.picks.size() << " " << c.picks.back();
    EXPECT_EQ(host->calls.back(), "store");
  }
}

// The replay program's build, shown by this test host as that program will
// show it: its rows below the risk rows, no preload and no panel; minutes
// step on past 30 up to 120; seconds
// 65, a trade window 09:30 to 09:30 and a cancel time of 2 are refused in
// turn, then the record is filled and no model made. Screenshot
// build/screenshots/strategy_setup/replay_build.png.
TEST(AutoTradeDialog, TheReplayBuildRefusesItsRulesThenFillsTheRecord) {
  suitetest::TempInstallDir install;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  auto host = std::make_shared<RecordingHost>();
  CAutoTradeDlg dialog(nullptr, host, SetupBuild::Replay);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_FALSE(dialog.findChild<QComboBox*>("combo1140")->isVisible());
  EXPECT_TRUE(dialog.findChild<QSpinBox*>("edit1256")->isVisible());
  dialog.ChooseStrategy("双均线");
  EXPECT_EQ(dialog.Panel(), nullptr);
  dialog.ChooseContract("rb2505", "螺纹钢2505");

  auto* unit = dialog.findChild<QComboBox*>("combo8226");
  auto* cycle = dialog.findChild<QSpinBox*>("edit8222");
  auto* start = dialog.findChild<QPushButton*>("button8220");
  unit->setCurrentIndex(0);
  cycle->setValue(55);
  cycle->stepUp();
  cycle->stepUp();
  EXPECT_EQ(cycle->value(), 60);
  cycle->setValue(65);
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes.back().text, "K线周期以秒为单位，请输入5到60间且为5的倍数的整数值！");

  // Minutes go on past the playback set-up's 30, up to 120.
  unit->setCurrentIndex(1);
  cycle->setValue(30);
  cycle->stepUp();
  EXPECT_EQ(cycle->value(), 31);
  cycle->setValue(120);
  cycle->stepUp();
  EXPECT_EQ(cycle->value(), 120);
  unit->setCurrentIndex(0);
  cycle->setValue(30);
  setuptest::TickTradeWindow(dialog, QTime(9, 30), QTime(9, 30));
  auto* time2 = dialog.findChild<QTimeEdit*>("time2");
  dialog.findChild<QSpinBox*>("editCancel")->setValue(2);
  // The close on the last date goes with the date rows.
  auto* dates = dialog.findChild<QCheckBox*>("checkDate");
  auto* endClose = dialog.findChild<QCheckBox*>("checkCloseEnd");
  EXPECT_FALSE(endClose->isEnabled());
  QTest::mouseClick(dates, Qt::LeftButton);
  ASSERT_TRUE(endClose->isEnabled());
  QTest::mouseClick(endClose, Qt::LeftButton);
  EXPECT_TRUE(dialog.findChild<QTimeEdit*>("endCloseTime")->isEnabled());
  suitetest::SaveScreenshotIn("strategy_setup", "replay_build", dialog);
  QTest::mouseClick(dates, Qt::LeftButton);
  EXPECT_FALSE(endClose->isEnabled());
  EXPECT_FALSE(endClose->isChecked());
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(answers->messageBoxes.back().text, "交易时段有误！");
  time2->setTime(QTime(11, 30));
  QTest::mouseClick(start, Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), 3u);
  EXPECT_EQ(answers->messageBoxes.back().text, "撤单时间最少3秒");
  EXPECT_TRUE(dialog.isVisible());

  dialog.findChild<QSpinBox*>("editCancel")->setValue(3);
  dialog.findChild<QComboBox*>("comboResend")->setCurrentIndex(1);
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_EQ(answers->messageBoxes.size(), 3u);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(host->calls.empty());
  const AutoTradeParam& p = dialog.GetRunParam().param;
  EXPECT_EQ(p.nCycle, 30);
  EXPECT_EQ(p.emCycleType, 1);
  EXPECT_EQ(p.tradeTime1, 9 * 3600 + 1800);
  EXPECT_EQ(p.tradeTime2, 11 * 3600 + 1800);
  EXPECT_EQ(p.nCancelOrder, 3);
  EXPECT_EQ(p.emRepeat, 4);
  EXPECT_EQ(p.nDevPriceRatio, 3);
  EXPECT_EQ(p.dataStartTime, 0);
  EXPECT_FALSE(p.isSetData);
  EXPECT_FALSE(p.isCloseEndDay);
}

// The evaluation program's build: its own caption and button, no risk rows,
// pickers through dialogkit.so, whose absence or missing export is told and
// changes nothing. Screenshot build/screenshots/strategy_setup/evaluation_build.png.
TEST(AutoTradeDialog, TheEvaluationBuildReachesItsPickersThroughTheDialogLibrary) {
  suitetest::TempInstallDir install;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  auto host = std::make_shared<RecordingHost>();
  CAutoTradeDlg dialog(nullptr, host, SetupBuild::Evaluation);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "智能全自动—设置");
  auto* set = dialog.findChild<QPushButton*>("button8220");
  EXPECT_EQ(set->text(), "设 置");
  EXPECT_FALSE(dialog.findChild<QWidget*>("group8241")->isVisible());
  EXPECT_EQ(dialog.findChild<QSpinBox*>("editCancel"), nullptr);
  EXPECT_TRUE(dialog.findChild<QCheckBox*>("checkFilter3")->isVisible());

  auto* strategy = dialog.findChild<QLineEdit*>("edit8203");
  auto* code = dialog.findChild<QLineEdit*>("edit8201");
  const struct {
    bool library;  // a file named dialogkit.so (without the pickers) in the program folder
    const char* message;
  } cases[] = {{false, "dialogkit.so 加载失败！"}, {true, "获取 dialogkit.so 导出函数失败！"}};
  for (const auto& c : cases) {
    if (c.library)
      std::filesystem::copy_file(SIGNAL_MODULE, install / "dialogkit.so",
                                 std::filesystem::copy_options::overwrite_existing);
    for (const char* button : {"button8224", "button8202"}) {
      answers->messageBoxes.clear();
      QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
      ASSERT_EQ(answers->messageBoxes.size(), 1u) << button;
      EXPECT_EQ(answers->messageBoxes[0].text, c.message) << button;
      EXPECT_EQ(strategy->text(), "");
      EXPECT_EQ(code->text(), "");
    }
  }
  // Playback or not, the evaluation always needs a strategy.
  answers->messageBoxes.clear();
  QTest::mouseClick(set, Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "请选择策略！");
  suitetest::SaveScreenshotIn("strategy_setup", "evaluation_build", dialog);
  EXPECT_TRUE(host->calls.empty());
}

// Modify mode on a running model: its record shown with the strategy,
// contract and cycle locked; the replay build's "修改" changes the model
// through the host and tells to mend the theoretical lots, the terminal's
// build hides the button.
TEST(AutoTradeDialog, ModifyModeChangesTheRunningModelsRecord) {
  suitetest::TempInstallDir install;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  AutoTradeParam model;
  model.strPolicyModel = "双均线";
  model.strCode = "rb2505";
  model.strCodeName = "螺纹钢2505";
  model.nCycle = 15;
  model.emCycleType = 60;
  model.emBuyType = 5;
  model.nBuyNum = 2;
  model.dataStartTime = 2000;
  // A started model keeps its windows as seconds of the day.
  model.isSetTradeTime = true;
  model.tradeTime1 = 9 * 3600 + 1800;
  model.tradeTime2 = 14 * 3600;
  model.nDevPriceRatio = 6;
  for (SetupBuild build : {SetupBuild::Terminal, SetupBuild::Replay}) {
    auto host = std::make_shared<RecordingHost>();
    CAutoTradeDlg dialog(nullptr, host, build);
    dialog.SetModify(4, model);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edit8203")->text(), "双均线");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edit8203")->toolTip(), "双均线") << "a long name is read from the tip";
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edit8201")->text(), "rb2505");
    EXPECT_EQ(dialog.findChild<QSpinBox*>("edit8222")->value(), 15);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edit8210")->text(), "0");
    for (const char* locked : {"edit8203", "button8224", "edit8201", "button8202", "edit8222", "combo8226"})
      EXPECT_FALSE(dialog.findChild<QWidget*>(locked)->isEnabled()) << locked;
    auto* modify = dialog.findChild<QPushButton*>("button8220");
    EXPECT_EQ(modify->text(), "修改");
    if (build == SetupBuild::Terminal) {
      EXPECT_FALSE(modify->isVisible());
      EXPECT_FALSE(dialog.findChild<QPushButton*>("button8231")->isEnabled());
      EXPECT_EQ(dialog.findChild<QComboBox*>("combo1140")->currentText(), "2000");
      continue;
    }
    ASSERT_TRUE(modify->isVisible());
    // The model's rows, as it runs with them.
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("checkTime")->isChecked());
    EXPECT_EQ(dialog.findChild<QTimeEdit*>("time1")->time(), QTime(9, 30));
    EXPECT_EQ(dialog.findChild<QTimeEdit*>("time2")->time(), QTime(14, 0));
    EXPECT_EQ(dialog.findChild<QSpinBox*>("editDeviation")->value(), 6);
    dialog.findChild<QSpinBox*>("edit8206")->setValue(3);
    QTest::mouseClick(modify, Qt::LeftButton);
    EXPECT_EQ(host->calls, std::vector<std::string>{"modify 4 双均线 rb2505 15/60 lots 3"});
    ASSERT_FALSE(answers->messageBoxes.empty());
    EXPECT_EQ(answers->messageBoxes.back().text, "固定手数已修改,请同步修改该策略的理论持仓手数");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetRunParam().param.tradeTime1, 9 * 3600 + 1800);
    EXPECT_EQ(dialog.GetRunParam().param.nDevPriceRatio, 6);
  }
}
