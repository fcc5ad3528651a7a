// The store windows without a server: the factory, the addresses, the pages
// and the navigation rule over a download and import the test stands in for.
#include <gtest/gtest.h>

#include <QTextBrowser>
#include <QUrl>

#include <regex>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "store/store_windows.h"
#include "ticker/query_trade_info_dlg.h"
#include "store_fixture.h"
#include "testing/gui_test.h"
#include "testing/suitesrv.h"

namespace {

// Replaces the store's download and import with lambdas that log their arguments and answer from
// two flags, so a test can fail either step and see how far a navigation got. Windows and
// factories receive the lambdas through SpySource, and OnNavigation then drives them: download
// first, import only after a download that worked, a recorded link only after both. The logs live
// in the fixture and grow over a whole test, so expected counts are running totals. The lambdas
// hold the fixture's this pointer, so no window may use them after the test ends.
class StoreWindows : public ::testing::Test {
 protected:
  StoreImportServices Spy() {
    StoreImportServices s;
    // Logs the address before reading the flag, so a failed download still counts as an attempt;
    // file and name are then left unset.
    s.download = [this](const std::string& url, std::string& file, std::string& name) {
      downloads.push_back(url);
      if (!downloadWorks) return false;
      file = "system/temp/PolicyImport.cz";
      name = "趋势一号";
      return true;
    };
    s.import = [this](const std::string& file) {
      imports.push_back(file);
      return importWorks;
    };
    return s;
  }
  // The spy as a store window's source, recording the user it was asked for.
  StorePackageSource SpySource() {
    // Each call builds a new Spy, but all of them write to the same fixture vectors.
    return [this](QWidget*, const std::string& userId) {
      users.push_back(userId);
      return Spy();
    };
  }
  // Windows of `window` that a person would see.
  static int VisibleChildren(QWidget& window) {
    // The windows are never shown, so isVisible would be false throughout; isVisibleTo asks
    // whether a child would appear if its window did. findChildren also descends into nested
    // widgets.
    int n = 0;
    for (QWidget* child : window.findChildren<QWidget*>())
      if (child->isVisibleTo(&window)) ++n;
    return n;
  }

  // Must stay declared before store, whose initializer reads the port: members are initialized in
  // declaration order.
  suitetest::RefusingLoopbackPort refusing;
  storetest::StoreInstall store{"127.0.0.1", refusing.port()};
  std::vector<std::string> downloads, imports, users;
  bool downloadWorks = true, importWorks = true;
};

TEST_F(StoreWindows, TheFactoryMakesTheThreeKinds) {
  ConcreteManagerFactory factory(SpySource());
  auto policy = factory.CreateManager(0, nullptr);
  ASSERT_TRUE(dynamic_cast<CDlgPolicyManager*>(policy.get()));
  // The store takes its download from the factory's source, for the logged-in user.
  EXPECT_EQ(users, std::vector<std::string>{"u1"});
  const std::string link = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/CL/CLFile.aspx?name=a";
  // False means the view must not open the address; the link went to the download instead.
  EXPECT_FALSE(dynamic_cast<CDlgPolicyManager*>(policy.get())->OnNavigation(link));
  EXPECT_EQ(downloads, std::vector<std::string>{link});
  EXPECT_EQ(policy->windowTitle(), "量化策略平台");
  EXPECT_EQ(policy->size(), QSize(1446, 810));
  auto model = factory.CreateManager(1, nullptr);
  ASSERT_TRUE(dynamic_cast<CDlgModelManager*>(model.get()));
  EXPECT_EQ(model->size(), QSize(1200, 720));
  const auto query = factory.CreateManager(2, "rb2505");
  EXPECT_EQ(query->objectName(), "CDlgQueryTradeInfo");
  EXPECT_EQ(query->property("queryText").toString(), "rb2505");
  ASSERT_NE(dynamic_cast<CDlgQueryTradeInfo*>(query.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CDlgQueryTradeInfo*>(query.get())->Code(), "rb2505");
  // Kinds on either side of 0 to 2 give an empty pointer.
  EXPECT_FALSE(factory.CreateManager(3, nullptr));
  EXPECT_FALSE(factory.CreateManager(-1, nullptr));
  // Given no source, the store fetches nothing: a strategy link is neither downloaded nor opened.
  const std::vector<std::string> links = store.LinkNames();
  auto bare = ConcreteManagerFactory().CreateManager(0, nullptr);
  EXPECT_FALSE(dynamic_cast<CDlgPolicyManager*>(bare.get())->OnNavigation(link));
  // Still the one download and one import of the first window's navigation above.
  EXPECT_EQ(downloads.size(), 1u);
  EXPECT_EQ(imports.size(), 1u);
  EXPECT_EQ(store.LinkNames(), links);
}

TEST_F(StoreWindows, EachOpeningSendsItsOwnTrailingNumber) {
  const std::string server = "http://127.0.0.1:" + std::to_string(refusing.port());
  // The bars are escaped because a bare one would mean alternation; group 1 captures the trailing
  // digits.
  const std::regex policy(server + R"(/CL/CLlist\.aspx\?appKey=u1\|pw2&type=Quarrix\|(\d+))");
  const std::regex model(server + R"(/hy/UserHYFee\.aspx\?appkey=u1\|(\d+))");
  // The matches keep iterators into the searched strings, so the addresses are named variables,
  // not temporaries.
  std::smatch first, second;
  const std::string a = Store_PolicyAddress("u1", "pw2"), b = Store_PolicyAddress("u1", "pw2");
  ASSERT_TRUE(std::regex_match(a, first, policy)) << a;
  ASSERT_TRUE(std::regex_match(b, second, policy)) << b;
  EXPECT_NE(first[1].str(), second[1].str());
  const std::string c = Store_ModelAddress("u1"), d = Store_ModelAddress("u1");
  ASSERT_TRUE(std::regex_match(c, first, model)) << c;
  ASSERT_TRUE(std::regex_match(d, second, model)) << d;
  EXPECT_NE(first[1].str(), second[1].str());
  // The window opens the address of the logged-in user with the second credential.
  CDlgPolicyManager window(nullptr, SpySource());
  EXPECT_TRUE(std::regex_match(window.Address(),
                               std::regex(server + R"(/CL/CLlist\.aspx\?appKey=u1\|second-credential&type=Quarrix\|\d+)")))
      << window.Address();
}

TEST_F(StoreWindows, OnlyPageTwoShowsAnything) {
  CDlgPolicyManager policy(nullptr, SpySource());
  CDlgModelManager model;
  struct Case {
    StoreWindowBase* window;
    int command;
    int page;
    bool viewShown;
  };
  // The rows run in order on the same two windows, so each starts from the page the last one left:
  // 1040 expects page 3 only because 1010 came just before.
  const Case cases[] = {
      {&policy, 1039, 0, false}, {&policy, 1009, 2, true}, {&policy, 1010, 3, false},
      {&policy, 1040, 3, false},  // 编辑策略 changes nothing
      {&policy, 1009, 2, true},   {&model, 1062, 0, false}, {&model, 1063, 2, true},
      {&model, 1010, 3, false},
  };
  for (const auto& c : cases) {
    // Exactly one of the two casts succeeds per row.
    if (auto* p = dynamic_cast<CDlgPolicyManager*>(c.window)) p->OnCommand(c.command);
    if (auto* m = dynamic_cast<CDlgModelManager*>(c.window)) m->OnCommand(c.command);
    EXPECT_EQ(c.window->CurrentPage(), c.page) << c.command;
    ASSERT_TRUE(c.window->View());
    EXPECT_EQ(c.window->View()->isVisibleTo(c.window), c.viewShown) << c.command;
    // With the view hidden, no other widget may be visible either.
    EXPECT_EQ(VisibleChildren(*c.window) > 0, c.viewShown) << c.command;
  }
}

TEST_F(StoreWindows, ADownloadLinkIsImportedNotOpenedAndRecordedAfterASuccess) {
  const std::string host = "http://127.0.0.1:" + std::to_string(refusing.port());
  CDlgPolicyManager window(nullptr, SpySource());
  ASSERT_TRUE(window.View());
  window.View()->setHtml("<p>策略列表</p>");
  const QString page = window.View()->toPlainText();
  struct Case {
    std::string url;
    bool download, import;  // what works
    bool proceeds;
    // Totals since the test began: the failed download gives 1 and 0, the failed import 2 and 1,
    // the full success 3 and 2.
    std::size_t downloads, imports;
    std::vector<std::string> links;  // rows afterwards
  };
  const Case cases[] = {
      {"about:blank", true, true, false, 0, 0, {}},
      {host + "/CL/other.aspx?x=1", true, true, true, 0, 0, {}},
      {host + "/CL/CLFile.aspx?name=a", false, true, false, 1, 0, {}},
      {host + "/CL/CLFile.aspx?name=a", true, false, false, 2, 1, {}},
      // "CLFile.aspx" in the query makes a download link too.
      {host + "/CL/list.aspx?next=CLFile.aspx&name=a", true, true, false, 3, 2, {"趋势一号"}},
  };
  for (const auto& c : cases) {
    downloadWorks = c.download;
    importWorks = c.import;
    EXPECT_EQ(window.OnNavigation(c.url), c.proceeds) << c.url;
    EXPECT_EQ(downloads.size(), c.downloads) << c.url;
    EXPECT_EQ(imports.size(), c.imports) << c.url;
    EXPECT_EQ(store.LinkNames(), c.links) << c.url;
  }
  // A click on such a link in the view leaves the page as it was.
  window.View()->anchorClicked(QUrl(QString::fromStdString(host + "/CL/CLFile.aspx?id=2&name=b")));
  // Three from the table plus this click; both flags are still true from the last row.
  EXPECT_EQ(downloads.size(), 4u);
  EXPECT_EQ(window.View()->toPlainText(), page);
}

}  // namespace
