// VarietyInfo (gui, suitesrv): the trading-variety window asks suitesrv's
// business web server for the real contract behind an alias and shows the page.
#include <gtest/gtest.h>

#include <QTextBrowser>

#include <string>

#include "contract_fixture.h"
#include "foundation/install.h"
#include "testing/gui_test.h"
#include "testing/suitesrv.h"
#include "ticker/query_trade_info_dlg.h"

namespace {

bool Asked(const suitetest::SuiteServer& server, const std::string& part) {
  for (const std::string& line : server.requestLines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST(VarietyInfo, TheWindowShowsThePageOfTheRealContract) {
  suitetest::TempInstallDir install;
  tickertest::LoadRebar(install);
  suitetest::SuiteServer server;
  File_ClearServers();
  File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
  CDlgQueryTradeInfo window;
  window.SetCode("rbZL");
  window.show();
  EXPECT_EQ(window.Address(), server.url("web") + "/HY/HyABC.aspx?appKey=rb2410");
  ASSERT_NE(window.View(), nullptr);
  EXPECT_EQ(window.View()->geometry(), QRect(0, 0, 1050, 760));
  ASSERT_TRUE(suitetest::WaitForGui([&] { return window.View()->toPlainText().contains("合约：rb2410"); }))
      << window.View()->toPlainText().toStdString();
  EXPECT_TRUE(Asked(server, "\"query\":{\"appKey\":\"rb2410\"}")) << server.requestLines().back();
  EXPECT_EQ(window.windowTitle(), "交易品种信息查询");
  suitetest::SaveScreenshotIn("contract_windows", "variety_info", window);
  File_ClearServers();
  CFuturesInstrumentInfo::Reset();
}

}  // namespace
