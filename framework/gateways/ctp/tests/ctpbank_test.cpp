// The CTP gateway's bank side against simfront: registered banks and
// contract banks, balances, transfers with their request ids, transfer
// serials, password changes, and that no password reaches a file.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "ctp_connection.h"
#include "ctpapi/trader_fields.h"
#include "foundation/text.h"

namespace fs = std::filesystem;

namespace {

// The login, fund and bank passwords all differ, so a failed file search names the one that leaked
// and a request given the wrong one of them can be refused.
const char* const kLoginPassword = "Lg-5t!xQ";
const char* const kFundPassword = "Fd-93x!W";
const char* const kBankPassword = "Bk-77q!E";

// One account with two registered banks, and the broker's contract banks.
suitetest::SimFront::Options Front() {
  suitetest::SimFront::Options o;
  // The constants are spliced into the JSON text unescaped, so a password holding a quote or a
  // backslash would break the document. The two banks differ in account, branch and currency,
  // which lets a test see whose registration a request used.
  o.files["accounts.json"] = std::string(R"({"accounts":[{"broker":"9999","user":"u1","password":")") +
                             kLoginPassword + R"(","fundPassword":")" + kFundPassword + R"(",
      "name":"模拟客户一","preBalance":100000,"banks":[
      {"bankId":"1","bankBranchId":"0100","bankAccount":"6222020200011112222","brokerBranchId":"01",
       "currency":"CNY","password":")" + kBankPassword + R"(","balance":12345.678912},
      {"bankId":"3","bankBranchId":"0300","bankAccount":"6227000011113333","currency":"USD",
       "password":"Bk-33w!R","balance":500}]}]})";
  o.files["banks.json"] = R"({"banks":[{"broker":"9999","bankId":"1","branchId":"0000","name":"工商银行"},
    {"broker":"9999","bankId":"3","branchId":"0000","name":"建设银行"}]})";
  return o;
}

// Copies of what the bank answers point at, taken while they are valid.
struct BankAnswers {
  // Runs inside the message hook. The message type decides what pData is cast to, so each case
  // must name the type the gateway sends with that message; a wrong pairing would read foreign
  // memory.
  void Take(const TradeRspMsg& m) {
    std::lock_guard lock(m_lock);
    switch (m.rspMsgType) {
      case MSG_Qry_Account:
        // This message carries the whole list, so a later answer replaces the earlier one;
        // transfers are handled alike.
        registrations = *static_cast<const std::vector<CThostFtdcAccountregisterField>*>(m.pData);
        break;
      case MSG_Qry_Contract_Bank:
        // One message holds one bank, so the answers are appended.
        contractBanks.push_back(*static_cast<const CThostFtdcContractBankField*>(m.pData));
        break;
      case MSG_Qry_BF_Record:
        transfers = *static_cast<const std::vector<BankTransferRecord>*>(m.pData);
        break;
      case Msg_Req_Modify_Tpw:
      case Msg_Req_Modify_Mpw:
        // Both kinds of password change share one list, in order of arrival; a test tells them
        // apart by index.
        passwordResults.push_back(*static_cast<const PasswordChangeResult*>(m.pData));
        break;
      default:
        break;
    }
  }
  std::mutex m_lock;
  std::vector<CThostFtdcAccountregisterField> registrations;
  std::vector<CThostFtdcContractBankField> contractBanks;
  std::vector<BankTransferRecord> transfers;
  std::vector<PasswordChangeResult> passwordResults;
};

class CtpBank : public ::testing::Test {
 protected:
  CtpBank() : c(Front()) {
    // The hook is in place before SetUp starts the connection, so no answer can slip by before
    // copies are taken.
    c.messages.SetHook([this](const TradeRspMsg& m) { answers.Take(m); });
  }
  void SetUp() override {
    c.Start("u1", kLoginPassword);
    // A fatal failure in SetUp makes googletest skip the test body, so every test here begins
    // logged in.
    ASSERT_TRUE(c.messages.WaitCount(MSG_LOGIN_SUCCESS, 1));
  }
  // Fills only what the caller names and leaves the rest of the command at its defaults. The
  // bank's password comes before the fund password in the arguments, and they go to
  // strBankPassword and strPassword.
  void Send(int type, const std::string& bankId = "", double amount = 0, const std::string& bankPassword = "",
            const std::string& fundPassword = "") {
    TradeCommand cmd;
    cmd.commandType = type;
    cmd.strAccountId = "u1";
    cmd.bank.strBankId = bankId;
    cmd.bank.dTradeAmount = amount;
    cmd.bank.strBankPassword = bankPassword;
    cmd.bank.strPassword = fundPassword;
    // The 1 doesn't prove that a request went out: bank requests without a registration return it
    // too, and send nothing.
    EXPECT_EQ(c.gateway.SendCommand(cmd), 1);
  }
  // Bank commands name a bank by its id alone. Branch, account number and currency come from the
  // registrations this query fetches, so it has to be answered before a transfer or a balance
  // query.
  void Register() {
    Send(COMMAND_QRY_ACCOUNTREGISTER);
    ASSERT_TRUE(c.messages.WaitCount(MSG_Qry_Account, 1));
  }
  // The text of the last message of a type.
  std::string LastText(int type) const {
    // Stays empty when no such message has come; later messages overwrite earlier ones.
    std::string text;
    for (const auto& m : c.messages.All())
      if (m.rspMsgType == type) text = m.strMsg;
    return text;
  }
  int LastErrorId(int type) const {
    // Starting at -1 keeps "no such message" apart from 0, which is success.
    int error = -1;
    for (const auto& m : c.messages.All())
      if (m.rspMsgType == type) error = m.nErrorId;
    return error;
  }
  // The front's log record of the only request of that name.
  Json::Value Request(const std::string& name, std::size_t index = 0) const {
    // With too few records this gives a null value. Its fields read as empty text or 0, so the
    // checks on them fail without an exception, and isNull() serves as a test for "not sent yet".
    const auto lines = c.front.Requests(name);
    return lines.size() > index ? Parse(lines[index]) : Json::Value();
  }

  Connection c;
  BankAnswers answers;
};

// Reads the file as raw bytes in one piece, so a secret is also found in binary data and is never
// cut by a line or buffer end.
bool FileHolds(const fs::path& file, const std::string& secret) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.find(secret) != std::string::npos;
}

}  // namespace

TEST_F(CtpBank, RegisteredBanksAndAContractBankNamedAfterTheAccount) {
  Register();
  ASSERT_EQ(answers.registrations.size(), 2u);
  EXPECT_STREQ(answers.registrations[0].BankID, "1");
  EXPECT_STREQ(answers.registrations[1].BankID, "3");
  EXPECT_STREQ(answers.registrations[1].BankAccount, "6227000011113333");

  // Bank 3 is the second registration. A gateway that simply took the first would show the CNY
  // account here.
  Send(COMMAND_QRY_CONTRACT_BANK, "3");
  ASSERT_TRUE(c.messages.WaitCount(MSG_Qry_Contract_Bank, 1));
  const Json::Value asked = Request("ReqQryContractBank")["f"];
  EXPECT_EQ(asked["BrokerID"].asString(), "9999");
  EXPECT_EQ(asked["BankID"].asString(), "3");
  ASSERT_EQ(answers.contractBanks.size(), 1u);
  // The name comes from banks.json and the number in brackets from the registration. BankBrchID is
  // overwritten as well: banks.json says 0000 for it.
  EXPECT_EQ(Str_ToInternal(answers.contractBanks[0].BankName), "建设银行(6227000011113333)");
  EXPECT_STREQ(answers.contractBanks[0].BankBrchID, "USD");  // the registration's currency
}

TEST_F(CtpBank, TransferTakesTheRegistrationAndTwoRequestIds) {
  Register();
  // The command gives only the bank id, the amount and the passwords; the branch, account and
  // currency checked below must have been looked up in the registration.
  Send(COMMAND_REQ_BANK_TO_TUTURE, "1", 1000.0, kBankPassword, kFundPassword);
  ASSERT_TRUE(c.messages.WaitCount(MSG_Qry_Bank_To_Future, 1));
  EXPECT_EQ(LastText(MSG_Qry_Bank_To_Future), "交易成功");
  EXPECT_EQ(LastErrorId(MSG_Qry_Bank_To_Future), 0);
  const Json::Value r = Request("ReqFromBankToFutureByFuture");
  const Json::Value f = r["f"];
  EXPECT_EQ(f["TradeCode"].asString(), "202001");
  EXPECT_EQ(f["TradeAmount"].asDouble(), 1000.0);
  EXPECT_EQ(f["BankID"].asString(), "1");
  EXPECT_EQ(f["BankBranchID"].asString(), "0100");
  EXPECT_EQ(f["BankAccount"].asString(), "6222020200011112222");
  EXPECT_EQ(f["BrokerBranchID"].asString(), "01");
  EXPECT_EQ(f["AccountID"].asString(), "u1");
  EXPECT_EQ(f["CurrencyID"].asString(), "CNY");
  EXPECT_EQ(f["BrokerID"].asString(), "9999");
  EXPECT_EQ(f["UserID"].asString(), "u1");
  EXPECT_EQ(f["SecuPwdFlag"].asString(), "1");
  EXPECT_EQ(f["BankPassWord"].asString(), "***");  // sent, and masked in the front's log
  EXPECT_EQ(f["Password"].asString(), "***");
  // A transfer uses up two numbers: the first goes into the RequestID field, the second is the id
  // of the call. If the field holds 7, n is 6 and the call has 8.
  const int n = f["RequestID"].asInt() - 1;  // the counter before the transfer
  EXPECT_EQ(r["id"].asInt(), n + 2);

  Send(COMMAND_QRY_CONTRACT_BANK, "1");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !Request("ReqQryContractBank").isNull(); }));
  // The next request gets n + 3, 9 in that example, so the transfer moved the counter by exactly
  // two.
  EXPECT_EQ(Request("ReqQryContractBank")["id"].asInt(), n + 3);

  // The other way, more than the account may withdraw: the broker's text.
  Send(COMMAND_REQ_FUTURE_TO_BANK, "1", 1e9, kBankPassword, kFundPassword);
  ASSERT_TRUE(c.messages.WaitCount(MSG_Qry_Future_To_Bank, 1));
  EXPECT_EQ(LastText(MSG_Qry_Future_To_Bank), "CTP:可取资金不足");
  EXPECT_EQ(LastErrorId(MSG_Qry_Future_To_Bank), 124);  // the front's error number beside its text
  EXPECT_EQ(Request("ReqFromFutureToBankByFuture")["f"]["TradeCode"].asString(), "202002");
}

TEST_F(CtpBank, BalanceComesWithFourDecimalsOrAsTheBanksText) {
  Register();
  Send(COMMAND_QRY_BANK_MONEY, "1", 0, kBankPassword, kFundPassword);
  ASSERT_TRUE(c.messages.WaitCount(MSG_Qry_Bank_Money, 1));
  // The front holds 12345.678912; the text keeps four decimals.
  EXPECT_EQ(LastText(MSG_Qry_Bank_Money), "12345.6789");
  const Json::Value r = Request("ReqQueryBankAccountMoneyByFuture");
  EXPECT_EQ(r["f"]["TradeCode"].asString(), "204002");
  // Unlike a transfer, a balance query puts the same number into the field and the call.
  EXPECT_EQ(r["f"]["RequestID"].asInt(), r["id"].asInt());

  Send(COMMAND_QRY_BANK_MONEY, "1", 0, "wrong", kFundPassword);
  ASSERT_TRUE(c.messages.WaitCount(MSG_UNKNOW_MSG, 1));
  // A refused query is answered with MSG_UNKNOW_MSG and the bank's text, so the count of balance
  // messages stays at the 1 from before.
  EXPECT_EQ(LastText(MSG_UNKNOW_MSG), "CTP:银行密码错误");
  EXPECT_EQ(c.messages.Count(MSG_Qry_Bank_Money), 1u);
}

TEST_F(CtpBank, TransferSerialsShowDirectionAndBankName) {
  Register();
  // The bank's name is fetched before the serials are, since strBankName below must show it with
  // the registered account behind it.
  Send(COMMAND_QRY_CONTRACT_BANK, "1");
  ASSERT_TRUE(c.messages.WaitCount(MSG_Qry_Contract_Bank, 1));
  Send(COMMAND_REQ_BANK_TO_TUTURE, "1", 300.0, kBankPassword, kFundPassword);
  ASSERT_TRUE(c.messages.WaitCount(MSG_Qry_Bank_To_Future, 1));
  // Sent only after the deposit is answered, which fixes the order of the records: index 0 is the
  // 300 in, index 1 the 200 out. The amount is well within the account's 100000, so it isn't
  // refused.
  Send(COMMAND_REQ_FUTURE_TO_BANK, "1", 200.0, kBankPassword, kFundPassword);
  ASSERT_TRUE(c.messages.WaitCount(MSG_Qry_Future_To_Bank, 1));
  Send(COMMAND_QRY_TRANSFER_SERIAL, "1");
  ASSERT_TRUE(c.messages.WaitCount(MSG_Qry_BF_Record, 1));
  ASSERT_EQ(answers.transfers.size(), 2u);
  const BankTransferRecord& in = answers.transfers[0];
  EXPECT_EQ(in.strDirection, "银行转期货");
  EXPECT_EQ(in.strBankName, "工商银行(6222020200011112222)");
  EXPECT_EQ(in.dAmount, 300.0);
  EXPECT_EQ(in.nErrorId, 0);
  EXPECT_EQ(in.strErrorMsg, "交易成功");
  EXPECT_EQ(answers.transfers[1].strDirection, "期货转银行");
  EXPECT_EQ(answers.transfers[1].dAmount, 200.0);
  EXPECT_NE(answers.transfers[0].nSerial, answers.transfers[1].nSerial);
  EXPECT_EQ(Request("ReqQryTransferSerial")["f"]["AccountID"].asString(), "u1");
}

TEST_F(CtpBank, PasswordChangesReportTheirOutcome) {
  Register();  // the capital password change takes the registration's currency
  TradeCommand cmd;
  // No account id is set in this command, yet the request checked at the end carries u1.
  cmd.commandType = COMMAND_REQ_MODIFY_TPW;
  cmd.bank.strOldPassword = kLoginPassword;
  cmd.bank.strNewPassword = "Nw-1login";
  EXPECT_EQ(c.gateway.SendCommand(cmd), 1);
  ASSERT_TRUE(c.messages.WaitCount(Msg_Req_Modify_Tpw, 1));
  EXPECT_EQ(LastText(Msg_Req_Modify_Tpw), "交易密码修改成功!");

  // The same command is reused, with only the type and the two passwords changed.
  cmd.commandType = COMMAND_REQ_MODIFY_MPW;
  cmd.bank.strOldPassword = "not-the-fund-password";
  cmd.bank.strNewPassword = "Nw-2fund";
  EXPECT_EQ(c.gateway.SendCommand(cmd), 1);
  ASSERT_TRUE(c.messages.WaitCount(Msg_Req_Modify_Mpw, 1));
  EXPECT_EQ(LastText(Msg_Req_Modify_Mpw), "CTP:原口令不匹配");
  // The second change was sent after the first was answered, so index 0 is the login password and
  // index 1 the fund password.
  ASSERT_EQ(answers.passwordResults.size(), 2u);
  EXPECT_EQ(answers.passwordResults[0].nErrorId, 0);
  EXPECT_EQ(answers.passwordResults[1].nErrorId, 131);
  const Json::Value f = Request("ReqTradingAccountPasswordUpdate")["f"];
  EXPECT_EQ(f["AccountID"].asString(), "u1");
  EXPECT_EQ(f["CurrencyID"].asString(), "USD");  // of the last registration answered
  EXPECT_EQ(f["OldPassword"].asString(), "***");
}

TEST_F(CtpBank, BankRequestsWithoutARegistrationSendNothing) {
  // Register() is left out on purpose. Each of these commands still returns 1, which Send checks.
  for (const int type : {COMMAND_QRY_BANK_MONEY, COMMAND_REQ_FUTURE_TO_BANK, COMMAND_REQ_BANK_TO_TUTURE})
    Send(type, "1", 100.0, kBankPassword, kFundPassword);
  // A request sent after them has arrived: theirs would have come first.
  Send(COMMAND_QRY_CONTRACT_BANK, "1");
  ASSERT_TRUE(c.messages.WaitCount(MSG_Qry_Contract_Bank, 1));
  for (const char* name : {"ReqQueryBankAccountMoneyByFuture", "ReqFromFutureToBankByFuture",
                           "ReqFromBankToFutureByFuture"})
    EXPECT_TRUE(c.front.Requests(name).empty()) << name;
  // The gateway drops them silently: neither a result nor an error message follows.
  for (const int type : {MSG_UNKNOW_MSG, MSG_Qry_Bank_Money, MSG_Qry_Bank_To_Future, MSG_Qry_Future_To_Bank})
    EXPECT_EQ(c.messages.Count(type), 0u) << type;
}

TEST_F(CtpBank, NoFileHoldsABankOrAccountPassword) {
  Register();
  Send(COMMAND_QRY_BANK_MONEY, "1", 0, kBankPassword, kFundPassword);
  Send(COMMAND_REQ_BANK_TO_TUTURE, "1", 10.0, kBankPassword, kFundPassword);
  ASSERT_TRUE(c.messages.WaitCount(MSG_Qry_Bank_To_Future, 1));
  TradeCommand cmd;
  cmd.commandType = COMMAND_REQ_MODIFY_MPW;
  // The right old password makes this change succeed, so the new password has travelled through
  // gateway and front and is searched for as well.
  cmd.bank.strOldPassword = kFundPassword;
  cmd.bank.strNewPassword = "Nw-3fund!";
  c.gateway.SendCommand(cmd);
  ASSERT_TRUE(c.messages.WaitCount(Msg_Req_Modify_Mpw, 1));
  EXPECT_EQ(LastText(Msg_Req_Modify_Mpw), "资金密码修改成功!");
  // Stopped first, so that the search covers what the gateway writes up to its end.
  c.gateway.Stop();

  // The front's log is added by hand, and the installation folder is walked for the rest.
  std::vector<fs::path> files{c.front.logFile()};
  for (const auto& e : fs::recursive_directory_iterator(c.install.path()))
    if (e.is_regular_file()) files.push_back(e.path());
  // At least one file besides the front's log must exist, or the search would pass with nothing of
  // the gateway's looked at.
  ASSERT_GT(files.size(), 1u);
  for (const auto& file : files)
    for (const std::string secret : {kBankPassword, kFundPassword, kLoginPassword, "Nw-3fund!"})
      EXPECT_FALSE(FileHolds(file, secret)) << file << " holds " << secret;
}
