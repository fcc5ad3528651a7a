// The library's CTP gateway with its bank side against simfront with a bank
// account: what is sent when, what reaches the front, and the records of the
// answers.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <mutex>
#include <sstream>

#include "brokerlink/engine/bank_gateway.h"
#include "foundation/log.h"
#include "gateways/factory.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"

namespace brokerlink {
namespace {

const char* const kBankPassword = "Bk-51z!Q";
const char* const kFundPassword = "Fd-22p!K";

// Two accounts for the two tests: u1 has a bank, while u3 has no "banks" entry and so no register
// to answer with. The bank's name stands only in banks.json, not in the account's own entry.
suitetest::SimFront::Options OneBank() {
  suitetest::SimFront::Options o;
  o.files["accounts.json"] = std::string(R"({"accounts":[{"broker":"9999","user":"u1","password":"x",
      "fundPassword":")") + kFundPassword + R"(","name":"模拟客户一","preBalance":100000,"banks":[
      {"bankId":"1","bankBranchId":"0100","bankAccount":"6222020200011112222","brokerBranchId":"01",
       "currency":"CNY","password":")" + kBankPassword + R"(","balance":50000}]},
      {"broker":"9999","user":"u3","password":"x3","name":"模拟客户三","preBalance":1000}]})";
  o.files["banks.json"] = R"({"banks":[{"broker":"9999","bankId":"1","branchId":"0000","name":"工商银行"}]})";
  return o;
}

// Copies of the answers, taken while what they point at is valid.
struct Answers {
  // Guards the vectors between the gateway's callback and the test's reads. Count locks it too, so
  // Count and Wait must not be called while it is held.
  std::mutex lock;
  std::vector<int> types;
  std::vector<BankInfoRecord> infos;
  std::vector<BankResultRecord> transfers;
  std::vector<std::vector<TransferSerialRecord>> serials;

  // The message type alone tells what pData points at, so each cast must stay tied to its type.
  // The records are copied because the pointers are not kept beyond the callback.
  void Take(const TradeRspMsg& m) {
    std::lock_guard guard(lock);
    types.push_back(m.rspMsgType);
    if (m.rspMsgType == MSG_Qry_Contract_Bank) infos.push_back(*static_cast<const BankInfoRecord*>(m.pData));
    if (m.rspMsgType == MSG_Qry_Bank_To_Future || m.rspMsgType == MSG_Qry_Future_To_Bank)
      transfers.push_back(*static_cast<const BankResultRecord*>(m.pData));
    if (m.rspMsgType == MSG_Qry_BF_Record)
      serials.push_back(*static_cast<const std::vector<TransferSerialRecord>*>(m.pData));
  }
  size_t Count(int type) {
    std::lock_guard guard(lock);
    return static_cast<size_t>(std::count(types.begin(), types.end(), type));
  }
  // Counts from the start of the test, not from the call: waiting for a second answer takes n = 2,
  // and an answer that has already come satisfies the wait at once.
  bool Wait(int type, size_t n) {
    return suitetest::WaitUntil([&] { return Count(type) >= n; }, std::chrono::seconds(30));
  }
};

// Logs one user in to the simulated front through a CTP gateway wrapped in the bank gateway. The
// constructor does not wait for the login, so a test first waits for MSG_LOGIN_SUCCESS.
struct Road {
  explicit Road(const std::string& user = "u1", const std::string& password = "x") {
    // Set before the gateway exists, so that its log lines land in the file which the first test
    // searches for passwords.
    File_SetLogFilePath("system/error/formula.txt");
    gateway = std::make_unique<BankTransferGateway>(Gateway_Create(GATEWAY_CTP));
    gateway->SetCallBack([this](const TradeRspMsg* m) {
      if (m) answers.Take(*m);
    });
    TradeLoginInfo login;
    login.strFrontAddress = front.front();
    login.strBrokerId = "9999";
    login.strUserId = user;
    login.strPassword = password;
    gateway->Init(login);
  }
  ~Road() {
    // The gateway goes first, while answers, which its callback writes to, still exists and the
    // log path still points at the test's file.
    gateway.reset();
    File_SetLogFilePath("");
  }
  // Both passwords go into each command, whatever its type, so the log search at the end of the
  // first test covers queries as well as transfers.
  int Send(int type, double amount = 0) const {
    TradeCommand c;
    c.commandType = type;
    c.bank.dTradeAmount = amount;
    c.bank.strBankPassword = kBankPassword;
    c.bank.strPassword = kFundPassword;
    return gateway->SendCommand(c);
  }
  // at() throws when the front has not recorded that many requests, so wait for the request before
  // reading it.
  Json::Value Request(const std::string& name, size_t index) const {
    Json::Value v;
    std::istringstream(front.Requests(name).at(index)) >> v;
    return v;
  }

  // Members are built in this order before the constructor's body runs: the body needs the install
  // folder for the log and the front for its address. Destruction runs the other way round.
  suitetest::TempInstallDir install;
  suitetest::SimFront front{OneBank()};
  Answers answers;
  std::unique_ptr<BankTransferGateway> gateway;
};

// Follows the order the commands need: login, register, contracted bank, transfers, then the
// serial query. Answers are waited for at each step, because the next command depends on what they
// brought.
TEST(BrokerlinkBankAnswers, TransfersWaitForTheBankAndReachTheFront) {
  Road r;
  ASSERT_TRUE(r.answers.Wait(MSG_LOGIN_SUCCESS, 1));
  // Being logged in is not enough: without a register both commands give -1, and the front must
  // have seen neither request.
  EXPECT_EQ(r.Send(COMMAND_REQ_BANK_TO_TUTURE, 100), -1);
  EXPECT_EQ(r.Send(COMMAND_QRY_CONTRACT_BANK), -1);
  EXPECT_TRUE(r.front.Requests("ReqFromBankToFutureByFuture").empty());
  EXPECT_TRUE(r.front.Requests("ReqQryContractBank").empty());

  r.Send(COMMAND_QRY_ACCOUNTREGISTER);
  ASSERT_TRUE(r.answers.Wait(MSG_Qry_Account, 1));
  r.Send(COMMAND_QRY_CONTRACT_BANK);
  ASSERT_TRUE(r.answers.Wait(MSG_Qry_Contract_Bank, 1));
  {
    std::lock_guard guard(r.answers.lock);
    EXPECT_EQ(r.answers.infos[0].strBankId, "1");
    EXPECT_EQ(r.answers.infos[0].strBankName, "工商银行");
    EXPECT_EQ(r.answers.infos[0].strBankAccount, "6222020200011112222");
    EXPECT_EQ(r.answers.infos[0].strCurrencyId, "CNY");
  }

  // Bank to futures: the front gets the register's bank and the trade code.
  EXPECT_NE(r.Send(COMMAND_REQ_BANK_TO_TUTURE, 100), -1);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return r.front.Requests("ReqFromBankToFutureByFuture").size() == 1; },
                                   std::chrono::seconds(30)));
  const Json::Value sent = r.Request("ReqFromBankToFutureByFuture", 0)["f"];
  EXPECT_EQ(sent["TradeCode"].asString(), "202001");
  EXPECT_EQ(sent["BankID"].asString(), "1");
  EXPECT_EQ(sent["BankAccount"].asString(), "6222020200011112222");
  EXPECT_DOUBLE_EQ(sent["TradeAmount"].asDouble(), 100);
  ASSERT_TRUE(r.answers.Wait(MSG_Qry_Bank_To_Future, 1));
  // Its notice says the bank did it.
  ASSERT_TRUE(suitetest::WaitUntil(
      [&] {
        // Locked inside the predicate, so the lock is free between two polls. Held around the
        // whole wait, it would keep the callback from adding the notice waited for.
        std::lock_guard guard(r.answers.lock);
        for (const auto& t : r.answers.transfers)
          if (t.nErrorId == 0 && t.strErrorMsg.empty()) return true;
        return false;
      },
      std::chrono::seconds(30)));

  // Two more transfers: one reply of three records, one message; a second
  // query starts from an empty list.
  r.Send(COMMAND_REQ_BANK_TO_TUTURE, 200);
  r.Send(COMMAND_REQ_FUTURE_TO_BANK, 50);
  // The records of both new transfers must exist before the serial query, or its list could come
  // back short of three.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return r.answers.Count(MSG_Qry_Future_To_Bank) >= 1; },
                                   std::chrono::seconds(30)));
  ASSERT_TRUE(r.answers.Wait(MSG_Qry_Bank_To_Future, 2));
  r.Send(COMMAND_QRY_TRANSFER_SERIAL);
  ASSERT_TRUE(r.answers.Wait(MSG_Qry_BF_Record, 1));
  r.Send(COMMAND_QRY_TRANSFER_SERIAL);
  ASSERT_TRUE(r.answers.Wait(MSG_Qry_BF_Record, 2));
  std::lock_guard guard(r.answers.lock);
  ASSERT_EQ(r.answers.serials.size(), 2u);
  for (const auto& list : r.answers.serials) {
    // Three transfers were made: 100, 200 and 50. If the second query added to the first one's
    // records, its list would hold six.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].strDirection, "银行资金转期货资金");
    EXPECT_EQ(list[1].strDirection, "银行资金转期货资金");
    EXPECT_EQ(list[2].strDirection, "期货资金转银行");
    EXPECT_DOUBLE_EQ(list[2].dAmount, 50);
    EXPECT_EQ(list[0].strBankName, "工商银行");
  }
  // No password reached the gateway's log.
  const std::string log = r.install.read("system/error/formula.txt");
  EXPECT_EQ(log.find(kBankPassword), std::string::npos);
  EXPECT_EQ(log.find(kFundPassword), std::string::npos);
}

// Waiting for MSG_Unbound_Bank first gives the zero count of MSG_Qry_Account its meaning: the
// query has been answered by then. Without a register a transfer gives -1, while the password
// change still gives 1.
TEST(BrokerlinkBankAnswers, AnAccountWithoutABankAnswersNoRegister) {
  Road r("u3", "x3");
  ASSERT_TRUE(r.answers.Wait(MSG_LOGIN_SUCCESS, 1));
  r.Send(COMMAND_QRY_ACCOUNTREGISTER);
  ASSERT_TRUE(r.answers.Wait(MSG_Unbound_Bank, 1));
  EXPECT_EQ(r.answers.Count(MSG_Qry_Account), 0u);
  EXPECT_FALSE(r.gateway->HasRegister());
  EXPECT_EQ(r.Send(COMMAND_REQ_FUTURE_TO_BANK, 10), -1);
  EXPECT_EQ(r.Send(COMMAND_REQ_MODIFY_MPW), 1);
}

}  // namespace
}  // namespace brokerlink
