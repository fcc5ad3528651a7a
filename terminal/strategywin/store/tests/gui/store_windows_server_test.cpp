// The strategy and model stores over suitesrv: the store page a person sees,
// a click on a package link that downloads and imports the strategy, and
// the addresses the server receives.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "foundation/indicators.h"
#include "helpers/package_fixture.h"
#include "store/store_windows.h"
#include "store_fixture.h"
#include "testing/gui_test.h"
#include "testing/suitesrv.h"
#include "ui/prompt.h"

namespace {

// The first link of a page's document.
QString FirstLink(QTextDocument& document) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isAnchor()) return it.fragment().charFormat().anchorHref();
  return {};
}

class StoreWindowsServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(server.dataDir() + "/web/CL");
    ASSERT_TRUE(packagetest::WritePackage(server.dataDir() + "/web/CL/趋势一号.cz",
                                          packagetest::StrategyEntries("TrendOne", "趋势一号")));
  }
  // The trailing numbers of the logged requests of `path` ("type" or "appkey" last field).
  std::vector<std::string> Numbers(const std::string& path, const std::string& key) {
    std::vector<std::string> numbers;
    const std::regex field("\"" + key + "\"\\s*:\\s*\"[^\"]*\\|(\\d+)\"");
    for (const auto& line : server.requestLines()) {
      std::smatch m;
      if (line.find("\"" + path + "\"") != std::string::npos && std::regex_search(line, m, field))
        numbers.push_back(m[1].str());
    }
    return numbers;
  }

  suitetest::SuiteServer server;
  storetest::StoreInstall store{"127.0.0.1", server.port()};
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
};

TEST_F(StoreWindowsServer, APackageLinkIsDownloadedImportedAndRecorded) {
  CDlgPolicyManager window(nullptr, Store_PackageServices);
  window.show();
  QTextBrowser* view = window.View();
  ASSERT_TRUE(view);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return view->toPlainText().contains("趋势一号"); }))
      << view->toPlainText().toStdString();
  suitetest::SaveScreenshotIn("strategy_store", "store_page", window);
  const QString page = view->toPlainText();
  const QString link = FirstLink(*view->document());
  ASSERT_TRUE(link.contains("CLFile.aspx")) << link.toStdString();
  // Clicked where the link shows, as a person would.
  const std::optional<QPoint> at = Store_LinkPoint(view->viewport(), "趋势一号");
  ASSERT_TRUE(at);
  EXPECT_FALSE(Store_LinkPoint(view->viewport(), "没有的策略"));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, *at);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "策略导入成功!");
  EXPECT_EQ(store.install.read("system/user/u1/TrendOne.so"), "module");
  EXPECT_EQ(store.LinkNames(), std::vector<std::string>{"趋势一号"});
  EXPECT_EQ(view->toPlainText(), page);  // the view shows nothing new
  // Again: already there, nothing more recorded.
  view->anchorClicked(QUrl(link));
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_EQ(answers->messageBoxes[1].text, "策略已存在！");
  EXPECT_EQ(store.LinkNames(), std::vector<std::string>{"趋势一号"});
}

TEST_F(StoreWindowsServer, TwoOpeningsSendDifferentNumbersAndNoCredential) {
  for (int i = 0; i < 2; ++i) {
    CDlgPolicyManager window;
    ASSERT_TRUE(suitetest::WaitForGui([&] { return Numbers("/CL/CLlist.aspx", "type").size() > size_t(i); }));
  }
  const auto numbers = Numbers("/CL/CLlist.aspx", "type");
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_NE(numbers[0], numbers[1]);
  for (const auto& line : server.requestLines()) EXPECT_EQ(line.find("second-credential"), std::string::npos) << line;
  {
    CDlgModelManager model;
    ASSERT_TRUE(suitetest::WaitForGui([&] { return !Numbers("/hy/UserHYFee.aspx", "appkey").empty(); }));
  }
  {
    CDlgModelManager model;
    ASSERT_TRUE(suitetest::WaitForGui([&] { return Numbers("/hy/UserHYFee.aspx", "appkey").size() == 2; }));
  }
  const auto models = Numbers("/hy/UserHYFee.aspx", "appkey");
  EXPECT_NE(models[0], models[1]);
}

TEST_F(StoreWindowsServer, ALinkToAnotherHostFetchesNothing) {
  CDlgPolicyManager window;
  window.View()->anchorClicked(QUrl("http://evil.example/CL/CLFile.aspx?name=%E8%B6%8B"));
  EXPECT_EQ(server.countRequests("/CL/CLFile.aspx"), 0);
  EXPECT_TRUE(store.LinkNames().empty());
  EXPECT_FALSE(store.install.exists("system/user/u1/TrendOne.so"));
}

}  // namespace
