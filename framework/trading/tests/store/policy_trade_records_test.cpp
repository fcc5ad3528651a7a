// A strategy's fills as the run panel takes them from the record store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trading/trade_env.h"
#include "trading/trade_record.h"

namespace {

// Sets only the fields these tests look at, with the code fixed to rb2505; the direction goes in
// as a plain integer.
TradeFillRecord Fill(int direction, double price, int lots, double time, const std::string& tradeNo) {
  TradeFillRecord r;
  r.strCode = "rb2505";
  r.nDirection = direction;
  r.dTradePrice = price;
  r.nTradedVol = lots;
  r.dTradeTime = time;
  r.strTradeNo = tradeNo;
  return r;
}

}  // namespace

TEST(PolicyTradeRecords, ANewNameGetsAnEmptyListAndAnEntry) {
  const std::string name = "记录_新名字_rb2505_1分钟";
  // The store outlives a single test, so each test uses a strategy name of its own.
  ASSERT_FALSE(Trade_GetTradeRecord().HasPolicy(name));
  // The stale fill makes the empty check below fail if the call returns without touching the list.
  std::vector<TradeFillRecord> out{Fill(3, 1, 1, 1, "stale")};
  EXPECT_TRUE(Trade_GetPolicyTradeRecords(out, name));
  EXPECT_TRUE(out.empty()) << "the list is replaced, not appended to";
  EXPECT_TRUE(Trade_GetTradeRecord().HasPolicy(name));
}

TEST(PolicyTradeRecords, TwoFillsComeBackNewestFirstAsCopies) {
  tradeEnv = ENV_HIS_SIM;  // no record file
  const std::string name = "记录_两笔_rb2505_1分钟";
  Trade_GetTradeRecord().AddRecord(name, Fill(3, 3500, 1, 100, "T1"));
  Trade_GetTradeRecord().AddRecord(name, Fill(4, 3510, 1, 200, "T2"));
  std::vector<TradeFillRecord> out;
  ASSERT_TRUE(Trade_GetPolicyTradeRecords(out, name));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].strTradeNo, "T2");
  EXPECT_EQ(out[0].nDirection, 4);
  EXPECT_EQ(out[1].strTradeNo, "T1");
  // A second strategy's fills stay apart, and the copy is the caller's own.
  out[0].strTradeNo = "changed";
  std::vector<TradeFillRecord> again;
  Trade_GetPolicyTradeRecords(again, name);
  // The stored fill is still T2 although the caller renamed its copy.
  EXPECT_EQ(again[0].strTradeNo, "T2");
  std::vector<TradeFillRecord> other;
  // This name begins with the first one, so a lookup by prefix would wrongly find T1 and T2 here.
  Trade_GetPolicyTradeRecords(other, name + "_其他");
  EXPECT_TRUE(other.empty());
}
