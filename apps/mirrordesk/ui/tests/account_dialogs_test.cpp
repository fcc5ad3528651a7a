// MirrordeskDialogs: the followed-account dialog, its company dialog and the
// main account's login dialog as a user meets them, off screen, over service
// doubles (a registry that answers as told, a login confirmed on a chosen
// tick): every check's text in its order, the starting and remembered rules,
// the account list's four tries, the contract list, modify mode, the ticks.
// Screenshots build/screenshots/mirrordesk/add_account.png and main_login.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "account_dialogs.h"
#include "foundation/install.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

struct Fixture {
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  int downloads = 0;
  bool listAnswers = true;
  bool registryTakes = true;
  std::vector<UserRow> added, modified;
  std::vector<std::pair<std::string, std::string>> picks;
  UserRow stored;

  CAddUserDlg::Services Services() {
    CAddUserDlg::Services s;
    s.companyGroups = [] { return CompanyGroups{{" Quarrix账号", {"Quarrix账号"}}, {"Z", {"中信期货"}}}; };
    s.downloadAccountList = [this](std::string& answer) {
      ++downloads;
      if (!listAnswers) return false;
      answer = R"({"List":[{"name":"A1234"},{"name":"A5678"}]})";
      return true;
    };
    s.addUser = [this](const UserRow& row) {
      if (!registryTakes) return false;
      added.push_back(row);
      return true;
    };
    s.accountRow = [this](const std::string&, UserRow& row) {
      row = stored;
      return true;
    };
    s.modifyUser = [this](const UserRow& row) { modified.push_back(row); };
    s.pickContract = [this](QWidget*, std::string& code, std::string& name) {
      if (picks.empty()) return 2;
      code = picks.front().first;
      name = picks.front().second;
      picks.erase(picks.begin());
      return 1;
    };
    s.settingsFile = "user/q1/DtarySetCfg.json";
    s.programUserId = "q1";
    return s;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : answers->messageBoxes) texts.push_back(box.text);
    return texts;
  }
  std::string LastBox() const { return answers->messageBoxes.empty() ? "" : answers->messageBoxes.back().text; }
};

template <class W>
W* Child(QWidget& dlg, int id) {
  W* w = dlg.findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << id;
  return w;
}

void Set(QWidget& dlg, int id, const std::string& text) { Child<QLineEdit>(dlg, id)->setText(QString::fromStdString(text)); }
std::string Text(QWidget& dlg, int id) { return Child<QLineEdit>(dlg, id)->text().toStdString(); }
void Click(QWidget& dlg, int id) {
  QTest::mouseClick(Child<QPushButton>(dlg, id), Qt::LeftButton);
  QApplication::processEvents();
}

TEST(MirrordeskDialogs, EveryCheckOfAddInItsOrder) {
  struct Case {
    std::string company, account, password, hands, times;
    bool fixed;
    std::string box;  // "" accepted
  } cases[] = {
      {"", "88001", "pw", "1", "1", true, "请选择期货公司"},
      {"中信期货", "", "pw", "1", "1", true, "请输入账号"},
      {"中信期货", "A9999", "pw", "1", "1", true, "账号不存在"},
      {"Quarrix账号", "A9999", "pw", "1", "1", true, "账号不存在"},
      {"中信期货", "A1234", "pw", "1", "1", true, "请选择正确的期货公司！"},
      {" Quarrix账号", "A1234", "pw", "1", "1", true, "请选择正确的期货公司！"},
      {"Quarrix账号", "88001", "pw", "1", "1", true, "请选择正确的期货公司！"},
      {"中信期货", "q1", "pw", "1", "1", true, "不能添加主账户"},
      {"中信期货", "88001", "", "1", "1", true, "请输入交易密码"},
      {"中信期货", "88001", "pw", "0", "3", false, "固定手数和倍数手数最少为1"},
      {"中信期货", "88001", "pw", "2", "0", true, "固定手数和倍数手数最少为1"},
      {"中信期货", "88001", "pw", "abc", "1", true, "固定手数和倍数手数最少为1"},
      {"中信期货", "88001", "pw", "2", "3", true, ""},
      {"中信期货", "a1234", "pw", "1", "1", true, ""},
      {"Quarrix账号", "A1234", "pw", "1", "1", false, ""},
  };
  for (const Case& c : cases) {
    Fixture f;
    CAddUserDlg dlg(f.Services());
    dlg.show();
    Set(dlg, 3023, c.company);
    Set(dlg, 3025, c.account);
    Set(dlg, 3026, c.password);
    Set(dlg, 3008, c.hands);
    Set(dlg, 3011, c.times);
    Child<QRadioButton>(dlg, c.fixed ? 3007 : 3010)->setChecked(true);
    Click(dlg, 3013);
    EXPECT_EQ(f.LastBox(), c.box) << c.company << "/" << c.account;
    EXPECT_EQ(dlg.result(), c.box.empty() ? QDialog::Accepted : 0) << c.account;
    EXPECT_EQ(f.added.size(), c.box.empty() ? 1u : 0u) << c.account;
    if (!c.box.empty()) {
      EXPECT_TRUE(dlg.isVisible()) << "stays open: " << c.account;
      EXPECT_EQ(Text(dlg, 3025), c.account) << "as typed";
    }
  }
  // The accepted row as the registry receives it.
  Fixture f;
  CAddUserDlg dlg(f.Services());
  Set(dlg, 3023, "中信期货");
  Set(dlg, 3025, "88001");
  Set(dlg, 3026, "pw");
  Set(dlg, 3004, "2");
  Set(dlg, 3008, "5");
  Set(dlg, 3011, "3");
  Child<QComboBox>(dlg, 3002)->setCurrentIndex(1);
  Child<QComboBox>(dlg, 3018)->setCurrentIndex(0);
  Child<QComboBox>(dlg, 3003)->setCurrentIndex(1);
  Child<QRadioButton>(dlg, 3010)->setChecked(true);
  dlg.OnAdd();
  ASSERT_EQ(f.added.size(), 1u);
  const UserRow& r = f.added[0];
  EXPECT_EQ(r.strFutCom, "中信期货");
  EXPECT_EQ(r.strId, "88001");
  EXPECT_EQ(r.strPwd, "pw");
  EXPECT_EQ(r.emDirection, 17);
  EXPECT_EQ(r.emOperate, 10);
  EXPECT_EQ(r.emDtaryPrice, 13);
  EXPECT_EQ(r.emType, 15);
  EXPECT_EQ(r.nHandnum, 5);
  EXPECT_EQ(r.nTimesHandnum, 3);
  EXPECT_EQ(r.nJump, 2);
  EXPECT_EQ(r.emRepeat, 4);
  EXPECT_EQ(r.nCancel, 3);
  EXPECT_EQ(r.nRepeatNum, 0);
  EXPECT_EQ(r.strCodeList, "");
}

TEST(MirrordeskDialogs, FirstAddStartsFromTheDefaultsTheNextFromTheLastRules) {
  Fixture f;
  {
    CAddUserDlg dlg(f.Services());
    EXPECT_EQ(dlg.windowTitle().toStdString(), "添加用户");
    EXPECT_EQ(Child<QPushButton>(dlg, 3013)->text().toStdString(), "添加");
    EXPECT_EQ(Child<QComboBox>(dlg, 3002)->currentText().toStdString(), "只跟开仓");
    EXPECT_EQ(Child<QComboBox>(dlg, 3018)->currentText().toStdString(), "反跟");
    EXPECT_TRUE(Child<QComboBox>(dlg, 3018)->font().bold()) << "the preset reverse is not to be overlooked";
    EXPECT_EQ(Child<QComboBox>(dlg, 3003)->currentText().toStdString(), "对手价");
    EXPECT_TRUE(Child<QRadioButton>(dlg, 3010)->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(dlg, 3007)->isChecked());
    EXPECT_EQ(Text(dlg, 3008), "1");
    EXPECT_EQ(Text(dlg, 3011), "1");
    EXPECT_EQ(Text(dlg, 3004), "3");
    // The spins keep to their ranges.
    Set(dlg, 3008, "10000");
    QTest::mouseClick(dlg.findChild<QWidget*>("3009up"), Qt::LeftButton);
    EXPECT_EQ(Text(dlg, 3008), "10000");
    Set(dlg, 3004, "0");
    QTest::mouseClick(dlg.findChild<QWidget*>("3005down"), Qt::LeftButton);
    EXPECT_EQ(Text(dlg, 3004), "0");
    QTest::mouseClick(dlg.findChild<QWidget*>("3005up"), Qt::LeftButton);
    EXPECT_EQ(Text(dlg, 3004), "1");
    // A refused add remembers the rules all the same.
    f.registryTakes = false;
    Set(dlg, 3023, "中信期货");
    Set(dlg, 3025, "88001");
    Set(dlg, 3026, "pw");
    Child<QComboBox>(dlg, 3002)->setCurrentIndex(2);
    Child<QComboBox>(dlg, 3018)->setCurrentIndex(0);
    Child<QComboBox>(dlg, 3003)->setCurrentIndex(2);
    Child<QRadioButton>(dlg, 3007)->setChecked(true);
    Set(dlg, 3008, "5");
    Set(dlg, 3004, "2");
    dlg.OnAdd();
    EXPECT_EQ(f.LastBox(), "账号已经添加!");
    EXPECT_NE(dlg.result(), QDialog::Accepted);
  }
  CAddUserDlg next(f.Services());
  EXPECT_EQ(Child<QComboBox>(next, 3002)->currentText().toStdString(), "开平全跟");
  EXPECT_EQ(Child<QComboBox>(next, 3018)->currentText().toStdString(), "顺跟");
  EXPECT_EQ(Child<QComboBox>(next, 3003)->currentText().toStdString(), "涨停价");
  EXPECT_TRUE(Child<QRadioButton>(next, 3007)->isChecked());
  EXPECT_EQ(Text(next, 3008), "5");
  EXPECT_EQ(Text(next, 3004), "2");
  EXPECT_EQ(Text(next, 3025), "") << "the account is not remembered";
  // The follow settings' own keys stay in the file.
  const std::string file = f.install.read("user/q1/DtarySetCfg.json");
  EXPECT_NE(file.find("nCancel"), std::string::npos) << file;
  EXPECT_EQ(file.find("88001"), std::string::npos);
}

TEST(MirrordeskDialogs, FourFailedDownloadsOfTheAccountListCancel) {
  Fixture f;
  f.listAnswers = false;
  CAddUserDlg dlg(f.Services());
  EXPECT_EQ(f.downloads, 4);
  EXPECT_EQ(f.Boxes(), std::vector<std::string>{"获取账户信息失败，请重试！"});
  EXPECT_FALSE(dlg.ListLoaded());
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
  Fixture once;
  CAddUserDlg ok(once.Services());
  EXPECT_EQ(once.downloads, 1);
  EXPECT_TRUE(once.Boxes().empty());
}

TEST(MirrordeskDialogs, ContractsListedSortedAndOnceEach) {
  Fixture f;
  CAddUserDlg dlg(f.Services());
  dlg.show();
  f.picks = {{"rb2405", "螺纹钢"}, {"ag2406", "白银"}, {"rb2405", "螺纹钢"}};
  for (int i = 0; i < 3; ++i) Click(dlg, 3016);
  Click(dlg, 3016);  // the picker cancelled: nothing
  QListWidget* list = Child<QListWidget>(dlg, 3006);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text().toStdString(), "ag2406  白银");
  EXPECT_EQ(list->item(1)->text().toStdString(), "rb2405  螺纹钢");
  Click(dlg, 3015);  // 跟所有合约: nothing
  EXPECT_EQ(list->count(), 2);
  Set(dlg, 3023, "中信期货");
  Set(dlg, 3025, "88001");
  Set(dlg, 3026, "pw");
  dlg.OnAdd();
  ASSERT_EQ(f.added.size(), 1u);
  EXPECT_EQ(f.added[0].strCodeList, "ag2406  白银|rb2405  螺纹钢");
  // Deleting needs a selection; a deleted contract may be picked again.
  Fixture g;
  CAddUserDlg again(g.Services());
  g.picks = {{"rb2405", "螺纹钢"}};
  again.OnPickContract();
  QListWidget* codes = Child<QListWidget>(again, 3006);
  again.OnDeleteContract();
  EXPECT_EQ(codes->count(), 1);
  codes->setCurrentRow(0);
  codes->item(0)->setSelected(true);
  again.OnDeleteContract();
  EXPECT_EQ(codes->count(), 0);
  g.picks = {{"rb2405", "螺纹钢"}};
  again.OnPickContract();
  EXPECT_EQ(codes->count(), 1);
}

TEST(MirrordeskDialogs, ModifyModeShowsTheAccountsOwnRules) {
  Fixture f;
  f.stored.strFutCom = "中信期货";
  f.stored.strId = "88001";
  f.stored.strPwd = "pw";
  f.stored.strCodeList = "rb2405  螺纹钢|";
  f.stored.emDirection = 18;
  f.stored.emOperate = 10;
  f.stored.emDtaryPrice = 14;
  f.stored.emType = 5;
  f.stored.nHandnum = 4;
  f.stored.nJump = 1;
  CAddUserDlg dlg(f.Services(), "88001");
  EXPECT_EQ(dlg.windowTitle().toStdString(), "修改数据");
  EXPECT_EQ(Child<QPushButton>(dlg, 3013)->text().toStdString(), "修改");
  EXPECT_FALSE(Child<QLineEdit>(dlg, 3023)->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(dlg, 3024)->isEnabled());
  EXPECT_FALSE(Child<QLineEdit>(dlg, 3025)->isEnabled());
  EXPECT_EQ(Text(dlg, 3025), "88001");
  EXPECT_EQ(Child<QComboBox>(dlg, 3002)->currentText().toStdString(), "开平全跟");
  EXPECT_EQ(Child<QComboBox>(dlg, 3018)->currentText().toStdString(), "顺跟");
  EXPECT_EQ(Child<QComboBox>(dlg, 3003)->currentText().toStdString(), "涨停价");
  EXPECT_EQ(Text(dlg, 3008), "4");
  EXPECT_EQ(Child<QListWidget>(dlg, 3006)->count(), 1);
  Set(dlg, 3008, "6");
  dlg.OnAdd();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(f.modified.size(), 1u);
  EXPECT_TRUE(f.added.empty());
  EXPECT_EQ(f.modified[0].nHandnum, 6);
  EXPECT_EQ(f.modified[0].strCodeList, "rb2405  螺纹钢");
}

TEST(MirrordeskDialogs, EnterAddsAndEscapeIsSwallowed) {
  Fixture f;
  CAddUserDlg dlg(f.Services());
  dlg.show();
  QTest::keyClick(&dlg, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(dlg.isVisible());
  QTest::keyClick(&dlg, Qt::Key_Return);
  EXPECT_EQ(f.LastBox(), "请选择期货公司");
  Set(dlg, 3023, "中信期货");
  Set(dlg, 3025, "88001");
  Set(dlg, 3026, "pw");
  Child<QComboBox>(dlg, 3002)->setCurrentIndex(2);
  f.picks = {{"rb2405", "螺纹钢"}, {"ag2406", "白银"}};
  dlg.OnPickContract();
  dlg.OnPickContract();
  suitetest::SaveScreenshotIn("mirrordesk", "add_account", dlg);
  QTest::keyClick(&dlg, Qt::Key_Enter);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(MirrordeskDialogs, CompanyDialogRefusesGroupItems) {
  Fixture f;
  CAddDlg dlg(f.Services().companyGroups());
  dlg.show();
  QTreeWidget* tree = dlg.Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), " Quarrix账号");
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
  EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
  dlg.OnChoose();  // nothing selected
  tree->setCurrentItem(tree->topLevelItem(1));  // "Z"
  dlg.OnChoose();
  tree->setCurrentItem(tree->topLevelItem(0));  // the platform group's own item
  dlg.OnChoose();
  EXPECT_EQ(f.Boxes(), (std::vector<std::string>{"请选择期货公司", "请选择期货公司", "请选择期货公司"}));
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_TRUE(dlg.isVisible());
  tree->setCurrentItem(tree->topLevelItem(1)->child(0));
  QTest::keyClick(&dlg, Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Company(), "中信期货");
}

// The login dialog over a registry double that confirms on a chosen tick.
struct Login {
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  int confirmOnTick = 0;  // 0: never
  int ticks = 0;
  std::vector<std::string> steps;
  std::vector<std::string> started;
  std::string user = "q1";
  std::string group = "中信期货";

  CTradeAccountLoginDlg::Services Services() {
    CTradeAccountLoginDlg::Services s;
    s.programUserId = user;
    s.userBind = [this](std::string& ctp, std::string& g) {
      if (user.starts_with("M")) {
        ctp = user;
        g = "Quarrix模拟";
        return true;
      }
      ctp = "88001";
      g = group;
      return false;
    };
    s.serverList = [] {
      ServerGroupMap groups;
      groups["中信期货"]["jyiplist"] = {{"电信", "tcp://127.0.0.1:1", "9999"}, {"联通", "tcp://127.0.0.1:2", "9999"}};
      groups["无交易"]["hqiplist"] = {{"行情", "tcp://127.0.0.1:3", "9999"}};
      return groups;
    };
    s.startMainTrade = [this](const std::string& front, const std::string& broker, const std::string& ctp,
                              const std::string& password) {
      started.push_back(front + "," + broker + "," + ctp + "," + password);
    };
    s.isLoginByRealId = [this](const std::string&) { return confirmOnTick > 0 && ++ticks >= confirmOnTick; };
    s.setMainLoggedIn = [this] { steps.push_back("loggedIn"); };
    s.closeTrade = [this] { steps.push_back("Trade_CloseTrade"); };
    s.releaseRealSubscriptions = [this] { steps.push_back("TradeList_ReleaseRealSubscriptions"); };
    s.setEnv = [this](int env) { steps.push_back("TradeSetEnv(" + std::to_string(env) + ")"); };
    return s;
  }
  std::string LastBox() const { return answers->messageBoxes.empty() ? "" : answers->messageBoxes.back().text; }
};

TEST(MirrordeskDialogs, LoginChecksItsInputAndShowsTheServersOfTheGroup) {
  Login l;
  CTradeAccountLoginDlg dlg(l.Services());
  dlg.show();
  // The binding answered false with a CTP id: the id is shown (true, or no id: the program user).
  EXPECT_EQ(dlg.windowTitle().toStdString(), "实盘登录-88001");
  EXPECT_TRUE(Child<QLineEdit>(dlg, 3087)->isReadOnly());
  EXPECT_EQ(Child<QLineEdit>(dlg, 3084)->echoMode(), QLineEdit::Password);
  QComboBox* servers = Child<QComboBox>(dlg, 3083);
  ASSERT_EQ(servers->count(), 2);
  EXPECT_EQ(servers->currentText().toStdString(), "电信");
  QPushButton* button = Child<QPushButton>(dlg, 3082);
  EXPECT_EQ(button->text().toStdString(), "登  录");
  EXPECT_TRUE(button->font().bold());
  EXPECT_EQ(button->font().pixelSize(), 16);
  EXPECT_EQ(Child<QProgressBar>(dlg, 3085)->maximum(), 10);
  Click(dlg, 3082);
  EXPECT_EQ(l.LastBox(), "密码不能为空！");
  EXPECT_FALSE(dlg.TimerRunning());
  Set(dlg, 3084, "secret");
  servers->setCurrentIndex(1);
  suitetest::SaveScreenshotIn("mirrordesk", "main_login", dlg);
  QTest::keyClick(&dlg, Qt::Key_Return);
  EXPECT_TRUE(dlg.TimerRunning());
  EXPECT_FALSE(dlg.isEnabled());
  EXPECT_EQ(l.started, std::vector<std::string>{"tcp://127.0.0.1:2,9999,88001,secret"});

  // A group without trading servers: the combo stays empty.
  Login none;
  none.group = "无交易";
  CTradeAccountLoginDlg empty(none.Services());
  EXPECT_EQ(Child<QComboBox>(empty, 3083)->count(), 0);
  Set(empty, 3084, "secret");
  empty.OnBnClickedLogin();
  EXPECT_EQ(none.LastBox(), "请选择服务器！");
  EXPECT_TRUE(none.started.empty());

  // A simulated program user: itself on "Quarrix模拟".
  Login m;
  m.user = "M77";
  CTradeAccountLoginDlg sim(m.Services());
  EXPECT_EQ(sim.ShownAccount(), "M77");
  EXPECT_EQ(Text(sim, 3087), "M77");
}

TEST(MirrordeskDialogs, LoginTicks) {
  struct Case {
    int confirmOn;
    int ticksRun;
    bool ok;
  } cases[] = {{3, 3, true}, {10, 10, true}, {0, 10, false}};
  for (const Case& c : cases) {
    Login l;
    l.confirmOnTick = c.confirmOn;
    CTradeAccountLoginDlg dlg(l.Services());
    dlg.show();
    Set(dlg, 3084, "secret");
    dlg.OnBnClickedLogin();
    for (int i = 0; i < c.ticksRun; ++i) {
      EXPECT_NE(dlg.result(), QDialog::Accepted) << "tick " << i;
      dlg.OnTimer(CTradeAccountLoginDlg::kTimerId);
    }
    dlg.OnTimer(7);  // another timer: nothing
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.ok) << c.confirmOn;
    EXPECT_FALSE(dlg.TimerRunning());
    EXPECT_TRUE(dlg.isEnabled());
    if (c.ok) {
      EXPECT_EQ(Child<QProgressBar>(dlg, 3085)->value(), 10);
      EXPECT_EQ(l.steps, std::vector<std::string>{"loggedIn"});
      EXPECT_TRUE(l.answers->messageBoxes.empty());
      continue;
    }
    EXPECT_EQ(l.LastBox(), "登录失败！");
    EXPECT_EQ(l.steps, (std::vector<std::string>{"Trade_CloseTrade", "TradeList_ReleaseRealSubscriptions",
                                                 "TradeSetEnv(1)"}));
    EXPECT_EQ(Child<QProgressBar>(dlg, 3085)->value(), 0);
    EXPECT_EQ(dlg.Ticks(), 0);
    // A second click starts again from 0.
    dlg.OnBnClickedLogin();
    dlg.OnTimer(CTradeAccountLoginDlg::kTimerId);
    EXPECT_EQ(dlg.Ticks(), 1);
    EXPECT_EQ(l.started.size(), 2u);
  }
}

}  // namespace

// The follow settings dialog over a recorded Setting row.
struct Settings {
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  std::vector<std::array<int, 3>> rows;
  CDtarySetDlg::Services Services() {
    CDtarySetDlg::Services s;
    s.settingsFile = "user/q1/DtarySetCfg.json";
    s.modifySetting = [this](int c, int n, int r) { rows.push_back({c, n, r}); };
    return s;
  }
  DtarySetCfg File() {
    DtarySetCfg c;
    CDtarySetFileToJson f;
    f.Load("user/q1/DtarySetCfg.json", c);
    return c;
  }
};

TEST(FollowSettingsDialog, ShowsStoresAndRefuses) {
  Settings s;
  {
    CDtarySetDlg dlg(s.Services());
    EXPECT_EQ(dlg.windowTitle().toStdString(), "跟单设置");
    EXPECT_EQ(Child<QComboBox>(dlg, 3106)->currentText().toStdString(), "不重发");
    EXPECT_EQ(Text(dlg, 3104), "3");
    EXPECT_EQ(Text(dlg, 3107), "0");
    for (const char* bad : {"2", "0", "-4", "abc"}) {
      Set(dlg, 3104, bad);
      dlg.OnSet();
      EXPECT_EQ(s.answers->messageBoxes.back().text, "撤单时间最少3秒") << bad;
      EXPECT_NE(dlg.result(), QDialog::Accepted) << bad;
    }
    EXPECT_TRUE(s.rows.empty());
    EXPECT_EQ(s.answers->messageBoxes.size(), 4u);
  }
  // The account dialog's keys stay; 50000 and -5 are stored as typed.
  CDtarySetFileToJson::SaveOwned("user/q1/DtarySetCfg.json", DtaryKeys::Account, [] {
    DtarySetCfg c;
    c.emDirection = 18;
    c.nHandnum = 7;
    return c;
  }());
  {
    CDtarySetDlg dlg(s.Services());
    dlg.show();
    Set(dlg, 3104, "50000");
    Set(dlg, 3107, "-5");
    Child<QComboBox>(dlg, 3106)->setCurrentIndex(0);
    suitetest::SaveScreenshotIn("mirrordesk", "follow_settings", dlg);
    Click(dlg, 3102);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.rows[0], (std::array<int, 3>{50000, -5, 3}));
  const DtarySetCfg stored = s.File();
  EXPECT_EQ(stored.nCancel, 50000);
  EXPECT_EQ(stored.nRepeatNum, -5);
  EXPECT_EQ(stored.emRepeat, 3);
  EXPECT_EQ(stored.emDirection, 18);
  EXPECT_EQ(stored.nHandnum, 7);
  {
    CDtarySetDlg dlg(s.Services());
    EXPECT_EQ(Text(dlg, 3107), "0") << "a negative limit shows 0";
    EXPECT_EQ(Text(dlg, 3104), "50000");
    EXPECT_EQ(Child<QComboBox>(dlg, 3106)->currentText().toStdString(), "重发");
    // Escape after a change stores nothing.
    dlg.show();
    Set(dlg, 3104, "9");
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
  }
  EXPECT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.File().nCancel, 50000);
  // Cancel time 3 is taken.
  CDtarySetDlg three(s.Services());
  Set(three, 3104, "3");
  three.OnSet();
  EXPECT_EQ(three.result(), QDialog::Accepted);
  EXPECT_EQ(s.File().nCancel, 3);
}
