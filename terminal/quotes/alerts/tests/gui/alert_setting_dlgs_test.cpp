// The three alert setting windows opened directly, worked as a trader would:
// an upper price limit on rb2505, changed and deleted in 预警管理, and the
// radar's 涨幅达到 3 % over two own contracts.
#include "alerts/alert_setting_dlgs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "controls/grid_bases.h"
#include "testing/gui_test.h"
#include "ui/contract_pick.h"
#include "ui/window_bus.h"

namespace {

// Collects the text of each prompt in the order raised, whichever callback raised it. The
// callbacks hold this object by pointer, so it must outlive the dialog they are given to; both
// tests that use it declare it before the dialog.
struct Told {
  std::vector<std::string> texts;
  // The second callback also returns a reply to the dialog. It is false unless a test asks
  // otherwise, so a question counts as refused by default.
  AlertDlgPrompts Prompts(bool answer = false) {
    return {[this](const std::string& t) { texts.push_back(t); },
            [this, answer](const std::string& t) {
              texts.push_back(t);
              return answer;
            }};
  }
};

QString Cell(CWarnManageDlg& dlg, int row, int column) {
  QTableWidgetItem* item = dlg.Grid().item(row, column);
  // QTableWidget gives a null item for a cell outside the grid or never filled, which reads here
  // as empty text, so a wrong row fails a comparison instead of crashing.
  return item ? item->text() : QString();
}

}  // namespace

TEST(AlertSettingDlgs, AnUpperLimitOnRb2505IsStoredFromTheAddDialog) {
  KeptAlertSettings engine;
  Told told;
  CAddWarnCodeDlg dlg(false, "", nullptr, engine);
  dlg.SetPrompts(told.Prompts());
  dlg.SetContract("rb2505");
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "添加预警合约");
  EXPECT_TRUE(dlg.ManageButton().isVisible());
  EXPECT_EQ(dlg.NameBox().text(), "rb2505");  // no contract file here: the code stands for the name
  dlg.Confirm();  // nothing ticked yet
  EXPECT_EQ(told.texts, std::vector<std::string>{"您还没设置预警选项！"});
  // A ticked box makes its edit count. Text that is no number is refused with a prompt naming that
  // field, and the dialog can then be corrected and confirmed again.
  dlg.Box(0).setChecked(true);
  dlg.Edit(0).setText("abc");
  dlg.Confirm();
  EXPECT_EQ(told.texts.back(), "请输入价格上限1！");
  dlg.Edit(0).setText("3450");
  ASSERT_FALSE(suitetest::SaveScreenshotIn("alerts", "add_alert_dialog", dlg).empty());
  dlg.Confirm();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  WarnCodeMap map;
  engine.CopyWarnCodes(map);
  ASSERT_EQ(map.count("rb2505"), 1u);
  EXPECT_EQ(map["rb2505"].strUpPrice1, "3450");
  // The mode was not touched, so 0 is what the dialog stores by default: the engine drops such an
  // alert once it has fired.
  EXPECT_EQ(map["rb2505"].nMode, 0);
}

TEST(AlertSettingDlgs, ManageChangesTheLimitThroughModifyModeThenDeletesAll) {
  KeptAlertSettings engine;
  WarnCodeSetting saved;
  saved.strCode = "rb2505";
  saved.strUpPrice1 = "3450";
  saved.strSetTime = "2026-12-27 09:30:00";
  engine.AddWarnCode("rb2505", saved);
  // Added second but listed first. Both its code and its earlier set time sort before those of
  // rb2505, so the row checks hold under either order.
  saved.strCode = "ag2506";
  saved.strSetTime = "2026-12-26 21:05:00";
  engine.AddWarnCode("ag2506", saved);
  Told told;
  CWarnManageDlg dlg(nullptr, engine);
  dlg.SetPrompts(told.Prompts());
  // Declared after dlg so that it is destroyed first, while the window it was built with and sends
  // its notices to still exists.
  std::unique_ptr<CAddWarnCodeDlg> edit;
  dlg.SetOpenEdit([&](const std::string& code) {
    edit = std::make_unique<CAddWarnCodeDlg>(true, code, &dlg, engine);
    // Passes the edit dialog's notice on to the manage window, which reloads its list from it. The
    // test reads the grid straight after Confirm, so the notice has to be handled before Send
    // returns.
    edit->SetOwnerNotice([&](int notice) { WindowBus::Instance().Send(&dlg, WindowMessage(WND_NOTIFY, notice)); });
  });
  dlg.resize(420, 260);
  dlg.show();
  ASSERT_EQ(dlg.Grid().rowCount(), 2);
  EXPECT_EQ(Cell(dlg, 0, 1), "ag2506");
  EXPECT_EQ(Cell(dlg, 1, 0), "2");
  EXPECT_EQ(Cell(dlg, 1, 2), "2026-12-27 09:30:00");
  ASSERT_FALSE(suitetest::SaveScreenshotIn("alerts", "manage_dialog", dlg).empty());

  // Leaves the grid without a current row; the edit button must then prompt and not call the
  // opener, so edit stays null.
  dlg.Grid().setCurrentCell(-1, -1);
  dlg.EditButton().click();
  EXPECT_EQ(told.texts, std::vector<std::string>{"您还没选择列表项！"});
  EXPECT_FALSE(edit);

  dlg.Grid().setCurrentCell(1, 1);
  dlg.EditButton().click();
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->windowTitle(), "修改预警合约");
  EXPECT_EQ(edit->OkButton().text(), "修改");
  EXPECT_TRUE(edit->ManageButton().isHidden());
  EXPECT_TRUE(edit->Box(0).isChecked());
  EXPECT_EQ(edit->Edit(0).text(), "3450");
  edit->Edit(0).setText("3460");
  edit->Confirm();
  WarnCodeMap map;
  engine.CopyWarnCodes(map);
  EXPECT_EQ(map["rb2505"].strUpPrice1, "3460");
  EXPECT_NE(Cell(dlg, 1, 2), "2026-12-27 09:30:00");  // the list reloaded on the notice

  // The prompts answer false in this test, so the list is emptied without depending on a yes from
  // them.
  dlg.DeleteAllButton().click();
  engine.CopyWarnCodes(map);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(dlg.Grid().rowCount(), 0);
}

TEST(AlertSettingDlgs, TheRadarTakesTwoPickedContractsAndARiseOfThreePercent) {
  KeptAlertSettings engine;
  // Switched off first, so that finding the radar enabled at the end shows that confirming turned
  // it on.
  engine.SetRadarEnabled(false);
  // Six names go in and the marker box holds five. With no choice made there, the stored marker is
  // 上海商品, the second name.
  CMarketRadarSetDlg dlg({"指数", "上海商品", "大连商品", "郑州商品", "中金所", "上海能源"}, nullptr, engine);
  int pickerOpened = 0;
  dlg.SetOpenPicker([&] {
    ++pickerOpened;
    // The picker stays open and sends each confirmed contract.
    for (const auto& [name, code] : {std::pair{"螺纹钢2505", "rb2505"}, {"白银2506", "ag2506"}, {"螺纹钢2505", "rb2505"}})
      WindowBus::Instance().Send(&dlg, WindowMessage(WND_NOTIFY, 22, {}, ContractNameCode{name, code}));
  });
  dlg.show();
  EXPECT_TRUE(dlg.SwitchBox(0).isChecked());
  EXPECT_TRUE(dlg.RangeButton(0).isChecked());
  EXPECT_EQ(dlg.MarkerBox().count(), 5);
  dlg.AddButton().click();
  EXPECT_EQ(pickerOpened, 1);
  // Three contracts were sent, but the third repeats the first, so the own list keeps two.
  ASSERT_EQ(dlg.OwnList().count(), 2);
  EXPECT_EQ(dlg.OwnList().item(1)->text(), "白银2506        ag2506");
  dlg.SwitchBox(6).setChecked(true);
  // The setting keeps the number and not the index: index 2 is stored as 3.
  dlg.NumberBox(0).setCurrentIndex(2);
  // The ranges exclude one another, so choosing the last clears the first, which was on at
  // opening, and {0, 0, 0, 1} is stored.
  dlg.RangeButton(3).setChecked(true);
  dlg.resize(dlg.sizeHint());
  ASSERT_FALSE(suitetest::SaveScreenshotIn("alerts", "radar_settings_dialog", dlg).empty());
  dlg.ConfirmButton().click();
  RadarSetting live;
  engine.Radar_GetSetting(live);
  EXPECT_TRUE(engine.IsRadarEnabled());
  EXPECT_EQ(live.vecSwitch[6], 1);
  EXPECT_EQ(live.vecData[0], 3);
  EXPECT_EQ(live.vecMonitorRange, (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(live.vecSelfBreed.size(), 2u);
  EXPECT_EQ(live.strMarker, "上海商品");
}
