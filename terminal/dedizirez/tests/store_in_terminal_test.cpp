// The strategy store and the strategy library in the running terminal, as a
// new user meets them: the real dedizirez off screen, logged in to suitesrv.
// The user presses 策略商城 (3040), clicks the package link of the store page,
// closes the store, right-clicks the chart, opens 策略管理库, finds the
// strategy under 下载的策略 and double-clicks it onto the chart, whose strategy
// host loads its module from the user folder.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/zipdir.h"
#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

namespace {

// A strategy package of one shipped strategy module under the name TrendOne,
// zipped from a folder beside the package.
bool WritePackage(const std::string& path, const std::string& module) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(path).parent_path() / "package";
  fs::create_directories(folder);
  std::error_code ec;
  fs::copy_file(module, folder / "TrendOne.so", ec);
  if (ec || !plat::WriteFileAtomic((folder / "TrendOne.txt").string(),
                                   "TrendOne/3/TrendOne.so/1/double/N/0/趋势一号//0/MACD 金叉买入\r\n"))
    return false;
  const bool zipped = File_ZipDir(folder.string(), path);
  fs::remove_all(folder, ec);
  return zipped;
}

}  // namespace

TEST(StoreGui, TheStoreBringsAStrategyTheLibraryPutsItOnTheChart) {
  terminaltest::TerminalInstall road;
  const std::string web = road.root.path() + "/serverdata/web/CL";
  std::filesystem::create_directories(web);
  ASSERT_TRUE(WritePackage(web + "/趋势一号.cz", suitetest::BuiltSuiteDir() +
                                                  "/system/formula/standard/template_macd_buy_20221229154818.so"));
  const std::string dir = road.root.path() + "/";
  const plat::ProgramRun run = road.Run("store", road.LoginSteps() +
                                        "wait-quotes StockGraph 3 60000\n"
                                        "press toolbar_3040\n"
                                        "wait-window CDlgPolicyManager\n"
                                        "answer ok 策略导入成功\n"
                                        // Waits for the page to show the link, then clicks it.
                                        "click-at storePage link:趋势一号 30000\n"
                                        "wait-log prompt answered ok 30000\n"
                                        // The page stays as it was: the terminal fetched the package itself.
                                        "screenshot " + dir + "store.png CDlgPolicyManager\n"
                                        "close CDlgPolicyManager\n"
                                        "right-click StockGraph\n"
                                        "menu 策略管理库\n"
                                        "wait-window CPolicyManager2Dlg\n"
                                        "wait-text tree8251 趋势一号\n"
                                        "item tree8251 趋势一号\n"
                                        "screenshot " + dir + "tree.png CPolicyManager2Dlg\n"
                                        "double-item tree8251 趋势一号\n"
                                        "wait-log strPolicyDll=system/user/demo/TrendOne.so 30000\n"
                                        "wait-quotes StockGraph 6 60000\n"
                                        "screenshot " + dir + "chart.png CDedizirezDlg\n"
                                        "close CDedizirezDlg\n");
  for (const char* name : {"store", "tree", "chart"})
    suitetest::SaveScreenshotIn("strategy_store", name == std::string("chart") ? "chart_with_strategy" : name,
                                QImage(QString::fromStdString(dir + name + ".png")));
  ASSERT_EQ(run.status, 0) << run.err;
  // The package came from suitesrv's link; the strategy is the user's, on the chart without a complaint.
  EXPECT_GE(road.server->countRequests("/CL/CLFile.aspx"), 1);
  EXPECT_TRUE(std::filesystem::exists(road.install / "system/user/demo/TrendOne.so"));
  const std::string log = road.Log();
  EXPECT_NE(log.find("策略导入成功"), std::string::npos);
  EXPECT_EQ(log.find("指标建立失败"), std::string::npos);
  EXPECT_EQ(log.find("模块调入失败"), std::string::npos);
  // The store's address carries the user's credential: neither log holds it.
  EXPECT_EQ(log.find(road.secret), std::string::npos);
  for (const auto& line : road.server->requestLines()) EXPECT_EQ(line.find(road.secret), std::string::npos) << line;
  EXPECT_GE(road.server->countRequests("/CL/CLlist.aspx"), 1);
}
