// TradingPeriods (gui): the trading-period dialog: its rows after the short
// start timer, a data row's double click, and "..." of the evaluation build
// with and without the dialog library.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <memory>

#include "contract_fixture.h"
#include "testing/gui_test.h"
#include "ticker/code_time_slot_dlg.h"
#include "ui/prompt.h"

namespace {

TradingPeriods::Services Fixed() {
  TradingPeriods::Services s;
  s.periods = [](const std::string& code) {
    if (code == "rb2505") return std::vector<ContractPeriod>{{"rb2505", "20240516", "20250515", 1715788800, 1747238400}};
    return std::vector<ContractPeriod>{{"rb2410", "20231016", "20241015", 1697385600, 1728921600},
                                       {"rb2505", "20240516", "20250515", 1715788800, 1747238400}};
  };
  s.nameOf = [](const std::string& code) { return code == "rb2410" ? "螺纹钢2410" : "螺纹钢2505"; };
  s.now = [] { return std::int64_t{1741572000}; };  // 2025-03-10
  return s;
}

TEST(TradingPeriodsWindow, RowsAndTheDoubleClick) {
  suitetest::TempInstallDir install;
  tickertest::LoadRebar(install);
  CCodeTimeSlotDlg dialog(nullptr, false, Fixed());
  dialog.SetCode("rbZL");
  dialog.show();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return dialog.Grid()->rowCount() == 2; }));
  EXPECT_FALSE(dialog.MoreButton()->isEnabled());
  EXPECT_EQ(dialog.Grid()->item(1, 3)->text(), "20250310");
  EXPECT_EQ(dialog.Grid()->item(0, 1)->text(), "螺纹钢2410");
  suitetest::SaveScreenshotIn("contract_windows", "trading_periods", dialog);
  dialog.OnGridDoubleClick(0);  // the header
  EXPECT_TRUE(dialog.isVisible());
  dialog.OnGridDoubleClick(1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetSelectedSlot().hy, "rb2410");
  CFuturesInstrumentInfo::Reset();
}

TEST(TradingPeriodsWindow, TheEvaluationBuildsDotsUseTheDialogLibraryByPath) {
  suitetest::TempInstallDir install;
  tickertest::LoadRebar(install);
  auto answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope(answerer);
  CCodeTimeSlotDlg dialog(nullptr, true, Fixed());
  dialog.SetCode("rbZL");
  dialog.show();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return dialog.Loaded(); }));
  EXPECT_TRUE(dialog.MoreButton()->isEnabled());
  // No library in the program folder.
  dialog.OnMore();
  ASSERT_EQ(answerer->messageBoxes.size(), 1u);
  EXPECT_EQ(answerer->messageBoxes[0].text, "dialogkit.so 加载失败");
  EXPECT_EQ(dialog.Grid()->rowCount(), 2);
  // With it: the picked code is queried.
  std::filesystem::copy_file(FAKE_DIALOGKIT, install / "dialogkit.so");
  dialog.OnMore();
  EXPECT_EQ(answerer->messageBoxes.size(), 1u);
  ASSERT_EQ(dialog.Grid()->rowCount(), 1);
  EXPECT_EQ(dialog.Grid()->item(0, 0)->text(), "rb2505");
  CFuturesInstrumentInfo::Reset();
}

}  // namespace
