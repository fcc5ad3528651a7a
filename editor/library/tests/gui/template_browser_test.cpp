// The strategy template browser offscreen, in a throw-away installation
// holding the shipped template folder: the first template shown at once
// (formatted script, description, module on the chart), the clicks and
// keys on the tree, copy, expand and collapse, a damaged package, a list
// that does not read and a work folder that cannot be made.
// Screenshot build/screenshots/editor/template_browser.png.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "chart/chart_control.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "library/code_template_dlg.h"
#include "library/package_import.h"
#include "preview/chart_host.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct TemplateBrowser : ::testing::Test {
  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  const std::string folder = install / "system/formula/template/policytemplate";

  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_GetPolicyIdTable().nLastId = 0;
    Pm_SetModuleCopyFolder(copies.path() + "/modules");
    Pm_SetModuleAppFolder(install.path());
    Pm_Init("main", nullptr);
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(SHIPPED_TEMPLATES))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename());
  }
  void TearDown() override {
    Pm_Release();
    Pm_SetModuleAppFolder("");
    Pm_SetModuleCopyFolder("");
    File_SetLogFilePath("");
  }
  static std::string Script(const char* name) { return ReadFile(std::string(TEMPLATE_SCRIPTS) + "/" + name); }
  static QTreeWidgetItem* Item(CDlgCodeTemplate& dlg, int category, int index = -1) {
    QTreeWidgetItem* c = dlg.Tree()->topLevelItem(category);
    return index < 0 ? c : c->child(index);
  }
  static void Click(CDlgCodeTemplate& dlg, QTreeWidgetItem* item) {
    QTest::mouseClick(dlg.Tree()->viewport(), Qt::LeftButton, {}, dlg.Tree()->visualItemRect(item).center());
  }
  static void Press(CDlgCodeTemplate& dlg, const char* button) {
    QTest::mouseClick(dlg.findChild<QPushButton*>(button), Qt::LeftButton);
  }
  static const IndicatorInfo* Shown(CDlgCodeTemplate& dlg) {
    const auto& list = dlg.Chart()->Chart()->m_graph.m_instr.arryIndicator;
    return list.size() == 2 ? list[1] : nullptr;
  }
};

TEST_F(TemplateBrowser, OpensWithTheFirstTemplateShown) {
  CDlgCodeTemplate dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_TRUE(answers->messageBoxes.empty());
  // Categories by their GBK bytes: 均 BEF9, 形 D0CE, 指 D6B8.
  ASSERT_EQ(dlg.Tree()->topLevelItemCount(), 3);
  EXPECT_EQ(Item(dlg, 0)->text(0), "均线类");
  EXPECT_EQ(Item(dlg, 1)->text(0), "形态类");
  EXPECT_EQ(Item(dlg, 2)->text(0), "指标类");
  EXPECT_EQ(Item(dlg, 0, 1)->text(0), "均线卖出");
  EXPECT_TRUE(Item(dlg, 2)->isExpanded());
  EXPECT_EQ(dlg.windowTitle(), "策略模板 - 均线买入");
  EXPECT_EQ(dlg.Tree()->currentItem(), Item(dlg, 0, 0));
  // The preview shows the script formatted: the body one level in, blanks around "=".
  const QString preview = dlg.Preview()->text();
  EXPECT_NE(preview.toStdString(), Script("ma_buy.txt"));
  EXPECT_TRUE(preview.contains("    MA5 = MA(Close, SHORT1);")) << preview.toStdString();
  EXPECT_TRUE(dlg.Description()->toPlainText().startsWith("短期均线（SHORT1，默认5）上穿长期均线"));
  EXPECT_EQ(dlg.Tabs()->tabText(0), "演示");
  EXPECT_EQ(dlg.Tabs()->tabText(1), "说明");
  EXPECT_EQ(dlg.Tabs()->currentIndex(), 0);
  const IndicatorInfo* shown = Shown(dlg);
  ASSERT_NE(shown, nullptr) << "the template's module on the chart";
  EXPECT_EQ(shown->numShowRect, 0u) << "pos 主图: the main chart";
  // The layout: the tab 10 pixels inside the right edge, its bottom at the tree's.
  EXPECT_EQ(dlg.Tabs()->geometry().right(), dlg.width() - 11);
  EXPECT_EQ(dlg.Tabs()->geometry().bottom(), dlg.Tree()->geometry().bottom());
  EXPECT_EQ(dlg.Preview()->geometry().right(), dlg.Tabs()->geometry().right());
  EXPECT_LE(dlg.minimumWidth(), dlg.screen()->availableGeometry().width()) << "the least size fits the screen";
  QApplication::processEvents();
  suitetest::SaveScreenshotIn("editor", "template_browser", dlg);

  // 拷贝模板代码: the package's script as it is, not the formatted one.
  Press(dlg, "button1064");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), Script("ma_buy.txt"));

  // A template with pos other than 主图 goes into a sub-chart.
  Click(dlg, Item(dlg, 2, 0));
  EXPECT_EQ(dlg.windowTitle(), "策略模板 - MACD买入");
  ASSERT_NE(Shown(dlg), nullptr);
  EXPECT_EQ(Shown(dlg)->numShowRect, 1u);
  EXPECT_TRUE(dlg.Preview()->text().contains("DIFF = EMA(Close, SHORT1) - EMA(Close, LONG1);"));
}

TEST_F(TemplateBrowser, ClicksKeysExpandAndCollapse) {
  CDlgCodeTemplate dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  // A category or empty space changes nothing.
  Click(dlg, Item(dlg, 1));
  QTest::mouseClick(dlg.Tree()->viewport(), Qt::LeftButton, {}, QPoint(20, dlg.Tree()->viewport()->height() - 5));
  EXPECT_EQ(dlg.windowTitle(), "策略模板 - 均线买入");
  EXPECT_EQ(dlg.LastScript(), Script("ma_buy.txt"));

  // Arrow up on the first category: nothing new; on 形态类: the last of 均线类.
  dlg.Tree()->setCurrentItem(Item(dlg, 1));
  dlg.Tree()->setFocus();
  QTest::keyClick(dlg.Tree(), Qt::Key_Up);
  EXPECT_EQ(dlg.windowTitle(), "策略模板 - 均线卖出");
  EXPECT_EQ(dlg.LastScript(), Script("ma_sell.txt"));
  dlg.Tree()->setCurrentItem(Item(dlg, 0));
  QTest::keyClick(dlg.Tree(), Qt::Key_Up);
  EXPECT_EQ(dlg.windowTitle(), "策略模板 - 均线卖出");
  // Down on a category: its first template, which the tree then selects.
  dlg.Tree()->setCurrentItem(Item(dlg, 1));
  QTest::keyClick(dlg.Tree(), Qt::Key_Down);
  EXPECT_EQ(dlg.windowTitle(), "策略模板 - 早晨之星");
  EXPECT_EQ(dlg.Tree()->currentItem(), Item(dlg, 1, 0));
  EXPECT_EQ(Shown(dlg)->numShowRect, 0u);

  Press(dlg, "button1066");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Item(dlg, i)->isExpanded()) << i;
  Press(dlg, "button1065");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Item(dlg, i)->isExpanded()) << i;
}

TEST_F(TemplateBrowser, ADamagedPackageShowsTheDataError) {
  std::ofstream(folder + "/broken.cz") << "not a zip";
  std::ofstream(folder + "/templatefunc.json")
      << R"([{"func_type":"坏","func_name":"损坏","file_name":"broken.cz","comment":"c"},
             {"func_type":"坏","func_name":"没有","file_name":"missing.cz"}])";
  CDlgCodeTemplate dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_EQ(dlg.windowTitle(), "策略模板 - 损坏");
  EXPECT_EQ(dlg.Preview()->text().trimmed(), "模版数据错误!");
  EXPECT_EQ(Shown(dlg), nullptr) << "no module, nothing new on the chart";
  dlg.OnCopyCode();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "模版数据错误!");
  dlg.ShowTemplate("没有");
  EXPECT_EQ(dlg.Preview()->text().trimmed(), "模版数据错误!");
  EXPECT_TRUE(answers->messageBoxes.empty());
}

TEST_F(TemplateBrowser, AListThatDoesNotReadClosesTheBrowser) {
  for (const char* text : {"", "{\"func_type\":\"a\"}", "[1,"}) {
    if (*text)
      std::ofstream(folder + "/templatefunc.json") << text;
    else
      fs::remove(folder + "/templatefunc.json");
    answers->messageBoxes.clear();
    CDlgCodeTemplate dlg;
    EXPECT_FALSE(dlg.OnInitDialog()) << text;
    ASSERT_EQ(answers->messageBoxes.size(), 1u);
    EXPECT_EQ(answers->messageBoxes[0].text, "获取函数模板失败！");
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_FALSE(dlg.isVisible());
  }
  // A list of only null: an empty tree, no message.
  std::ofstream(folder + "/templatefunc.json") << "null";
  answers->messageBoxes.clear();
  CDlgCodeTemplate dlg;
  EXPECT_TRUE(dlg.OnInitDialog());
  EXPECT_EQ(dlg.Tree()->topLevelItemCount(), 0);
  EXPECT_TRUE(answers->messageBoxes.empty());
  EXPECT_EQ(dlg.windowTitle(), "策略模板");
}

TEST_F(TemplateBrowser, AWorkFolderThatCannotBeMadeIsSaidAndTheBrowserGoesOn) {
  std::ofstream(folder + "/1") << "a file where the work folder goes";
  CDlgCodeTemplate dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  ASSERT_GE(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "建立模版目录失败");
  EXPECT_EQ(dlg.Tree()->topLevelItemCount(), 3);
  EXPECT_EQ(dlg.windowTitle(), "策略模板 - 均线买入");
  EXPECT_EQ(dlg.Preview()->text().trimmed(), "模版数据错误!") << "its package cannot be unpacked";
}

}  // namespace
