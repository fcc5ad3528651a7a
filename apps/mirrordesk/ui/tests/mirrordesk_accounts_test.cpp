// MirrordeskAccounts: the copy-trading window over the program's own
// services against simfront (a main and a followed account) and suitesrv
// (the binding and the account list), as a user drives it: 启动跟单 opens the
// login dialog, which logs the main account in; 添加用户 opens the account
// dialog, "..." its company dialog, and the account added logs in through a
// gateway of its own; a wrong password shows the broker's text, adding the
// main account is refused. Screenshot build/screenshots/mirrordesk/accounts.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "account_dialogs.h"
#include "compose.h"
#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "mirrordesk/logic/account_registry.h"
#include "mirrordesk/logic/follow_store.h"
#include "panels/account_windows.h"
#include "testing/gui_test.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

const char* kAccounts = R"({"accounts":[
  {"broker":"9999","user":"m1","password":"pm","preBalance":1000000},
  {"broker":"9999","user":"f1","password":"p1","preBalance":300000}]})";

suitetest::SimFront::Options Front() {
  suitetest::SimFront::Options o;
  o.files["accounts.json"] = kAccounts;
  return o;
}

// Runs `drive` on the next modal dialog of type D once it is up.
template <class D>
void WhenShown(std::function<void(D&)> drive) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, drive] {
    auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
    if (!d) return;
    timer->stop();
    timer->deleteLater();
    drive(*d);
  });
  timer->start();
}

void Set(QWidget& dlg, int id, const std::string& text) {
  dlg.findChild<QLineEdit*>(QString::number(id))->setText(QString::fromStdString(text));
}
QPushButton* Button(QWidget& dlg, int id) { return dlg.findChild<QPushButton*>(QString::number(id)); }

struct Road {
  suitetest::TempInstallDir install;
  suitetest::SimFront front{Front()};
  suitetest::SuiteServer server;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  std::shared_ptr<MirrordeskComposition> state;
  std::unique_ptr<CMirrordeskDlg> dlg;

  Road() {
    CFuturesInstrumentInfo::Reset();
    File_Init(&File_TerminalDataFiles());
    File_SetLogFilePath("system/error/decumentary.txt");
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
    fs::create_directories(install / "user/q1");
    fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / "resource/Template/documentary.db",
                  install / "user/q1/documentary.db");
    install.write("update/ServerData.json",
                  R"({"CTP":[{"name":"中信期货","brokerid":"9999","jyiplist":[{"ServerName":"电信","ip":")" +
                      front.front() + R"("}]},{"name":"无服务器","brokerid":"9999","jyiplist":[]}]})");
    fs::create_directories(server.dataDir() + "/md/user/q1");
    std::ofstream(server.dataDir() + "/md/user/q1/firmLogin.txt") << "中信期货|m1|1";
    std::ofstream(server.dataDir() + "/md/DomainlistB.json") << R"({"List":[{"name":"A1234"}]})";
    bool failed = false;
    Mirrordesk_ComposeStartup({"", ""}, state, failed);
    CMirrordeskDlg::Services s = Mirrordesk_WindowServices(state, "q1");
    s.productTitle = "Quarrix跟单系统";
    dlg = std::make_unique<CMirrordeskDlg>("q1", std::move(s));
    dlg->show();
    QApplication::processEvents();
  }
  ~Road() {
    dlg.reset();
    state.reset();
    CFuturesInstrumentInfo::Reset();
    File_SetLogFilePath("");
  }
  std::string Cell(int list, int row, int column) const {
    QTableWidgetItem* item = dlg->List(list)->item(row, column);
    return item ? item->text().toStdString() : std::string("<none>");
  }
  // Runs the window's timers until `done` (10 s at most).
  bool Until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      QApplication::processEvents();
      dlg->OnSecondTimer();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // 添加用户, the company picked with "...", the account and password typed, 添加.
  void AddThroughTheDialog(const std::string& account, const std::string& password, bool& opened,
                           const std::function<void(CAddUserDlg&)>& afterAdd = {}) {
    WhenShown<CAddUserDlg>([=, &opened](CAddUserDlg& add) {
      opened = true;
      WhenShown<CAddDlg>([](CAddDlg& company) {
        QTreeWidget* tree = company.Tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
          if (tree->topLevelItem(i)->text(0) == "Z") tree->setCurrentItem(tree->topLevelItem(i)->child(0));
        QTest::mouseClick(Button(company, 3052), Qt::LeftButton);
      });
      QTest::mouseClick(Button(add, 3024), Qt::LeftButton);
      Set(add, 3025, account);
      Set(add, 3026, password);
      QTest::mouseClick(Button(add, 3013), Qt::LeftButton);
      if (afterAdd) afterAdd(add);
    });
    QTest::mouseClick(dlg->Button(CMirrordeskDlg::kAddButton), Qt::LeftButton);
    QApplication::processEvents();
  }
};

TEST(MirrordeskAccounts, StartFollowingLogsTheMainAccountInAndAddedAccountsLogInOnTheirOwn) {
  Road r;
  // 启动跟单: the login dialog shows the bound account and the company's server.
  bool loginShown = false;
  WhenShown<CTradeAccountLoginDlg>([&](CTradeAccountLoginDlg& login) {
    loginShown = true;
    EXPECT_EQ(login.windowTitle().toStdString(), "实盘登录-q1");
    EXPECT_EQ(login.findChild<QComboBox*>("3083")->currentText().toStdString(), "电信");
    Set(login, 3084, "pm");
    suitetest::SaveScreenshotIn("mirrordesk", "accounts_login", login);
    QTest::mouseClick(Button(login, 3082), Qt::LeftButton);
  });
  QTest::mouseClick(r.dlg->Button(CMirrordeskDlg::kStartButton), Qt::LeftButton);
  ASSERT_TRUE(loginShown);
  ASSERT_TRUE(r.Until([&] { return r.dlg->Logic().LoggedIn(); }));
  EXPECT_EQ(r.dlg->windowTitle().toStdString(), "Quarrix跟单系统-q1  [已登录]");
  EXPECT_EQ(r.front.Requests("ReqUserLogin").size(), 1u);

  // 添加用户: the followed account logs in on a gateway of its own.
  bool addShown = false;
  r.AddThroughTheDialog("f1", "p1", addShown);
  ASSERT_TRUE(addShown);
  ASSERT_EQ(r.dlg->List(1)->rowCount(), 1);
  EXPECT_EQ(r.Cell(1, 0, 1), "f1");
  ASSERT_TRUE(r.Until([&] { return r.Cell(1, 0, 2) == "已登录"; })) << r.Cell(1, 0, 2);
  EXPECT_EQ(r.Cell(1, 0, 3), "已停止");
  EXPECT_EQ(r.front.Requests("ReqUserLogin").size(), 2u);
  // 运行情况: the account's funds as simfront keeps them.
  auto* info = r.dlg->findChild<CNoteListEx*>(QString::number(CMirrordeskDlg::kInfoGrid));
  ASSERT_NE(info, nullptr);
  auto infoCell = [&](int row, int column) {
    QTableWidgetItem* item = info->item(row, column);
    return item ? item->text().toStdString() : std::string("<none>");
  };
  ASSERT_TRUE(r.Until([&] { return info->rowCount() == 1 && infoCell(0, 2) == "300000.00"; })) << infoCell(0, 2);
  const std::string account = r.front.Control(R"({"cmd":"account","broker":"9999","user":"f1"})");
  EXPECT_NE(account.find("\"Available\":300000"), std::string::npos) << account;
  EXPECT_EQ(infoCell(0, 0), "1");
  EXPECT_EQ(infoCell(0, 1), "f1");
  EXPECT_EQ(infoCell(0, 4), "300000.00");
  EXPECT_EQ(infoCell(0, 11), "只跟开仓");
  // Run it (the main account is logged in): a fill at simfront becomes the main account's order.
  CNoteListEx* futures = r.dlg->List(1);
  const QRect run = futures->visualRect(futures->model()->index(0, 3));
  QTest::mousePress(futures->viewport(), Qt::LeftButton, {}, run.center());
  QTest::mouseRelease(futures->viewport(), Qt::LeftButton, {}, run.center());
  QApplication::processEvents();
  EXPECT_EQ(r.Cell(1, 0, 3), "运行中");
  const std::string placed = r.front.Control(
      R"({"cmd":"order","broker":"9999","user":"f1","f":{"InstrumentID":"rb2505","Direction":"0",)"
      R"("CombOffsetFlag":"0","CombHedgeFlag":"1","OrderPriceType":"2","LimitPrice":3510,"VolumeTotalOriginal":1,)"
      R"("OrderRef":"21"}})");
  ASSERT_NE(placed.find("\"ok\":true"), std::string::npos) << placed;
  auto mainOrders = [&] {
    std::vector<std::string> out;
    for (const std::string& l : r.front.Requests("ReqOrderInsert"))
      if (l.find("\"m1\"") != std::string::npos) out.push_back(l);
    return out;
  };
  ASSERT_TRUE(r.Until([&] { return mainOrders().size() == 1; }));
  EXPECT_NE(mainOrders()[0].find("920334"), std::string::npos) << mainOrders()[0];
  auto* tabs = r.dlg->findChild<QTabWidget*>(QString::number(CMirrordeskDlg::kInfoTab));
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(1);  // 跟单账号成交纪录
  ASSERT_TRUE(r.Until([&] {
    tabs->setCurrentIndex(2);
    tabs->setCurrentIndex(1);
    return info->rowCount() == 1;
  }));
  EXPECT_EQ(infoCell(0, 1), "f1");
  EXPECT_EQ(infoCell(0, 2), "rb2505");
  EXPECT_EQ(infoCell(0, 3), "开多");
  EXPECT_EQ(infoCell(0, 6), "1");
  tabs->setCurrentIndex(2);  // 跟单纪录: the reverse follow order
  ASSERT_EQ(info->rowCount(), 1);
  EXPECT_EQ(infoCell(0, 1), "f1");
  EXPECT_EQ(infoCell(0, 3), "开空");
  EXPECT_EQ(infoCell(0, 8), "已报");
  suitetest::SaveScreenshotIn("mirrordesk", "accounts_follow", *r.dlg);
  tabs->setCurrentIndex(0);

  // The business server's lists of the selected account, fetched off the window thread.
  std::string f1Trades = R"({"data":[")";
  for (const char* no : {"T1", "T2"})
    f1Trades += std::string(no == std::string("T1") ? "" : "\",\"") + "0|1|rb2505|3|3500|1|10:00:01|R1|8|" + no +
                "|10|无|09:59:59|10:00:00|螺纹钢|1.2";
  f1Trades += R"("]})";
  fs::create_directories(r.server.dataDir() + "/md/user/f1");
  std::ofstream(r.server.dataDir() + "/md/user/f1/getorder.json") << f1Trades;
  std::string model = "0|0|0|0|0|rb2505|螺纹钢|趋势一号|5|0|60|1|0|2";
  for (int i = 14; i <= 42; ++i) model += "|0";
  std::ofstream(r.server.dataDir() + "/md/user/f1/GetOrderMa_1.json") << R"({"data":[")" + model + R"("]})";
  std::ofstream(r.server.dataDir() + "/md/user/f1/GetOrderMa_4.json")
      << R"({"data":["0|0|0|1767100000|300","0|0|0|1767000000|nan","0|0|0|1766900000|100"]})";
  const QRect id = futures->visualRect(futures->model()->index(0, 1));
  QTest::mousePress(futures->viewport(), Qt::LeftButton, {}, id.center());
  QTest::mouseRelease(futures->viewport(), Qt::LeftButton, {}, id.center());
  QApplication::processEvents();
  ASSERT_EQ(r.dlg->Logic().Selected(), "f1");
  // The money curve: the points from the last record to the first, the one that is no number left out.
  auto* curve = r.dlg->findChild<CQXCurveCtrl*>(QString::number(CMirrordeskDlg::kCurve));
  ASSERT_NE(curve, nullptr);
  ASSERT_TRUE(r.Until([&] {
    r.dlg->OnDetailTimer();
    const auto& curves = curve->Model().Curves();
    return !curves.empty() && curves[0].m_points.size() >= 2;
  }));
  ASSERT_TRUE(r.Until([&] {
    r.dlg->OnDetailTimer();
    return curve->Model().Curves()[0].m_points.size() == 2;
  }));
  EXPECT_EQ(curve->Model().Curves()[0].m_strName, "Curve");
  EXPECT_EQ(curve->Model().Curves()[0].m_strLegend, "盈亏曲线");
  {
    // The mouse over a point: its amount without decimals and its time in the curve's tip.
    curve->repaint();
    const CurvePoint p = curve->Model().Curves()[0].m_points[0];
    QToolTip::hideText();
    QTest::qWait(1100);  // a new second
    QTest::mouseMove(curve, QPoint(p.x, p.y + 1));
    QTest::mouseMove(curve, QPoint(p.x, p.y));
    QApplication::processEvents();
    EXPECT_EQ(QToolTip::text().toStdString(),
              Str_Format("数值 : %.0f", p.value) + "\n时间 : " + Time_TimeToString(static_cast<std::int64_t>(p.time), 0));
    // A double click: the larger money-curve window with the curve's points
    // (300 and 100 at their times); a second shows the same window.
    QTest::mouseDClick(curve, Qt::LeftButton, {}, QPoint(p.x, p.y));
    ASSERT_TRUE(r.Until([&] { return r.dlg->MoneyCurve() && r.dlg->MoneyCurve()->isVisible(); }));
    CMoneyCurveOnlyDlg* window = r.dlg->MoneyCurve();
    EXPECT_EQ(window->windowTitle().toStdString(), "实时盈亏曲线");
    ASSERT_EQ(window->Points().size(), 2u);
    EXPECT_EQ(window->Points()[0].money + window->Points()[1].money, 400.0);
    EXPECT_EQ(window->Points()[0].time + window->Points()[1].time, 1767100000.0 + 1766900000.0);
    suitetest::SaveScreenshotIn("mirrordesk", "money_curve", *window);
    window->hide();
    QTest::mouseDClick(curve, Qt::LeftButton, {}, QPoint(p.x, p.y));
    ASSERT_TRUE(r.Until([&] { return window->isVisible(); }));
    EXPECT_EQ(r.dlg->MoneyCurve(), window) << "made once";
    EXPECT_EQ(r.dlg->findChildren<CMoneyCurveOnlyDlg*>().size(), 1u);
  }
  auto* orderTabs = r.dlg->findChild<QTabWidget*>(QString::number(CMirrordeskDlg::kOrderTab));
  ASSERT_NE(orderTabs, nullptr);
  orderTabs->setCurrentIndex(4);  // 成交记录
  CNoteListEx* orderGrid = nullptr;
  for (CNoteListEx* g : r.dlg->findChildren<CNoteListEx*>())
    if (g != info && g != r.dlg->List(0) && g != r.dlg->List(1)) orderGrid = g;
  ASSERT_NE(orderGrid, nullptr);
  auto orderCell = [&](int row, int column) {
    QTableWidgetItem* item = orderGrid->item(row, column);
    return item ? item->text().toStdString() : std::string("<none>");
  };
  ASSERT_TRUE(r.Until([&] {
    r.dlg->OnDetailTimer();
    return orderGrid->rowCount() == 2;
  }));
  EXPECT_EQ(orderCell(0, 12), "T2") << "the last returned row first";
  EXPECT_EQ(orderCell(0, 3), "买");
  EXPECT_EQ(orderCell(0, 4), "开多");
  orderTabs->setCurrentIndex(0);  // 模型运行
  ASSERT_TRUE(r.Until([&] {
    r.dlg->OnDetailTimer();
    return orderGrid->rowCount() == 1;
  }));
  EXPECT_EQ(orderCell(0, 6), "5 分钟");
  EXPECT_EQ(orderCell(0, 3), "无");
  EXPECT_EQ(orderCell(0, 9), "无");
  suitetest::SaveScreenshotIn("mirrordesk", "accounts_models", *r.dlg);
  // Stored in documentary.db with its company.
  FollowStore store("q1", {});
  ASSERT_EQ(store.Qry_OpenDb(), 1);
  std::vector<UserRow> rows;
  store.Qry_ReadDb([&](const UserRow& row, bool) { rows.push_back(row); });
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].strFutCom, "中信期货");
  // No password in the program's log.
  const std::string log = r.install.read("system/error/decumentary.txt");
  EXPECT_NE(log.find("userId=f1"), std::string::npos);
  EXPECT_EQ(log.find("p1\n"), std::string::npos);
  EXPECT_EQ(log.find("pm"), std::string::npos);
  suitetest::SaveScreenshotIn("mirrordesk", "accounts", *r.dlg);
}

TEST(MirrordeskAccounts, AsANewUserTriesIt) {
  Road r;
  // Adding the main account itself.
  bool shown = false;
  std::string box;
  r.AddThroughTheDialog("q1", "x", shown, [&](CAddUserDlg& add) {
    box = r.answers->messageBoxes.empty() ? "" : r.answers->messageBoxes.back().text;
    add.reject();
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(box, "不能添加主账户");
  // A wrong password: the broker's text in the row, no retry loop.
  shown = false;
  r.AddThroughTheDialog("f1", "wrong", shown);
  ASSERT_TRUE(shown);
  ASSERT_EQ(r.dlg->List(1)->rowCount(), 1);
  ASSERT_TRUE(r.Until([&] { return r.Cell(1, 0, 2).find("CTP") != std::string::npos; })) << r.Cell(1, 0, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(r.front.Requests("ReqUserLogin").size(), 1u);
  CAccountRegistry* registry = Mirrordesk_Registry(*r.state);
  ASSERT_NE(registry, nullptr);
  UserLoginInfo e;
  ASSERT_TRUE(registry->Entry("f1", e));
  EXPECT_EQ(r.Cell(1, 0, 2), e.strLastMsg);
  EXPECT_FALSE(e.bLogin);
  suitetest::SaveScreenshotIn("mirrordesk", "accounts_wrong_password", *r.dlg);
  // A company without trading servers: refused for a platform id, nothing started for a futures one.
  EXPECT_FALSE(registry->Qry_IsLoginByRealId("f1"));
}

}  // namespace
