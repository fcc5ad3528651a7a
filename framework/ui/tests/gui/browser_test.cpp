// The web view over the Qt text browser and the dialog library bound for one
// call of its contract picker.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <httplib.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include "ui/browser.h"
#include "ui/prompt.h"
#include "platform/library.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

namespace {

// A page server whose first page waits until the test lets it answer.
class PageServer {
 public:
  // The server is ready when the constructor returns: the port is known, so Url can be used at
  // once, and a request sent before the accept loop runs waits on the bound socket.
  PageServer() {
    // Runs on a thread of the server, so blocking here holds back only the reply, not the GUI
    // thread of the test.
    m_server.Get("/first", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(m_mutex);
      // The predicate is checked before the first sleep, so a Release that came before the request
      // is not missed. After 20 seconds the page is sent anyway, which keeps a test that never
      // releases it from hanging.
      m_released.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
      res.set_content(
          "<html><body><h2>第一页</h2><p>行情公告与帮助。</p><p><a href=\"/second\">下一页</a></p></body></html>",
          "text/html; charset=utf-8");
    });
    m_server.Get("/second", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body><h2>第二页</h2></body></html>", "text/html; charset=utf-8");
    });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    // The socket listens once bound; the accept loop may start later.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
  }
  ~PageServer() {
    // The order matters: a handler still waiting in "/first" must be let go before the server can
    // wind down, stop then ends the accept loop, and join needs that loop to have ended. A
    // std::thread destroyed while joinable would terminate the process.
    Release();
    m_server.stop();
    m_thread.join();
  }
  void Release() {
    std::lock_guard lock(m_mutex);
    // Set under the mutex, so the change cannot fall between a handler's check of the flag and its
    // sleep. The flag is not reset: later requests for "/first" are answered at once.
    m_open = true;
    m_released.notify_all();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

 private:
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
  std::mutex m_mutex;
  std::condition_variable m_released;
  bool m_open = false;
};

// Compares against the text as a reader sees it, without markup. The expected text is a UTF-8
// literal and is converted as such.
bool Shows(QTextBrowser* view, const char* text) {
  return view->toPlainText().contains(QString::fromUtf8(text));
}

// Where the first link of the page is drawn, in viewport coordinates.
QPoint LinkPoint(QTextBrowser* view) {
  // A fragment is a run of characters with one format, so a link has a fragment apart from the
  // plain text around it.
  for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (!it.fragment().charFormat().isAnchor()) continue;
      QTextCursor cursor(view->document());
      // One character into the link, so that the point lies within its text and not on the edge
      // shared with what precedes it. cursorRect answers in viewport coordinates, which is what a
      // click sent to the viewport takes.
      cursor.setPosition(it.fragment().position() + 1);
      return view->cursorRect(cursor).center();
    }
  }
  // A page without a link gives the point (0, 0), so callers need a page that has one and has
  // already loaded.
  return {};
}

}  // namespace

TEST(BrowserBinding, PreparedOnce) {
  // Preparing twice is allowed: the second call reports 1 just like the first.
  EXPECT_EQ(Web_InitBrowserLibrary(), 1);
  EXPECT_TRUE(Web_IsBrowserAvailable());
  EXPECT_EQ(Web_InitBrowserLibrary(), 1);
}

TEST(BrowserBinding, PagesFetchedOffTheWindowThreadAndLinksAskFirst) {
  PageServer server;
  QWidget parent;
  parent.resize(420, 260);
  std::vector<std::string> asked;
  bool allow = false;
  // Declared after the parent, the list and the flag, so it is destroyed before them: its callback
  // refers to the last two by reference.
  WebViewWindow web;
  QTextBrowser* view = web.Create(&parent, 10, 10, 400, 240, server.Url("/first"), [&](const std::string& url) {
    asked.push_back(url);
    return allow;
  });
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->geometry(), QRect(10, 10, 400, 240));
  // Create returned while the server still holds its reply: the fetch runs on another thread.
  EXPECT_FALSE(Shows(view, "第一页"));
  server.Release();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return Shows(view, "第一页"); }));
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  EXPECT_FALSE(suitetest::SaveScreenshot("web_view", parent).empty());

  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, LinkPoint(view));
  // The page links to "/second", but the callback gets the full address, resolved against the page
  // shown. The single entry also shows that loading the first page asked nothing.
  ASSERT_EQ(asked, std::vector<std::string>{server.Url("/second")});
  // Lets events already queued run, so a page change begun despite the refusal has a chance to
  // show before the check.
  QTest::qWait(0);
  EXPECT_TRUE(Shows(view, "第一页")) << "the callback said no";

  allow = true;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, LinkPoint(view));
  // A refusal is not remembered: the second click on the same link asks again, and this time the
  // answer lets the page load.
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(suitetest::WaitForGui([&] { return Shows(view, "第二页"); }));

  // A scheme the view does not load gives its error page within the call, so no wait is needed
  // before the check.
  web.Load("ftp://127.0.0.1/x");
  EXPECT_TRUE(Shows(view, "页面无法打开"));
  // After this the view pointer taken from Create must not be used; View() reports null.
  web.Destroy();
  EXPECT_EQ(web.View(), nullptr);
}

TEST(BrowserBinding, KeysStayInTheViewInsideADialog) {
  QDialog dialog;
  dialog.resize(300, 200);
  WebViewWindow web;
  suitetest::TempDir dir;
  const std::string page = dir.path() + "/page.html";
  std::FILE* f = std::fopen(page.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("<p>没有链接的页面</p>", f);
  std::fclose(f);
  // The empty callback is enough here since the page has no link to ask about.
  QTextBrowser* view = web.Create(&dialog, 0, 0, 300, 150, page, {});
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Shows(view, "没有链接的页面")) << "a local file loads at once";
  auto* plain = new QTextBrowser(&dialog);  // a browser as Qt makes it, for comparison
  plain->setGeometry(0, 150, 150, 50);
  auto* ok = new QPushButton("确定", &dialog);
  ok->setGeometry(200, 160, 80, 30);
  dialog.show();
  dialog.activateWindow();
  // QApplication::focusWidget() reports focus in the active window, so the key checks below mean
  // nothing until the dialog is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

  for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up}) {
    // Focus is put back before each key, so a key that moved it away fails alone and does not
    // spoil the ones after it.
    view->setFocus();
    QTest::keyClick(view, key);
    EXPECT_EQ(QApplication::focusWidget(), view) << "key " << key;
  }
  // The counter-check: in the same dialog Tab does leave an ordinary browser, so the loop above
  // did not pass merely because focus had nowhere to go.
  plain->setFocus();
  QTest::keyClick(plain, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), plain) << "a plain browser hands Tab to the dialog";
}

// Each test gets an installation folder of its own without the library, a table of one contract,
// and an answerer that records message boxes in place of showing them. A test chooses which build
// of the library to install, or none.
class DialogKitBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    contracts["rb2505"] = ContractRecord{"上海商品", "SHFE", "螺纹钢", "螺纹钢2505", "rb"};
  }
  void Install(const char* built) {
    // Whatever build is given, it is copied under the one name the program looks for.
    std::filesystem::copy_file(built, install / "dialogkit.so", std::filesystem::copy_options::overwrite_existing);
  }
  int Pick(ContractNameCode& record) {
    return DialogKit_ShowDlg(nullptr, record, contracts, aliases, products);
  }

  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  // Built from the answerer, so it must stay declared after it: members are initialised in the
  // order of declaration.
  ScopedPromptAnswerer scope{answers};
  std::map<std::string, ContractRecord> contracts;
  std::vector<ExchangeProducts> aliases;
  std::map<std::string, StrListMap> products;
};

TEST_F(DialogKitBinding, PickerFillsTheRecordAndStaysResidentAfterEachUse) {
  Install(DIALOGKIT_STUB);
  // The second round opens a library that is already mapped, which must work just like the first.
  for (int press = 0; press < 2; ++press) {
    // Starts with a contract that is not in the table, so the picker's result cannot be mistaken
    // for the input.
    ContractNameCode record{"", "ag2506"};
    EXPECT_EQ(Pick(record), 1);
    EXPECT_EQ(record, (ContractNameCode{"螺纹钢2505", "rb2505"}));
    // Released after the call, but opened with RTLD_NODELETE: windows the
    // library made may outlive the call, so its code stays mapped.
    EXPECT_TRUE(plat::IsLibraryLoaded(install / "dialogkit.so")) << "resident after press " << press;
  }
  contracts.clear();  // the stub cancels over an empty table
  ContractNameCode record{"旧", "ag2506"};
  // A cancel returns 0 and leaves both fields of the record as they were. It is no error, so no
  // message box is recorded.
  EXPECT_EQ(Pick(record), 0);
  EXPECT_EQ(record, (ContractNameCode{"旧", "ag2506"}));
  EXPECT_TRUE(answers->messageBoxes.empty());
}

TEST_F(DialogKitBinding, TheEvaluationBrowserGetsTheUserId) {
  // The stub reports the user id through this variable. The environment belongs to the whole
  // process, so a value left by an earlier run must go first.
  unsetenv("DIALOGKIT_EVALUATION_USER");
  EXPECT_FALSE(DialogKit_ShowEvaluationDlg(nullptr, "A1001"));
  {
    // A resident library stays what it was at its path: the one without the
    // export lives in an installation folder of its own.
    suitetest::TempInstallDir other;
    std::filesystem::copy_file(DIALOGKIT_NOEXPORT, other / "dialogkit.so");
    EXPECT_FALSE(DialogKit_ShowEvaluationDlg(nullptr, "A1001"));
  }
  // Neither the missing library nor the one without the export got as far as passing the user id
  // on.
  EXPECT_EQ(std::getenv("DIALOGKIT_EVALUATION_USER"), nullptr);
  Install(DIALOGKIT_STUB);
  EXPECT_TRUE(DialogKit_ShowEvaluationDlg(nullptr, "A1001"));
  ASSERT_NE(std::getenv("DIALOGKIT_EVALUATION_USER"), nullptr);
  EXPECT_STREQ(std::getenv("DIALOGKIT_EVALUATION_USER"), "A1001");
  // One message for each of the two failed calls, in their order; the call that succeeded adds
  // none.
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(answers->messageBoxes[0].text, "dialogkit.so 加载失败");
  EXPECT_EQ(answers->messageBoxes[1].text, "获取 dialogkit.so 导出函数失败");
}

TEST_F(DialogKitBinding, MissingLibraryOrExportIsTold) {
  ContractNameCode record{"", "ag2506"};
  EXPECT_EQ(Pick(record), 0);
  Install(DIALOGKIT_NOEXPORT);
  EXPECT_EQ(Pick(record), 0);
  // A failed call returns 0, as a cancel does, and keeps the caller's contract; the message box is
  // what tells the two apart.
  EXPECT_EQ(record.code, "ag2506");
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(answers->messageBoxes[0].text, "dialogkit.so 加载失败");
  EXPECT_EQ(answers->messageBoxes[1].text, "获取 dialogkit.so 导出函数失败");
  for (const MessageBoxRequest& box : answers->messageBoxes) {
    EXPECT_EQ(box.caption, "温馨提示");
    EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION);
  }
}
