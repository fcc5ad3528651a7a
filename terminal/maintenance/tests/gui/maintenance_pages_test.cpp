// The maintenance pages in the settings centre, offscreen, as a user reaches
// them: a click on the centre's tree item, then the page's buttons; prompts
// answered and recorded. The network page talks to two suitesrv quote
// servers on one host through the page's real HTTP request, with a recording
// echo.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <json/value.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "foundation/jsonconfig.h"
#include "maintenance/maintenance_pages.h"
#include "platform/fileio.h"
#include "settings/ui/dlg_setting_main.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/trade_env.h"
#include "ui/common_oper_list.h"
#include "ui/prompt.h"

namespace {

// Tree items are not widgets, so the click goes to the viewport at the middle of the item's
// rectangle. A failed ASSERT leaves only this helper, not the test that called it.
void ClickItem(CDlgSettingMain& window, const std::string& text) {
  QTreeWidgetItem* item = window.Item(text);
  ASSERT_NE(item, nullptr) << text;
  QTreeWidget* tree = window.Tree();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// The shown page of that class (the pages declare no meta object: found by type).
template <class Page>
Page* Shown(CDlgSettingMain& window) {
  // Looks at direct children that are visible, so a hidden page of the same class does not count.
  for (QWidget* w : window.PageHost()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (auto* page = dynamic_cast<Page*>(w); page && page->isVisible()) return page;
  return nullptr;
}

// Finds the button by the object name the page gave it. The click is delivered before this
// returns, so its handler has already run, prompts included.
void Press(QWidget& page, const char* name) {
  auto* button = page.findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// A cell without an item reads as empty text.
std::string Cell(CCommonOperList& list, int row, int column) {
  const QTableWidgetItem* item = list.item(row, column);
  return item == nullptr ? std::string() : item->text().toStdString();
}

struct MaintenanceGui : ::testing::Test {
  suitetest::TempInstallDir install;
  // Declared before the scoped object that uses it, so it is still there when that one is
  // destroyed.
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answerer};
  MaintenanceServices services;
  std::vector<std::vector<std::string>> started;
  int closedMain = 0;

  // Tests change single services after this and before they call Centre().
  void SetUp() override {
    services.userId = "u1001";
    // The pages append names directly to the directory, so the slash is added here.
    services.installDir = install.path() + "/";
    services.softName = "量化交易终端";
    services.linkTel = "400-000-0000";
    services.companyName = "示例期货科技有限公司";
    services.serverName = "电信主站";
    services.version = "1.0.6";
    services.compileTime = "2026-12-27 10:00:00";
    services.startTime = "2026-12-27 18:30:00";
    services.programPath = "/opt/suite/dedizirez";
    services.inPlayback = [] { return false; };
    // Records the arguments instead of starting a program.
    services.startRevertTool = [this](const std::vector<std::string>& args, std::string&) {
      started.push_back(args);
      return true;
    };
    services.closeMainWindow = [this] { ++closedMain; };
    // The tables live as long as the process, so results of an earlier test would otherwise show
    // up here.
    NetStatTables::Instance().Clear();
  }

  // The services are copied at this point. Replacing a member afterwards does not reach a window
  // already built; a callback that captures a variable by reference still sees that variable
  // change.
  SettingsCentreServices Centre() {
    SettingsCentreServices centre;
    Maintenance_RegisterPages(centre, services);
    return centre;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : answerer->messageBoxes) texts.push_back(m.text);
    return texts;
  }
};

// Two suitesrv quote servers on one host, each with its own load.
struct TwoServers {
  // Declared before the servers and so destroyed after them: the directories outlast the servers
  // that read them.
  suitetest::TempDir dataA, dataB;
  std::unique_ptr<suitetest::SuiteServer> a, b;
  TwoServers() {
    std::filesystem::create_directories(dataA.path() + "/market");
    std::filesystem::create_directories(dataB.path() + "/market");
    // 30 of 120 gives a load of 25.00%.
    plat::WriteFileAtomic(dataA.path() + "/market/push_server_clients.json", R"({"client_num":30,"max_client_num":120})");
    // A maximum of 0 covers the case without a division: the load is 0.00% despite 7 clients.
    plat::WriteFileAtomic(dataB.path() + "/market/push_server_clients.json", R"({"client_num":7,"max_client_num":0})");
    suitetest::SuiteServer::Options oa, ob;
    oa.dataDir = dataA.path();
    ob.dataDir = dataB.path();
    a = std::make_unique<suitetest::SuiteServer>(oa);
    b = std::make_unique<suitetest::SuiteServer>(ob);
  }
  // The port is known only once the server runs, so the address is put together on demand.
  std::string AddressA() const { return "127.0.0.1:" + std::to_string(a->port("history")); }
  std::string AddressB() const { return "127.0.0.1:" + std::to_string(b->port("history")); }
};

// Covers one page's whole course: loading, two refreshes, a refused choice, a valid choice, and
// closing during a refresh.
TEST_F(MaintenanceGui, NetworkStatus) {
  TwoServers servers;
  std::mutex lock;
  std::vector<std::string> pinged;
  // inside counts the pings under way and most keeps the highest count. They are atomic because
  // the pings run on the worker thread.
  std::atomic<int> inside{0}, most{0};
  // Starts from the default services so that the load request stays real; the server list, the
  // ping and the install directory are replaced below.
  services.net = NetStat_DefaultServices("u1001");
  services.net.serverList = [&](std::vector<std::string>& names, std::vector<std::string>& addresses) {
    // Two servers share a host and the third has no port, which covers both the single ping per
    // host and the skipped request.
    names = {"电信主站", "电信备站", "无端口站"};
    addresses = {servers.AddressA(), servers.AddressB(), "127.0.0.9"};
  };
  services.net.ping = [&](const std::string& host) {
    const int now = ++inside;
    most = std::max(most.load(), now);
    // Makes the first refresh last long enough for the second click to arrive during it, and would
    // let overlapping pings show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    {
      std::lock_guard guard(lock);
      pinged.push_back(host);
    }
    --inside;
    // 7 ms falls into the best class; -1 stands for a timeout.
    return host == "127.0.0.1" ? 7 : -1;
  };
  services.net.installDir = [this] { return install.path() + "/"; };

  CDlgSettingMain window(Centre());
  window.show();
  ClickItem(window, "网络状态");
  CDlgNetWorkStat* page = Shown<CDlgNetWorkStat>(window);
  ASSERT_NE(page, nullptr);
  CCommonOperList& list = *page->List();
  // The rows are there before any refresh, because the page loads the list when it is built.
  ASSERT_EQ(list.rowCount(), 3);
  // The last server of the list first; the headers as the page names them.
  EXPECT_EQ(Cell(list, 0, 0), "无端口站");
  // The first server of the list ends up at the bottom.
  EXPECT_EQ(Cell(list, 2, 0), "电信主站");
  EXPECT_EQ(list.horizontalHeaderItem(0)->text().toStdString(), "服务器名称");
  EXPECT_EQ(list.horizontalHeaderItem(2)->text().toStdString(), "ping值");
  EXPECT_EQ(list.horizontalHeaderItem(4)->text().toStdString(), "负载");
  // Column 1 holds the host.
  EXPECT_TRUE(list.isColumnHidden(1));

  // Two clicks: the second refresh runs after the first, never beside it.
  Press(*page, "button1132");
  Press(*page, "button1132");
  // Two distinct hosts in two refreshes make four pings. The worker writes the vector, so it is
  // read under the lock until the runs have ended.
  ASSERT_TRUE(suitetest::WaitForGui([&] {
    std::lock_guard guard(lock);
    return pinged.size() == 4 && !page->Refreshing();
  }));
  // The worker can be done before the queued call has filled the table, so this gives the cells
  // time. The result is not checked, as the comparison below covers the same cell.
  suitetest::WaitForGui([&] { return Cell(list, 2, 4) == "25.00%"; }, 3000);
  // Never more than one ping at once, so the two refreshes did not overlap.
  EXPECT_EQ(most.load(), 1);
  // One echo per host (127.0.0.1 once, 127.0.0.9 once) each refresh; each server its own load.
  EXPECT_EQ(std::count(pinged.begin(), pinged.end(), "127.0.0.1"), 2);
  EXPECT_EQ(Cell(list, 2, 2) + "|" + Cell(list, 2, 3) + "|" + Cell(list, 2, 4), "7ms|极好|25.00%");
  // The ping is shared through the common host, while the load is this server's own.
  EXPECT_EQ(Cell(list, 1, 2) + "|" + Cell(list, 1, 3) + "|" + Cell(list, 1, 4), "7ms|极好|0.00%");
  // A timeout leaves the ping cell empty and shows in the rating. Without a port no request is
  // sent, and the load is 0.00%.
  EXPECT_EQ(Cell(list, 0, 2) + "|" + Cell(list, 0, 3) + "|" + Cell(list, 0, 4), "|测试超时|0.00%");
  // One request for each of the two refreshes.
  EXPECT_EQ(servers.a->countRequests("/market/get_push_server_clients"), 2);
  EXPECT_EQ(servers.b->countRequests("/market/get_push_server_clients"), 2);
  // The request names the user.
  for (const std::string& line : servers.a->requestLines()) {
    if (line.find("get_push_server_clients") != std::string::npos) {
      EXPECT_NE(line.find("u1001"), std::string::npos);
    }
  }

  // An address without a port changes nothing.
  list.selectRow(0);
  Press(*page, "button1133");
  // The file may be absent or present without the member; both are fine.
  EXPECT_FALSE(install.exists("config/sysset.json") &&
               install.read("config/sysset.json").find("SelectedServer") != std::string::npos);
  // A refused row gives no error text, so no prompt appears.
  EXPECT_TRUE(answerer->messageBoxes.empty());
  // Choosing 电信备站.
  list.selectRow(1);
  Press(*page, "button1133");
  EXPECT_EQ(Cell(list, 1, 5), "是");
  // The other server carries no mark.
  EXPECT_EQ(Cell(list, 2, 5), "");
  Json::Value root;
  ASSERT_TRUE(Json_ReadFile(install / "config/sysset.json", root));
  EXPECT_EQ(root["SelectedServer"].asString(), "电信备站");
  // Compares the full record, so this is also the first prompt of the test.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"下回启动时将会连接新设置的服务器"}));
  list.resizeRowsToContents();
  suitetest::SaveScreenshotIn("maintenance", "network_status", window);

  // Closing the centre while a refresh runs: the page goes without a crash.
  Press(*page, "button1132");
  // The test ends here with the worker running. The window was declared after the servers, the
  // lock and the vector, so it is destroyed first, and the page joins its worker while they still
  // exist.
  ASSERT_TRUE(page->Refreshing());
}

// Two names against one address: the model refuses the pair, and the page sets neither headers nor
// rows.
TEST_F(MaintenanceGui, NetworkStatusWithListsOfUnequalLengthIsEmpty) {
  services.net.serverList = [](std::vector<std::string>& names, std::vector<std::string>& addresses) {
    names = {"a", "b"};
    addresses = {"127.0.0.1:1"};
  };
  CDlgSettingMain window(Centre());
  window.show();
  ClickItem(window, "网络状态");
  CDlgNetWorkStat* page = Shown<CDlgNetWorkStat>(window);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->List()->rowCount(), 0);
  EXPECT_EQ(page->List()->columnCount(), 0);
}

TEST_F(MaintenanceGui, InfoPages) {
  // This program path makes the market kind the foreign one, checked below.
  services.programPath = "/opt/suite/Dedizirez_SP";
  bool sent = true;
  // Captured by reference, so changing sent later alters the answer of a page already built.
  services.sendErrorReport = [&] { return sent; };
  CDlgSettingMain window(Centre());
  window.show();

  ClickItem(window, "关于");
  CDlgAboutSystem* about = Shown<CDlgAboutSystem>(window);
  ASSERT_NE(about, nullptr);
  // The title lines are looked up by number, the rows further down by their caption.
  EXPECT_EQ(about->Text("1264"), "量化交易终端");
  EXPECT_EQ(about->Text("1143"), "国外期货");
  EXPECT_EQ(about->Text("1144"), "1.0.6");
  EXPECT_EQ(about->Text("当前账号："), "u1001");
  EXPECT_EQ(about->Text("行情服务器："), "电信主站");
  EXPECT_EQ(about->Text("联系方式："), "400-000-0000");
  EXPECT_EQ(about->Text("公司名称："), "示例期货科技有限公司");
  EXPECT_EQ(about->Text("启动时间："), "2026-12-27 18:30:00");
  suitetest::SaveScreenshotIn("maintenance", "about", window);

  // History cleaning: only files directly inside the listed folders; the flags outside playback.
  for (const char* f : {"hisdata/f/rb-f-20250101.dat", "update/code/rb2505.json", "hisdata/f/sub/keep.dat",
                        "update/Instrument.json"})
    install.write(f, "x");
  // The flags are global and could still be set from earlier, so they start from a known state.
  bReloadNoteList = bReloadMoneyCurve = false;
  ClickItem(window, "历史数据清理");
  ASSERT_NE(Shown<CDlgClearHisData>(window), nullptr);
  suitetest::SaveScreenshotIn("maintenance", "clear_history", window);
  Press(*Shown<CDlgClearHisData>(window), "button1153");
  EXPECT_FALSE(install.exists("hisdata/f/rb-f-20250101.dat"));
  EXPECT_FALSE(install.exists("update/code/rb2505.json"));
  // Emptying hisdata/f does not go down into its subfolders.
  EXPECT_TRUE(install.exists("hisdata/f/sub/keep.dat"));
  // update/code is on the list, update itself is not.
  EXPECT_TRUE(install.exists("update/Instrument.json"));
  // exchange reads the flag and lowers it again, so nothing is left set for later tests.
  EXPECT_TRUE(bReloadNoteList.exchange(false));
  EXPECT_TRUE(bReloadMoneyCurve.exchange(false));
  EXPECT_EQ(Texts().back(), "历史数据已清理。");

  // Mail recipients: the other user's member stays.
  install.write("user/u1001/MsgCtrlNotifyList.json", R"({"u1001":"a@x.cn","u2002":"b@y.cn"})");
  // The click comes after the file is written, because the page reads the list when it is built.
  ClickItem(window, "邮件监控");
  CDlgSendEmail* mail = Shown<CDlgSendEmail>(window);
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(mail->Edit()->text().toStdString(), "a@x.cn");
  // Cleared first, since typed keys are inserted into the text already there.
  mail->Edit()->clear();
  QTest::keyClicks(mail->Edit(), "c@z.cn;d@z.cn");
  suitetest::SaveScreenshotIn("maintenance", "mail", window);
  Press(*mail, "button1156");
  Json::Value root;
  ASSERT_TRUE(Json_ReadFile(install / "user/u1001/MsgCtrlNotifyList.json", root));
  EXPECT_EQ(root["u1001"].asString(), "c@z.cn;d@z.cn");
  EXPECT_EQ(root["u2002"].asString(), "b@y.cn");

  // The error report tells how it went.
  ClickItem(window, "发送报告");
  CDlgSendErrInfo* report = Shown<CDlgSendErrInfo>(window);
  ASSERT_NE(report, nullptr);
  Press(*report, "button1140");
  EXPECT_EQ(Texts().back(), "发送成功！");
  // The same page is used again; only the sender's answer changes.
  sent = false;
  Press(*report, "button1140");
  EXPECT_EQ(Texts().back(), "发送失败！");
}

// The same cleaning with playback on: the message appears as usual, but both flags stay down.
TEST_F(MaintenanceGui, HistoryCleaningInPlaybackRaisesNoFlag) {
  services.inPlayback = [] { return true; };
  CDlgSettingMain window(Centre());
  window.show();
  bReloadNoteList = bReloadMoneyCurve = false;
  ClickItem(window, "历史数据清理");
  Press(*Shown<CDlgClearHisData>(window), "button1153");
  EXPECT_FALSE(bReloadNoteList.load());
  EXPECT_FALSE(bReloadMoneyCurve.load());
  EXPECT_EQ(Texts(), (std::vector<std::string>{"历史数据已清理。"}));
}

TEST_F(MaintenanceGui, Rollback) {
  // The installed version, against which the backups are compared.
  install.write("config/update.json", R"({"Ver":"1.0.6"})");
  // 1.0.9 is newer than 1.0.6 and is passed over; of the two older ones, 1.0.5 wins over 1.0.2.
  for (const char* v : {"1.0.9", "1.0.2", "1.0.5"}) std::filesystem::create_directories(install / ("backup/" + std::string(v)));
  {
    CDlgSettingMain window(Centre());
    window.show();
    ClickItem(window, "回滚版本");
    CDlgrevertool2* page = Shown<CDlgrevertool2>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->TipText(), "可以恢复到版本：1.0.5");
    EXPECT_TRUE(page->StartButton()->isEnabled());
    suitetest::SaveScreenshotIn("maintenance", "rollback", window);
    // Escape on the page leaves the centre open.
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    // Cancelled: nothing starts.
    answerer->messageBoxAnswer = IDCANCEL;
    Press(*page, "button1084");
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(Texts().back(), "确定恢复到版本1.0.5？相关程序将会关闭，等待期间请不要做任何操作。");
    // Confirmed: revertool -R 1.0.5, the centre closes, then the terminal.
    answerer->messageBoxAnswer = IDOK;
    Press(*page, "button1084");
    // Checked with ASSERT because the next line reads the first element.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"-R", "1.0.5"}));
    // After the click the checks use only the window and the test's own records, not the page,
    // which may be gone.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closedMain, 1);
  }
  // A real start from an installation without revertool: the failure shows, nothing closes.
  services.startRevertTool = Maintenance_DefaultServices("u1001").startRevertTool;
  started.clear();
  // A new window is needed, because the first one holds the services as they were before the
  // change.
  CDlgSettingMain window(Centre());
  window.show();
  ClickItem(window, "回滚版本");
  Press(*Shown<CDlgrevertool2>(window), "button1084");
  // Only the fixed start of the message is compared; the rest holds a path and a system error
  // text.
  EXPECT_NE(Texts().back().find("回滚工具启动失败"), std::string::npos) << Texts().back();
  EXPECT_TRUE(window.isVisible());
  // Still 1 from the confirmed rollback above: the failed start closed nothing more.
  EXPECT_EQ(closedMain, 1);
}

// The single backup equals the installed version and so is not older, which leaves nothing to
// offer.
TEST_F(MaintenanceGui, RollbackWithNothingOlderIsDisabled) {
  install.write("config/update.json", R"({"Ver":"1.0.6"})");
  std::filesystem::create_directories(install / "backup/1.0.6");
  CDlgSettingMain window(Centre());
  window.show();
  ClickItem(window, "回滚版本");
  CDlgrevertool2* page = Shown<CDlgrevertool2>(window);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TipText(), "没有可以恢复的版本！");
  EXPECT_FALSE(page->StartButton()->isEnabled());
}

}  // namespace
