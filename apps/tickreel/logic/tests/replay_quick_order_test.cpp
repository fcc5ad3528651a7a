// QuickOrder: the quick order panel's rules over a fake trading core: the
// prices it takes, the boxes as typed, the button texts and the orders.
#include <gtest/gtest.h>

#include <map>

#include "tickreel/logic/replay_quick_order.h"

namespace {

// The tests type into QuickOrderPanel, read the texts it gives back and look at the orders its
// fake trading core received. Prices come from the replay's last tick, or from the stored quote
// while there is no tick. A test that trades sets a contract and calls RefreshContract(true)
// before it reads prices or sends. The panel keeps its boxes between calls, so the steps within a
// test build on each other. The port's callbacks point into the fake, which therefore has to
// outlive the panel.
struct FakeSide {
  std::map<std::string, TickValue> ticks;
  std::optional<QuoteRecord> stored;
  std::vector<TradeVar> orders;
  std::vector<std::string> boxes;
  bool tradeTime = true;
  int answer = 14;
  int openOrders = 0;
  std::vector<QuickPositionRow> positions;

  void Tick(const std::string& code, double bid, double ask, double last) {
    TickValue t;
    t.buyPrice = bid;
    t.sellPrice = ask;
    t.close = last;
    ticks[code] = t;
  }

  QuickOrderPort Port() {
    QuickOrderPort p;
    p.lastTick = [this](const std::string& code, TickValue& out) {
      const auto it = ticks.find(code);
      if (it == ticks.end()) return false;
      out = it->second;
      return true;
    };
    // The stored quote is returned whichever code is asked for; left unset, it stands for a
    // contract with no quote at all.
    p.latestQuote = [this](const std::string&) { return stored; };
    p.contract = [](const std::string& code) {
      InstrumentDetailInfo info;
      info.strInstrumentName = code;
      info.strInstrumentNameCh = code == "rb2505" ? "螺纹钢2505" : code;
      info.dMinChange = 1;
      info.nReserveNum = 0;
      // Together with the margin rate below, one lot at 3500 takes 3500 × 10 × 0.1 = 3500 of
      // capital, the figure behind the capital mode test.
      info.dOnePriceMoney = 10;
      info.dMargin = 0.1;
      return info;
    };
    p.isTradeTime = [this](const std::string&) { return tradeTime; };
    p.tradeOrder = [this](TradeVar& tv) {
      // Recorded before the answer is given, so orders also counts the refused ones.
      orders.push_back(tv);
      if (answer != 14) tv.strMemo = "可用资金不足";
      return answer;
    };
    p.box = [this](const std::string& t) { boxes.push_back(t); };
    p.openOrderCount = [this] { return openOrders; };
    p.positions = [this] { return positions; };
    return p;
  }
};

// The order here is last, ask, bid, unlike Tick with bid, ask, last. Only the first level of the
// book is filled; the other fields are zero.
QuoteRecord Stored(double last, double ask, double bid) {
  QuoteRecord q{};
  q.close = last;
  q.askPrice[0] = ask;
  q.bidPrice[0] = bid;
  return q;
}

}  // namespace

TEST(QuickOrder, StoredQuoteBeforeTheFirstReplayTick) {
  FakeSide side;
  side.stored = Stored(3500, 3501, 3499);
  QuickOrderPanel panel(side.Port());
  // Without a contract the price shows as 0.0, and the panel starts at 1 lot.
  EXPECT_EQ(panel.BuyText(), "0.0 买多1手(Q)");
  EXPECT_EQ(panel.SellText(), "0.0 卖空1手(W)");
  panel.SetDefaultContract("螺纹钢    rb2505");
  EXPECT_EQ(panel.Name(), "螺纹钢");
  EXPECT_EQ(panel.Code(), "rb2505");
  panel.RefreshContract(true);
  EXPECT_EQ(panel.BuyText(), "3501 买多1手(Q)");
  EXPECT_EQ(panel.SellText(), "3499 卖空1手(W)");
  EXPECT_EQ(panel.CapitalText(), "3500");
  EXPECT_EQ(panel.PriceText(), "对手价");
  ASSERT_TRUE(panel.SendOpenOrder(QuickOrderPanel::kBuy));
  EXPECT_DOUBLE_EQ(side.orders[0].price, 3501);
  // Once the replay has a tick, its prices win.
  side.Tick("rb2505", 3510, 3512, 3511);
  // Nothing is refreshed between the new tick and this text, so the price has to be looked up when
  // the text is built.
  EXPECT_EQ(panel.BuyText(), "3512 买多1手(Q)");
  EXPECT_EQ(panel.SellText(), "3510 卖空1手(W)");
}

// OnLotsChange returns the text the box should show. Letters are dropped, so "1a3" becomes 13;
// with no digit left, the count before it stays.
TEST(QuickOrder, LotBoxAsTyped) {
  FakeSide side;
  QuickOrderPanel panel(side.Port());
  EXPECT_EQ(panel.OnLotsChange("12"), "12");
  EXPECT_EQ(panel.OnLotsChange("abc"), "12");  // letters keep the count
  EXPECT_EQ(panel.OnLotsChange("1a3"), "13");
  EXPECT_TRUE(side.boxes.empty());
  EXPECT_EQ(panel.OnLotsChange("20000"), "10000");
  EXPECT_EQ(side.boxes, std::vector<std::string>{"开仓最大手数 1万手！"});
  // Twenty digits do not fit into 64 bits, so the limit has to hold without the number overflowing
  // on the way.
  EXPECT_EQ(panel.OnLotsChange("99999999999999999999"), "10000");
  EXPECT_EQ(panel.Volume(), 10000);
  EXPECT_EQ(panel.CloseLongText(), "先开先平 平多10000手(A)");
  EXPECT_EQ(panel.CloseShortText(), "先开先平 平空10000手(S)");
}

// Leading zeros go even before a decimal point, so "0.5" shows as ".5", while a lone "0" stays. A
// price word is recognised with stray letters in front of it.
TEST(QuickOrder, PriceAndSlippageBoxes) {
  FakeSide side;
  QuickOrderPanel panel(side.Port());
  // The cases run on one panel, so their order matters: "abc" shows 3512 because the case before
  // it left that text.
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {{"05", "5"}, {"0.5", ".5"}, {"0", "0"}, {"3512", "3512"}, {"35a12", "3512"},
               {"abc", "3512"},  // only letters: the last accepted text
               {"对手价", "对手价"}, {"x对手价", "对手价"}};
  for (const Case& c : cases) EXPECT_EQ(panel.OnPriceChange(c.typed), c.shown) << c.typed;
  EXPECT_EQ(panel.OnSlippageChange("3"), "3");
  // The slippage box falls back to its own last text, not to that of the price box.
  EXPECT_EQ(panel.OnSlippageChange("x"), "3");
  EXPECT_EQ(panel.OnSlippageChange("4y"), "4");
}

TEST(QuickOrder, SpinsStepOneTickNeverBelowZero) {
  FakeSide side;
  side.Tick("rb2505", 3510, 3512, 3511);
  QuickOrderPanel panel(side.Port());
  panel.SetContract("螺纹钢", "rb2505");
  panel.RefreshContract(true);
  // The first spin on a word only puts in the last price, 3511; the step of 1 starts with the next
  // one.
  EXPECT_EQ(panel.PriceSpin(true), "3511");  // a word: the last price
  EXPECT_EQ(panel.PriceSpin(true), "3512");
  EXPECT_EQ(panel.PriceSpin(false), "3511");
  panel.OnPriceChange("0");
  EXPECT_EQ(panel.PriceSpin(false), "0");
  panel.OnCapitalChange("");
  // An empty capital box behaves the same way: the first spin gives 3511 and the second steps from
  // there.
  EXPECT_EQ(panel.CapitalSpin(true), "3511");
  EXPECT_EQ(panel.CapitalSpin(false), "3510");
}

TEST(QuickOrder, CapitalModeLots) {
  FakeSide side;
  side.Tick("rb2505", 3499, 3501, 3500);
  QuickOrderPanel panel(side.Port());
  panel.SetContract("螺纹钢", "rb2505");
  panel.RefreshContract(true);
  EXPECT_EQ(panel.LabelText(), "开仓资金：3500");  // 1 lot × 3500 × 10 × 0.1
  panel.SetLotMode(false);
  panel.OnCapitalChange("100000");
  // 100000 / 3500 is 28.57, cut to 28 so that the lots stay within the capital.
  EXPECT_EQ(panel.CapitalLots(), 28);
  EXPECT_EQ(panel.LabelText(), "开仓手数：28");
  EXPECT_EQ(panel.BuyText(), "3501 买多28手(Q)");
  ASSERT_TRUE(panel.SendOpenOrder(QuickOrderPanel::kBuy));
  EXPECT_EQ(side.orders.back().vol, 28);
  // No price and no stored quote: 0 lots and nothing sent.
  FakeSide none;
  QuickOrderPanel empty(none.Port());
  empty.SetContract("螺纹钢", "rb2505");
  empty.RefreshContract(true);
  empty.SetLotMode(false);
  empty.OnCapitalChange("100000");
  // At price zero one lot would cost nothing; the result is 0 lots and not a division by zero.
  EXPECT_EQ(empty.CapitalLots(), 0);
  EXPECT_EQ(empty.LabelText(), "开仓手数：0");
  EXPECT_FALSE(empty.SendOpenOrder(QuickOrderPanel::kBuy));
  // The lots are 0 here too, yet the single box names the price.
  EXPECT_EQ(none.boxes, std::vector<std::string>{"交易价格为0，不能交易！"});
  EXPECT_TRUE(none.orders.empty());
}

// Each refusal is set up alone, with the other conditions met, so its box can be matched to one
// cause.
TEST(QuickOrder, OpenOrdersPriceTypeAndRefusals) {
  FakeSide side;
  side.Tick("rb2505", 3499, 3501, 3500);
  QuickOrderPanel panel(side.Port());
  // No contract, then each refusal in its order; nothing sent.
  EXPECT_FALSE(panel.SendOpenOrder(QuickOrderPanel::kBuy));
  panel.SetContract("螺纹钢", "rb2505");
  panel.RefreshContract(true);
  panel.OnLotsChange("0");
  EXPECT_FALSE(panel.SendOpenOrder(QuickOrderPanel::kBuy));
  panel.OnLotsChange("2");
  side.tradeTime = false;
  EXPECT_FALSE(panel.SendOpenOrder(QuickOrderPanel::kSell));
  side.tradeTime = true;
  EXPECT_EQ(side.boxes, (std::vector<std::string>{"请选择交易合约！", "请输入交易手数！", "此合约不在交易时间内，不能交易！"}));
  EXPECT_TRUE(side.orders.empty());
  // 对手价: at the ask with type 2; a number: at it, the type as it was.
  ASSERT_TRUE(panel.SendOpenOrder(QuickOrderPanel::kBuy));
  panel.OnSlippageChange("3");
  panel.SetPriceText("排队价");
  ASSERT_TRUE(panel.SendOpenOrder(QuickOrderPanel::kSell));
  panel.OnPriceChange("3512");
  ASSERT_TRUE(panel.SendOpenOrder(QuickOrderPanel::kBuy));
  ASSERT_EQ(side.orders.size(), 3u);
  EXPECT_EQ(side.orders[0].tradeDirection, 3);
  EXPECT_DOUBLE_EQ(side.orders[0].price, 3501);
  EXPECT_EQ(side.orders[0].trade_price_type, 2);
  EXPECT_EQ(side.orders[0].vol, 2);
  // The name sent comes from the contract's details, not from the shorter 螺纹钢 given to
  // SetContract.
  EXPECT_EQ(side.orders[0].strCodeChName, "螺纹钢2505");
  EXPECT_EQ(side.orders[1].tradeDirection, 1);
  EXPECT_DOUBLE_EQ(side.orders[1].price, 3499);
  EXPECT_EQ(side.orders[1].trade_price_type, 5);
  EXPECT_EQ(side.orders[1].addPrice, 3);
  EXPECT_DOUBLE_EQ(side.orders[2].price, 3512);
  EXPECT_EQ(side.orders[2].trade_price_type, 2);
  // No price at all.
  FakeSide none;
  QuickOrderPanel bare(none.Port());
  bare.SetContract("螺纹钢", "rb2505");
  bare.RefreshContract(true);
  EXPECT_FALSE(bare.SendOpenOrder(QuickOrderPanel::kBuy));
  EXPECT_EQ(none.boxes, std::vector<std::string>{"交易价格为0，不能交易！"});
}

TEST(QuickOrder, KeysFifoClosesAndCloseAll) {
  FakeSide side;
  side.Tick("rb2505", 3499, 3501, 3500);
  side.Tick("cu2505", 70000, 70010, 70005);
  // The four rows cover a long and a short that can close, one without a tick and one with 0 lots.
  // Only the one without a tick is reported; the empty one is skipped silently.
  side.positions = {{"rb2505", "螺纹钢", true, 2}, {"ag2506", "白银", false, 1}, {"cu2505", "沪铜", false, 3},
                    {"al2505", "铝", true, 0}};
  QuickOrderPanel panel(side.Port());
  panel.SetContract("螺纹钢", "rb2505");
  panel.RefreshContract(true);
  int cancels = 0;
  // Cancelling is left to the caller: E runs this callback and sends no order, so four handled
  // keys give three orders.
  const auto cancel = [&cancels] { ++cancels; };
  EXPECT_TRUE(panel.OnKey('q', cancel));
  EXPECT_TRUE(panel.OnKey('E', cancel));
  EXPECT_TRUE(panel.OnKey('A', cancel));
  EXPECT_TRUE(panel.OnKey('s', cancel));
  // False tells the caller that the key was not used.
  EXPECT_FALSE(panel.OnKey('X', cancel));
  EXPECT_EQ(cancels, 1);
  ASSERT_EQ(side.orders.size(), 3u);
  EXPECT_EQ(side.orders[0].tradeDirection, 3);
  EXPECT_EQ(side.orders[1].tradeDirection, 4);
  EXPECT_DOUBLE_EQ(side.orders[1].price, 3499);  // close long at the bid
  EXPECT_DOUBLE_EQ(side.orders[1].dAddPriceValue, 2);
  EXPECT_EQ(side.orders[2].tradeDirection, 2);
  EXPECT_DOUBLE_EQ(side.orders[2].price, 3501);
  side.orders.clear();
  EXPECT_TRUE(panel.OnKey('D', cancel));
  ASSERT_EQ(side.orders.size(), 2u);
  EXPECT_EQ(side.orders[0].strCode, "rb2505");
  EXPECT_EQ(side.orders[0].tradeDirection, 4);
  EXPECT_DOUBLE_EQ(side.orders[0].price, 3499);
  EXPECT_EQ(side.orders[1].strCode, "cu2505");
  EXPECT_EQ(side.orders[1].tradeDirection, 2);
  // Each row is priced from its own contract's tick, although the panel is set to rb2505.
  EXPECT_DOUBLE_EQ(side.orders[1].price, 70010);
  EXPECT_EQ(side.boxes, std::vector<std::string>{"ag2506 平仓价格为0不能交易"});
  // 最新价 closes at the last price.
  side.orders.clear();
  panel.SetPriceText("最新价");
  panel.CloseAll();
  EXPECT_DOUBLE_EQ(side.orders[0].price, 3500);
  EXPECT_EQ(side.orders[0].trade_price_type, 4);
}

TEST(QuickOrder, ARefusalOfTheTradingCoreShowsItsMemo) {
  FakeSide side;
  side.Tick("rb2505", 3499, 3501, 3500);
  side.answer = 7;
  QuickOrderPanel panel(side.Port());
  panel.SetContract("螺纹钢", "rb2505");
  panel.RefreshContract(true);
  EXPECT_FALSE(panel.SendOpenOrder(QuickOrderPanel::kBuy));
  EXPECT_FALSE(panel.SendFifoClose(true));
  EXPECT_EQ(side.boxes, (std::vector<std::string>{"可用资金不足", "可用资金不足"}));
  // Both orders reached the core before they were refused; the panel did not stop them itself.
  EXPECT_EQ(side.orders.size(), 2u);
}

TEST(QuickOrder, CancelText) {
  FakeSide side;
  QuickOrderPanel panel(side.Port());
  EXPECT_EQ(panel.CancelText(), "撤单(E)");
  // The count appears only when there are open orders; at 0 the text is the plain word.
  side.openOrders = 2;
  EXPECT_EQ(panel.CancelText(), "撤单2手(E)");
  EXPECT_EQ(QuickOrderPanel::CloseAllText(), "一键全平(D)");
}
