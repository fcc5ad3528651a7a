// MenuBar: the menu bar CDlgMenu over a recording trading core, strategy host
// and prompt, with suitesrv as the business web server: the title line with
// the user time, the logo, the login link and the log-out questions, the
// window buttons, the risk notice, 盯盘 and the ticker picker's limit.
#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>
#include <deque>
#include <memory>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "controls/public_dlg.h"
#include "controls/small_controls.h"
#include "foundation/install.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "picker/select_hy_dlg.h"
#include "picker_fixture.h"
#include "platform/json.h"
#include "shell/menu_bar.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "ui/prompt.h"

namespace {

using Strings = std::vector<std::string>;

// Answers message boxes in turn from a list (OK once it is used up) and keeps the texts.
class ScriptedAnswerer : public RecordingAnswerer {
 public:
  // Records the request before answering, so Texts() also holds questions that get the default
  // answer. With answers {IDOK, IDCANCEL} the first box gets IDOK, the second IDCANCEL, and a
  // third falls back to IDOK.
  int MessageBox(const MessageBoxRequest& request) override {
    RecordingAnswerer::MessageBox(request);
    if (answers.empty()) return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  Strings Texts() const {
    Strings out;
    for (const MessageBoxRequest& r : messageBoxes) out.push_back(r.text);
    return out;
  }
  // The front is the next reply, and each box takes one off. A test that reuses the fixture must
  // set this anew, or leftovers answer the wrong question.
  std::deque<int> answers;
};

// The service lambdas capture this fixture, so a bar must die before it. The tests make their bars
// as locals, which go before the members below. The constructor body runs after the members are
// built, so the server already has its port there.
class MenuBar : public ::testing::Test {
 protected:
  MenuBar() {
    // "u1" must match the user/u1 folders the tests write, and "2.1.0" is the version that comes
    // back in the title line.
    CFuturesInstrumentInfo::SetUserId("u1", "", "2.1.0", 0, "");
    File_ClearServers();
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
    main.resize(1280, 60);
  }
  ~MenuBar() override {
    // Clears what the constructor set, so that a later test does not inherit this server or user.
    File_ClearServers();
    CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
  }

  // Call this before making a bar: the bar asks for the user time without a further call, so a
  // file written later could miss the request.
  void UserTime(const std::string& text) {
    std::filesystem::create_directories(server.dataDir() + "/md/user/u1");
    std::ofstream(server.dataDir() + "/md/user/u1/usertime.txt", std::ios::binary) << text;
  }
  // Every outside call in order: "closeTrade", "env 1", "send 15001/36", ...
  CDlgMenu::Services Recording() {
    // Starts from the live services, so whatever is not replaced below keeps its real behaviour.
    // The user-time fetch is one of these: it really goes to the suite server.
    CDlgMenu::Services s = CDlgMenu::Services::Live();
    // With no timers running, the tests call OnTimer themselves and decide exactly when the links
    // change.
    s.armTimers = false;
    // Reads the flag at each call, so a test can log in or out after the bar is built.
    s.isRealLogin = [this] { return loggedIn; };
    s.loginAccount = [] { return std::string("8001"); };
    s.riskText = [this] { return riskText; };
    // Also drops the flag, so the bar sees itself logged out when it next asks and its link can
    // change back.
    s.closeTrade = [this] {
      calls.push_back("closeTrade");
      loggedIn = false;
    };
    s.setTradeEnv = [this](int env) { calls.push_back("env " + std::to_string(env)); };
    s.modelsExist = [this] { return models; };
    s.releaseModels = [this] {
      calls.push_back("releaseModels");
      models = false;
    };
    s.closeQuickOrder = [this] { calls.push_back("closeQuickOrder"); };
    s.sendToMain = [this](const WindowMessage& m) {
      calls.push_back("send " + std::to_string(m.message) + "/" + std::to_string(m.code));
    };
    s.postToMain = [this](const WindowMessage& m) {
      calls.push_back("post " + std::to_string(m.message) + "/" + std::to_string(m.code));
    };
    s.menuCommand = [this](int id) { calls.push_back("command " + std::to_string(id)); };
    s.runRiskSettings = [this] { calls.push_back("riskSettings"); };
    // Stands in for the modal login window: it returns at once with the outcome the test chose in
    // loginSucceeds.
    s.runRealLogin = [this] {
      calls.push_back("realLogin");
      loggedIn = loginSucceeds;
    };
    // All codes are known but the one in gone. The starting value "none" matches no code used
    // here, so by default no ticker is dropped.
    s.knownCode = [this](const std::string& code) { return code != gone; };
    // Keeps subscribing and unsubscribing apart in one list: "+rb2501" is on, "-rb2501" is off.
    s.subscriber = [this](const std::string& code, bool on) { calls.push_back((on ? "+" : "-") + code); };
    s.rebuildPickerData = [](ContractPickerData& data) { data.Rebuild(pickertest::Catalogue()); };
    s.displayName = [this] { return displayName; };
    return s;
  }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  // Must stand before scoped, which is initialised from it. The tests keep using this pointer to
  // set answers and read the texts.
  std::shared_ptr<ScriptedAnswerer> answerer = std::make_shared<ScriptedAnswerer>();
  ScopedPromptAnswerer scoped{answerer};
  QWidget main;
  Strings calls;
  bool loggedIn = false;
  bool loginSucceeds = true;
  bool models = false;
  std::string riskText;
  std::string gone = "none";
  std::string displayName = "[abc]def";
};

TEST(MenuBarRules, TitleLineLogoAndPlaces) {
  // The first "]" of the name turns into a space and a "]" is put at the end: "a]b]c" becomes "a
  // b]c]". A name without "]" gets neither. The parentheses stay even around an empty time, while
  // an empty version drops the " V" part too.
  struct Title {
    const char* name;
    const char* time;
    const char* version;
    const char* line;
  } titles[] = {
      {"[abc]def", "剩余30天", "2.1.0", "[abc def]（剩余30天） V2.1.0"},
      {"abc", "", "", "abc（）"},
      {"a]b]c", "x", "1", "a b]c]（x） V1"},
      {"", "<b>t</b>", "", "（<b>t</b>）"},
  };
  for (const Title& t : titles) EXPECT_EQ(MenuBar_TitleLine(t.name, t.time, t.version), t.line) << t.name;

  // The custom logo needs both the custom flag and its file. Otherwise the house logo is taken if
  // its file is there, and with neither the path is empty.
  struct Logo {
    bool custom, customFile, houseFile;
    const char* path;
  } logos[] = {
      {true, true, true, "/i/res/custom/logo.png"},
      {false, true, true, "/i/res/public/Title/Logo.png"},
      {true, false, true, "/i/res/public/Title/Logo.png"},
      {true, false, false, ""},
      {false, true, false, ""},
  };
  for (const Logo& l : logos) {
    // Replaces the disk with two known paths, so a wrongly joined path, such as one with a doubled
    // slash, counts as not found.
    const auto exists = [&](const std::string& p) {
      return (p == "/i/res/custom/logo.png" && l.customFile) || (p == "/i/res/public/Title/Logo.png" && l.houseFile);
    };
    EXPECT_EQ(MenuBar_LogoPath("/i/", l.custom, exists), l.path);
  }
  // The two results do not share one offset: 28 gives 28 + 25 = 53, but 0 gives 35 and not 25.
  EXPECT_EQ(MenuBar_TitleX(0), 35);
  EXPECT_EQ(MenuBar_TitleX(28), 53);

  // A bar 1000 wide: buttons 16 x 16, links 30 (盯盘), 60 (login, text 55), 24 and 26 (help), 80 (risk).
  MenuBarWidths w;
  w.close = w.maximise = w.minimise = gdi::SIZE{16, 16};
  w.watch = 30, w.login = 60, w.loginText = 55, w.help1 = 24, w.help2 = 26, w.risk = 80;
  // The layout keeps the smallest left edge of the risk link here between calls. INT_MAX lets the
  // first call set it, in this case to 640.
  int leftmost = INT_MAX;
  const MenuBarPlaces p = MenuBar_Layout(gdi::RECT{0, 0, 1000, 29}, w, leftmost);
  // The buttons run from the right with gaps of 9: 1000 - 9 - 16 = 975, then 975 - 9 - 16 = 950,
  // then 925.
  EXPECT_EQ(p.close.left, 975);
  EXPECT_EQ(p.close.top, 8);
  EXPECT_EQ(p.maximise.left, 950);
  EXPECT_EQ(p.minimise.left, 925);
  EXPECT_EQ(p.watch.right, 925 - 11);
  EXPECT_EQ(p.watch.left, 914 - 30);
  // The left edge comes from the text width, 55 + 16 = 71, but the right edge from the link width,
  // 60. With a link 5 wider than its text, 873 leaves 11 pixels before 盯盘 at 884.
  EXPECT_EQ(p.login.left, 884 - (55 + 16));
  EXPECT_EQ(p.login.right, 813 + 60);
  EXPECT_EQ(p.help1.right, 813 - 11);
  // 802 - 24 is the left edge of the first help link, 778, and a gap of 21 leads to 757. The
  // second help link then starts at 757 - 26 = 731, the number used for the repaint below.
  EXPECT_EQ(p.help2.right, 802 - 24 - 21);
  EXPECT_EQ(p.risk.right, 757 - 26 - 11);
  EXPECT_EQ(p.risk.left, 720 - 80);
  EXPECT_EQ(p.repaint.left, 640 - 5);
  EXPECT_EQ(p.repaint.right, 731 - 5);
  // A shorter risk text later: the repaint still starts where the longest one began.
  w.risk = 20;
  const MenuBarPlaces shorter = MenuBar_Layout(gdi::RECT{0, 0, 1000, 29}, w, leftmost);
  // The right edge stays at 720, so the link now starts at 720 - 20 = 700. The repaint must still
  // reach 640 - 5 = 635, or the left part of the longer text would stay on screen.
  EXPECT_EQ(shorter.risk.left, 700);
  EXPECT_EQ(shorter.repaint.left, 635);
}

TEST_F(MenuBar, TheTitleCarriesTheUserTimeFromTheServerAsPlainText) {
  UserTime("<b>剩余30天</b>");
  CDlgMenu bar(&main, Recording());
  // The reply comes in while the GUI loop runs, so the title may only be checked after this wait.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return bar.UserTimeArrived(); }));
  // The tags must survive as typed characters: the server's text is shown, not read as markup.
  EXPECT_EQ(bar.TitleLine(), "[abc def]（<b>剩余30天</b>） V2.1.0");
  EXPECT_EQ(server.countRequests("/User/GetUserTime.ashx", "web"), 1);
}

TEST_F(MenuBar, AFailedUserTimeRequestLeavesEmptyParentheses) {
  File_SetBusinessServer("127.0.0.1", "1");  // nothing listens there
  displayName = "abc";
  CDlgMenu bar(&main, Recording());
  // Arrived also turns true when the request fails. Without that a bar with no server would keep
  // this wait going until it gave up.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return bar.UserTimeArrived(); }));
  EXPECT_EQ(bar.TitleLine(), "abc（） V2.1.0");
}

TEST_F(MenuBar, TheBarGoingStopsAndJoinsItsUserTimeWorker) {
  // A request that only ends when the bar asks its worker to stop.
  std::atomic<bool> started{false}, finished{false};
  CDlgMenu::Services s = Recording();
  // The lambda refers to started and finished, which are declared before the bar and so outlive
  // the worker that writes them.
  s.fetchUserTime = [&](const std::string&, std::stop_token stop) {
    started = true;
    while (!stop.stop_requested()) std::this_thread::yield();
    finished = true;
    return std::string("too late");
  };
  auto bar = std::make_unique<CDlgMenu>(&main, std::move(s));
  // Makes sure the worker is inside the request before the bar goes. Otherwise the bar could be
  // destroyed before there is anything to stop.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return started.load(); }));
  // This has to ask for the stop before it joins: the loop above ends only on that request, so a
  // plain join would hang here.
  bar.reset();
  EXPECT_TRUE(finished);  // joined, not left running
  QCoreApplication::processEvents();  // a reply posted to the bar went with it
}

TEST_F(MenuBar, TheHouseLogoIsDrawnWhenInstalled) {
  // An empty file is enough, because the path is chosen by whether the file exists and not by what
  // it holds.
  install.write("res/public/Title/Logo.png", "");
  CDlgMenu bar(&main, Recording());
  EXPECT_EQ(bar.LogoPath(), install.path() + "/res/public/Title/Logo.png");
  std::filesystem::remove(install / "res/public/Title/Logo.png");
  CDlgMenu bare(&main, Recording());
  EXPECT_EQ(bare.LogoPath(), "");
}

TEST_F(MenuBar, TheLoginLinkFollowsTheRealLoginOnTimerOne) {
  CDlgMenu bar(&main, Recording());
  CHyperLink* link = bar.Link(CDlgMenu::kLogin);
  bar.OnTimer(CDlgMenu::kTimerLogin);
  EXPECT_EQ(link->GetWindowText(), "登陆交易");
  loggedIn = true;
  bar.OnTimer(CDlgMenu::kTimerLogin);
  EXPECT_EQ(link->GetWindowText(), "账号：8001");
  // The link is fitted to its text, and 盯盘 keeps its place at the right.
  const int watchLeft = bar.Link(CDlgMenu::kWatch)->x();
  // Same sum as in the layout rule: the link is 5 wider than its text, so width - 5 is the text
  // width and 16 is added to it.
  EXPECT_EQ(link->x(), watchLeft - (link->width() - 5 + 16));
}

TEST_F(MenuBar, TheLoginLinkRunsTheLoginWindowWhileLoggedOut) {
  CDlgMenu bar(&main, Recording());
  bar.Link(CDlgMenu::kLogin)->OnClick();
  EXPECT_EQ(calls, (Strings{"realLogin"}));
  // The text changes without a timer tick, so the click itself has to refresh the link once the
  // login window returns.
  EXPECT_EQ(bar.Link(CDlgMenu::kLogin)->GetWindowText(), "账号：8001");
}

TEST_F(MenuBar, LoggingOutAsksTwiceAndOnlyOkGoesOn) {
  // The quick order window is closed right after the first OK, so a cancel at the second question
  // still leaves that one call behind. The models are released before the trade is closed, and the
  // trade environment changes only after both. The last IDOK answers the closing notice, not a
  // question.
  struct Case {
    const char* what;
    bool models;
    std::deque<int> answers;
    Strings questions;
    Strings calls;
    bool stillLoggedIn;
  } cases[] = {
      {"cancel at the first question", true, {IDCANCEL}, {"是否要退出登陆？"}, {}, true},
      {"cancel with models running",
       true,
       {IDOK, IDCANCEL},
       {"是否要退出登陆？", "实盘有策略正在运行,确定要停止运行退出登录吗?"},
       {"closeQuickOrder"},
       true},
      {"OK with models running",
       true,
       {IDOK, IDOK, IDOK},
       {"是否要退出登陆？", "实盘有策略正在运行,确定要停止运行退出登录吗?", "账户成功退出!"},
       {"closeQuickOrder", "send 15001/36", "releaseModels", "closeTrade", "env 1", "post 15005/1"},
       false},
      {"OK without models",
       false,
       {IDOK, IDOK},
       {"是否要退出登陆？", "账户成功退出!"},
       {"closeQuickOrder", "closeTrade", "env 1", "post 15005/1"},
       false},
  };
  for (const Case& c : cases) {
    loggedIn = true;
    models = c.models;
    calls.clear();
    answerer->messageBoxes.clear();
    answerer->answers = c.answers;
    CDlgMenu bar(&main, Recording());
    // Drops whatever building the bar recorded, so the list holds only what the click caused.
    calls.clear();
    bar.OnTimer(CDlgMenu::kTimerLogin);
    bar.Link(CDlgMenu::kLogin)->OnClick();
    EXPECT_EQ(answerer->Texts(), c.questions) << c.what;
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(loggedIn, c.stillLoggedIn) << c.what;
    // Models survive only if they ran and the log-out was called off: true && true after a cancel,
    // true && false once it went through.
    EXPECT_EQ(models, c.models && c.stillLoggedIn) << c.what;
    EXPECT_EQ(bar.Link(CDlgMenu::kLogin)->GetWindowText(), c.stillLoggedIn ? "账号：8001" : "登陆交易") << c.what;
  }
}

TEST_F(MenuBar, TheWindowButtons) {
  // The parent has to be visible first, or the last check, that closing hides it, would hold
  // without any close.
  main.show();
  CDlgMenu::Services s = Recording();
  s.closeMain = nullptr;     // the parent's own close
  s.minimiseMain = nullptr;  // and minimise
  CDlgMenu bar(&main, std::move(s));
  bar.setGeometry(0, 0, 1280, 29);
  // Only one reply is listed, for the first click on close. The second click finds the list empty
  // and gets the default OK.
  answerer->answers = {IDCANCEL};
  bar.Button(CDlgMenu::kClose)->click();
  EXPECT_EQ(answerer->Texts(), (Strings{"确认退出程序吗？"}));
  EXPECT_TRUE(main.isVisible());
  bar.Button(CDlgMenu::kMaximise)->click();
  // Maximising is only a message to the main window, so the recorded send is all there is to see
  // here.
  EXPECT_EQ(calls, (Strings{"send 15001/5"}));
  bar.Button(CDlgMenu::kMinimise)->click();
  EXPECT_TRUE(main.windowState() & Qt::WindowMinimized);
  main.showNormal();
  bar.Button(CDlgMenu::kClose)->click();  // OK
  EXPECT_FALSE(main.isVisible());
}

TEST_F(MenuBar, TheRiskLinkBlinksAndFollowsTheRiskText) {
  CDlgMenu bar(&main, Recording());
  CHyperLink* link = bar.Link(CDlgMenu::kRisk);
  // The colour swaps on each tick whatever the text: red, white, red. The text changes on the
  // third tick to show that it follows without disturbing the blinking.
  const struct {
    const char* text;
    gdi::COLORREF colour;
  } ticks[] = {
      {"风控:正常交易", gdi::RGB(255, 0, 0)},
      {"风控:正常交易", gdi::RGB(255, 255, 255)},
      {"风控:禁止开仓交易", gdi::RGB(255, 0, 0)},
  };
  for (const auto& t : ticks) {
    riskText = t.text;
    bar.OnTimer(CDlgMenu::kTimerRisk);
    EXPECT_EQ(bar.RiskColour(), t.colour) << t.text;
    EXPECT_EQ(link->GetWindowText(), t.text);
  }
  // Its right edge stays 11 pixels left of the hidden 1237 whatever its length.
  EXPECT_EQ(link->x() + link->width(), bar.Link(CDlgMenu::kHelp2)->x() - 11);
  link->OnClick();
  bar.Link(CDlgMenu::kWatch)->OnClick();
  EXPECT_EQ(calls, (Strings{"riskSettings", "command 3005"}));
}

TEST_F(MenuBar, AtTheStartAGoneTickerIsDroppedAndTheFileRewritten) {
  // Codes and names are two lists joined with "|" and matched by position. Dropping xx2501 must
  // take 旧 out of the second list too, or 沪铜2502 would be paired with the wrong code.
  install.write("user/u1/SaveTopCode.json", R"({"ContractCode":"rb2501|xx2501|cu2502","ContractCodeZn":"螺纹2501|旧|沪铜2502"})");
  gone = "xx2501";
  CDlgMenu bar(&main, Recording());
  EXPECT_EQ(bar.Tickers(), (std::vector<ContractNameCode>{{"螺纹2501", "rb2501"}, {"沪铜2502", "cu2502"}}));
  // The dropped code is never subscribed, so it needs no unsubscribing either.
  EXPECT_EQ(calls, (Strings{"+rb2501", "+cu2502"}));
  Json::Value root;
  ASSERT_TRUE(plat::ParseJsonObject(install.read("user/u1/SaveTopCode.json"), root));
  EXPECT_EQ(root["ContractCode"].asString(), "rb2501|cu2502");
  EXPECT_TRUE(File_IsConfigModified("u1"));
}

TEST_F(MenuBar, TheTickerPickerRefusesAFourteenthContract) {
  // Twelve tickers stored; the user moves two more in and confirms.
  const Strings codes = {"cu0000", "cu2501", "cu2502", "cuZL", "m0000", "m2505",
                         "m2509",  "mZL",    "i0000",  "i2509", "iZL",  "rb0000"};
  const Strings names = {"沪铜指数", "沪铜2501", "沪铜2502", "沪铜主连", "豆粕指数", "豆粕2505",
                         "豆粕2509", "豆粕主连", "铁矿指数", "铁矿2509", "铁矿主连", "螺纹指数"};
  std::string codeText, nameText;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // The separator goes before every entry but the first, which leaves no empty entry at either
    // end.
    codeText += (i ? "|" : "") + codes[i];
    nameText += (i ? "|" : "") + names[i];
  }
  install.write("user/u1/SaveTopCode.json",
                "{\"ContractCode\":\"" + codeText + "\",\"ContractCodeZn\":\"" + nameText + "\"}");
  CDlgMenu::Services s = Recording();
  std::vector<ContractNameCode> preselected;
  // Runs in place of the modal dialog and drives its model directly. The preselection is copied
  // before anything moves, since the picker is only at hand inside this call.
  s.execPicker = [&](CSelectHYDlg& picker) {
    picker.Start();
    MultiPickModel& model = *picker.Model();
    preselected = picker.ChosenPairs();
    model.SelectNode(0, 0);  // 螺纹: rbZL rb0000 rb2501 rb2505 rb2510 rb2512
    // Rows 2 and 3 are rb2501 and rb2505. The stored twelve plus rb2501 make 13, which is allowed;
    // rb2505 would be the fourteenth and brings up the message.
    model.SetHighlighted({2, 3});
    model.MoveIn();
    model.Confirm();
    return 1;
  };
  CDlgMenu bar(&main, std::move(s));
  // Building the bar subscribed the stored tickers. With those cleared, the check below shows that
  // confirming subscribes only the new one.
  calls.clear();
  bar.OpenTickerPicker();
  EXPECT_EQ(preselected.size(), 12u);
  EXPECT_EQ(preselected.front(), (ContractNameCode{"沪铜指数", "cu0000"}));
  EXPECT_EQ(answerer->Texts(), (Strings{"合约数不能超过13！"}));
  EXPECT_EQ(calls, (Strings{"+rb2501"}));
  Json::Value root;
  ASSERT_TRUE(plat::ParseJsonObject(install.read("user/u1/SaveTopCode.json"), root));
  EXPECT_EQ(root["ContractCode"].asString(), codeText + "|rb2501");
  EXPECT_EQ(root["ContractCodeZn"].asString(), nameText + "|螺纹2501");
  EXPECT_EQ(bar.Tickers().size(), 13u);
}

TEST_F(MenuBar, Screenshot) {
  const std::filesystem::path built = suitetest::BuiltSuiteDir();
  // Also creates res/public, where the three button images go. copy_file does not make folders.
  std::filesystem::create_directories(install / "res/public/Title");
  std::filesystem::copy_file(built / "res/public/Title/Logo.png",
                             install / "res/public/Title/Logo.png", std::filesystem::copy_options::overwrite_existing);
  for (const char* image : {"close.png", "max.png", "min.png"})
    std::filesystem::copy_file(built / "res/public" / image, install / (std::string("res/public/") + image));
  UserTime("到期 2027-06-30");
  displayName = "[演示]用户";
  loggedIn = true;
  riskText = "风控:正常交易";
  // Declared before the bar, its child, so the bar is destroyed first.
  QWidget frame;
  frame.resize(1280, 29);
  CDlgMenu bar(&frame, Recording());
  bar.setGeometry(0, 0, 1280, 29);
  frame.show();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return bar.UserTimeArrived(); }));
  // No timer is armed, so one tick each is needed to put the account and the risk text in the
  // picture.
  bar.OnTimer(CDlgMenu::kTimerLogin);
  bar.OnTimer(CDlgMenu::kTimerRisk);
  suitetest::SaveScreenshot("menu_bar", frame);
}

}  // namespace
