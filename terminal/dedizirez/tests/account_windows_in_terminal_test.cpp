// The broker account's windows in the running terminal, as a new user meets
// them: the real dedizirez off screen, logged in to suitesrv, not yet to the
// broker (no trading section in the gateway login file); simfront is the
// broker of the installation's broker list. The user clicks 登陆交易 on the
// menu bar, chooses the broker's server, logs in with a wrong then the right
// password; in 系统设置 changes the trading password (the window closes) and the
// fund password (it stays), then moves 100.00 from a signed bank to the
// futures account.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

namespace {

const char* const kFund = "Fd-93x!W";
const char* const kBank = "Bk-77q!E";

std::string AccountMembers() {
  return std::string(R"(,"fundPassword":")") + kFund + R"(","banks":[
      {"bankId":"1","bankBranchId":"0100","bankAccount":"6222020200011112222","brokerBranchId":"01",
       "currency":"CNY","password":")" + kBank + R"(","balance":12345.67},
      {"bankId":"3","bankBranchId":"0300","bankAccount":"6227000011113333","currency":"CNY",
       "password":"Bk-33w!R","balance":500}])";
}

const std::map<std::string, std::string> kBanks = {
    {"banks.json", R"({"banks":[{"broker":"9999","bankId":"1","branchId":"0000","name":"工商银行"},
    {"broker":"9999","bankId":"3","branchId":"0000","name":"建设银行"}]})"}};

// Every file of the installation holding `text`.
std::vector<std::string> FilesHolding(const std::filesystem::path& root, const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.file_size() > (64u << 20)) continue;
    const std::string ext = entry.path().extension().string();
    if (ext == ".so" || entry.path().filename() == "dedizirez" || entry.path().filename() == "Hq_Config.ini") continue;
    if (plat::ReadWholeFile(entry.path()).value_or("").find(text) != std::string::npos) found.push_back(entry.path());
  }
  return found;
}

}  // namespace

TEST(AccountWindowsSimFront, LoginPasswordsAndBankTransferAgainstSimfront) {
  terminaltest::TerminalInstall road("", AccountMembers(), kBanks);
  // No trading section: the broker login is the user's, through the login window.
  terminaltest::WritePrivate(road.install / "Hq_Config.ini", "[HQ MQTT]\nIP=" + road.broker.host() +
                                                                 "\nPort=" + std::to_string(road.broker.port()) + "\n");
  // The broker list naming this simfront is the installation's own: the
  // static file server has none to replace it with at the start.
  std::filesystem::remove(road.server->dataDir() + "/www/staticfile/update/broke.zip");
  ASSERT_TRUE(plat::WriteFileAtomic(
      road.install / "config/broke.json",
      R"({"broker":[{"-defgroup":"主席","-id":"9999","-name":"路测期货有限公司","group":{"-name":"主席","dx":{"trade":{"server":{"-address":")" +
          road.front->front() + R"("}}}}}]})"));
  std::filesystem::create_directories(road.server->dataDir() + "/md/user/demo");
  ASSERT_TRUE(plat::WriteFileAtomic(road.server->dataDir() + "/md/user/demo/firmLogin.txt", "路测期货|8001|0"));
  const std::string dir = road.root.path() + "/";
  const plat::ProgramRun run = road.Run("account", road.LoginSteps() +
                                        "press menu_1238\n"
                                        "wait-window CRealLoginDlg\n"
                                        "press button9020\n"
                                        "wait-window CSelFCDlg\n"
                                        "wait-rows list9052 1\n"
                                        "screenshot " + dir + "chooser.png CSelFCDlg\n"
                                        "press button1\n"
                                        "password Wrong-pw1\n"
                                        "type-password edit9006\n"
                                        "screenshot " + dir + "login.png CRealLoginDlg\n"
                                        "answer ok 登录失败\n"
                                        "press button9019\n"
                                        "wait-log prompt answered ok: 温馨提示: 登录失败 30000\n"
                                        "clear edit9006\n"
                                        "password pw8001\n"
                                        "type-password edit9006\n"
                                        "press button9019\n"
                                        "wait-log 登录成功了! 30000\n"
                                        "press toolbar_3049\n"
                                        "wait-window CDlgSettingMain\n"
                                        "item settingsTree 密码修改\n"
                                        "press button8651\n"
                                        "wait-window CModifyPasswordDlg\n"
                                        "type-password edit8601\n"
                                        "password Trade-pw9\n"
                                        "type-password edit8602\n"
                                        "type-password edit8603\n"
                                        "answer ok 交易密码修改成功\n"
                                        "press button8604\n"
                                        "wait-log prompt answered ok: 温馨提示: 交易密码修改成功 20000\n"
                                        "press button8652\n"
                                        "wait-window CModifyPasswordDlg\n"
                                        "password " + std::string(kFund) + "\n"
                                        "type-password edit8601\n"
                                        "password Fund-pw9\n"
                                        "type-password edit8602\n"
                                        "type-password edit8603\n"
                                        "answer ok 资金密码修改成功\n"
                                        "press button8604\n"
                                        "wait-log prompt answered ok: 温馨提示: 资金密码修改成功 20000\n"
                                        "screenshot " + dir + "password.png CModifyPasswordDlg\n"
                                        "press button8605\n"
                                        "item settingsTree 期银转账\n"
                                        "wait-rows list11312 2 20000\n"
                                        "clear edit8508\n"
                                        "type edit8508 100.00\n"
                                        "password Fund-pw9\n"  // the fund password as just changed

                                        "type-password edit8505\n"
                                        "password " + std::string(kBank) + "\n"
                                        "type-password edit8504\n"
                                        "answer ok 交易成功\n"
                                        "press button8511\n"
                                        "wait-rows list11313 1 20000\n"
                                        "screenshot " + dir + "transfer.png CDlgSettingMain\n"
                                        "press IDCANCEL\n"
                                        "close CDedizirezDlg\n");
  const std::pair<const char*, const char*> pictures[] = {
      {"chooser", "server_chooser"}, {"login", "terminal_login"}, {"password", "password"}, {"transfer", "bank_transfer"}};
  for (const auto& [file, name] : pictures)
    suitetest::SaveScreenshotIn("account", name, QImage(QString::fromStdString(dir + file + ".png")));
  ASSERT_EQ(run.status, 0) << run.err << road.Log().substr(road.Log().size() > 6000 ? road.Log().size() - 6000 : 0);
  // The wrong password: simfront's text, then the window's own.
  EXPECT_NE(run.err.find("dedizirez: CTP : 不合法的登录.密码错误或者账户错误."), std::string::npos) << run.err;
  EXPECT_NE(road.Log().find("prompt answered ok: 温馨提示: 登录失败！"), std::string::npos);
  EXPECT_EQ(road.front->Requests("ReqFromBankToFutureByFuture").size(), 1u);
  // No password in any file of the installation, TradeServerAddress.json and the logs included.
  for (const char* secret : {"Wrong-pw1", "pw8001", "Trade-pw9", "Fund-pw9", kFund, kBank})
    EXPECT_EQ(FilesHolding(road.install, secret), std::vector<std::string>{}) << secret;
}
