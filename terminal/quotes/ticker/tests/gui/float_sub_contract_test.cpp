// WatchedContracts (gui): the floating window over the picker tests' small
// catalogue: rows with prices and changes, the picker adding and removing,
// the height in rows, the double click, and a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "controls/small_controls.h"
#include "marketdata/contracts.h"
#include "picker/select_hy_dlg.h"
#include "picker_fixture.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ticker/float_sub_contract_dlg.h"
#include "ticker/quote_text.h"

namespace {

using Strings = std::vector<std::string>;

class WatchedContractsWindow : public ::testing::Test {
 protected:
  WatchedContractsWindow() {
    CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, "");
    // The close button's picture, as installed.
    std::filesystem::create_directories(dir / "res/public");
    std::filesystem::copy_file(std::filesystem::path(suitetest::BuiltSuiteDir()) / "res/public/close.png",
                               dir / "res/public/close.png");
  }
  ~WatchedContractsWindow() override { CFuturesInstrumentInfo::SetUserId("", "", "", 0, ""); }

  CDlgFloatSubContract::Services Services() {
    CDlgFloatSubContract::Services s;
    s.rebuildPickerData = [](ContractPickerData& data) { data.Rebuild(pickertest::Catalogue()); };
    s.onChosen = [this](const ContractNameCode& pair) { chosen.push_back(pair.code); };
    s.model.lastQuote = [](const std::string& code) -> std::optional<std::pair<double, double>> {
      if (code == "rb2505") return std::pair{3512.0, 3500.0};
      if (code == "cu2502") return std::pair{70010.0, 70050.0};
      if (code == "m2509") return std::pair{2900.0, 2900.0};
      return std::pair{100.0, 99.0};
    };
    s.model.knownCode = [](const std::string&) { return true; };
    s.model.priceText = [](const std::string&, double price) { return Str_FormatDecimals(0, price); };
    s.model.tradeEnv = [this] { return env; };
    s.model.subscriber = [this](const std::string& code, bool on) { calls.push_back((on ? "+" : "-") + code); };
    return s;
  }
  QString Text(CDlgFloatSubContract& w, int row, int column) {
    return w.Grid()->model()->data(w.Grid()->model()->index(row, column)).toString();
  }

  suitetest::TempInstallDir dir;
  Strings calls, chosen;
  int env = 1;
};

TEST_F(WatchedContractsWindow, RowsPickerChangesAndTheDoubleClick) {
  dir.write("user/u1/SaveTopCode.json", R"({"ContractCode":"rb2505|cu2502","ContractCodeZn":"螺纹2505|沪铜2502"})");
  QWidget main;
  main.resize(1200, 700);
  CDlgFloatSubContract::Services s = Services();
  s.execPicker = [](CSelectHYDlg& picker) {
    picker.Start();
    MultiPickModel& model = *picker.Model();
    model.SetCurrentChosen(1);  // 沪铜2502 out
    model.RemoveCurrent();
    model.SelectNode(1, 0);     // 大商所 > 豆粕: mZL m0000 m2505 m2509
    model.SetHighlighted({3});  // 豆粕2509 in
    model.MoveIn();
    model.Confirm();
    return 1;
  };
  CDlgFloatSubContract window(&main, std::move(s));
  window.show();
  EXPECT_EQ(Text(window, 0, 0), "合约");
  EXPECT_EQ(Text(window, 1, 0), "螺纹2505");
  EXPECT_EQ(Text(window, 1, 2), "↑12.00");
  EXPECT_EQ(Text(window, 2, 2), "↓40.00");
  EXPECT_EQ(window.ShownRows(), 11);
  EXPECT_EQ(window.Grid()->height(), 11 * 22 + 2);
  // The header: close button 5 from the right edge, the link ending 15 left of the button's right edge.
  QWidget* close = window.findChild<QWidget*>("button275");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->isVisible());
  EXPECT_EQ(close->size(), QSize(16, 16));
  EXPECT_EQ(close->x() + close->width(), CDlgFloatSubContract::kWidth - 5);
  EXPECT_EQ(window.SubscribeLink()->x() + window.SubscribeLink()->width(), close->x() + close->width() - 15);
  // The change column is wide enough for a four-digit change.
  const QFontMetrics metrics(window.Grid()->font());
  EXPECT_GE(window.Grid()->columnWidth(2), metrics.horizontalAdvance(QStringLiteral("↑1350.00")) + 6);
  suitetest::SaveScreenshotIn("contract_windows", "watched", window);

  window.SubscribeLink()->OnClick();
  EXPECT_EQ(calls, (Strings{"+m2509", "-cu2502"}));
  EXPECT_EQ(Text(window, 1, 0), "螺纹2505");
  EXPECT_EQ(Text(window, 2, 0), "豆粕2509");
  EXPECT_EQ(Text(window, 2, 1), "2900");
  EXPECT_EQ(Text(window, 2, 2), "0.00");
  EXPECT_EQ(Text(window, 3, 0), "");
  EXPECT_EQ(window.Grid()->model()->rowCount(), 3);

  window.OnRowDoubleClicked(2);
  env = 0;  // history playback: nothing
  window.OnRowDoubleClicked(1);
  EXPECT_EQ(chosen, (Strings{"m2509"}));
}

TEST_F(WatchedContractsWindow, ThirtyContractsShowTwentyOneRowsWithAScrollBar) {
  std::string codes, names;
  for (int i = 0; i < 30; ++i) {
    codes += (i ? "|" : "") + ("c" + std::to_string(i));
    names += (i ? "|" : "") + ("名" + std::to_string(i));
  }
  dir.write("user/u1/SaveTopCode.json", "{\"ContractCode\":\"" + codes + "\",\"ContractCodeZn\":\"" + names + "\"}");
  QWidget main;
  CDlgFloatSubContract::Services s = Services();
  s.model.nameOf = [](const std::string& code) { return "名" + code.substr(1); };
  CDlgFloatSubContract window(&main, std::move(s));
  window.show();
  EXPECT_EQ(window.ShownRows(), 21);
  EXPECT_EQ(window.Grid()->model()->rowCount(), 31);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return window.Grid()->verticalScrollBar()->isVisible(); }));
  // An empty choice in the picker removes every row.
  CDlgFloatSubContract::Services none = Services();
  none.model.nameOf = [](const std::string& code) { return "名" + code.substr(1); };
  none.execPicker = [](CSelectHYDlg& picker) {
    picker.Start();
    picker.Model()->ClearChosen();
    picker.Model()->Confirm();
    return 1;
  };
  CDlgFloatSubContract emptied(&main, std::move(none));
  emptied.OnSubscribe();
  EXPECT_EQ(emptied.Grid()->model()->rowCount(), 1);
}

}  // namespace
