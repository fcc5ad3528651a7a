// The note list in the running terminal, as a new user meets it: the real
// dedizirez off screen, logged in to suitesrv and to simfront's account from
// the gateway login file, its account holding rb2505 both ways. The user
// finds the lists under the charts (the positions with their totals), goes
// through their six tabs, drags a column of "委托单" wider and closes the
// terminal; started again, the column has the width the user gave it.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QImage>

#include <cstdio>
#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

namespace {

// The saved widths of "委托单" in the user's widths file ("" before any).
std::string SavedEntrustWidths(const std::filesystem::path& install) {
  Json::Value root;
  Json::Reader reader;
  const std::string text = plat::ReadWholeFile(install / "user/demo/Nl_Col_Width.json").value_or("");
  if (!reader.parse(text, root) || !root.isObject()) return "";
  return root["委托单"].asString();
}

// The margin of the lots held (2 long, 1 short of rb2505) in the account
// strip's form: simfront's bank prices them at yesterday's settlement.
std::string HeldMargin() {
  const double settlement = 3500, tonnes = 10;
  const double margin = 2 * settlement * tonnes * 0.10 + 1 * settlement * tonnes * 0.11;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", margin);
  return text;
}

}  // namespace

TEST(NoteListInTerminal, TabsAndAWidenedColumnKeptOverARestart) {
  // Lots held at the broker before the start: the positions list has rows.
  terminaltest::TerminalInstall road(R"([{"code":"rb2505","direction":"long","volume":2,"openPrice":3450},)"
                                     R"({"code":"rb2505","direction":"short","volume":1,"openPrice":3520}])");
  const std::string shot = road.root.path() + "/terminal.png";
  const plat::ProgramRun first = road.Run("first", road.LoginSteps() +
                                          "wait-log 实盘退出处理 60000\n"
                                          "wait-log MSG_QRY_CODE_POSITION_INFO 60000\n"
                                          "tab noteLeftTabs 委托单\n"
                                          "tab noteLeftTabs 条件单\n"
                                          "tab noteLeftTabs 策略运行\n"
                                          "tab noteRightTabs 期权持仓\n"
                                          "tab noteRightTabs 成交记录\n"
                                          "tab noteRightTabs 持仓明细\n"
                                          "tab noteLeftTabs 委托单\n"
                                          "drag-column noteLeftList 2 80\n"
                                          // the account strip with the broker's answer to the login's
                                          // account query: the margin of the lots held, on yesterday's
                                          // settlement 3500 (long 10%, short 11%, 10 tonnes a lot)
                                          "wait-text 9081 基本保证金：" + HeldMargin() + " 30000\n"
                                          "screenshot " + shot + " CDedizirezDlg\n"
                                          "close CDedizirezDlg\n");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err.find("AddressSanitizer"), std::string::npos) << first.err;
  EXPECT_EQ(first.err.find("runtime error"), std::string::npos) << first.err;

  // The width the user gave "名称" (column 2), in the user's widths file.
  const std::string saved = SavedEntrustWidths(road.install);
  std::vector<int> widths;
  for (std::size_t at = 0; at <= saved.size();) {
    const std::size_t slash = std::min(saved.find('/', at), saved.size());
    widths.push_back(std::atoi(saved.substr(at, slash - at).c_str()));
    at = slash + 1;
  }
  ASSERT_GE(widths.size(), 11u) << saved;
  const int dragged = widths[2];
  EXPECT_GT(dragged, 80) << saved;
  EXPECT_EQ(widths[1], -1) << "only the dragged column is saved: " << saved;

  // The picture: the note list under the charts, its header in the list colour.
  QImage picture(QString::fromStdString(shot));
  ASSERT_FALSE(picture.isNull()) << shot;
  suitetest::SaveScreenshotIn("note_list", "terminal", picture);
  // The positions under the chart: "开多" in red, "开空" in blue.
  int header = 0, red = 0, blue = 0;
  for (int y = picture.height() * 2 / 3; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      header += c == QColor(236, 233, 217);
      if (x > picture.width() / 2) {
        red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        blue += c.blue() > 200 && c.red() < 80 && c.green() < 80;
      }
    }
  EXPECT_GT(header, 5000);
  EXPECT_GT(red, 20);
  EXPECT_GT(blue, 20);

  // Started again: "委托单" shows the column as wide as the user left it.
  const plat::ProgramRun second = road.Run("second", road.LoginSteps(false) +
                                           "tab noteLeftTabs 委托单\n"
                                           "wait-width noteLeftList 2 " + std::to_string(dragged) + " 20000\n"
                                           "close CDedizirezDlg\n");
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(SavedEntrustWidths(road.install), saved);
}
