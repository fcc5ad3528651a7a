// The bank-futures transfer without widgets: the amount's range, the checks
// in order, the signed-bank poll, the bank by name, the refresh and the rows.
#include <gtest/gtest.h>

#include "account/transfer_rules.h"

namespace {

struct Recorder {
  std::vector<std::string> calls;
  std::vector<std::vector<SignedBank>> arrivals;  // what arrives at the next polls, one a poll
  std::vector<SignedBank> stored;                  // the store keeps every bank that came
  std::vector<std::string> replies;
  std::vector<BankTransferRecord> records;

  TransferServices Services() {
    TransferServices s;
    s.account = [] { return std::string("8001"); };
    s.qrySignedBanks = [this](const std::string& a) { calls.push_back("banks " + a); };
    s.takeBanks = [this](std::vector<SignedBank>& out) {
      bool fresh = false;
      if (!arrivals.empty()) {
        stored = arrivals.front();
        arrivals.erase(arrivals.begin());
        fresh = !stored.empty();
      }
      out = stored;  // the store copies all it holds; fresh only after an arrival
      return fresh;
    };
    s.qrySerial = [this](const std::string& a, const std::string& b, const std::string& c) {
      calls.push_back("serial " + a + " " + b + " " + c);
    };
    s.serial = [this] { return records; };
    s.qryBankMoney = [this](const std::string& a, const std::string& b, const std::string& bp, const std::string& fp) {
      calls.push_back("money " + a + " " + b + " " + bp + " " + fp);
    };
    s.bankMoneyText = [] { return std::string("52000.00"); };
    s.transferableText = [] { return std::string("1234.50"); };
    s.transfer = [this](bool toFuture, const std::string& a, const std::string& b, const std::string& bp,
                        const std::string& fp, double amount) {
      calls.push_back(std::string(toFuture ? "in " : "out ") + a + " " + b + " " + bp + " " + fp + " " +
                      std::to_string(amount));
    };
    s.takeReply = [this] {
      if (replies.empty()) return std::string();
      std::string r = replies.front();
      replies.erase(replies.begin());
      return r;
    };
    return s;
  }
};

TEST(BankTransfer, TheAmountsRange) {
  EXPECT_DOUBLE_EQ(Transfer_Amount("0.01").value_or(-1), 0.01);
  EXPECT_DOUBLE_EQ(Transfer_Amount("1000000000.00").value_or(-1), 1000000000.0);
  EXPECT_DOUBLE_EQ(Transfer_Amount("100abc").value_or(-1), 100);  // the number at its start
  for (const char* bad : {"0.009", "1000000000.01", "abc", "", "0", "-5"})
    EXPECT_FALSE(Transfer_Amount(bad).has_value()) << bad;
}

TEST(BankTransfer, ChecksInOrderAndWhatEachRequestSends) {
  Recorder r;
  BankTransferModel m(r.Services());
  m.Open();
  EXPECT_EQ(m.Transfer(true, "100", "fpw", "bpw"), "未签约银行");
  // The banks arrive: the first is selected; two of one name → the later.
  r.arrivals.push_back({{"0102", "工商银行"}, {"0103", "建设银行"}, {"0105", "建设银行"}});
  m.PollBanks();
  ASSERT_TRUE(m.Selected().has_value());
  EXPECT_EQ(m.Selected()->id, "0102");
  EXPECT_EQ(m.Transfer(true, "100", "", "bpw"), "请输入资金账号密码");
  EXPECT_EQ(m.Transfer(true, "100", "fpw", ""), "请输入银行密码");
  EXPECT_EQ(m.Transfer(true, "0.009", "fpw", "bpw"), kTransferAmountMessage);
  m.ChooseBank("建设银行");
  EXPECT_EQ(m.Selected()->id, "0105");
  EXPECT_EQ(m.Transfer(true, "0.01", "fpw", "bpw"), "");
  EXPECT_EQ(m.Transfer(false, "2500.5", "fpw", "bpw"), "");
  EXPECT_EQ(m.QueryBankMoney("fpw", "bpw"), "");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"banks 8001", "serial 8001 0105 CNY", "in 8001 0105 bpw fpw 0.010000",
                                               "out 8001 0105 bpw fpw 2500.500000", "money 8001 0105 bpw fpw"}));
  // 期货可转 needs only the first check.
  EXPECT_EQ(m.Check(false, "", ""), "");
  // The refresh: the texts, the reply, and "交易成功" asks for the records.
  r.calls.clear();
  r.replies = {"交易成功", "银行密码错误"};
  auto refresh = m.RefreshTick();
  EXPECT_EQ(refresh.transferable, "1234.50");
  EXPECT_EQ(refresh.bankMoney, "52000.00");
  EXPECT_EQ(refresh.reply.value_or(""), "交易成功");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"serial 8001 0105 CNY"}));
  EXPECT_EQ(m.RefreshTick().reply.value_or(""), "银行密码错误");
  EXPECT_EQ(r.calls.size(), 1u);
  EXPECT_FALSE(m.RefreshTick().reply.has_value());
}

TEST(BankTransfer, TenIdlePollsEndThePollWithTheMessageOnce) {
  Recorder r;
  BankTransferModel m(r.Services());
  int messages = 0, ticks = 0;
  for (; ticks < 20; ++ticks) {
    const auto poll = m.PollBanks();
    messages += poll.message ? 1 : 0;
    if (!poll.polling) break;
  }
  EXPECT_EQ(ticks, 9);  // ticks 0-8 idle, the tenth ends it
  EXPECT_EQ(messages, 1);
  EXPECT_FALSE(m.PollBanks().message.has_value());
  // Banks that came: the poll ends without the message.
  Recorder some;
  some.arrivals.push_back({{"0102", "工商银行"}});
  BankTransferModel n(some.Services());
  n.PollBanks();
  int said = 0;
  for (int i = 0; i < 12; ++i) said += n.PollBanks().message ? 1 : 0;
  EXPECT_EQ(said, 0);
}

TEST(BankTransfer, RecordRows) {
  Recorder r;
  BankTransferRecord rec;
  rec.nSerial = 17;
  rec.strBankId = "0102";
  rec.strBankName = "工商银行";
  rec.strTime = "10:01:02";
  rec.strDirection = "银行转期货";
  rec.dAmount = 100;
  rec.nErrorId = 0;
  rec.strErrorMsg = "交易成功";
  r.records = {rec};
  BankTransferModel m(r.Services());
  const auto rows = m.RecordRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], Transfer_RecordTitles());
  EXPECT_EQ(rows[1], (std::vector<std::string>{"17", "0102", "工商银行", "10:01:02", "银行转期货", "100.00", "0", "交易成功"}));
}

}  // namespace
