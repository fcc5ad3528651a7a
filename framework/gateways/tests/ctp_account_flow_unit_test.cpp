// The private topic's flow of each CTP account: one per account (broker and
// investor of one kind of gateway, in one installation), kept across gateway
// objects with its folder, delivered trades and resume state; never shared
// by another account or by two running connections.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "gateways/ctp/ctp_account_flow.h"
#include "gateways/ctp/ctp_trader_spi.h"
#include "recording_api.h"
#include "testing/suite_test.h"
#include "tradeapi/records.h"

namespace fs = std::filesystem;

namespace {

// A folder of the flow shape: "<install>/system/temp/<digits>/".
bool FlowFolderShape(const suitetest::TempInstallDir& install, const std::string& dir) {
  const std::string base = install.path() + "/system/temp/";
  if (dir.rfind(base, 0) != 0 || dir.size() < base.size() + 2 || dir.back() != '/') return false;
  const std::string name = dir.substr(base.size(), dir.size() - base.size() - 1);
  return name.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

TEST(CtpFlowRules, AnAccountKeepsItsFlowAndNoOtherAccountTakesIt) {
  suitetest::TempInstallDir install;
  std::string folder;
  {
    CTPAccountFlows flows;
    std::shared_ptr<CTPDeliveredTrades> delivered;
    {
      CTPAccountFlows::Lease first = flows.Take("CTPTrader", "9999", "u1");
      ASSERT_TRUE(first);
      EXPECT_TRUE(first.IsAccounts());
      EXPECT_FALSE(first->Resumes());  // nobody logged in with it yet
      folder = first->Folder();
      EXPECT_TRUE(FlowFolderShape(install, folder)) << folder;
      EXPECT_TRUE(fs::is_directory(folder));
      first->SetResumes();
      delivered = first->Delivered();
      delivered->BeginDay("9999|u1", "20250516");
      delivered->Insert("SHFE", "1");
    }
    // Given back, the same account takes up the same flow.
    {
      CTPAccountFlows::Lease again = flows.Take("CTPTrader", "9999", "u1");
      EXPECT_TRUE(again.IsAccounts());
      EXPECT_EQ(again->Folder(), folder);
      EXPECT_TRUE(again->Resumes());
      EXPECT_EQ(again->Delivered(), delivered);
    }
    // Any other account, gateway kind or installation has a fresh flow.
    const struct {
      const char* kind;
      const char* broker;
      const char* investor;
      bool otherInstallation;
    } others[] = {
        {"CTPTrader", "9999", "u2", false},
        {"CTPTrader", "8888", "u1", false},
        {"RongHangTrader", "9999", "u1", false},
        {"CTPTrader", "9999", "u1", true},
    };
    for (const auto& o : others) {
      const std::string what = std::string(o.kind) + "/" + o.broker + "/" + o.investor;
      std::unique_ptr<suitetest::TempInstallDir> elsewhere;
      if (o.otherInstallation) elsewhere = std::make_unique<suitetest::TempInstallDir>();
      CTPAccountFlows::Lease other = flows.Take(o.kind, o.broker, o.investor);
      EXPECT_TRUE(other.IsAccounts()) << what;
      EXPECT_NE(other->Folder(), folder) << what;
      EXPECT_TRUE(FlowFolderShape(elsewhere ? *elsewhere : install, other->Folder())) << what;
      EXPECT_FALSE(other->Resumes()) << what;
      EXPECT_NE(other->Delivered(), delivered) << what;
      EXPECT_EQ(other->Delivered()->Size(), 0u) << what;
    }
    install.write(folder.substr(install.path().size() + 1) + "ctpapi.flow", "{}");
  }
  // The flows go with the process's end (here: their registry), folders and all.
  EXPECT_FALSE(fs::exists(folder));
}

TEST(CtpFlowRules, WhileOneGatewayHoldsTheFlowAnotherHasOneOfItsOwn) {
  suitetest::TempInstallDir install;
  CTPAccountFlows flows;
  CTPAccountFlows::Lease running = flows.Take("CTPTrader", "9999", "u1");
  running->SetResumes();
  const std::string folder = running->Folder();

  CTPAccountFlows::Lease second = flows.Take("CTPTrader", "9999", "u1");
  EXPECT_FALSE(second.IsAccounts());
  EXPECT_NE(second->Folder(), folder);
  EXPECT_TRUE(FlowFolderShape(install, second->Folder()));
  EXPECT_FALSE(second->Resumes());  // as a first start
  EXPECT_NE(second->Delivered(), running->Delivered());
  // Its folder goes with it; the account's stays.
  const std::string own = second->Folder();
  second = {};
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(fs::is_directory(folder));

  // Once the running one gives it back, the account's flow is free again.
  running = {};
  CTPAccountFlows::Lease next = flows.Take("CTPTrader", "9999", "u1");
  EXPECT_TRUE(next.IsAccounts());
  EXPECT_EQ(next->Folder(), folder);
  EXPECT_TRUE(next->Resumes());
}

TEST(CtpFlowRules, AFolderThatIsGoneIsMadeAgainAndStartsQuick) {
  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/formula.txt");
  CTPAccountFlows flows;
  std::string folder;
  std::shared_ptr<CTPDeliveredTrades> delivered;
  {
    CTPAccountFlows::Lease first = flows.Take("CTPTrader", "9999", "u1");
    first->SetResumes();
    folder = first->Folder();
    delivered = first->Delivered();
  }
  fs::remove_all(folder);
  CTPAccountFlows::Lease again = flows.Take("CTPTrader", "9999", "u1");
  EXPECT_TRUE(again.IsAccounts());
  // A new folder (it may take the old name), kept while the old flow goes.
  EXPECT_TRUE(FlowFolderShape(install, again->Folder()));
  EXPECT_TRUE(fs::is_directory(again->Folder()));
  // Where the topic stood went with the folder; what was delivered is still known.
  EXPECT_FALSE(again->Resumes());
  EXPECT_EQ(again->Delivered(), delivered);
  EXPECT_NE(install.read("system/error/formula.txt").find("账户的流目录已不存在"), std::string::npos);
  File_SetLogFilePath("");
}

TEST(CtpFlowRules, OnlyASuccessfulLoginMakesTheFlowResume) {
  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/formula.txt");
  auto flow = std::make_shared<CTPAccountFlow>();
  RecordingApi api;
  std::vector<int> types;
  CTPTraderSpi spi([&](const TradeRspMsg* m) { types.push_back(m->rspMsgType); }, flow);
  spi.SetApi(&api);
  spi.SetLoginValues({"tcp://x", "9999", "u1", "pw", "", "", ""});
  CThostFtdcRspUserLoginField login{};
  std::strcpy(login.TradingDay, "20250516");
  std::strcpy(login.MaxOrderRef, "1");
  login.FrontID = 1;
  login.SessionID = 1;
  CThostFtdcRspInfoField refused{};
  refused.ErrorID = 3;
  spi.OnRspUserLogin(&login, &refused, 1, true);
  EXPECT_EQ(types, std::vector<int>{MSG_LOGIN_FAIL});
  EXPECT_FALSE(flow->Resumes());
  EXPECT_TRUE(api.privateTopic.empty());
  spi.OnRspUserLogin(&login, nullptr, 2, true);
  EXPECT_TRUE(flow->Resumes());
  EXPECT_EQ(api.privateTopic, std::vector<THOST_TE_RESUME_TYPE>{THOST_TERT_RESUME});
  spi.SetApi(nullptr);
  File_SetLogFilePath("");
}
