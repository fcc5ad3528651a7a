// The bank side of the library's gateway over a recording gateway: what
// the bank commands wait for and carry, and the records of the answers; the
// engine only notes those answers.
#include <cstring>

#include "brokerlink/engine/bank_gateway.h"
#include "ctpapi/trader_fields.h"
#include "engine_fixture.h"
#include "foundation/text.h"

namespace brokerlink {
namespace {

using test::RecordingGateway;

// Copies at most N - 1 bytes and cuts longer text. The closing zero comes from the caller, which
// must pass a zeroed structure, as the {} in Registers and ContractBank does.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::strncpy(field, text.c_str(), N - 1);
}

// Puts the bank gateway between the test and a recording gateway. Send goes down and shows in
// inner->commands; Registers, NoRegister and ContractBank send answers up from inner, which reach
// the callback as the library's records. The tests check results straight after each call, without
// waiting.
struct Bank {
  RecordingGateway* inner = nullptr;
  std::unique_ptr<BankTransferGateway> gateway;
  std::vector<TradeRspMsg> messages;
  std::vector<BankInfoRecord> infos;
  std::vector<BankResultRecord> results;
  std::vector<std::vector<TransferSerialRecord>> serials;

  Bank() {
    auto made = std::make_unique<RecordingGateway>();
    // Taken before the move, as the bank gateway owns the object afterwards; inner is usable only
    // as long as gateway lives.
    inner = made.get();
    gateway = std::make_unique<BankTransferGateway>(std::move(made));
    gateway->SetCallBack([this](const TradeRspMsg* m) {
      messages.push_back(*m);
      if (m->rspMsgType == MSG_Qry_Contract_Bank) infos.push_back(*static_cast<const BankInfoRecord*>(m->pData));
      // These types carry one BankResultRecord each. MSG_Qry_BF_Record is left out because its
      // data is a whole list, cast on its own below.
      if (m->rspMsgType >= MSG_Qry_Bank_Money && m->rspMsgType <= Msg_Req_Modify_Mpw &&
          m->rspMsgType != MSG_Qry_BF_Record)
        results.push_back(*static_cast<const BankResultRecord*>(m->pData));
      if (m->rspMsgType == MSG_Qry_BF_Record)
        serials.push_back(*static_cast<const std::vector<TransferSerialRecord>*>(m->pData));
    });
  }
  int Send(int type) {
    TradeCommand c;
    c.commandType = type;
    c.bank.dTradeAmount = 100;
    return gateway->SendCommand(c);
  }
  // The account is made from the id, so bank "3" gets "622203". The list lives only for this call,
  // so the gateway has to copy what it wants to keep.
  void Registers(const std::vector<std::pair<std::string, std::string>>& banks) {
    std::vector<CThostFtdcAccountregisterField> list;
    for (const auto& [id, currency] : banks) {
      CThostFtdcAccountregisterField r{};
      Put(r.BankID, id);
      Put(r.BankAccount, "62220" + id);
      Put(r.CurrencyID, currency);
      list.push_back(r);
    }
    TradeRspMsg m;
    m.rspMsgType = MSG_Qry_Account;
    m.pData = &list;
    inner->Send(m);
  }
  void NoRegister() const {
    TradeRspMsg m;
    m.rspMsgType = MSG_Unbound_Bank;
    inner->Send(m);
  }
  // Only the id and the name are filled in, so anything else in the resulting record has to come
  // from elsewhere. The name is expected in GBK bytes.
  void ContractBank(const std::string& id, const std::string& gbkName) const {
    CThostFtdcContractBankField b{};
    Put(b.BankID, id);
    Put(b.BankName, gbkName);
    TradeRspMsg m;
    m.rspMsgType = MSG_Qry_Contract_Bank;
    m.pData = &b;
    inner->Send(m);
  }
};

TEST(BrokerlinkBankAnswers, CommandsWaitForTheRegisterAndTheContractedBank) {
  Bank b;
  for (int type : {15, 16, 17, 18}) EXPECT_EQ(b.Send(type), -1) << type;
  EXPECT_EQ(b.Send(14), -1);
  // Gives 1 although nothing reaches the inner gateway, as the next check shows; the return value
  // alone does not prove that a command was passed on.
  EXPECT_EQ(b.Send(21), 1);
  EXPECT_TRUE(b.inner->commands.empty());

  b.Registers({{"1", "CNY"}, {"3", "USD"}});  // the last register is kept
  EXPECT_TRUE(b.gateway->HasRegister());
  EXPECT_EQ(b.Send(18), -1);  // the contracted bank is not known yet
  b.Send(14);
  ASSERT_EQ(b.inner->commands.size(), 1u);
  // Send leaves the bank id empty, so this "3" was filled in by the gateway from the register it
  // kept.
  EXPECT_EQ(b.inner->commands[0].bank.strBankId, "3");
  // The name comes as GBK with a number in brackets; the record must hold it in UTF-8, cut before
  // the bracket.
  b.ContractBank("3", Str_Utf8ToGbk("建设银行") + "(622203)");
  ASSERT_EQ(b.infos.size(), 1u);
  EXPECT_EQ(b.infos[0].strBankId, "3");
  EXPECT_EQ(b.infos[0].strBankName, "建设银行");
  EXPECT_EQ(b.infos[0].strBankAccount, "622203");
  // The contracted bank's answer carried no currency, so USD can only be the one from the
  // register.
  EXPECT_EQ(b.infos[0].strCurrencyId, "USD");

  for (int type : {15, 16, 17, 18, 20, 21}) EXPECT_EQ(b.Send(type), 1) << type;
  // One command from before plus the six just sent. Indices 1 to 4 are types 15 to 18, which must
  // carry the bank id; index 2 is type 16.
  ASSERT_EQ(b.inner->commands.size(), 7u);
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(b.inner->commands[i].bank.strBankId, "3") << i;
  EXPECT_EQ(b.inner->commands[2].bank.strCurrencyId, "USD");  // the records of the register's currency

  // A reply without a register leaves the register as it was.
  b.NoRegister();
  EXPECT_EQ(b.messages.back().rspMsgType, MSG_Unbound_Bank);
  EXPECT_TRUE(b.gateway->HasRegister());
  EXPECT_TRUE(b.gateway->HasContractBank());
  // A reply whose registers all failed clears it, and says nothing.
  const size_t count = b.messages.size();
  b.Registers({});
  EXPECT_FALSE(b.gateway->HasRegister());
  EXPECT_EQ(b.messages.size(), count);
  // Type 17 went through before; with the register gone it is held back again.
  EXPECT_EQ(b.Send(17), -1);
}

// Sends raw answers up through the inner gateway and checks the records made of them. The same
// message is reused for the results, so a field set for one answer stays until it is changed.
TEST(BrokerlinkBankAnswers, AnswersBecomeTheLibrarysRecords) {
  Bank b;
  b.Registers({{"1", "CNY"}});
  b.ContractBank("1", Str_Utf8ToGbk("工商银行") + "(622201)");

  TradeRspMsg m;
  // The balance arrives as text in strMsg and has to come out as the number in dAmount.
  m.rspMsgType = MSG_Qry_Bank_Money;
  m.strMsg = "12345.6789";
  b.inner->Send(m);
  // This text means success and becomes error 0 with an empty message. The next answer also has
  // error number 0 but another text, so it must become -1 with that text kept.
  m.rspMsgType = MSG_Qry_Bank_To_Future;
  m.strMsg = "交易成功";
  b.inner->Send(m);
  m.rspMsgType = MSG_Qry_Future_To_Bank;
  m.strMsg = "CTP:可取资金不足";
  b.inner->Send(m);
  // An answer with the broker's error number keeps it.
  m.strMsg = "CTP:银行账户余额不足";
  m.nErrorId = 1024;
  b.inner->Send(m);
  // Put back to 0, so that the 131 expected below can only come from the PasswordChangeResult in
  // pData.
  m.nErrorId = 0;
  PasswordChangeResult change;
  change.nErrorId = 131;
  change.strErrorMsg = "原密码不对";
  m.rspMsgType = Msg_Req_Modify_Mpw;
  m.pData = &change;
  b.inner->Send(m);
  ASSERT_EQ(b.results.size(), 5u);
  EXPECT_DOUBLE_EQ(b.results[0].dAmount, 12345.6789);
  EXPECT_EQ(b.results[1].nErrorId, 0);
  EXPECT_EQ(b.results[1].strErrorMsg, "");
  EXPECT_EQ(b.results[2].nErrorId, -1);
  EXPECT_EQ(b.results[2].strErrorMsg, "CTP:可取资金不足");
  EXPECT_DOUBLE_EQ(b.results[2].dAmount, 0);
  EXPECT_EQ(b.results[3].nErrorId, 1024);
  EXPECT_EQ(b.results[3].strErrorMsg, "CTP:银行账户余额不足");
  EXPECT_EQ(b.results[4].nErrorId, 131);
  EXPECT_EQ(b.results[4].strErrorMsg, "原密码不对");

  // Covers both directions and an empty one, which must stay empty. Serials run from 1 and amounts
  // from 100, so index 1 has serial 2 and index 2 has amount 300.
  std::vector<BankTransferRecord> list(3);
  const char* directions[3] = {"银行转期货", "期货转银行", ""};
  for (size_t i = 0; i < 3; ++i) {
    list[i].nSerial = static_cast<int>(i) + 1;
    list[i].strBankId = "1";
    list[i].strBankName = "工商银行(622201)";
    list[i].strDirection = directions[i];
    list[i].dAmount = 100.0 * (i + 1);
    list[i].strTime = "10:00:0" + std::to_string(i);
    list[i].strDate = "20250304";
  }
  TradeRspMsg s;
  s.rspMsgType = MSG_Qry_BF_Record;
  s.pData = &list;
  b.inner->Send(s);
  ASSERT_EQ(b.serials.size(), 1u);
  ASSERT_EQ(b.serials[0].size(), 3u);
  EXPECT_EQ(b.serials[0][0].strDirection, "银行资金转期货资金");
  EXPECT_EQ(b.serials[0][1].strDirection, "期货资金转银行");
  EXPECT_EQ(b.serials[0][2].strDirection, "");
  EXPECT_EQ(b.serials[0][1].nPlateSerial, 2);
  EXPECT_EQ(b.serials[0][1].strBankName, "工商银行");
  EXPECT_DOUBLE_EQ(b.serials[0][2].dAmount, 300);
  EXPECT_EQ(b.serials[0][2].strTradeTime, "10:00:02");
  EXPECT_EQ(b.serials[0][2].strTradeDate, "20250304");

  // Other messages pass as they are.
  TradeRspMsg other;
  other.rspMsgType = MSG_ENTRUST;
  other.orderRef = 7;
  b.inner->Send(other);
  EXPECT_EQ(b.messages.back().rspMsgType, MSG_ENTRUST);
  EXPECT_EQ(b.messages.back().orderRef, 7);
}

// The engine passes a bank command on to its gateway; a bank answer raises the refresh flag and
// leaves the login status as it was.
TEST(BrokerlinkBankAnswers, TheEngineOnlyNotesThem) {
  test::EngineFixture f;
  f.LoginReady();
  // The login may have sent commands of its own, so the check counts from here.
  const size_t commands = f.gateway->commands.size();
  TradeCommand c;
  c.commandType = COMMAND_REQ_BANK_TO_TUTURE;
  // Both passwords contain "secret", so one search of the status lines covers the two.
  c.bank.strBankPassword = "bank-secret";
  c.bank.strPassword = "fund-secret";
  EXPECT_EQ(f.engine->SendBankCommand(c), 1);
  ASSERT_EQ(f.gateway->commands.size(), commands + 1);
  EXPECT_EQ(f.gateway->commands.back().commandType, COMMAND_REQ_BANK_TO_TUTURE);
  for (int type = MSG_Unbound_Bank; type <= Msg_Req_Modify_Mpw; ++type) {
    // Called to use up a refresh left over from the login or the previous pass, so that the check
    // below speaks for this message alone.
    f.engine->GetNeedRefresh();
    BankResultRecord result;
    TradeRspMsg m;
    m.rspMsgType = type;
    // Each type gets the same record, even those whose data is a list or another structure
    // elsewhere. That works only while the engine does not read pData by type.
    m.pData = &result;
    f.gateway->Send(m);
    EXPECT_TRUE(f.engine->GetNeedRefresh()) << type;
  }
  EXPECT_EQ(f.engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_READY);
  // The bank passwords reach no status line.
  const std::string status = f.engine->MsgLog().GetAll();
  EXPECT_EQ(status.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace brokerlink
