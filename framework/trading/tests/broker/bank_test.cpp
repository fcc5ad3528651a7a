// The bank answers kept for the transfer window, the bank commands of the
// window functions, and the bank part of the trading call-back.
#include <cstring>

#include "trading/bank.h"
#include "trading_fixture.h"

namespace {

// The braces zero the whole record, so a field not set here reads as an empty string. The texts
// are copied unchecked into the fixed arrays of the CTP struct and must fit them with their
// terminator.
CThostFtdcContractBankField ContractBank(const char* id, const char* name) {
  CThostFtdcContractBankField b{};
  std::strcpy(b.BrokerID, "9999");
  std::strcpy(b.BankID, id);
  std::strcpy(b.BankName, name);
  return b;
}

// The account is the same for each registration, so two of them differ only in bank and currency.
CThostFtdcAccountregisterField Registration(const char* bankId, const char* currency) {
  CThostFtdcAccountregisterField r{};
  std::strcpy(r.BankID, bankId);
  std::strcpy(r.CurrencyID, currency);
  std::strcpy(r.AccountID, "u1");
  return r;
}

// Keeps the order of the input, so a comparison with the result checks the order of the banks as
// well as which ones are there.
std::vector<std::string> Ids(const std::vector<CThostFtdcContractBankField>& banks) {
  std::vector<std::string> ids;
  for (const auto& b : banks) ids.push_back(b.BankID);
  return ids;
}

using Bank = TradingTest;

}  // namespace

TEST(BankClass, ContractBanksAreReportedOnceTheLastHasArrived) {
  BankClass bank;
  bank.SaveBankData(ContractBank("3", "ICBC"), false);
  std::vector<CThostFtdcContractBankField> banks;
  // The result tells whether a completed answer is still unreported, not whether the list was
  // filled: the second call after the last record returns false and yet hands over both banks. The
  // list is therefore cleared before each later call.
  EXPECT_FALSE(bank.GetBankData(banks));  // the answer is still arriving
  bank.SaveBankData(ContractBank("1", "BOC"), true);
  banks.clear();
  EXPECT_TRUE(bank.GetBankData(banks));
  EXPECT_EQ(Ids(banks), (std::vector<std::string>{"1", "3"}));  // in bank-id order
  banks.clear();
  EXPECT_FALSE(bank.GetBankData(banks));  // reported once
  EXPECT_EQ(Ids(banks), (std::vector<std::string>{"1", "3"}));

  // A second record of one bank replaces the first.
  bank.SaveBankData(ContractBank("3", "ICBC(6222)"), true);
  // The new last record makes the list reportable again. Bank 3 keeps its place behind bank 1, so
  // its new name is found at index 1 and the size stays 2.
  banks.clear();
  EXPECT_TRUE(bank.GetBankData(banks));
  ASSERT_EQ(banks.size(), 2u);
  EXPECT_STREQ(banks[1].BankName, "ICBC(6222)");
}

// Taking the text empties it, so a window that polls shows one reply once.
TEST(BankClass, LastReplyTextIsTakenOnce) {
  BankClass bank;
  bank.SetLastRspMsg("交易成功");
  EXPECT_EQ(bank.TakeLastRspMsg(), "交易成功");
  EXPECT_EQ(bank.TakeLastRspMsg(), "");
}

// Two registrations give three queries, not four: bank 1 gets its contract query and then the
// transfer query with its currency CNY, bank 3 only the contract query. The order in the queue is
// part of the expectation.
TEST_F(Bank, RegistrationsAskForEveryContractBankAndTheFirstBanksTransfers) {
  BankClass bank;
  const std::vector<CThostFtdcAccountregisterField> registrations{Registration("1", "CNY"),
                                                                  Registration("3", "USD")};
  TradeRspMsg msg;
  msg.rspMsgType = MSG_Qry_Account;
  msg.strUserId = "u1";
  // The message carries only a pointer, so the list has to outlive the call.
  msg.pData = &registrations;
  ASSERT_TRUE(Bank_HandleReply(bank, trade, msg));
  const auto waiting = trade.GetQryCommands();
  ASSERT_EQ(waiting.size(), 3u);
  const struct {
    int type;
    const char* bankId;
    const char* currency;
  } expected[] = {{COMMAND_QRY_CONTRACT_BANK, "1", ""},
                  {COMMAND_QRY_TRANSFER_SERIAL, "1", "CNY"},
                  {COMMAND_QRY_CONTRACT_BANK, "3", ""}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(waiting[i].commandType, expected[i].type);
    EXPECT_EQ(waiting[i].strAccountId, "u1");
    EXPECT_EQ(waiting[i].bank.strBankId, expected[i].bankId);
    // The currency is filled for the transfer query alone; the contract queries leave it empty,
    // even for bank 3, which is registered in USD.
    EXPECT_EQ(waiting[i].bank.strCurrencyId, expected[i].currency);
  }
}

// Each answer uses either the data pointer or the text: the bank record and the transfer list come
// by pointer, the balance and the transfer result as text.
TEST_F(Bank, AnswersReachTheWindowsStore) {
  BankClass bank;
  const CThostFtdcContractBankField icbc = ContractBank("3", "ICBC");
  const std::vector<BankTransferRecord> transfers(2);
  const struct {
    int type;
    const void* data;
    const char* text;
  } replies[] = {{MSG_Qry_Contract_Bank, &icbc, ""},
                 {MSG_Qry_Bank_Money, nullptr, "12345.6789"},
                 {MSG_Qry_BF_Record, &transfers, ""},
                 {MSG_Qry_Bank_To_Future, nullptr, "交易成功"}};
  for (const auto& r : replies) {
    TradeRspMsg msg;
    msg.rspMsgType = r.type;
    msg.pData = r.data;
    msg.strMsg = r.text;
    // Without the last mark the contract bank would count as still arriving, and GetBankData below
    // would return false.
    msg.bIsLast = true;
    EXPECT_TRUE(Bank_HandleReply(bank, trade, msg));
  }
  std::vector<CThostFtdcContractBankField> banks;
  EXPECT_TRUE(bank.GetBankData(banks));
  EXPECT_EQ(Ids(banks), (std::vector<std::string>{"3"}));
  // The balance stays the text that came in, with its four decimals, and is not rounded to cents.
  EXPECT_EQ(bank.GetBankMoneyText(), "12345.6789");
  std::vector<BankTransferRecord> list;
  bank.GetTransferSerial(list);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(bank.TakeLastRspMsg(), "交易成功");

  TradeRspMsg other;
  // Differs from MSG_Qry_Account above only in its capitals. It is the trading account's answer,
  // so the bank part returns false and leaves it to the caller.
  other.rspMsgType = MSG_QRY_ACCOUNT;
  EXPECT_FALSE(Bank_HandleReply(bank, trade, other));
}

TEST_F(Bank, CommandsCarryTheirBankPartAndPasswordChangesNeedALogin) {
  BankTransferInfo info;
  info.strBankId = "1";
  info.strBankPassword = "bank-pw";
  info.strPassword = "fund-pw";
  info.dTradeAmount = 1000.0;
  EXPECT_TRUE(Bank_PushCommand(trade, COMMAND_REQ_BANK_TO_TUTURE, "u1", info));
  // The command waits in the query queue until a pass sends it. Thirteen passes from 0 to 1200
  // send it exactly once.
  for (now = 0; now <= 1200; now += 100) trade.HandleQryCommand();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command.commandType, COMMAND_REQ_BANK_TO_TUTURE);
  EXPECT_EQ(sent[0].command.strAccountId, "u1");
  EXPECT_EQ(sent[0].command.bank.strBankPassword, "bank-pw");
  EXPECT_EQ(sent[0].command.bank.strPassword, "fund-pw");
  EXPECT_EQ(sent[0].command.bank.dTradeAmount, 1000.0);

  // Straight to the logged-in gateway, not through the queue.
  EXPECT_TRUE(Bank_ModifyPassword(trade, COMMAND_REQ_MODIFY_MPW, "old", "new"));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].command.commandType, COMMAND_REQ_MODIFY_MPW);
  EXPECT_EQ(sent[1].command.bank.strOldPassword, "old");
  EXPECT_EQ(sent[1].command.bank.strNewPassword, "new");

  // The refusal shows in two ways: the call returns false, and the count of sent commands stays at
  // 2.
  gatewayObj->loggedIn = false;
  EXPECT_FALSE(Bank_ModifyPassword(trade, COMMAND_REQ_MODIFY_TPW, "old", "new"));
  EXPECT_EQ(sent.size(), 2u);
}
