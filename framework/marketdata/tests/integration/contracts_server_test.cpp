// The contract service against suitesrv serving mdgen's sample data.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../md_fixture.h"
#include "platform/process.h"

namespace {

using CFI = CFuturesInstrumentInfo;
namespace fs = std::filesystem;

// Serves generated data from a local server and starts with an install folder that has no contract
// file, so a first load has to download it.
class ContractsServerTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    RunMdgen({"--server", server.dataDir()});
    if (HasFatalFailure()) return;
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
  }
  // Runs the load steps one by one, in the order Goods_Data_Init logs them. The maps are built
  // from the resolved contract file, so that comes first. The ready flag is set by hand because
  // Goods_Data_Init itself is not run.
  void LoadAll() {
    CFI::GetAndResolveGoods();
    CFI::CalGoodsAndExchangeData();
    CFI::HolidayInit(CFI::HolidayRange());
    CFI::OneYearGoodsInit();
    CFI::SetGoodsReady(true);
  }
  void ServeText(const std::string& relative, const std::string& text) {
    std::ofstream(server.dataDir() + "/" + relative, std::ios::binary | std::ios::trunc) << text;
  }

  suitetest::SuiteServer server;
};

TEST_F(ContractsServerTest, MissingContractFileIsDownloadedAndBuildsTheMaps) {
  ASSERT_FALSE(install.exists("update/Instrument.json"));
  LoadAll();
  EXPECT_EQ(server.countRequests("/hy/RecGoods.ashx"), 1);
  EXPECT_EQ(server.countRequests("/hy/RecWorkList.ashx"), 1);
  EXPECT_EQ(server.countRequests("/hy/RecContractDay.ashx"), 1);
  EXPECT_TRUE(install.exists("update/Instrument.json"));

  const auto goods = CFI::GetGoodsList();
  ASSERT_EQ(goods.size(), 6u);
  std::vector<std::string> exchanges;
  for (const auto& g : goods) exchanges.push_back(g.code);
  // The list comes out in alphabetical order of the exchange codes.
  EXPECT_EQ(exchanges, (std::vector<std::string>{"CFFEX", "CZCE", "DCE", "GFEX", "INE", "SHFE"}));
  EXPECT_EQ(CFI::GetExchangeByPrefix("AP505"), "CZCE");
  EXPECT_EQ(CFI::ToOriginalCode("rbZL"), "rb2505");
  // The two aliases of a product lead to different contracts: rbZL to rb2505, rbCL to rb2510.
  EXPECT_EQ(CFI::CalOriginalCode("rbCL"), "rb2510");
  EXPECT_EQ(CFI::ToOriginalCode("wrZL"), "") << "a product without a main contract";
  ContractRecord r;
  ASSERT_TRUE(CFI::GetContractRecord("rbZL", r));
  EXPECT_EQ(r.displayName, "螺纹钢主连");
  // Weekends are holidays; 2025-04-04 is a Friday holiday.
  EXPECT_TRUE(CFI::IsHoliday(static_cast<int32_t>(Time_MakeLocal(2025, 4, 5))));
  EXPECT_TRUE(CFI::IsHoliday(static_cast<int32_t>(Time_MakeLocal(2025, 4, 4))));
  EXPECT_FALSE(CFI::IsHoliday(static_cast<int32_t>(Time_MakeLocal(2025, 4, 7))));
  // 2027-01-02 is a Saturday.
  EXPECT_TRUE(CFI::IsHoliday(static_cast<int32_t>(Time_MakeLocal(2027, 1, 2))))
      << "the table is not cut at 2020";
  ContractPeriod p;
  EXPECT_TRUE(CFI::GetOneYearGoods("rb2505", p));

  // A second load of an existing file asks nothing.
  CFI::GetAndResolveGoods();
  EXPECT_EQ(server.countRequests("/hy/RecGoods.ashx"), 1);
}

TEST_F(ContractsServerTest, PeriodFilesByProductContractAndAlias) {
  std::vector<ContractPeriod> periods;
  ASSERT_TRUE(CFI::GetInstrumentTradeFile("rbZL", periods));
  ASSERT_GE(periods.size(), 2u);
  bool change = false;
  // Compares neighbouring periods, so the two contracts must follow each other directly. The size
  // check above makes sure there is at least one pair.
  for (size_t i = 1; i < periods.size(); ++i)
    change |= periods[i - 1].hy == "rb2501" && periods[i].hy == "rb2505";
  EXPECT_TRUE(change) << "the main contract moves from rb2501 to rb2505";
  periods.clear();
  ASSERT_TRUE(CFI::GetInstrumentTradeFile("rb2505", periods));
  // A contract code gives its own single period, whereas an alias gives the whole sequence of main
  // contracts.
  ASSERT_EQ(periods.size(), 1u);
  EXPECT_EQ(periods[0].hy, "rb2505");
  periods.clear();
  ASSERT_TRUE(CFI::GetInstrumentTradeFile("AP", periods));
  EXPECT_FALSE(periods.empty());
  const auto lines = server.requestLines();
  int zl = 0;
  for (const auto& l : lines) zl += l.find("\"AppKey\":\"ZL|0\"") != std::string::npos;
  // The alias is answered from a request with the key ZL|0; the contract and the product queries
  // add no second one.
  EXPECT_EQ(zl, 1);
}

TEST_F(ContractsServerTest, ReplyThatIsNotJsonIsFetchedABoundedNumberOfTimes) {
  ServeText("md/Instrument.json", "<html><body>maintenance</body></html>");
  CFI::GetAndResolveGoods();
  // A reply that does not parse is asked for again, five times here and three times for a period
  // file below. After that the load gives up with an empty list instead of looping.
  EXPECT_EQ(server.countRequests("/hy/RecGoods.ashx"), 5);
  EXPECT_TRUE(CFI::GetGoodsList().empty());
  EXPECT_EQ(Count(Log(), "FILE_INSTRUMENT下载合约文件异常"), 1);

  ServeText("md/code/rb.json", "not json");
  std::vector<ContractPeriod> periods;
  EXPECT_FALSE(CFI::GetInstrumentTradeFile("rb", periods));
  EXPECT_EQ(server.countRequests("/hy/RecContractDay.ashx"), 3);
}

TEST_F(ContractsServerTest, OfflineStartKeepsThePreviousFiles) {
  LoadAll();
  const std::string contracts = install.read("update/Instrument.json");
  // The server goes away; a stale main-period file is kept and read.
  fs::remove_all(server.dataDir() + "/md");
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(72);
  std::vector<ContractPeriod> periods;
  install.write("update/code/allzl.json",
                R"({"alldata":[{"prefix":"rbZL","data":[{"hy":"rb2505","starttime":1,"endtime":2}]}]})");
  // Has to follow the write, which would set the file time to now and make the copy look fresh.
  fs::last_write_time(install / "update/code/allzl.json", old);
  ASSERT_TRUE(CFI::GetInstrumentTradeFile("rbZL", periods));
  // The one period is that of the file just written; the served data has at least two for rbZL, as
  // PeriodFilesByProductContractAndAlias checks.
  EXPECT_EQ(periods.size(), 1u);
  // Acts as a new start, so the alias resolved at the end has to come from the files on disk.
  CFI::Reset();
  CFI::WebApiPaths_Init();
  LoadAll();
  EXPECT_EQ(install.read("update/Instrument.json"), contracts);
  EXPECT_EQ(CFI::ToOriginalCode("rbZL"), "rb2505");
}

TEST_F(ContractsServerTest, UpdateTimeListAndMdtool) {
  EXPECT_TRUE(CFI::DownloadUpdateTimeList());
  EXPECT_NE(install.read("update/FileUpdateTime.json").find("RecGoods.ashx"), std::string::npos);

  // The tool runs as its own process and does not see the address set through
  // File_SetBusinessServer, so it gets it from the ini file.
  install.write("config/config.ini",
                "[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(server.port()) + "\n");
  const std::string out = install / "mdtool.out";
  FILE* f = std::fopen(out.c_str(), "w");
  ASSERT_NE(f, nullptr);
  plat::ProcessOptions options;
  options.stdoutFd = fileno(f);
  const auto run =
      plat::StartProcess(suitetest::BuiltProgram("mdtool"), {"--dir", install.path(), "info", "APZL"}, options);
  // Closes this process's handle only; the child keeps writing through its own.
  std::fclose(f);
  ASSERT_TRUE(run.ok());
  // The output is read after the child has ended, so the text is complete.
  EXPECT_EQ(plat::WaitProcess(run.pid), 0);
  const std::string text = install.read("mdtool.out");
  EXPECT_NE(text.find("苹果主连"), std::string::npos) << text;
  EXPECT_NE(text.find("real contract   AP505"), std::string::npos) << text;
}

}  // namespace
