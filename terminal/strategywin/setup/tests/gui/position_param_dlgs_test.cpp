// The position and parameter dialogs offscreen as a user works them: the
// position boxes typed and OK applied; the parameter dialog on its own, a
// value typed, 保存 with "保存成功！" and OK; embedded, each value reaches the
// owner. Screenshots build/screenshots/strategy_setup/positions.png, params.png.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <memory>

#include "setup/position_param_dlgs.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"
#include "workspace/editor_param_dlg.h"

TEST(PositionParamDialogs, TypedPositionsAndParametersReachTheirOwners) {
  std::vector<StrategyPositionData> applied;
  CChangePositionDataDlg positions(2, {1, 0, 1, 0, 3500, 0, 3490, 0}, nullptr,
                                   [&](int index, const StrategyPositionData& d) {
                                     EXPECT_EQ(index, 2);
                                     applied.push_back(d);
                                   });
  positions.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&positions));
  EXPECT_EQ(positions.findChild<QLineEdit*>("edit8682")->text(), "3500.00");
  QLineEdit* actualLong = positions.findChild<QLineEdit*>("edit8683");
  actualLong->clear();
  QTest::keyClicks(actualLong, "0");  // the lots go, the price in its box does not pass
  QLineEdit* theoryShort = positions.findChild<QLineEdit*>("edit8687");
  theoryShort->clear();
  QTest::keyClicks(theoryShort, "2");
  positions.findChild<QLineEdit*>("edit8688")->setText("3520.5");
  suitetest::SaveScreenshotIn("strategy_setup", "positions", positions);
  QTest::mouseClick(positions.findChild<QPushButton*>("ok"), Qt::LeftButton);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], (StrategyPositionData{0, 0, 1, 2, 0, 0, 3490, 3520.5}));
  EXPECT_EQ(positions.result(), QDialog::Accepted);

  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  CModifyPolicyParam standalone(true);
  standalone.SetParamData({{"N", "5"}, {"M", "20"}}, "双均线", false);
  standalone.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&standalone));
  ASSERT_NE(standalone.Editor(), nullptr);
  QLineEdit* first = standalone.Editor()->ValueEdit(0);
  first->selectAll();
  QTest::keyClicks(first, "8");
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_EQ(standalone.findChild<QGroupBox*>("group9451")->title(), "双均线说明");
  suitetest::SaveScreenshotIn("strategy_setup", "params", standalone);
  QTest::mouseClick(standalone.findChild<QPushButton*>("button9450"), Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "保存成功！");
  EXPECT_EQ(standalone.result(), QDialog::Accepted);
  EXPECT_EQ(standalone.Values(), (std::vector<std::string>{"8", "20"}));

  // Embedded: the owner hears of the accepted value; 保存 keeps it open.
  int heard = 0;
  CModifyPolicyParam embedded(false, nullptr, [&] { ++heard; });
  embedded.SetParamData({{"N", "5"}}, "双均线", false);
  embedded.show();
  QLineEdit* value = embedded.Editor()->ValueEdit(0);
  value->selectAll();
  QTest::keyClicks(value, "9");
  QTest::keyClick(value, Qt::Key_Return);
  EXPECT_GE(heard, 1);
  EXPECT_EQ(embedded.Values(), std::vector<std::string>{"9"});
  const int before = heard;
  QTest::mouseClick(embedded.findChild<QPushButton*>("button9450"), Qt::LeftButton);
  EXPECT_EQ(heard, before + 1);
  EXPECT_TRUE(embedded.isVisible());
}
