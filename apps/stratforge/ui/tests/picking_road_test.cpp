// PickingRoad: the whole road of a condition in the generator window, off
// screen, in a throw-away installation (a catalogue holding MACD, the store,
// one strategy, an option formula of two parameters): MACD chosen in the
// tree, an operand condition, a quick condition and an option formula added
// through the panels' buttons, the lists showing them, and the script
// written into the strategy's container holding all three conditions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/public_dlg.h"
#include "documents/strategy_container.h"
#include "foundation/scriptdb.h"
#include "stratforge_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;
using AUTO_CREAT_INDICATOR::AutoCreatIndicator;
using AUTO_CREAT_INDICATOR::ConditionEntry;
using AUTO_CREAT_INDICATOR::ModalOptionData;

namespace {

constexpr const char* kMacd = "MACD 平滑异同移动平均线";

QTreeWidgetItem* Entry(QTreeWidget* tree, const std::string& category, const std::string& name) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = tree->topLevelItem(i);
    if (top->text(0).toStdString() != category) continue;
    for (int j = 0; j < top->childCount(); ++j)
      if (top->child(j)->text(0).toStdString() == name) return top->child(j);
  }
  return nullptr;
}

void ClickEntry(QTreeWidget* tree, QTreeWidgetItem* item) {
  tree->scrollToItem(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  QApplication::processEvents();
}

TEST(PickingRoad, ThreeConditionsFromTheTreeToTheScript) {
  suitetest::TempInstallDir install;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  const fs::path built = suitetest::BuiltSuiteDir();
  fs::create_directories(install / "system/formula/lib");
  fs::create_directories(install / "resource/Template");
  fs::create_directories(install / "user/u1");
  ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
  {
    ScriptDB db;
    ASSERT_TRUE(db.Open("system/formula/lib/formula.db"));
    ASSERT_TRUE(db.ExecuteDML("insert into FunCall values (0, ?, ?, ?, ?, ?, ?)",
                              {kMacd, "MACD(%s,%s);", "DIF|DEA|MACD", "DIF上穿DEA", "DIF下穿DEA", "0"}));
    ScriptFuncInfo f;
    f.funcname = "MACD";
    f.displayname = kMacd;
    f.type = 3;
    for (const char* n : {"SHORT", "LONG", "M"}) f.params.push_back({1, n});
    ASSERT_TRUE(db.InsertFuncInfo(f));
  }
  install.write("system/formula/lib/optionformula.json",
                R"({"data":[{"optionName":"均线多头","optionVarName":"N1:5|N2:10","optionUserVar":"",)"
                R"("optionUserFun":"","optionFun":"Average(Close,N1)[0] > Average(Close,N2)[0];",)"
                R"("optionContent":"N1日均线在N2日均线之上","optionDetail":"短均线在长均线上方。"}]})");
  fs::copy_file(built / "resource/Template/userformula.db", install / "resource/Template/userformula.db");
  fs::copy_file(built / "resource/Template/AutoFormula.db", install / "user/u1/AutoFormula.db");
  {
    AutoCreatIndicator store("u1");
    ASSERT_TRUE(store.CreatNewPolicy("甲"));
    ModalOptionData record;
    ASSERT_TRUE(store.SaveModalOption(record));
  }
  CStratforgeDlg::Services s;
  s.catalogue = [] {
    // A user's six categories; MACD among the swing indicators.
    std::vector<IndicatorEntry> list;
    for (int i = 0; i < 6; ++i) {
      IndicatorEntry e;
      e.kind = i;
      e.name = kIndicatorCategoryNames[i];
      list.push_back(e);
    }
    IndicatorFileInfo macd;
    macd.displayName = kMacd;
    macd.modulePath = "system/formula/macd.so";
    list[2].list.push_back(macd);
    return list;
  };
  std::vector<std::string> probed;
  s.readParams = [&probed](const std::string& path) {
    probed.push_back(path);
    return std::vector<std::pair<std::string, double>>{{"SHORT", 12}, {"LONG", 26}, {"M", 9}};
  };
  auto dlg = std::make_unique<CStratforgeDlg>("u1", std::move(s));
  dlg->show();
  QApplication::processEvents();
  ASSERT_EQ(dlg->OnGeneratorCommand(kGenOpenStrategy, "甲（未编译）"), 0);
  CDlgSetPolicyCondition* pick = dlg->PickingPanel();
  dlg->ListPanel()->Tabs()->setCurrentIndex(0);
  QTreeWidget* tree = dlg->ListPanel()->SystemTree();
  tree->expandAll();

  // MACD from the tree: its parameters, its operands.
  QTreeWidgetItem* macd = Entry(tree, "摆动指标", kMacd);
  ASSERT_NE(macd, nullptr);
  ClickEntry(tree, macd);
  EXPECT_EQ(probed, std::vector<std::string>{"system/formula/macd.so"});
  ASSERT_EQ(dlg->ParameterPanel()->Rows().size(), 3u);
  EXPECT_EQ(dlg->ParameterPanel()->Rows()[1].edit->text().toStdString(), "26");
  auto* right = static_cast<QComboBox*>(pick->Control(1015));
  right->setCurrentIndex(1);
  EXPECT_EQ(static_cast<QComboBox*>(pick->Control(1014))->currentText().toStdString(), "DIF");
  EXPECT_EQ(right->currentText().toStdString(), "DEA");

  // DIF 上穿 DEA into 开多条件.
  QTest::mouseClick(pick->Control(1007), Qt::LeftButton);
  QApplication::processEvents();
  // A quick condition into 平多条件 (group 2, button 1026).
  ASSERT_EQ(pick->QuickOpenShort().size(), 1u);
  QTest::mouseClick(pick->QuickOpenShort()[0], Qt::LeftButton, {}, QPoint(8, 10));
  QWidget* closeLong = nullptr;
  for (QWidget* w : pick->QuickExtra())
    if (auto* b = dynamic_cast<CPublicRectButton*>(w); b && b->GetDlgCtrlID() == 1026) closeLong = b;
  ASSERT_NE(closeLong, nullptr);
  QTest::mouseClick(closeLong, Qt::LeftButton);
  QApplication::processEvents();
  suitetest::SaveScreenshotIn("stratforge", "picking_road_operands", *dlg);

  // The option formula with its two parameters into 开空条件.
  QTreeWidgetItem* formula = Entry(tree, "条件公式", "均线多头");
  ASSERT_NE(formula, nullptr);
  ClickEntry(tree, formula);
  ASSERT_NE(pick->FormulaDialog(), nullptr);
  ASSERT_EQ(pick->FormulaDialog()->Rows().size(), 2u);
  EXPECT_FALSE(pick->Control(1014)->isVisible());
  QLineEdit* n2 = pick->FormulaDialog()->Rows()[1].edit;
  n2->selectAll();
  QTest::keyClicks(n2, "30");
  QTest::mouseClick(pick->Control(1009), Qt::LeftButton);
  QApplication::processEvents();

  // The lists: 开多 (0), 平多 (1), 开空 (2).
  CDlgPreviewCondition* lists = dlg->ListsPanel();
  ASSERT_EQ(lists->List(0)->rowCount(), 1);
  EXPECT_EQ(lists->List(0)->item(0, 1)->text().toStdString(), std::string(kMacd) + "(12,26,9):DIF上穿DEA");
  EXPECT_EQ(lists->List(0)->item(0, 0)->text().toStdString(), "1");
  ASSERT_EQ(lists->List(1)->rowCount(), 1);
  EXPECT_EQ(lists->List(1)->item(0, 1)->text().toStdString(), std::string(kMacd) + "(12,26,9):DIF下穿DEA");
  ASSERT_EQ(lists->List(2)->rowCount(), 1);
  EXPECT_EQ(lists->List(2)->item(0, 1)->text().toStdString(), "均线多头(5,30)");
  EXPECT_EQ(lists->List(3)->rowCount(), 0);
  // 删除 from the right-click menu of 平多条件 reaches the window and the list.
  ASSERT_TRUE(lists->List(1)->ChooseFromMenu(0, kCmdDelete));
  EXPECT_EQ(lists->List(1)->rowCount(), 0);
  EXPECT_TRUE(dlg->Generator().Conditions(1).empty());
  ConditionEntry back;
  dlg->Generator().AddCondition("平多条件", std::string(kMacd) + "(12,26,9)", "DIF下穿DEA", back);
  EXPECT_TRUE(answers->messageBoxes.empty());
  // The recently used indicators in the tree.
  EXPECT_NE(Entry(tree, "常用指标", kMacd), nullptr);
  suitetest::SaveScreenshotIn("stratforge", "picking_road_formula", *dlg);

  // The script in the container holds the three conditions.
  ASSERT_EQ(dlg->Generator().CreatPolicyScript(), 1);
  std::string stored, password;
  ASSERT_TRUE(StrategyContainer::Read(dlg->Generator().ScriptPath(), stored, password));
  for (const char* part : {"CrossOver(DIF", "CrossUnder(DIF", "Average(Close,"})
    EXPECT_NE(stored.find(part), std::string::npos) << part << "\n" << stored;
}

}  // namespace
