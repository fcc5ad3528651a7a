// The trade records and the risk settings in the running terminal, as a new
// user meets them: the real dedizirez off screen, logged in to suitesrv (whose
// user-data server holds three fills of today) and to simfront's account. The
// user presses 历史成交记录 (成) on the toolbar, keeps two contracts in the
// filter (their products' fills stay: three of four), sorts by 价格, exports
// the list to a folder; then opens the risk
// settings from the menu bar's risk link, switches a unit and saves.
#include <gtest/gtest.h>

#include <QImage>

#include <ctime>
#include <filesystem>
#include <string>

#include "foundation/http.h"
#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

namespace {

std::string TodayAt(const char* hms) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
  return std::string(day) + " " + hms;
}

}  // namespace

TEST(RecordsRiskGui, TheToolbarsRecordsAreFilteredSortedAndExportedAndTheRiskLinkSavesAUnit) {
  // The terminal's user-data server is suitesrv's (the installation's settings name it).
  terminaltest::TerminalInstall road;
  const auto upload = [&](const char* code, const char* name, const char* direct, const char* price, const char* hms) {
    std::string answer;
    CHttpClient().Post(road.server->url("userdata") + "/post_add_user_datak",
                       std::string(R"({"strQrxAccount":"demo","strCode":")") + code + R"(","strCodeCh":")" + name +
                           R"(","strDirect":")" + direct + R"(","price":")" + price +
                           R"(","realTradedVol":"1","dCommision":"1.5","strTime":")" + TodayAt(hms) +
                           R"(","strOp":"手工"})",
                       answer);
    EXPECT_EQ(answer, "1");
  };
  upload("rb2505", "螺纹钢", "开多", "3500", "09:01:00");
  upload("cu2505", "沪铜", "开空", "76100", "09:05:00");
  upload("rb2510", "螺纹钢", "平空", "3650", "10:15:00");
  upload("i2505", "铁矿石", "开多", "812", "10:20:00");
  // The contract table the names come from.
  std::filesystem::copy(std::filesystem::path(suitetest::BuiltSuiteDir()) / "update", road.install / "update",
                        std::filesystem::copy_options::recursive);
  const std::string dir = road.root.path() + "/", exported = road.root.path() + "/导出";
  std::filesystem::create_directories(exported);
  const plat::ProgramRun run = road.Run("records", road.LoginSteps() +
                                        "wait-log 实盘退出处理 60000\n"
                                        "press toolbar_3048\n"
                                        "wait-window CDetaiTradeRecordDlg\n"
                                        "wait-rows list17055 4 30000\n"
                                        "screenshot " + dir + "records.png CDetaiTradeRecordDlg\n"
                                        "press button9405\n"
                                        "wait-window CCodeFilterDlg\n"
                                        "press button9422\n"
                                        "click grid17056 0\n"
                                        "key Space\n"
                                        "click grid17056 2\n"
                                        "key Space\n"
                                        "screenshot " + dir + "filter.png CCodeFilterDlg\n"
                                        "press button9423\n"
                                        "wait-text edit9404 cu2505,rb2505\n"
                                        "press button9407\n"
                                        "wait-rows list17055 3\n"
                                        "header list17055 4\n"
                                        "wait-text list17055 价格 ↓\n"
                                        "answer-file " + exported + "\n"
                                        "answer ok 数据导出成功\n"
                                        "press button9409\n"
                                        "wait-log prompt answered ok: 提示: 数据导出成功！ 20000\n"
                                        "close CDetaiTradeRecordDlg\n"
                                        "press menu_1240\n"
                                        "wait-window CRiskSetDlg\n"
                                        "choose combo9203 %\n"
                                        "screenshot " + dir + "risk.png CRiskSetDlg\n"
                                        "press button9221\n"
                                        "close CRiskSetDlg\n"
                                        "close CDedizirezDlg\n");
  suitetest::SaveScreenshotIn("trade_records", "records", QImage(QString::fromStdString(dir + "records.png")));
  suitetest::SaveScreenshotIn("trade_records", "code_filter", QImage(QString::fromStdString(dir + "filter.png")));
  suitetest::SaveScreenshotIn("trade_records", "risk_settings", QImage(QString::fromStdString(dir + "risk.png")));
  ASSERT_EQ(run.status, 0) << run.err;
  // The export holds the kept products' fills, the higher price first.
  std::string csv;
  for (const auto& entry : std::filesystem::directory_iterator(exported)) csv = plat::ReadWholeFile(entry.path()).value_or("");
  EXPECT_NE(csv.find("cu2505"), std::string::npos);
  EXPECT_NE(csv.find("rb2505"), std::string::npos);
  EXPECT_NE(csv.find("rb2510"), std::string::npos);
  EXPECT_EQ(csv.find("i2505"), std::string::npos);
  EXPECT_LT(csv.find("76100"), csv.find("3500"));
}
