// The K-line cycle dialog and its management dialog, driven as a user does.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <json/reader.h>
#include <json/value.h>

#include "chartdialogs/cycle_dlg.h"
#include "gui_fixture.h"
#include "marketdata/contracts.h"
#include "testing/gui_test.h"
#include "ui/public_define.h"

namespace {

// Runs each test as a user of its own, whose cycles are kept under user/cycleuser. The user id is
// static state, so the destructor clears it to keep it from reaching the tests that follow.
class CycleDialog : public ::testing::Test, public ChartDialogFixture {
 protected:
  CycleDialog() { CFuturesInstrumentInfo::SetUserId("cycleuser", "", "", 0, ""); }
  ~CycleDialog() override { CFuturesInstrumentInfo::SetUserId("", "", "", 0, ""); }

  CCustomAnalysisCycleDlg* Dialog() { return CCustomAnalysisCycleDlg::Open(main.get()); }
  // The text goes into the JSON without escaping, so it must hold no quotes or backslashes. Tests
  // call this before Dialog() so that the dialog finds the cycles when it opens.
  void Store(const std::string& strCycle) {
    install.write("user/cycleuser/High_CustomCycle.json", "{\"strCycle\": \"" + strCycle + "\"}");
  }
  std::string Stored() const {
    Json::Value v;
    std::string errors;
    Json::CharReaderBuilder builder;
    const std::string text = install.read("user/cycleuser/High_CustomCycle.json");
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // A marker rather than an empty string, because an empty string is a valid result: the test
    // that deletes all cycles expects exactly that.
    if (!reader->parse(text.data(), text.data() + text.size(), &v, &errors)) return "<unreadable>";
    return v["strCycle"].asString();
  }
  // The unit has to be chosen before the count is set, since a change of unit puts the count back
  // to that unit's start value.
  void Add(CCustomAnalysisCycleDlg* d, int unit, const char* count) {
    d->UnitBox()->setCurrentIndex(unit);
    d->CountBox()->setText(count);
    QTest::mouseClick(d->findChild<QPushButton*>("7015"), Qt::LeftButton);
  }
  QPushButton* Button(CCustomAnalysisCycleDlg* d, int id) { return d->findChild<QPushButton*>(QString::number(id)); }
  // Gathers the choices sent since the test began, in order, so expected sizes add up over several
  // clicks.
  std::vector<CycleChoice> Sent() const {
    std::vector<CycleChoice> out;
    for (const WindowMessage& m : received)
      if (m.message == WND_NOTIFY && m.code == 1 && m.Payload<CycleChoice>()) out.push_back(*m.Payload<CycleChoice>());
    return out;
  }
  int S(int units) const { return CPublicDefine::GetInstance().Scaled(units); }
};

// Button names are 5100 plus the slot. The twelve standard cycles take 5100 to 5111, the last two
// being the week and the month. An empty text must send nothing, so the count stays at 3.
TEST_F(CycleDialog, StandardButtonsSendTheirPairs) {
  CCustomAnalysisCycleDlg* d = Dialog();
  EXPECT_EQ(d->windowTitle().toStdString(), "设置K线周期");
  ASSERT_EQ(d->CycleButtons().size(), 12u);
  QTest::mouseClick(Button(d, 5100), Qt::LeftButton);
  QTest::mouseClick(Button(d, 5110), Qt::LeftButton);
  QTest::mouseClick(Button(d, 5111), Qt::LeftButton);
  EXPECT_EQ(Sent(), (std::vector<CycleChoice>{{1, 60}, {1, 432000}, {1, 2592000}}));
  d->OnCycleButton("");
  EXPECT_EQ(Sent().size(), 3u);
}

// Two kinds of refusal are told apart: a cycle that already exists is passed over silently, while
// a count out of range shows one message. Neither may change the list.
TEST_F(CycleDialog, AddingChecksCountsAndMakesButtons) {
  CCustomAnalysisCycleDlg* d = Dialog();
  Add(d, 1, "3");  // a standard cycle: nothing, no message
  EXPECT_TRUE(d->CustomCycles().empty());
  EXPECT_TRUE(answers->messageBoxes.empty());
  const struct { int unit; const char* count; const char* message; } refused[] = {
      {0, "7", "请输入1到1000之间5的倍数"}, {0, "1005", "请输入1到1000之间5的倍数"},
      {1, "1441", "请输入1到1440之间的整数值"}, {2, "25", "请输入1到24之间的整数值"}, {3, "31", "请输入1到30之间的整数值"}};
  for (const auto& r : refused) {
    // Cleared for each row so that the size check below counts this row's message alone.
    answers->messageBoxes.clear();
    Add(d, r.unit, r.count);
    ASSERT_EQ(answers->messageBoxes.size(), 1u) << r.count;
    EXPECT_EQ(answers->messageBoxes[0].text, r.message);
  }
  EXPECT_TRUE(d->CustomCycles().empty());
  Add(d, 2, "4");
  Add(d, 0, "5");
  EXPECT_EQ(d->CustomCycles(), (std::vector<std::string>{"4 小时", "5 秒"}));
  // The first custom cycle takes slot 12, right after the standard ones, hence 5112.
  QPushButton* four = Button(d, 5112);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->text().toStdString(), "4 小时");
  EXPECT_EQ(Button(d, 5113)->text().toStdString(), "5 秒");
  QTest::mouseClick(four, Qt::LeftButton);
  EXPECT_EQ(Sent(), (std::vector<CycleChoice>{{4, 3600}}));
  // The dialog is still open here, so the file was written without waiting for it to close.
  EXPECT_EQ(Stored(), "4 小时/5 秒/");
}

// Changing the unit must replace both the range and the number shown. One step from the start
// gives min + step (5 to 10 for seconds), and a step at the maximum must stay there instead of
// passing it or wrapping round.
TEST_F(CycleDialog, UnitBoxSetsTheCountRange) {
  CCustomAnalysisCycleDlg* d = Dialog();
  EXPECT_EQ(d->UnitBox()->currentText().toStdString(), " 分钟");
  const struct { int unit, min, max, step; const char* start; } rows[] = {
      {0, 5, 1000, 5, "5"}, {1, 1, 1440, 1, "1"}, {2, 1, 24, 1, "1"}, {3, 1, 30, 1, "1"}};
  for (const auto& r : rows) {
    d->UnitBox()->setCurrentIndex(r.unit);
    EXPECT_EQ(d->CountRange().minimum, r.min);
    EXPECT_EQ(d->CountRange().maximum, r.max);
    EXPECT_EQ(d->CountBox()->text().toStdString(), r.start);
    d->StepCount(1);
    EXPECT_EQ(d->CountBox()->text().toInt(), r.min + r.step);
    d->CountBox()->setText(QString::number(r.max));
    d->StepCount(1);
    EXPECT_EQ(d->CountBox()->text().toInt(), r.max);
  }
}

// Of the four pieces the empty one and "abc" are dropped, leaving 12 + 2 = 14 buttons and none
// named 5114.
TEST_F(CycleDialog, StoredCyclesGiveButtonsFromSlotTwelve) {
  Store("2 分钟//15 秒/abc/");
  CCustomAnalysisCycleDlg* d = Dialog();
  EXPECT_EQ(d->CustomCycles(), (std::vector<std::string>{"2 分钟", "15 秒"}));
  ASSERT_EQ(d->CycleButtons().size(), 14u);
  EXPECT_EQ(Button(d, 5113)->text().toStdString(), "15 秒");
  EXPECT_EQ(Button(d, 5114), nullptr);
  // Slot 12 is the first of the fourth row, 10s lower than the row step alone.
  const QRect box = d->CountBox()->geometry();
  EXPECT_EQ(Button(d, 5112)->geometry().left(), box.left());
  // QRect::bottom() is one less than the real edge, hence the + 1. Each distance is scaled on its
  // own, because scaling the sum could round differently.
  EXPECT_EQ(Button(d, 5112)->geometry().top(), box.bottom() + 1 + S(10) + 3 * S(33) + S(10));
}

TEST_F(CycleDialog, HeightGrowsByRowsAndTheTwentyFirstIsRefused) {
  CCustomAnalysisCycleDlg* d = Dialog();
  const int base = d->height();
  EXPECT_EQ(base, d->TemplateHeight());
  // Four cycles fill slots 12 to 15, one row; the fifth opens the next and adds S(33) but no
  // second S(8).
  for (const char* n : {"2", "4", "6", "7"}) Add(d, 1, n);
  EXPECT_EQ(d->height(), base + S(33) + S(8));
  Add(d, 1, "8");
  EXPECT_EQ(d->height(), base + 2 * S(33) + S(8));
  // Runs on the list's size, not on a fixed number of tries, because a count equal to a standard
  // cycle adds nothing.
  for (int n = 9; d->CustomCycles().size() < 20; ++n) Add(d, 1, std::to_string(n).c_str());
  answers->messageBoxes.clear();
  Add(d, 1, "999");
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "最多可添加周期 20 个");
  EXPECT_EQ(d->CustomCycles().size(), 20u);
}

// The management dialog is modal, so the click that opens it returns only after it has closed. The
// timer must therefore be running before that click, and the results are carried out of the
// callback in seen.
TEST_F(CycleDialog, ManagementDeletesAllAndTheDialogShrinksBack) {
  Store("10 秒/2 小时/3 日/");
  CCustomAnalysisCycleDlg* d = Dialog();
  EXPECT_EQ(d->height(), d->TemplateHeight() + S(33) + S(8));
  bool seen = false;
  // Drives the modal management dialog once it is up (its own event loop runs the timer).
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* admin = d->findChild<CAdminCustomCycleDlg*>();
    // Until the dialog is up the tick does nothing and the next one tries again. Once it is up,
    // the timer is stopped first so the steps run a single time.
    if (!admin || !admin->isVisible()) return;
    driver.stop();
    seen = admin->windowTitle() == "管理自定义周期" && admin->ListBox()->count() == 3;
    admin->ListBox()->setCurrentRow(2);
    admin->OnMoveUp();  // 3 日 above 2 小时, still chosen
    seen = seen && admin->ListBox()->currentItem()->text() == "3 日";
    // Deleting the last row leaves none chosen: choose the first before each 删除.
    for (int left = admin->ListBox()->count(); left > 0; --left) {
      admin->ListBox()->setCurrentRow(0);
      QTest::mouseClick(admin->findChild<QPushButton*>("7004"), Qt::LeftButton);
    }
    QTest::mouseClick(admin->findChild<QPushButton*>("7005"), Qt::LeftButton);
  });
  driver.start(5);
  QTest::mouseClick(d->findChild<QPushButton*>("7014"), Qt::LeftButton);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(d->CustomCycles().empty());
  EXPECT_EQ(d->CycleButtons().size(), 12u);
  EXPECT_EQ(d->height(), d->TemplateHeight());
  EXPECT_EQ(Stored(), "");
}

// The rows go a b c, then b a c with a still chosen. Deleting a leaves b c with c chosen; deleting
// c, the last row, leaves nothing chosen and b alone.
TEST_F(CycleDialog, ManagementReordersAndDeletes) {
  CAdminCustomCycleDlg admin({"a 秒", "b 秒", "c 秒"}, nullptr);
  EXPECT_EQ(admin.ListBox()->currentRow(), 0);
  admin.OnMoveUp();  // the first stays
  admin.OnMoveDown();
  EXPECT_EQ(admin.ListBox()->currentRow(), 1);
  admin.ListBox()->setCurrentRow(1);
  admin.OnDelete();  // a 秒 goes, c 秒 takes its place
  EXPECT_EQ(admin.ListBox()->currentItem()->text().toStdString(), "c 秒");
  admin.OnDelete();
  EXPECT_EQ(admin.ListBox()->currentRow(), -1);
  admin.OnConfirm();
  EXPECT_EQ(admin.List(), (std::vector<std::string>{"b 秒"}));
}

TEST_F(CycleDialog, ClosingHidesSavesAndKeepsTheButtons) {
  CCustomAnalysisCycleDlg* d = Dialog();
  Add(d, 3, "2");
  Add(d, 2, "4");
  Add(d, 0, "30");
  Add(d, 1, "45");
  Add(d, 1, "90");
  suitetest::SaveScreenshot("cycle_dialog", *d);
  // Wipes what the additions have already saved, so the text found after Escape can only come from
  // the save on closing.
  install.write("user/cycleuser/High_CustomCycle.json", "{}");
  QTest::keyClick(d, Qt::Key_Escape);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(Stored(), "2 日/4 小时/30 秒/45 分钟/90 分钟/");
  // Opening again returns the same object with its 12 + 5 buttons.
  EXPECT_EQ(Dialog(), d);
  EXPECT_EQ(d->CycleButtons().size(), 17u);
}

}  // namespace
