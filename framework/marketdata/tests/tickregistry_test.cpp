// Tick series references: release, shutdown, and the tick/quote copies.
#include "marketdata/tickregistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "marketdata/dataclass.h"

namespace {
// Stands in for the quote adapter: each unsubscribe call is recorded in unsubscribed, so a test
// can check which contracts were given up and in what order.
struct TickRegistry : ::testing::Test {
  std::vector<std::string> unsubscribed;
  void SetUp() override {
    Data_InitTickRegistry();
    HqBinding b;
    b.subCode = [](const std::string&) { return true; };
    b.unsubCode = [this](const std::string& code) {
      unsubscribed.push_back(code);
      return true;
    };
    Hq_SetBinding(b);
  }
  void TearDown() override {
    // The binding's lambda captures this, so it is removed before the fixture goes away, and
    // before the registry is freed so that freeing cannot call into it.
    Hq_SetBinding({});
    Data_FreeTickRegistry();
  }
};
}  // namespace

TEST_F(TickRegistry, TheLastReleaseOfASeriesGivesUpItsContract) {
  std::string key;
  Tv_FormatTickStoreKey(key, "rb2405", 1, 0);
  EXPECT_EQ(key, "rb2405_1_0");
  Tv_AddTickStoreRef(key);
  Tv_AddTickStoreRef(key);
  EXPECT_TRUE(Data_HasTickCode(key));
  // Two references were added, so this release only takes the count from 2 to 1; the next one
  // reaches 0 and unsubscribes the bare contract code, not the key.
  Data_ReleaseSeries(key);
  EXPECT_TRUE(unsubscribed.empty());
  EXPECT_EQ(Tv_TickStoreRefCount(key), 1);
  Data_ReleaseSeries(key);
  EXPECT_EQ(unsubscribed, (std::vector<std::string>{"rb2405"}));
  EXPECT_TRUE(Data_HasTickCode(key));  // the record stays, emptied
  EXPECT_FALSE(Tv_ReleaseTickStoreRef("cu2405_1_0", "cu2405"));  // unknown key
}

TEST_F(TickRegistry, ShutdownUnsubscribesEveryHeldContractOnce) {
  for (int i = 0; i < 3; ++i) Tv_AddTickStoreRef("rb2405_1_0");
  Tv_AddTickStoreRef("cu2405_1_3");
  Tv_AddTickStoreRef("ag2406_1_0");
  Data_ReleaseSeries("ag2406_1_0");  // given up before the shutdown
  // Forgets the unsubscribe that releasing ag2406 caused, so the list below holds only what the
  // shutdown itself did.
  unsubscribed.clear();
  Data_ReleaseAllSeries();
  // Three references to rb2405 give one unsubscribe. The order is part of the check: cu2405 comes
  // first although rb2405 was added first.
  EXPECT_EQ(unsubscribed, (std::vector<std::string>{"cu2405", "rb2405"}));
  // The shutdown removes the records, while a last Data_ReleaseSeries leaves an emptied one
  // behind.
  EXPECT_FALSE(Data_HasTickCode("rb2405_1_0"));
  // The registry stays usable after the shutdown step.
  Tv_AddTickStoreRef("rb2405_1_0");
  EXPECT_EQ(Tv_TickStoreRefCount("rb2405_1_0"), 1);
}

TEST_F(TickRegistry, WithoutAnAdapterNothingIsCalled) {
  // Replaces the binding from SetUp with one that has no callbacks; the count must still fall to
  // 0.
  Hq_SetBinding({});
  Tv_AddTickStoreRef("rb2405_1_0");
  Data_ReleaseSeries("rb2405_1_0");
  EXPECT_EQ(Tv_TickStoreRefCount("rb2405_1_0"), 0);
  EXPECT_TRUE(unsubscribed.empty());
}

TEST(TickQuoteCopies, ATickSurvivesTheQuoteRecord) {
  TickValue tick{};
  std::strcpy(tick.instrumentCode, "rb2405");
  const double numbers[] = {1709514000, 3500, 3501, 3510, 3490, 1234, 56789, 3500.5, 7, 3501.5, 9};
  // Fills eleven doubles in one copy, which relies on the tick's numeric fields lying next to each
  // other from tradeTime on, in this order. Index 2 is close (3501) and index 6 is interest
  // (56789).
  std::memcpy(&tick.tradeTime, numbers, sizeof numbers);

  QuoteRecord quote = Data_TickToQuote(tick);
  EXPECT_STREQ(quote.instrumentCode, "rb2405");
  EXPECT_EQ(quotefeed::Value(quote.tradeTime), 1709514000);
  EXPECT_EQ(quotefeed::Value(quote.close), 3501);
  EXPECT_EQ(quotefeed::Value(quote.interest), 56789);
  EXPECT_EQ(quotefeed::Value(quote.bidPrice[0]), 3500.5);
  EXPECT_EQ(quotefeed::Value(quote.bidVolume[0]), 7);
  EXPECT_EQ(quotefeed::Value(quote.askPrice[0]), 3501.5);
  EXPECT_EQ(quotefeed::Value(quote.askVolume[0]), 9);
  EXPECT_EQ(quotefeed::Value(quote.bidPrice[1]), 0);  // the other fields are zero
  EXPECT_EQ(quotefeed::Value(quote.askVolume[4]), 0);
  EXPECT_EQ(quote.reserved, 0);
  EXPECT_EQ(quotefeed::Value(quote.preClose), 0);
  EXPECT_EQ(quotefeed::Value(quote.upperLimit), 0);
  EXPECT_EQ(quotefeed::Value(quote.aux2), 0);
  EXPECT_EQ(quotefeed::Value(quote.preInterest), 0);

  TickValue back{};
  // Filled with a nonzero pattern so that a field Data_QuoteToTick fails to write shows up in the
  // comparison below.
  std::memset(static_cast<void*>(&back), 0x5a, sizeof back);
  Data_QuoteToTick(quote, back);
  EXPECT_STREQ(back.instrumentCode, "rb2405");
  // Covers all eleven numbers bit for bit, including those not checked singly above.
  EXPECT_EQ(std::memcmp(&back.tradeTime, numbers, sizeof numbers), 0);
  // A code that fills the quote's whole field (no end) is cut to the tick's room, ended.
  std::memset(quote.instrumentCode, 'a', sizeof quote.instrumentCode);
  Data_QuoteToTick(quote, back);
  EXPECT_EQ(std::string(back.instrumentCode), std::string(sizeof back.instrumentCode - 1, 'a'));
  // And a tick whose code fills its field gives a quote with the code cut to the quote's room, ended.
  std::memset(tick.instrumentCode, 'b', sizeof tick.instrumentCode);
  quote = Data_TickToQuote(tick);
  EXPECT_EQ(std::string(quote.instrumentCode), std::string(sizeof quote.instrumentCode - 1, 'b'));
  // An overlong code must not spill into the exchange code.
  EXPECT_EQ(quote.exchangeCode[0], 0);
}
