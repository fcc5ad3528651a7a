// 云端策略管理 against suitesrv's cloud strategy page (`CloudPage`): the page
// in its own window, its links clicked with the mouse: the page again with
// another query, a package link (imported, or "下载策略失败!"), another page
// of the site (handed to the import, which fails), other sites (nothing
// downloaded). Screenshot build/screenshots/editor/cloud_page.png.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextBrowser>

#include <filesystem>
#include <memory>

#include "../package_fixture.h"
#include "foundation/install.h"
#include "foundation/scriptdb.h"
#include "foundation/text.h"
#include "library/cloud_page.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "ui/browser.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

struct CloudPage : ::testing::Test {
  suitetest::TempInstallDir dir;
  suitetest::SuiteServer server;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  WebViewWindow window;
  QTextBrowser* view = nullptr;

  void SetUp() override {
    fs::create_directories(dir.path() + "/resource/Template");
    ASSERT_TRUE(ScriptDB::CreateCatalogue("resource/Template/userformula.db"));
    File_ClearServers();
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
    fs::create_directories(server.dataDir() + "/web/CL");
    ASSERT_TRUE(importtest::WritePackage(server.dataDir() + "/web/CL/MaCross.cz",
                                         {{"MaCross.qrx", "container"},
                                          {"MaCross.so", "module"},
                                          {"MaCross.txt", Str_Utf8ToGbk(importtest::Description("MaCross", "均线交叉"))}}));
    // Listed by the page, gone from the site before it is clicked.
    ASSERT_TRUE(importtest::WritePackage(server.dataDir() + "/web/CL/Gone.cz", {{"Gone.qrx", "x"}}));
    CloudPageServices s;
    s.site = server.url("web");
    s.userId = "u1";
    view = CloudPage_Open(window, s);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    ASSERT_TRUE(Loaded());
  }
  void TearDown() override { File_ClearServers(); }
  bool Loaded() {
    return suitetest::WaitForGui([&] { return view->toPlainText().contains("下载并导入"); });
  }
  int PageRequests() const { return server.countRequests("/all_pc_phone/index.html"); }
  int Downloads() const {
    int n = 0;
    for (const auto& line : server.requestLines())
      if (line.find(".cz") != std::string::npos) ++n;
    return n;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& box : answers->messageBoxes) texts.push_back(box.text);
    return texts;
  }
};

TEST_F(CloudPage, ThePageIsFollowedPackagesAreImportedOtherSitesAreNot) {
  EXPECT_EQ(view->windowTitle().toStdString(), "云端策略管理");
  EXPECT_EQ(view->size(), QSize(980, 650));
  EXPECT_TRUE(view->isWindow());
  EXPECT_EQ(PageRequests(), 1);
  EXPECT_TRUE(view->toPlainText().contains("用户：u1"));
  suitetest::SaveScreenshotIn("editor", "cloud_page", *view);

  // The page itself with another query: followed.
  ASSERT_TRUE(suitetest::ClickLink(*view, "我的云端策略"));
  ASSERT_TRUE(suitetest::WaitForGui([&] { return PageRequests() == 2; }));
  ASSERT_TRUE(Loaded());
  EXPECT_TRUE(Shown().empty());

  // A package of the site: refused, downloaded and imported, the text in a box.
  const std::string before = view->toHtml().toStdString();
  // The first row is "Gone": its package leaves the site first.
  fs::remove(server.dataDir() + "/web/CL/Gone.cz");
  ASSERT_TRUE(suitetest::ClickLink(*view, "下载并导入"));
  EXPECT_EQ(Shown(), std::vector<std::string>{"下载策略失败!"});
  EXPECT_FALSE(dir.exists("system/user/u1/Gone.qrx"));
  answers->messageBoxes.clear();
  // The second row: MaCross.
  ASSERT_TRUE(suitetest::ClickLink(*view, "下载并导入", 1));
  EXPECT_EQ(Shown(), std::vector<std::string>{"均线交叉策略导入成功!"});
  EXPECT_TRUE(dir.exists("system/user/u1/MaCross.qrx"));
  EXPECT_EQ(PageRequests(), 2) << "the window keeps its page";
  EXPECT_EQ(view->toHtml().toStdString(), before);
  answers->messageBoxes.clear();

  // A plain page of the site: refused and handed to the import, which fails.
  ASSERT_TRUE(suitetest::ClickLink(*view, "策略商城"));
  EXPECT_EQ(Shown(), std::vector<std::string>{"策略文件解压错误！"});
  EXPECT_EQ(server.countRequests("/CL/CLlist.aspx"), 1);
  answers->messageBoxes.clear();

  // Other sites, also one carrying this page's address in its query: nothing.
  const int downloads = Downloads();
  const std::size_t lines = server.requestLines().size();
  for (const char* label : {"合作网站", "分享本页"}) {
    ASSERT_TRUE(suitetest::ClickLink(*view, label)) << label;
    QTest::qWait(50);
    EXPECT_TRUE(Shown().empty()) << label;
  }
  EXPECT_EQ(Downloads(), downloads);
  EXPECT_EQ(server.requestLines().size(), lines);
  EXPECT_EQ(PageRequests(), 2);
  EXPECT_TRUE(view->toPlainText().contains("下载并导入")) << "the page stays";
}

}  // namespace
