// "智能全自动—启动设置" offscreen as a new user fills it, over a recording
// strategy host: a strategy and a contract chosen, 7 seconds refused with the
// seconds message, the up-down turning 7 into 5, then 5 分钟, fixed lots 2
// and 启 动: the model is created, started and stored and the dialog closes.
// The parameter panel lies against the dialog's right edge and follows it.
// Screenshot build/screenshots/strategy_setup/autotrade.png.
#include <gtest/gtest.h>

#include <QTest>

#include <memory>

#include "setup/auto_trade_dlg.h"
#include "setup/position_param_dlgs.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "foundation/log.h"
#include "strategyhost/host.h"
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
  void ModifyAutoTradeParam(int, const AutoTradeParam&) override { calls.push_back("modify"); }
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
