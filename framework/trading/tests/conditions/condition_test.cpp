// Condition orders: the store and its file, the trigger rule of every kind,
// the condition thread's trading-hours gate, and the road from a live or
// replayed quote through the data step to the broker or the local matcher.
#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/messagelog.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "strategyhost/playbacktick.h"
#include "trading/condition.h"
#include "trading/data_step.h"
#include "trading/trade_sim.h"
#include "trading_fixture.h"

namespace {

constexpr const char* kUser = "c1001";
// The folder in this path repeats kUser's value. SetUp logs in with kUser and the tests read the
// store's file back from here, so the two constants have to change together.
constexpr const char* kFile = "user/c1001/conditionData.config";
// Monday 2024-06-03 10:00:00 in exchange time; the Sunday before at noon.
constexpr double kMonday10 = 1717380000;
// 79200 seconds, or 22 hours, before kMonday10. The trading-hours test moves the clock here to put
// the broker account out of session.
constexpr std::time_t kSundayNoon = 1717300800;

// A quote of rb2505 (bid and ask one below and above the last unless given).
QuoteRecord Q(double last, double bid = 0, double ask = 0, double time = kMonday10, const char* code = "rb2505") {
  // Zero is the marker for "not given", so a quote with a real bid or ask of 0 cannot be built
  // with this helper. Q(3601) carries bid 3600 and ask 3602, and the expected prices of the
  // two-way closes below are worked out from those.
  return MakeQuote(code, time, last, bid != 0 ? bid : last - 1, ask != 0 ? ask : last + 1);
}

// What v1 to v4 mean depends on the kind. A one-way limit has its level in v1; a breakout has its
// two levels in v1 and v2; a two-way close has profit in v1 and stop in v2. A ladder has target,
// current stop, base stop and step in v1 to v4, and a timed order has its send time in v1. The
// price argument is the reference that limit levels are compared with, which is not always the
// price sent.
TradeVar Condition(int kind, int direction, double price, double v1 = 0, double v2 = 0, double v3 = 0,
                   double v4 = 0) {
  TradeVar tv;
  tv.strCode = "rb2505";
  tv.conditionType = kind;
  tv.tradeDirection = direction;
  tv.vol = 1;
  tv.price = price;
  tv.dVar1 = v1;
  tv.dVar2 = v2;
  tv.dVar3 = v3;
  tv.dVar4 = v4;
  tv.drawOrderType = 0;
  return tv;
}

// Splits a file's text at "\n" (the last, empty piece dropped).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p = text.find('\n'); p != std::string::npos; p = text.find('\n', start)) {
    out.push_back(text.substr(start, p - start));
    start = p + 1;
  }
  // Reached with text left over only when the last line has no newline. "a\nb" gives two pieces,
  // "a\n" gives one and an empty text gives none, so the size of the result is the number of lines
  // in the file.
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

// Fields count from 0, and the index may be at most the number of bars in the line. Past the last
// bar, npos + 1 wraps to 0 and the search starts over: for "a|b", index 1 gives "b" but index 2
// gives "a" again. The last field needs no closing bar, because substr stops at the end of the
// string.
std::string Field(const std::string& line, int index) {
  size_t start = 0;
  for (int i = 0; i < index; ++i) start = line.find('|', start) + 1;
  return line.substr(start, line.find('|', start) - start);
}

// Fixture for the condition store, which is one shared object reached through Trade_GetConditions,
// as are its quote queue and the chart-line queue. Orders left by one test would therefore be seen
// by the next, so both SetUp and TearDown empty the store and drain the queue. Where an order ends
// up depends on tradeEnv: broker-account tests look for it in Orders(), simulated ones in matched.
class ConditionTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    CFuturesInstrumentInfo::SetUserId(kUser, "", "1.0", 0, "");
    // A fixed time inside a trading session. The broker account drops queued quotes outside
    // trading hours, so with the real clock the results would depend on when the tests are run.
    Md_SetClock([] { return static_cast<std::time_t>(kMonday10); });
    // The false flag leaves the file alone; only the orders in memory and their quote
    // subscriptions go.
    Store().DelAllCondition(false);
    Drain();
    // Takes the matcher's place and records what would have reached it. The lambda reads
    // matcherAccepts when it is called, so a test can switch to refusing orders at any point after
    // SetUp. An order is recorded before the answer is given, so a refused one is in matched too.
    Trade_SetLocalMatcher([this](TradeVar& order, bool) {
      matched.push_back(order);
      return matcherAccepts;
    });
    Quote("rb2505", 3500, 3499, 3501);
    // Removing orders queues their lines for the chart, and some tests expect an exact size of
    // this queue. Clearing it after the clean-up above lets them count from zero.
    Trade_GetOrderLineQueue().Clear();
    MessagePublicClass_Instance().AddText("-");
  }
  void TearDown() override {
    Store().DelAllCondition(false);
    Drain();
    Md_SetClock(nullptr);
    OrderTest::TearDown();
  }
  static TradeConditionClass& Store() { return Trade_GetConditions(); }
  static void Drain() {
    QuoteRecord q;
    while (Store().ConditionQuoteQueue().Pop(q)) {
    }
  }
  // Registers and returns the reference.
  static std::int32_t Add(TradeVar tv) {
    // AddCondition writes the new reference into the record it is given. Here that is Add's own
    // copy, so the caller's record stays as it was and can be registered again; a test that needs
    // the filled-in record calls the store itself.
    Store().AddCondition(tv);
    return tv.orderRef;
  }
  // Gives a list of records held by value, in the order they were registered; several tests rely
  // on that order when they index it. Changing an element does not change the store: it has to go
  // back through ModifyCondition, which finds the order by its reference.
  static std::vector<TradeVar> All() {
    std::vector<TradeVar> all;
    Store().GetAllConditions(all);
    return all;
  }
  static bool Stored(std::int32_t ref) {
    const auto all = All();
    return std::any_of(all.begin(), all.end(), [&](const TradeVar& r) { return r.orderRef == ref; });
  }
  // Counts the messages that contain the text, not the occurrences within them. Messages pile up
  // during a test, so a test that loops over cases compares the count before and after.
  static int Messages(const std::string& text) {
    int n = 0;
    for (const std::string& m : MessagePublicClass_Instance().CopyMessages())
      if (m.find(text) != std::string::npos) ++n;
    return n;
  }
  static bool Messaged(const std::string& text) { return Messages(text) > 0; }
  // Empties the whole sound queue, even after a match, so a second call sees only what was queued
  // since the first. Two sounds of one action cannot be checked with two calls.
  static bool SoundQueued(const std::string& name) {
    std::string s;
    bool found = false;
    while (Trade_GetSoundPlayer().Queue().TryPop(s)) found = found || s == name;
    return found;
  }
  // The subscription types are a bit mask and only the condition bit is tested, so a contract
  // subscribed for another purpose does not count as watched.
  static bool Watched(const std::string& code) { return (DataClass_Instance().GetSubTypes(code) & SUB_CONDITION) != 0; }
  std::string FileText() const { return install.exists(kFile) ? install.read(kFile) : std::string("<none>"); }

  std::vector<TradeVar> matched;
  bool matcherAccepts = true;
};

// ---- Store ------------------------------------------------------------------------------

TEST_F(ConditionTest, BrokerAccountOrderIsStoredWatchedAndFiled) {
  tradeEnv = ENV_REAL;
  const int countBefore = DataClass_Instance().GetSubCount("rb2505");
  const std::int32_t next = Manager().GetNextOrderRef();
  TradeVar tv = Condition(Oneway_Limit_Kaiping, 3, 3500, 3520);
  tv.strMemo = "突破|买入";
  Store().AddCondition(tv);
  EXPECT_EQ(tv.orderRef, next);
  EXPECT_EQ(Manager().GetNextOrderRef(), next + 1);
  ASSERT_EQ(All().size(), 1u);
  EXPECT_EQ(All()[0].orderRef, next);
  EXPECT_TRUE(Watched("rb2505"));
  // A negative count before is taken as no subscription: with -1 before, the expected count after
  // is 1 and not 0.
  EXPECT_EQ(DataClass_Instance().GetSubCount("rb2505"), std::max(countBefore, 0) + 1) << "subscribed once";

  const std::string text = FileText();
  ASSERT_EQ(Lines(text).size(), 1u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const std::string line = Lines(text)[0];
  // 18 bars separate 19 fields. The memo was given a bar of its own; had it been written unchanged
  // there would be 19 bars, and the fields after the memo would move up by one, so that index 10
  // would no longer hold dVar1.
  EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 18);
  EXPECT_EQ(Field(line, 0), "rb2505");
  EXPECT_EQ(Field(line, 8), "0");
  EXPECT_EQ(Field(line, 9), "突破｜买入") << "a bar inside a text is written full-width, in UTF-8";
  EXPECT_EQ(std::stod(Field(line, 10)), 3520);
}

TEST_F(ConditionTest, OpenWithOwnProfitAndLossSendsAtOnceAndIsNotKept) {
  tradeEnv = ENV_REAL;
  const int countBefore = DataClass_Instance().GetSubCount("rb2505");
  // For this kind the price sent comes from dVar3, here 3490, and not from the 3500 of the price
  // field. The order skips the store altogether, so the subscription count has to stay exactly as
  // it was.
  Add(Condition(Open_Byo_Profit_First, 3, 3500, 0, 0, 3490));
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_DOUBLE_EQ(Orders()[0].price, 3490);
  EXPECT_EQ(Orders()[0].commandType, COMMAND_LONG_BUY);
  EXPECT_TRUE(All().empty());
  EXPECT_EQ(DataClass_Instance().GetSubCount("rb2505"), countBefore) << "nothing waits, nothing is watched";
  const std::string text = FileText();
  EXPECT_TRUE(text == "<none>" || text.empty()) << text;
}

TEST_F(ConditionTest, SimulatedEnvironmentsWatchQuotesButNeverWriteTheFile) {
  // Both simulated accounts go through adding, pausing, modifying, deleting one, deleting by
  // contract and deleting all. On the broker account these steps save the orders, so the file's
  // absence at the end covers them together. The second round also needs the first to have left no
  // subscription behind.
  for (int env : {ENV_REAL_SIM, ENV_HIS_SIM}) {
    tradeEnv = env;
    const std::int32_t a = Add(Condition(Oneway_Limit_Kaiping, 3, 3500, 3520));
    const std::int32_t b = Add(Condition(Oneway_Limit_Kaiping, 1, 3500, 3480));
    EXPECT_TRUE(Watched("rb2505")) << env;
    EXPECT_TRUE(Store().SetConditionEnable(a, 0));
    TradeVar changed = All()[0];
    changed.dVar1 = 3530;
    EXPECT_TRUE(Store().ModifyCondition(changed));
    Store().DelOneCondition(b);
    Store().DelInstrumentAllCondition("rb2505");
    Add(Condition(Oneway_Limit_Kaiping, 3, 3500, 3520));
    // Even the explicit request to save writes nothing in a simulated environment.
    Store().DelAllCondition(true);
    EXPECT_FALSE(install.exists(kFile)) << env;
    EXPECT_FALSE(Watched("rb2505")) << "every release balanced " << env;
  }
}

TEST_F(ConditionTest, PauseKeepsTheOrderAndRewritesTheFile) {
  tradeEnv = ENV_REAL;
  const std::int32_t ref = Add(Condition(Oneway_Limit_Kaiping, 3, 3500, 3520));
  EXPECT_EQ(Field(Lines(FileText())[0], 16), "1");
  EXPECT_TRUE(Store().SetConditionEnable(ref, 0));
  ASSERT_EQ(All().size(), 1u);
  EXPECT_EQ(All()[0].bIsValid, 0);
  EXPECT_EQ(Field(Lines(FileText())[0], 16), "0");
  EXPECT_FALSE(Store().SetConditionEnable(ref + 100, 0));
  TradeVar unknown = All()[0];
  unknown.orderRef = ref + 100;
  EXPECT_FALSE(Store().ModifyCondition(unknown));

  // The chart line's pause is the same.
  EXPECT_TRUE(Store().SetConditionEnable(ref, 1));
  EXPECT_TRUE(Trade_DrawLineEnableOptionVar(ref));
  EXPECT_EQ(Field(Lines(FileText())[0], 16), "0");
}

TEST_F(ConditionTest, DeleteAllWithoutSavingKeepsTheFileForTheNextLogin) {
  tradeEnv = ENV_REAL;
  Add(Condition(Oneway_Limit_Kaiping, 3, 3500, 3520));
  TradeVar second = Condition(Twoway_Limit_Profit, 4, 3500, 3600, 3400);
  second.strCode = "m2509";
  Add(second);
  const std::string before = FileText();
  // Without the save flag the orders leave memory, the chart and the quote subscriptions, while
  // the file keeps its two lines for the read below.
  Store().DelAllCondition(false);
  EXPECT_TRUE(All().empty());
  EXPECT_FALSE(Watched("rb2505"));
  EXPECT_FALSE(Watched("m2509"));
  EXPECT_EQ(FileText(), before);
  EXPECT_EQ(Trade_GetOrderLineQueue().Size(), 2u) << "both lines go from the chart";

  const std::int32_t next = Manager().GetNextOrderRef();
  Store().ReadConditionFromFile();
  const auto all = All();
  ASSERT_EQ(all.size(), 2u);
  // References are given out anew when the file is read, in file order, starting at the manager's
  // next number. One remembered from before the orders were cleared no longer finds its order.
  EXPECT_EQ(all[0].orderRef, next);
  EXPECT_EQ(all[1].orderRef, next + 1);
  EXPECT_EQ(all[0].strCode, "rb2505");
  EXPECT_EQ(all[1].strCode, "m2509");
  EXPECT_EQ(all[1].conditionType, Twoway_Limit_Profit);
  EXPECT_TRUE(Watched("rb2505"));
  EXPECT_TRUE(Watched("m2509"));
  EXPECT_EQ(FileText(), before) << "reading does not rewrite";
  EXPECT_EQ(Trade_MarkAllConditionLines(), 2);

  // Saving with the flag empties the file.
  Store().DelAllCondition(true);
  EXPECT_EQ(FileText(), "");
}

TEST_F(ConditionTest, FileOfThreeLinesGivesThreeOrdersGbkLinesIncluded) {
  tradeEnv = ENV_REAL;
  const std::string utf8 = "rb2505|螺纹钢|3|1|3500|0|0|2|0|手动|3520|0|0|0|||1|1717380000|0";
  const std::string gbk = Str_Utf8ToGbk("m2509|豆粕2509|1|2|3000|2|0|2|4|止盈|2900|3100|0|0|||0|1717380000|1");
  // The encoding is settled line by line: a GBK line stands between two UTF-8 ones and all three
  // are read correctly. The first and third lines are identical and still give two separate
  // orders, so the reader does not merge duplicates.
  install.write(kFile, utf8 + "\n" + gbk + "\n" + utf8 + "\n");
  const std::int32_t next = Manager().GetNextOrderRef();
  Store().ReadConditionFromFile();
  const auto all = All();
  ASSERT_EQ(all.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(all[static_cast<size_t>(i)].orderRef, next + i);
  EXPECT_EQ(all[1].strCodeChName, "豆粕2509");
  EXPECT_EQ(all[1].strMemo, "止盈");
  EXPECT_EQ(all[1].bIsValid, 0);
  EXPECT_DOUBLE_EQ(all[1].dVar2, 3100);
  EXPECT_DOUBLE_EQ(all[1].dAddPriceValue, 2) << "the chase of 2 ticks of 1 is restored as a distance";
  EXPECT_EQ(all[0].strCodeChName, "螺纹钢");

  // A later save writes UTF-8.
  Store().SetConditionEnable(all[1].orderRef, 1);
  EXPECT_EQ(Field(Lines(FileText())[1], 1), "豆粕2509");
}

TEST_F(ConditionTest, UnreadableLinesAreSkippedAndTheFileKeptAside) {
  tradeEnv = ENV_REAL;
  const std::string good = "rb2505|螺纹钢|3|1|3500|0|0|2|0|手动|3520|0|0|0|||1|1717380000|0";
  const std::string text = good + "\nnot an order\n" + good + "\n";
  install.write(kFile, text);
  Store().ReadConditionFromFile();
  EXPECT_EQ(All().size(), 2u);
  EXPECT_TRUE(Messaged("1行无法读取"));
  ASSERT_TRUE(install.exists(std::string(kFile) + ".bad"));
  // The side file holds the complete text, good lines included, and not just the line that failed.
  // A later save writes the main file from the orders in memory, which would lose the unreadable
  // line.
  EXPECT_EQ(install.read(std::string(kFile) + ".bad"), text);
}

TEST_F(ConditionTest, DeletingAnUnknownReferenceChangesNothing) {
  tradeEnv = ENV_REAL;
  const std::int32_t ref = Add(Condition(Oneway_Limit_Kaiping, 3, 3500, 3520));
  const std::string before = FileText();
  const TradeVar none = Store().DelOneCondition(ref + 100);
  // "Not found" comes back as a record whose orderRef is -1, so a caller has to look at that field
  // before using the rest.
  EXPECT_EQ(none.orderRef, -1);
  EXPECT_EQ(none.conditionType, 14);
  EXPECT_EQ(FileText(), before);
  EXPECT_EQ(All().size(), 1u);

  // Deleting a known one rewrites the file and queues its line for the chart twice
  // (the store's removal and the chart helper's).
  Trade_GetOrderLineQueue().Clear();
  // The -1 here goes with a successful removal: the file is empty and the subscription released
  // afterwards. It cannot be read as a sign of failure.
  EXPECT_EQ(Trade_DelOneCondition(ref), -1);
  EXPECT_EQ(FileText(), "");
  EXPECT_EQ(Trade_GetOrderLineQueue().Size(), 2u);
  EXPECT_FALSE(Watched("rb2505"));
}

TEST_F(ConditionTest, ChangingTheContractMovesTheSubscription) {
  tradeEnv = ENV_REAL_SIM;
  const std::int32_t ref = Add(Condition(Oneway_Limit_Kaiping, 3, 3500, 3520));
  TradeVar changed = All()[0];
  changed.strCode = "m2509";
  EXPECT_TRUE(Store().ModifyCondition(changed));
  EXPECT_FALSE(Watched("rb2505"));
  EXPECT_TRUE(Watched("m2509"));
  // The order keeps its reference when its contract changes. The delete below must then release
  // m2509, the contract it has now, and not the one it was registered with.
  EXPECT_EQ(All()[0].orderRef, ref);
  EXPECT_EQ(All()[0].strCode, "m2509");
  Store().DelOneCondition(ref);
  EXPECT_FALSE(Watched("m2509"));
}

TEST_F(ConditionTest, ContractDeleteTakesOnlyThatContract) {
  tradeEnv = ENV_REAL;
  Add(Condition(Oneway_Limit_Kaiping, 3, 3500, 3520));
  TradeVar other = Condition(Oneway_Limit_Kaiping, 3, 3000, 3020);
  other.strCode = "m2509";
  const std::int32_t keep = Add(other);
  Add(Condition(Oneway_Limit_Kaiping, 1, 3500, 3480));
  Trade_DelInstrumentAllCondition("rb2505");
  ASSERT_EQ(All().size(), 1u);
  EXPECT_EQ(All()[0].orderRef, keep);
  ASSERT_EQ(Lines(FileText()).size(), 1u);
  EXPECT_EQ(Field(Lines(FileText())[0], 0), "m2509");
}

TEST_F(ConditionTest, OrderEntryRegistersConditionOrders) {
  tradeEnv = ENV_REAL_SIM;
  TradeVar tv = Condition(Oneway_Limit_Kaiping, 3, 3500, 3520);
  EXPECT_EQ(TradeConditionOrder(tv), 14);
  // Order entry takes the record by reference and leaves the new reference in it. Condition() sets
  // neither the contract's name nor the quote time, so both were filled in on the way to the
  // store. The current price of 3500 has not reached 3520, so nothing is sent yet.
  EXPECT_TRUE(Stored(tv.orderRef));
  EXPECT_EQ(All()[0].strCodeChName, "螺纹钢2505");
  EXPECT_DOUBLE_EQ(All()[0].dQuoteTime, 1717380000);
  EXPECT_TRUE(SoundQueued("挂单声音"));
  EXPECT_TRUE(bRefreshTradeList);
  EXPECT_TRUE(matched.empty());
}

// ---- Triggers ---------------------------------------------------------------------------

// One quote of a sequence: its last price and whether an order goes out, at what price.
struct Step {
  double last;
  bool fires;
  // Read only when fires is true; the other steps carry 0 as a filler.
  double sentPrice;
};

// Tests the trigger rules by calling HandleTick directly on the test's own thread, which goes
// round the quote queue and the trading-hours gate. HandleTick returns true when a quote made an
// order act, which includes a ladder only moving its stop. In the simulated environment set here,
// the orders sent arrive in matched.
class ConditionTriggers : public ConditionTest {
 protected:
  void SetUp() override {
    ConditionTest::SetUp();
    tradeEnv = ENV_REAL_SIM;
    // Closing orders need held lots.
    Hold({Record("rb2505", true, 0, 5), Record("rb2505", false, 0, 5)});
  }
  // Runs the quotes of `steps` against a fresh order; each step checks
  // whether it sent an order and its price, and whether the order is gone.
  void Run(const char* what, const TradeVar& order, const std::vector<Step>& steps) {
    const std::int32_t ref = Add(order);
    for (const Step& s : steps) {
      // Cleared before each quote, so the size checked below belongs to this quote alone.
      matched.clear();
      Store().HandleTick(Q(s.last));
      ASSERT_EQ(matched.size(), s.fires ? 1u : 0u) << what << " at " << s.last;
      if (s.fires) {
        EXPECT_DOUBLE_EQ(matched[0].price, s.sentPrice) << what << " at " << s.last;
        EXPECT_FALSE(Stored(ref)) << what << ": a fired order is removed";
        // Steps listed after the one that fires are never run, so a firing step has to be the last
        // of its sequence.
        return;
      }
      EXPECT_TRUE(Stored(ref)) << what;
    }
    // An order that never fired is still registered; left there, it would react to the quotes of
    // the next Run and spoil its counts.
    Store().DelOneCondition(ref);
  }
};

// The reference price decides which way a level is watched. 3520 is above 3500, so the order waits
// for a last price of 3520 or more; 3480 is below, so it waits for 3480 or less. The price sent is
// the level even when the quote jumps past it: a last price of 3530 still sends 3520.
TEST_F(ConditionTriggers, LimitOrdersFireWhenTheLevelIsReachedFromTheReferenceSide) {
  Run("level above: 3510 nothing, 3520 fires at the level", Condition(Oneway_Limit_Kaiping, 3, 3500, 3520),
      {{3510, false, 0}, {3519.99, false, 0}, {3520, true, 3520}});
  Run("level above, gap past it fires at the level", Condition(Oneway_Limit_Kaiping, 3, 3500, 3520),
      {{3530, true, 3520}});
  Run("level below: 3481 nothing, 3480 fires", Condition(Oneway_Limit_Kaiping, 1, 3500, 3480),
      {{3481, false, 0}, {3490, false, 0}, {3480, true, 3480}});
  Run("level below: 3470 fires at the level", Condition(Oneway_Limit_Kaiping, 1, 3500, 3480), {{3470, true, 3480}});
  Run("level at the reference counts as below", Condition(Oneway_Limit_Kaiping, 1, 3500, 3500),
      {{3501, false, 0}, {3500, true, 3500}});
  Run("reversal", Condition(Oneway_Limit_FanShou, 4, 3500, 3520), {{3519, false, 0}, {3521, true, 3520}});
}

TEST_F(ConditionTriggers, ReversalConditionSendsAReversalOrder) {
  Add(Condition(Oneway_Limit_FanShou, 4, 3500, 3520));
  Add(Condition(Oneway_Limit_Kaiping, 4, 3500, 3520));
  // One quote fires both orders, in the order they were registered. The condition kind is replaced
  // by an ordinary order kind before the matcher sees it, and this is where a reversal is kept
  // apart from a plain order.
  EXPECT_TRUE(Store().HandleTick(Q(3520)));
  ASSERT_EQ(matched.size(), 2u);
  EXPECT_EQ(matched[0].conditionType, FanShou_Order);
  EXPECT_EQ(matched[1].conditionType, Normal_Order);
  EXPECT_TRUE(All().empty());
}

TEST_F(ConditionTriggers, BreakoutsOpenOnTheSideTheyWatch) {
  const struct {
    const char* what;
    int kind;
    double v1, v2;
    double last;
    int direction;  // 0: nothing sent
    double sentPrice;
  } cases[] = {
      {"with the trend, only the short side watched: 3460 nothing", Pao_Breakout_Open, 0, 3450, 3460, 0, 0},
      {"with the trend, only the short side watched: 3450 opens short", Pao_Breakout_Open, 0, 3450, 3450, 1, 3450},
      {"with the trend, only the short side watched: a rise opens nothing", Pao_Breakout_Open, 0, 3450, 3600, 0, 0},
      {"with the trend: up through the long level opens long", Pao_Breakout_Open, 3520, 3450, 3520, 3, 3520},
      {"against the trend: up through the first level opens short", Break_Reverse_Position, 3520, 3450, 3525, 1,
       3520},
      {"against the trend: down through the second opens long", Break_Reverse_Position, 3520, 3450, 3440, 3, 3450},
      {"against the trend: between the levels nothing", Break_Reverse_Position, 3520, 3450, 3500, 0, 0},
  };
  for (const auto& c : cases) {
    matched.clear();
    // Direction 3 is passed for all the cases, yet some of them expect 1: the kind and the level
    // that was met decide the side. A level of 0 is not watched, which is why the rise to 3600
    // opens nothing when v1 is 0.
    const std::int32_t ref = Add(Condition(c.kind, 3, 3500, c.v1, c.v2));
    Store().HandleTick(Q(c.last));
    if (c.direction == 0) {
      EXPECT_TRUE(matched.empty()) << c.what;
    } else {
      ASSERT_EQ(matched.size(), 1u) << c.what;
      EXPECT_EQ(matched[0].tradeDirection, c.direction) << c.what;
      EXPECT_DOUBLE_EQ(matched[0].price, c.sentPrice) << c.what;
    }
    // After a case that fired, this finds nothing and changes nothing. After one that did not, it
    // keeps the order from meeting the next case's quote.
    Store().DelOneCondition(ref);
  }
  // Both sides met on one quote (levels set on either side of a zero
  // reference): the second level wins.
  matched.clear();
  Add(Condition(Pao_Breakout_Open, 3, 0, 3520, 3510));
  // 3530 is past 3520 and past 3510 as well, but a single order goes out: a short at 3510.
  Store().HandleTick(Q(3530));
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_EQ(matched[0].tradeDirection, 1);
  EXPECT_DOUBLE_EQ(matched[0].price, 3510);
}

TEST_F(ConditionTriggers, TwoWayProfitAndLossWithAChaseBand) {
  // Chase of 2 ticks of 1: band 2; order entry then takes the 2 ticks off a
  // sell's price (and adds them to a buy's).
  auto order = [](int direction, double profit, double stop, int chase) {
    TradeVar tv = Condition(Twoway_Limit_Profit, direction, 3500, profit, stop);
    tv.addPrice = chase;
    return tv;
  };
  // The sent price is the bid (Q's bid is last - 1) for a long close, the ask
  // (last + 1) for a short close, then the chase.
  Run("long: 3599 nothing, 3601 takes profit at the bid", order(4, 3600, 3400, 2),
      {{3599, false, 0}, {3601, true, 3600 - 2}});
  // The band takes in its edge: 3602 still fires, 3603 does not. A quote past the band leaves the
  // order waiting, so it can fire once the price comes back. With a chase of 0 no band is applied,
  // and even 3650 fires.
  Run("long: a gap to 3603 or 3605 is past the band", order(4, 3600, 3400, 2),
      {{3603, false, 0}, {3605, false, 0}, {3602, true, 3601 - 2}});
  Run("long: 3399 stops at the bid", order(4, 3600, 3400, 2), {{3401, false, 0}, {3399, true, 3398 - 2}});
  Run("long: a gap to 3397 is past the band", order(4, 3600, 3400, 2), {{3397, false, 0}});
  Run("long without chase: any gap fires", order(4, 3600, 3400, 0), {{3650, true, 3649}});
  Run("short: 3399 takes profit at the ask", order(2, 3400, 3600, 2), {{3401, false, 0}, {3399, true, 3400 + 2}});
  Run("short: 3601 stops at the ask", order(2, 3400, 3600, 2), {{3599, false, 0}, {3601, true, 3602 + 2}});
  Run("short: a gap to 3605 is past the band", order(2, 3400, 3600, 2), {{3605, false, 0}});
  Run("a zero stop is not watched", order(4, 3600, 0, 0), {{1, false, 0}, {3600, true, 3599}});
  Run("a negative level is not watched", order(4, -5, 3400, 0), {{3500, false, 0}, {3400, true, 3399}});
  // Direction 3 opens a position, and a profit or stop level has nothing to close there. The order
  // stays registered although both levels are passed.
  Run("opening direction never fires", order(3, 3600, 3400, 2), {{3601, false, 0}, {3399, false, 0}, {3605, false, 0}});
  // The second leg of an opening with its own profit and loss sends at the last price.
  Run("second leg: long close at the last price",
      Condition(Open_Byo_Profit_Second, 4, 3500, 3600, 3400), {{3500, false, 0}, {3601, true, 3601}});
  // Unlike the two-way close above, which ignores -5, this kind leaves out only a level of exactly
  // 0. Any ordinary price is above -5, so the first quote takes the profit.
  Run("second leg: any non-zero level is watched, a negative one too",
      Condition(Open_Byo_Profit_Second, 4, 3500, -5, 3400), {{3500, true, 3500}});
}

TEST_F(ConditionTriggers, LadderStopClimbsThenClosesOnceAtTheLastPrice) {
  // Long opened at 3500, target 3600, base and current stop 3480, step 10.
  const std::int32_t ref = Add(Condition(Rundle_Auto_Profit, 4, 3500, 3600, 3480, 3480, 10));
  const struct {
    double last;
    bool result;
    double stop;
  } steps[] = {
      {3509, false, 3480},  // less than a step
      {3525, true, 3500},   // 2 steps
      {3520, false, 3500},  // 2 steps again: the stop does not move
      {3531, true, 3510},   // 3 steps
      {3515, false, 3510},  // above the stop
  };
  for (const auto& s : steps) {
    // True here means that the stop moved, not that an order was sent: matched is still empty
    // after all five quotes.
    EXPECT_EQ(Store().HandleTick(Q(s.last)), s.result) << s.last;
    ASSERT_TRUE(Stored(ref));
    EXPECT_DOUBLE_EQ(All()[0].dVar2, s.stop) << s.last;
  }
  EXPECT_TRUE(matched.empty());
  EXPECT_TRUE(Store().HandleTick(Q(3509)));
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_DOUBLE_EQ(matched[0].price, 3509);
  EXPECT_EQ(matched[0].tradeDirection, 4);
  EXPECT_FALSE(Stored(ref)) << "the ladder goes once its close was sent";
  Store().HandleTick(Q(3505));
  EXPECT_EQ(matched.size(), 1u) << "no second close";

  // A short ladder steps its stop down.
  Add(Condition(Rundle_Auto_Profit, 2, 3500, 3400, 3520, 3520, 10));
  // The short side mirrors this: 3475 is 25 below the opening price, 2 whole steps, so the stop
  // comes down from 3520 to 3500. The later quote of 3501 is above it and closes at that last
  // price.
  EXPECT_TRUE(Store().HandleTick(Q(3475)));
  EXPECT_DOUBLE_EQ(All()[0].dVar2, 3500);
  matched.clear();
  Store().HandleTick(Q(3501));
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_DOUBLE_EQ(matched[0].price, 3501);
}

TEST_F(ConditionTriggers, TimedOrdersFireWithinFiveSecondsAndExpireAfter) {
  const double t0 = kMonday10;  // 10:00:00
  for (int kind : {Destine_Time_Send, Silent_Time_Send}) {
    const struct {
      double offset;
      int sent;   // orders sent
      bool kept;  // still registered
    } cases[] = {{-1, 0, true}, {0, 1, false}, {0.9, 1, false}, {5, 1, false}, {5.9, 1, false}, {6, 0, false}};
    for (const auto& c : cases) {
      matched.clear();
      const int told = Messages("已过发送时间");
      TradeVar tv = Condition(kind, 3, 3500, t0);
      const std::int32_t ref = Add(tv);
      // The time that counts is the quote's own: the clock stays at kMonday10 through all the
      // cases.
      Store().HandleTick(Q(3500, 0, 0, t0 + c.offset));
      EXPECT_EQ(static_cast<int>(matched.size()), c.sent) << kind << " " << c.offset;
      if (c.sent) {
        EXPECT_DOUBLE_EQ(matched[0].price, 3500) << "at the last price";
      }
      EXPECT_EQ(Stored(ref), c.kept) << kind << " " << c.offset;
      EXPECT_EQ(Messages("已过发送时间") - told, c.offset >= 6 ? 1 : 0) << kind << " " << c.offset;
      Store().DelOneCondition(ref);
    }
  }
}

TEST_F(ConditionTriggers, PausedOrdersNeverFire) {
  const TradeVar orders[] = {
      Condition(Oneway_Limit_Kaiping, 3, 3500, 3520),
      Condition(Pao_Breakout_Open, 3, 3500, 3520, 0),
      Condition(Twoway_Limit_Profit, 4, 3500, 3520, 3400),
      Condition(Rundle_Auto_Profit, 4, 3500, 3520, 3480, 3480, 10),
      Condition(Destine_Time_Send, 3, 3500, kMonday10),
      Condition(Open_Byo_Profit_Second, 4, 3500, 3520, 3400),
  };
  for (TradeVar tv : orders) {
    tv.bIsValid = 0;
    Add(tv);
  }
  // 3530 at kMonday10 is past the 3520 levels, matches the timed order's moment and is worth 3
  // ladder steps. Enabled, each of these orders would act on it, so false shows that all six kinds
  // check the pause.
  EXPECT_FALSE(Store().HandleTick(Q(3530)));
  EXPECT_TRUE(matched.empty());
  EXPECT_EQ(All().size(), std::size(orders));
  EXPECT_DOUBLE_EQ(All()[3].dVar2, 3480) << "a paused ladder keeps its stop";
}

TEST_F(ConditionTriggers, OrdersOfOtherContractsAreNotTested) {
  Add(Condition(Oneway_Limit_Kaiping, 3, 3500, 3520));
  EXPECT_FALSE(Store().HandleTick(Q(3530, 0, 0, kMonday10, "rb2510")));
  EXPECT_TRUE(matched.empty());
}

TEST_F(ConditionTriggers, WarningOnlyOrderWarnsAndGoes) {
  // A warning sound left over from earlier would make the check below pass without this order.
  Trade_GetSoundPlayer().Queue().Clear();
  const std::int32_t ref = Add(Condition(Oneway_Limit_Kaiping, SIGNAL_WARNING, 3500, 3520));
  EXPECT_TRUE(Store().HandleTick(Q(3520)));
  EXPECT_TRUE(SoundQueued("警告"));
  EXPECT_TRUE(matched.empty());
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(Stored(ref));
}

TEST_F(ConditionTriggers, RefusedOrderStaysPausedAndTheUserIsTold) {
  const std::int32_t ref = Add(Condition(Oneway_Limit_Kaiping, 3, 3500, 3520));
  matcherAccepts = false;
  EXPECT_TRUE(Store().HandleTick(Q(3520)));
  // The one entry is the refused order itself, recorded before the refusal. Pausing it matters
  // because the level stays reached: an enabled order would be sent again with each following
  // quote.
  EXPECT_EQ(matched.size(), 1u);
  ASSERT_TRUE(Stored(ref));
  EXPECT_EQ(All()[0].bIsValid, 0);
  EXPECT_TRUE(Messaged("下单被拒绝"));
  // Paused: the next quote sends nothing.
  Store().HandleTick(Q(3525));
  EXPECT_EQ(matched.size(), 1u);
}

TEST_F(ConditionTriggers, BrokerAccountDropsQuotesOutsideTradingHours) {
  tradeEnv = ENV_REAL;
  const std::int32_t ref = Add(Condition(Oneway_Limit_Kaiping, 3, 3500, 3520));
  Md_SetClock([] { return kSundayNoon; });
  // The gate sits in HandleConditionQueue and not in HandleTick, so this test has to go through
  // the queue. Out of session the quote is taken off the queue and thrown away, so it cannot fire
  // the order later when trading starts.
  Store().ConditionQuoteQueue().Push(Q(3520));
  Store().HandleConditionQueue();
  EXPECT_EQ(Store().ConditionQuoteQueue().Size(), 0u);
  EXPECT_TRUE(Orders().empty());
  EXPECT_TRUE(Stored(ref));

  // The simulated account tests quotes at any hour.
  tradeEnv = ENV_REAL_SIM;
  Store().ConditionQuoteQueue().Push(Q(3520));
  Store().HandleConditionQueue();
  EXPECT_EQ(matched.size(), 1u);
  EXPECT_FALSE(Stored(ref));

  // In session the broker account sends.
  tradeEnv = ENV_REAL;
  Md_SetClock([] { return static_cast<std::time_t>(kMonday10); });
  Add(Condition(Oneway_Limit_Kaiping, 3, 3500, 3520));
  Store().ConditionQuoteQueue().Push(Q(3520));
  Store().HandleConditionQueue();
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_DOUBLE_EQ(Orders()[0].price, 3520);
}

TEST_F(ConditionTriggers, MovedLadderStopAndPauseReachTheFile) {
  tradeEnv = ENV_REAL;
  Add(Condition(Rundle_Auto_Profit, 4, 3500, 3600, 3480, 3480, 10));
  Store().HandleTick(Q(3525));
  // Index 11 of a line is dVar2, the current stop. The quote of 3525 is worth 2 steps and no order
  // is sent, so the move of the stop alone has to cause a save; otherwise the next login would
  // bring back 3480.
  EXPECT_DOUBLE_EQ(std::stod(Field(Lines(FileText())[0], 11)), 3500);
}

// ---- End to end -------------------------------------------------------------------------

class ConditionRoad : public ConditionTest {
 protected:
  void TearDown() override {
    // Both are stopped before the matcher is taken away and the store is emptied, so neither is
    // still at work on them. This also covers a test that left early on a failed ASSERT. Stop has
    // to bear being called twice, and without a Start before it.
    Store().Stop();
    Trade_GetTradeSim().Stop();
    Trade_SetLocalMatcher(nullptr);
    Pm_SetPlaybackTick(TickValue{});
    ConditionTest::TearDown();
  }
  // Waits for `done` while the condition thread works (no fixed sleep decides).
  static bool WaitFor(const std::function<bool()>& done) {
    // The 20 seconds only bound a failure; a passing test goes on within about 5 ms of the
    // condition coming true. The steady clock is used because Md_SetClock holds the program's own
    // time still.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

TEST_F(ConditionRoad, LiveQuoteThroughTheDataStepReachesTheBroker) {
  tradeEnv = ENV_REAL;
  TradeVar tv = Condition(Oneway_Limit_Kaiping, 3, 3500, 3520);
  TradeConditionOrder(tv);
  Store().Start();
  Logic_HandleQuote(Q(3510));
  Logic_HandleQuote(Q(3520));
  ASSERT_TRUE(WaitFor([] { return All().empty(); }));
  // Orders and the file are filled by the condition thread, so they are looked at only after it
  // was stopped.
  Store().Stop();
  ASSERT_EQ(Orders().size(), 1u);
  EXPECT_EQ(Orders()[0].commandType, COMMAND_LONG_BUY);
  EXPECT_DOUBLE_EQ(Orders()[0].price, 3520);
  EXPECT_EQ(FileText(), "");
}

TEST_F(ConditionRoad, LiveQuoteThroughTheDataStepReachesTheLocalMatcher) {
  tradeEnv = ENV_REAL_SIM;
  // Puts the real local matcher in place of the recording one from SetUp, so matched stays empty
  // here and the simulator is asked instead.
  Trade_InstallLocalMatcher();
  Trade_GetTradeSim().Reset(1000000);
  Trade_GetTradeSim().Start();
  TradeVar tv = Condition(Oneway_Limit_Kaiping, 3, 3500, 3520);
  TradeConditionOrder(tv);
  Logic_HandleQuote(Q(3510));
  Logic_HandleQuote(Q(3521, 3520, 3522));
  // The condition thread is started only after this check; running earlier, it could already have
  // taken one of the two quotes.
  EXPECT_EQ(Store().ConditionQuoteQueue().Size(), 2u) << "both quotes of the watched contract queued";
  Store().Start();
  ASSERT_TRUE(WaitFor([] { return All().empty(); }));
  Store().Stop();
  // The order buys at 3520 while the ask is 3522, so it rests in the simulator. The next quote
  // brings the ask down to 3519, below the order's price, and fills it.
  ASSERT_TRUE(Trade_GetTradeSim().HasWaitingOrders("rb2505"));
  // The next quote at the order's price fills it, through the data step too.
  Logic_HandleQuote(Q(3519, 3518, 3519));
  ASSERT_TRUE(WaitFor([] { return !Trade_GetTradeSim().HasWaitingOrders("rb2505"); }));
  // A second wait, because the order leaving the waiting list does not yet mean that the position
  // has been booked.
  ASSERT_TRUE(WaitFor([] {
    PositionData line;
    Trade_GetPolicyTrade().GetPosition("rb2505", 3, line);
    return line.vol == 1;
  }));
  EXPECT_FALSE(install.exists(kFile));
}

TEST_F(ConditionRoad, ReplayedTickReachesTheConditionsAndTheMatcher) {
  tradeEnv = ENV_HIS_SIM;
  const std::int32_t ref = Add(Condition(Oneway_Limit_Kaiping, 3, 3500, 3520));
  // A replayed tick lands in the same queue as a live quote. No thread is started here; the test
  // empties the queue itself, so the result can be checked at once.
  Logic_HandlePlaybackTick(Q(3520, 3519, 3521));
  ASSERT_EQ(Store().ConditionQuoteQueue().Size(), 1u);
  Store().HandleConditionQueue();
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_DOUBLE_EQ(matched[0].price, 3520);
  EXPECT_FALSE(Stored(ref));
}

}  // namespace
