// GeneratorCommandsRoad: the strategy commands of the generator window with
// the real compiler and build toolchain, off screen, in a throw-away
// installation laid out from the built suite: 新建策略 "均线测试" under
// 默认分类, a MACD condition added through the window's command road,
// 保存并编译策略 to a module in the user folder and "（已编译）" in the tree,
// then the strategy deleted from the tree: its files gone, UpdatePolicy
// written again. Screenshot generator_commands.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../../editor/app/tests/when_modal.h"
#include "compose.h"
#include "formula/scriptcc.h"
#include "foundation/policytypes.h"
#include "foundation/scriptdb.h"
#include "localsuite/terminal_setup.h"
#include "platform/fileio.h"
#include "stratforge_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMacd = "MACD 平滑异同移动平均线";

std::vector<IndicatorEntry> Catalogue() {
  std::vector<IndicatorEntry> list;
  for (int i = 0; i < 6; ++i) {
    IndicatorEntry e;
    e.kind = i;
    e.name = kIndicatorCategoryNames[i];
    list.push_back(e);
  }
  IndicatorFileInfo macd;
  macd.displayName = kMacd;
  macd.modulePath = "system/formula/standard/MACD.so";
  list[2].list.push_back(macd);
  return list;
}

TEST(GeneratorCommandsRoad, NewConditionCompileAndDelete) {
  suitetest::TempInstallDir install;
  std::string error;
  ASSERT_TRUE(localsuite::LayOutTerminal(suitetest::BuiltSuiteDir(), install.path(), &error)) << error;
  fs::create_directories(install / "user/u1");
  fs::copy_file(install / "resource/Template/AutoFormula.db", install / "user/u1/AutoFormula.db");
  // The compiler reads its function library from the installation.
  scriptcc::SetLibraryDir(install / "system/formula/lib");
  struct LibraryReset {
    ~LibraryReset() { scriptcc::SetLibraryDir(""); }
  } reset;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  const auto messages = [&answers] {
    std::vector<std::string> out;
    for (const MessageBoxRequest& r : answers->messageBoxes) out.push_back(r.text);
    answers->messageBoxes.clear();
    return out;
  };

  CStratforgeDlg::Services s;
  s.catalogue = [] { return Catalogue(); };
  s.readParams = [](const std::string&) {
    return std::vector<std::pair<std::string, double>>{{"SHORT", 12}, {"LONG", 26}, {"M", 9}};
  };
  Stratforge_AddStrategyCommandServices(s);
  auto dlg = std::make_unique<CStratforgeDlg>("u1", std::move(s));
  dlg->show();
  QApplication::processEvents();

  // 新建策略 under 默认分类.
  WhenModal<CDlgNewPolicy>([](CDlgNewPolicy& d) {
    EXPECT_EQ(d.CategoryText(), "默认分类");
    d.NameEdit()->setText(QString::fromUtf8("均线测试"));
    QTest::mouseClick(d.findChild<QPushButton*>("policyOk"), Qt::LeftButton);
  });
  ASSERT_EQ(dlg->OnGeneratorCommand(kGenNewStrategy, {}), 0);
  ASSERT_EQ(dlg->Generator().CurrentName(), "均线测试");
  EXPECT_TRUE(messages().empty());

  // MACD chosen, DIF 上穿 DEA into 开多条件 and DIF 下穿 DEA into 平多条件.
  ASSERT_EQ(dlg->OnGeneratorCommand(kGenChooseIndicator, std::string("摆动指标|") + kMacd), 0);
  for (const auto& [code, op] : {std::pair{kGenAddOpenLong, "上穿"}, std::pair{kGenAddCloseLong, "下穿"}}) {
    GeneratorCommand add;
    add.code = code;
    add.picked = {"DIF", op, "DEA", true};
    dlg->OnGeneratorCommand(add);
  }
  ASSERT_EQ(dlg->Generator().Conditions(0).size(), 1u);
  ASSERT_EQ(dlg->Generator().Conditions(1).size(), 1u);

  // 保存并编译策略.
  dlg->OnGeneratorCommand(kGenSaveCompile, {});
  EXPECT_EQ(messages(), (std::vector<std::string>{"策略已保存！", "策略编译成功!"})) << dlg->Generator().BuildOutput();
  QTreeWidget* tree = dlg->ListPanel()->StrategyTree();
  ASSERT_GE(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* defaults = tree->topLevelItem(0);
  EXPECT_EQ(defaults->text(0).toStdString(), "默认分类");
  ASSERT_EQ(defaults->childCount(), 1);
  EXPECT_EQ(defaults->child(0)->text(0).toStdString(), "均线测试（已编译）");
  ScriptFuncInfo row;
  ASSERT_TRUE(dlg->Generator().QryUserPolicyInfo("均线测试", row));
  const std::string base = install / ("system/user/u1/" + row.funcname);
  EXPECT_TRUE(fs::is_regular_file(base + ".so"));
  EXPECT_TRUE(fs::is_regular_file(base + ".qrx"));
  suitetest::SaveScreenshotIn("stratforge", "generator_commands", *dlg);

  // A second strategy open, then 均线测试 deleted from the tree's menu.
  WhenModal<CDlgNewPolicy>([](CDlgNewPolicy& d) {
    d.NameEdit()->setText(QString::fromUtf8("另一个"));
    QTest::mouseClick(d.findChild<QPushButton*>("policyOk"), Qt::LeftButton);
  });
  ASSERT_EQ(dlg->OnGeneratorCommand(kGenNewStrategy, {}), 0);
  messages();
  plat::WriteFileAtomic(install / "system/user/u1/UpdatePolicy", "");
  QTreeWidgetItem* built = nullptr;
  for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
    if (tree->topLevelItem(0)->child(i)->text(0).toStdString() == "均线测试（已编译）") built = tree->topLevelItem(0)->child(i);
  ASSERT_NE(built, nullptr);
  dlg->ListPanel()->StrategyTree()->HitTest(tree->visualItemRect(built).center());
  dlg->ListPanel()->StrategyTree()->OnDelete();
  EXPECT_EQ(messages(), std::vector<std::string>{"策略\"均线测试\"删除成功"});
  for (const char* ext : {".so", ".qrx", ".txt", ".json"}) EXPECT_FALSE(fs::exists(base + ext)) << ext;
  EXPECT_EQ(plat::ReadWholeFile(install / "system/user/u1/UpdatePolicy").value_or(""), "1");
  for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
    EXPECT_NE(tree->topLevelItem(0)->child(i)->text(0).toStdString(), "均线测试（已编译）");
  EXPECT_FALSE(dlg->Generator().QryUserPolicyInfo("均线测试", row));
}

}  // namespace
