// The quick order box's rules over recording ports: the start, the price
// types, typed prices, the close-line choice, the refusals and the settings
// file.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/jsonconfig.h"
#include "logic/order_fakes.h"
#include "quickorder/quick_order_model.h"
#include "testing/suite_test.h"

namespace {

// Stands in for the market and position side of the box. Tests edit its public fields directly,
// and the getters read those fields on each call, so a change made after the box exists is seen at
// its next read.
class FakeQuickOrderPort : public QuickOrderPort {
 public:
  // A code without a tick yields an empty QuoteRecord rather than an error. Erasing a code from
  // ticks is therefore how a test puts a contract in the state of not having quoted yet, where the
  // box shows "--".
  QuoteRecord LastTick(const std::string& code) override {
    const auto it = ticks.find(code);
    return it == ticks.end() ? QuoteRecord{} : it->second;
  }
  std::vector<PositionStatistics> PositionLines() override { return lines; }
  PositionPick SelectedPosition() override { return selected; }
  bool PlaybackRunning() override { return playbackRunning; }
  ContractPair CurrentContract() override { return current; }
  // The alias is followed first and the name is looked up for the real code: rbZL becomes rb2505
  // and then 螺纹钢2505. A code without an alias stands for itself, and one without a name gets an
  // empty name. The count test keeps the lookup from adding empty entries to names.
  ContractPair Resolve(const std::string& code) override {
    const auto it = aliases.find(code);
    const std::string real = it == aliases.end() ? code : it->second;
    return {real, names.count(real) ? names[real] : ""};
  }
  void Subscribe(const std::string& code) override { subscribed.push_back(code); }
  void Unsubscribe(const std::string& code) override { unsubscribed.push_back(code); }

  // bid, ask, last, limit-up, limit-down of a code.
  void SetTick(const std::string& code, double bid, double ask, double last, double up, double down) {
    // The record starts value-initialised and the copy below stops one character short of the
    // array, so the code stays terminated even when it is too long. Just the first level of the
    // book is filled.
    QuoteRecord q{};
    std::strncpy(q.instrumentCode, code.c_str(), sizeof q.instrumentCode - 1);
    q.bidPrice[0] = bid;
    q.askPrice[0] = ask;
    q.close = last;
    q.upperLimit = up;
    q.lowerLimit = down;
    ticks[code] = q;
  }
  // The held and the available lots are set to the same number, as texts, because
  // PositionStatistics carries them that way. Each call adds one more line, so two calls with the
  // same code and direction give two separate lines.
  void AddLine(const std::string& code, const std::string& direction, int available) {
    PositionStatistics p;
    p.strCode = code;
    p.strDirection = direction;
    p.strVol = std::to_string(available);
    p.strCanUseVol = std::to_string(available);
    lines.push_back(p);
  }

  std::map<std::string, QuoteRecord> ticks;
  std::vector<PositionStatistics> lines;
  PositionPick selected;
  bool playbackRunning = true;
  ContractPair current;
  std::map<std::string, std::string> aliases{{"rbZL", "rb2505"}};
  std::map<std::string, std::string> names{{"rb2505", "螺纹钢2505"}, {"ag2506", "白银2506"}};
  std::vector<std::string> subscribed, unsubscribed;
};

// Keeps messages and yes/no questions in separate lists, so a test can tell a refusal from a
// question. Ask returns whatever answer holds at that moment; set it before pressing the key.
class RecordingPrompt : public QuickOrderPrompt {
 public:
  void Notice(const std::string& text) override { notices.push_back(text); }
  bool Ask(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  std::vector<std::string> notices, questions;
  bool answer = true;
};

// Two contracts with different ticks and decimals over fake ports. The model is declared last and
// so destroyed first, while the ports handed to it still exist; keep that order when adding
// members.
class QuickOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pair differs in what shapes a price text: rb2505 moves by 1 and shows no decimals
    // (3701), ag2506 moves by 0.5 and shows one (7001.0). Many expected texts below depend on
    // these two settings.
    InstrumentDetailInfo rb;
    rb.dMinChange = 1;
    rb.nReserveNum = 0;
    trade.infos["rb2505"] = rb;
    InstrumentDetailInfo ag;
    ag.dMinChange = 0.5;
    ag.nReserveNum = 1;
    trade.infos["ag2506"] = ag;
    port.SetTick("rb2505", 3699, 3701, 3700, 3900, 3500);
    port.SetTick("ag2506", 7000.5, 7001.5, 7001, 7500, 6500);
  }
  // Builds the box on the first call and returns the same one afterwards. DefaultSet reads the
  // current contract and the settings file, so a test that wants another start must prepare both
  // before it first calls Box().
  QuickOrderModel& Box() {
    if (!model) {
      model = std::make_unique<QuickOrderModel>(trade, clock, port, prompt, install / "user/u1/ThreeKeyCfg.json");
      model->DefaultSet();
    }
    return *model;
  }

  suitetest::TempInstallDir install;
  FakeOrderTradePort trade;
  FakeOrderClockPort clock;
  FakeQuickOrderPort port;
  RecordingPrompt prompt;
  std::unique_ptr<QuickOrderModel> model;
};

}  // namespace

// With port.current empty and no file, the start falls back to rbZL, which the port resolves to
// rb2505. The price type is then 对手价 (6): a buy takes the ask 3701 and a sell takes the bid 3699.
TEST_F(QuickOrder, StartsOnTheMainContractWithoutContractOrFile) {
  QuickOrderModel& box = Box();
  EXPECT_EQ(box.Contract().code, "rb2505") << "rbZL resolved";
  EXPECT_EQ(box.Contract().name, "螺纹钢2505");
  EXPECT_EQ(box.VolumeText(), "1");
  EXPECT_EQ(box.SlippageText(), "1");
  EXPECT_EQ(box.PriceText(), "对手价");
  EXPECT_EQ(box.PriceType(), 6);
  EXPECT_FALSE(box.Locked());
  EXPECT_EQ(port.subscribed, std::vector<std::string>{"rb2505"});
  EXPECT_EQ(box.BuyKey().PriceText(), "3701");
  EXPECT_EQ(box.SellKey().PriceText(), "3699");
  EXPECT_EQ(box.LimitUpText(), "3900");
  EXPECT_EQ(box.LimitDownText(), "3500");
}

// The sources are mixed: the contract comes from the terminal, while price type, volume, slippage
// and lock come from the file. The file names rb2505, so a box that followed it would fail the
// first check. The stored name 最新价 has to turn back into type 8.
TEST_F(QuickOrder, TheCurrentContractAndTheFileGiveTheStart) {
  install.write("user/u1/ThreeKeyCfg.json",
                R"({"strEngCode":"rb2505","strZnCode":"x","strPrice":"最新价","nVol":4,"nSlip":2,"bLock":true})");
  port.current = {"ag2506", "白银2506"};
  QuickOrderModel& box = Box();
  EXPECT_EQ(box.Contract().code, "ag2506") << "the terminal's contract, not the file's";
  EXPECT_EQ(box.PriceType(), 8);
  EXPECT_EQ(box.VolumeText(), "4");
  EXPECT_EQ(box.SlippageText(), "2");
  EXPECT_TRUE(box.Locked());
  EXPECT_EQ(box.BuyKey().PriceText(), "7001.0") << "the contract's one decimal";
}

TEST_F(QuickOrder, PriceTypesPriceTheKeys) {
  struct Case {
    int index;  // the chooser's button
    // For the chooser's buttons the type is the index plus 5, so 对手价 at index 1 is type 6. Type 4
    // is left for a typed price.
    int type;
    const char* buy;
    const char* sell;
    int slippage;  // the ticks the order goes with (typed: 1)
  };
  // rb2505: bid 3699, ask 3701, last 3700, limit-up 3900, limit-down 3500.
  // At the day's limits the slippage is left out: a tick beyond is refused.
  const Case cases[] = {
      {0, 5, "3699", "3701", 1},  // 排队价
      {1, 6, "3701", "3699", 1},  // 对手价
      {2, 7, "3900", "3500", 0},  // 涨跌停价
      {3, 8, "3700", "3700", 1},  // 最新价
  };
  QuickOrderModel& box = Box();
  for (const Case& c : cases) {
    box.PickPriceType(c.index);
    EXPECT_EQ(box.PriceText(), QuickOrderModel::PriceTypeNames()[static_cast<std::size_t>(c.index)]);
    EXPECT_EQ(box.PriceType(), c.type) << c.index;
    EXPECT_EQ(box.BuyKey().PriceText(), c.buy) << c.index;
    EXPECT_EQ(box.SellKey().PriceText(), c.sell) << c.index;
    // 17051 is the buy key, 17052 the sell key and, in later tests, 17053 the close key. Each case
    // thus adds two orders, which is why case i is found at 2 * i for the buy and 2 * i + 1 for
    // the sell.
    box.OnOrderKey(17051);
    box.OnOrderKey(17052);
  }
  EXPECT_TRUE(prompt.notices.empty());
  // Asserted rather than expected, since the loop below indexes all eight entries and would read
  // past the end if an order were missing.
  ASSERT_EQ(trade.orders.size(), 8u);
  for (std::size_t i = 0; i < 4; ++i) {
    // The directions seen in these tests are 3 for opening long, 1 for opening short, 4 for
    // closing a long and 2 for closing a short.
    EXPECT_EQ(trade.orders[2 * i].tradeDirection, 3) << "买多 opens long";
    EXPECT_DOUBLE_EQ(trade.orders[2 * i].price, std::stod(cases[i].buy));
    EXPECT_EQ(trade.orders[2 * i].addPrice, cases[i].slippage) << i;
    EXPECT_EQ(trade.orders[2 * i + 1].tradeDirection, 1) << "卖空 opens short";
    EXPECT_DOUBLE_EQ(trade.orders[2 * i + 1].price, std::stod(cases[i].sell));
    EXPECT_EQ(trade.orders[2 * i + 1].addPrice, cases[i].slippage) << i;
  }
  EXPECT_EQ(trade.orders[0].strCode, "rb2505");
  EXPECT_EQ(trade.orders[0].vol, 1);
  EXPECT_EQ(trade.orders[0].addPrice, 1) << "the slippage in ticks";
}

TEST_F(QuickOrder, PricesTheTickLacksShowDashesAndAKeyOnThemOrdersNothing) {
  // ag2506 has quoted its book but its exchange sent no limits; rb2505 has not quoted at all.
  port.SetTick("ag2506", 7000.5, 7001.5, 7001, 0, 0);
  // Erased before Box() is first called, so the box starts on a contract without a tick and must
  // cope with that in DefaultSet already.
  port.ticks.erase("rb2505");
  struct Case {
    const char* code;
    int index;  // the chooser's button
    const char* buy;
    const char* sell;
    const char* up;
    const char* down;
  };
  const Case cases[] = {
      {"rb2505", 1, "--", "--", "--", "--"},          // 对手价 without a tick
      {"rb2505", 3, "--", "--", "--", "--"},          // 最新价 without a tick
      {"ag2506", 1, "7001.5", "7000.5", "--", "--"},  // the book is known, the limits are not
      {"ag2506", 2, "--", "--", "--", "--"},          // 涨跌停价 without limits
  };
  QuickOrderModel& box = Box();
  for (const Case& c : cases) {
    port.current = {c.code, ""};
    // Setting port.current alone does not move the box; SynCode makes it take over the terminal's
    // contract. The price type is picked after it, because a change of contract puts the price
    // back to 对手价.
    box.SynCode();
    box.PickPriceType(c.index);
    EXPECT_EQ(box.BuyKey().PriceText(), c.buy) << c.code << " " << c.index;
    EXPECT_EQ(box.SellKey().PriceText(), c.sell) << c.code << " " << c.index;
    EXPECT_EQ(box.LimitUpText(), c.up) << c.code;
    EXPECT_EQ(box.LimitDownText(), c.down) << c.code;
  }
  // A key showing "--" sends nothing and turns the box back to 对手价.
  port.current = {"rb2505", ""};
  box.SynCode();
  box.PickPriceType(2);
  prompt.notices.clear();
  // The first press is refused on the 涨跌停价 dashes and resets the type to 对手价. Without a tick that
  // price is missing as well, so the second press, on the other key, is refused with the same
  // message.
  box.OnOrderKey(17052);
  EXPECT_EQ(box.PriceText(), "对手价");
  box.OnOrderKey(17051);
  EXPECT_TRUE(trade.orders.empty());
  EXPECT_EQ(prompt.notices, (std::vector<std::string>{"下单价格不能为0！", "下单价格不能为0！"}));
}

// A typed price has type 4 and goes to both keys alike, unlike 对手价, where buy and sell differ. The
// spin moves it by the contract's tick, here 1: 3700 to 3701, then twice down to 3699.
TEST_F(QuickOrder, TypedPricesAndThePriceSpin) {
  QuickOrderModel& box = Box();
  box.SetPriceText("3700");
  EXPECT_EQ(box.PriceType(), 4);
  EXPECT_EQ(box.BuyKey().PriceText(), "3700");
  EXPECT_EQ(box.SellKey().PriceText(), "3700");
  box.StepPrice(+1);
  EXPECT_EQ(box.PriceText(), "3701");
  box.StepPrice(-1);
  box.StepPrice(-1);
  EXPECT_EQ(box.PriceText(), "3699");

  // On a type name the spin starts from the last price (3700), not the key's.
  box.PickPriceType(1);
  // The buy key shows the ask 3701 here, so a spin from the key would give 3702; 3701 proves that
  // it started from the last price 3700. Likewise the step down from 排队价 gives 3699, where a spin
  // from the buy key's 3699 would give 3698.
  box.StepPrice(+1);
  EXPECT_EQ(box.PriceText(), "3701");
  EXPECT_EQ(box.PriceType(), 4);
  box.PickPriceType(0);
  box.StepPrice(-1);
  EXPECT_EQ(box.PriceText(), "3699");
  EXPECT_EQ(box.BuyKey().PriceText(), "3699");

  // A spin never goes below 0.
  box.SetPriceText("0");
  box.StepPrice(-1);
  EXPECT_EQ(box.PriceText(), "0");
}

// An emptied price counts as a typed 0 and shows "0", not the "--" of a missing quote. Both lead
// to the same refusal, after which the box is on 对手价 again and the next press has a usable price.
TEST_F(QuickOrder, AnEmptiedPriceIsZeroAndAnOrderGoesBackToTheCounterPrice) {
  QuickOrderModel& box = Box();
  box.SetPriceText("");
  EXPECT_EQ(box.PriceType(), 4);
  EXPECT_EQ(box.BuyKey().PriceText(), "0");
  EXPECT_EQ(box.SellKey().PriceText(), "0");
  box.OnOrderKey(17051);
  EXPECT_EQ(prompt.notices, std::vector<std::string>{"下单价格不能为0！"});
  EXPECT_TRUE(trade.orders.empty());
  EXPECT_EQ(box.PriceText(), "对手价");
  EXPECT_EQ(box.PriceType(), 6);
  EXPECT_EQ(box.BuyKey().PriceText(), "3701");
}

TEST_F(QuickOrder, ClosingChoosesTheLine) {
  struct Line {
    const char* code;
    const char* direction;
    int available;
  };
  // One row is one press of the close key. A single matching line with available lots is closed
  // without a pick; with several, the pick must name this contract, and its third value, 4 or 2,
  // tells whether the long or the short goes.
  struct Case {
    const char* what;
    std::vector<Line> lines;
    PositionPick pick;
    const char* notice;  // "" when an order goes
    // The order's expected direction and price: 4 sells a long at the bid 3699, 2 buys back a
    // short at the ask 3701. Both stay 0 and unchecked in rows that expect a notice.
    int direction;
    double price;
  };
  // rb2505: bid 3699, ask 3701 (对手价: a close long sells at the bid).
  const Case cases[] = {
      {"no line", {}, {}, "没有该合约的持仓可平！", 0, 0},
      {"another contract's line only", {{"ag2506", "多", 2}}, {}, "没有该合约的持仓可平！", 0, 0},
      {"a line without available lots", {{"rb2505", "多", 0}}, {}, "没有该合约的持仓可平！", 0, 0},
      {"one long line", {{"rb2505", "多", 2}}, {}, "", 4, 3699},
      {"one short line", {{"rb2505", "空", 2}}, {}, "", 2, 3701},
      {"long and short, no pick", {{"rb2505", "多", 2}, {"rb2505", "空", 2}}, {}, "请先在持仓列表选一条持仓！", 0, 0},
      {"long and short, a pick of another contract",
       {{"rb2505", "多", 2}, {"rb2505", "空", 2}},
       {"ag2506", "白银2506", 4, 1},
       "请先在持仓列表选一条持仓！",
       0,
       0},
      {"long and short, the short picked",
       {{"rb2505", "多", 2}, {"rb2505", "空", 2}},
       {"rb2505", "螺纹钢2505", 2, 2},
       "",
       2,
       3701},
      {"long and short, the long picked",
       {{"rb2505", "空", 2}, {"rb2505", "多", 2}},
       {"rb2505", "螺纹钢2505", 4, 2},
       "",
       4,
       3699},
      {"three lines, no pick",
       {{"rb2505", "多", 1}, {"rb2505", "多", 1}, {"rb2505", "空", 1}},
       {},
       "请先在持仓列表选一条持仓！",
       0,
       0},
  };
  QuickOrderModel& box = Box();
  for (const Case& c : cases) {
    port.lines.clear();
    for (const Line& l : c.lines) port.AddLine(l.code, l.direction, l.available);
    port.selected = c.pick;
    // One box serves all rows, so the notices and orders of the row before must go, or the checks
    // on emptiness and on exactly one order would count them too.
    prompt.notices.clear();
    trade.orders.clear();
    box.OnOrderKey(17053);
    if (*c.notice) {
      EXPECT_EQ(prompt.notices, std::vector<std::string>{c.notice}) << c.what;
      EXPECT_TRUE(trade.orders.empty()) << c.what;
    } else {
      EXPECT_TRUE(prompt.notices.empty()) << c.what;
      ASSERT_EQ(trade.orders.size(), 1u) << c.what;
      EXPECT_EQ(trade.orders[0].tradeDirection, c.direction) << c.what;
      EXPECT_DOUBLE_EQ(trade.orders[0].price, c.price) << c.what;
      // The box's volume is still 1, so one lot is closed even where the line has 2 available: the
      // line sets the upper bound, not the amount.
      EXPECT_EQ(trade.orders[0].vol, 1) << c.what;
    }
  }
}

// Asking for 5 with 3 available puts the question: No sends nothing, Yes sends 3. The fake line
// keeps its 3 lots after an order, so the later press for exactly 3 meets the same holding and
// passes without a question.
TEST_F(QuickOrder, MoreThanAvailableAsksAndClosesTheAvailableLots) {
  QuickOrderModel& box = Box();
  port.AddLine("rb2505", "多", 3);
  box.SetVolumeText("5");
  prompt.answer = false;
  box.OnOrderKey(17053);
  EXPECT_EQ(prompt.questions, std::vector<std::string>{"可用持仓：3手\n按照可用手数发委托？"});
  EXPECT_TRUE(trade.orders.empty()) << "Cancel sends nothing";
  prompt.answer = true;
  box.OnOrderKey(17053);
  ASSERT_EQ(trade.orders.size(), 1u);
  EXPECT_EQ(trade.orders[0].vol, 3);
  EXPECT_EQ(trade.orders[0].tradeDirection, 4);
  box.SetVolumeText("3");
  prompt.questions.clear();
  box.OnOrderKey(17053);
  EXPECT_TRUE(prompt.questions.empty()) << "exactly the available lots: no question";
  box.SetVolumeText("0");
  box.OnOrderKey(17053);
  EXPECT_EQ(prompt.notices.back(), "下单手数不能为0！");
  // The two orders are the confirmed one and the one for exactly 3 lots; the press with volume 0
  // added none.
  EXPECT_EQ(trade.orders.size(), 2u);
}

TEST_F(QuickOrder, RefusalsOfPlaybackRunStatusAndTheTradingCore) {
  QuickOrderModel& box = Box();
  trade.env = 0;  // history playback
  port.playbackRunning = false;
  // Gives the close key a line to close, so its refusal below comes from the stopped playback and
  // not from a missing position.
  port.AddLine("rb2505", "多", 1);
  for (int key : {17051, 17052, 17053}) box.OnOrderKey(key);
  EXPECT_EQ(prompt.notices, std::vector<std::string>(3, "回放已经停止了"));
  EXPECT_TRUE(trade.orders.empty());

  port.playbackRunning = true;
  prompt.notices.clear();
  box.OnOrderKey(17051);
  EXPECT_EQ(trade.orders.size(), 1u) << "a running playback orders";

  trade.env = 2;  // the broker account
  trade.runStatus = 3;
  box.OnOrderKey(17051);
  EXPECT_EQ(prompt.notices, std::vector<std::string>{"已禁止交易，请和管理员联系"});
  EXPECT_EQ(trade.orders.size(), 1u) << "the run-status guard stops the order";

  trade.runStatus = 1;
  // With the run status back at 1 the order gets as far as the trading core, whose refusal is a
  // result code plus a memo. The memo's text is what the user is shown.
  trade.orderResult = 5;
  trade.refusalMemo = "资金不足";
  box.OnOrderKey(17052);
  EXPECT_EQ(prompt.notices.back(), "资金不足");
}

// Three ways to change the contract, each returning true when the code really changed. A change
// resets the volume to 1, except that a pick from a list brings its own volume.
TEST_F(QuickOrder, ContractChangesFromPickerTerminalAndLists) {
  QuickOrderModel& box = Box();
  box.SetPriceText("3650");
  box.SetVolumeText("7");
  EXPECT_TRUE(box.SwitchContract({"ag2506", "白银2506"}));
  EXPECT_EQ(box.Contract().code, "ag2506");
  EXPECT_EQ(box.VolumeText(), "1");
  EXPECT_EQ(box.PriceText(), "对手价") << "a typed price does not carry to another contract";
  EXPECT_EQ(box.BuyKey().PriceText(), "7001.5");
  EXPECT_EQ(port.unsubscribed, std::vector<std::string>{"rb2505"});
  EXPECT_FALSE(box.SwitchContract({"ag2506", "白银2506"})) << "the same contract";

  box.ToggleLock();
  port.current = {"rb2505", "螺纹钢2505"};
  EXPECT_TRUE(box.SynCode()) << "a locked box follows the terminal's contract";
  EXPECT_EQ(box.Contract().code, "rb2505");

  box.SetVolumeText("2");
  // The pick's fields run name, code, hands, the reverse of ContractPair's code then name.
  EXPECT_TRUE(box.SynCodeHn({"白银2506", "ag2506", 6}));
  EXPECT_EQ(box.Contract().code, "ag2506");
  EXPECT_EQ(box.VolumeText(), "6") << "a list's pick gives its hands";
  EXPECT_FALSE(box.SynCodeHn({"白银2506", "ag2506", 3}));
  EXPECT_EQ(box.VolumeText(), "3") << "the same contract still takes the hands";

  // Each change logs the subscription of the new code before and after it, by where it came from.
  std::vector<std::string> marks;
  for (const std::string& line : trade.logLines) {
    const auto at = line.find(" <");
    // Starts after the space and leaves off the line's last two characters: at + 1 are skipped in
    // front, and the length size - at - 3 ends two short of the end.
    if (at != std::string::npos) marks.push_back(line.substr(at + 1, line.size() - at - 3));
  }
  // Four changes give eight marks. The two calls with an unchanged contract returned false and
  // left no mark, so they did not subscribe again.
  EXPECT_EQ(marks, (std::vector<std::string>{
                       "<CThreeKeyDlg::DefaultSet>:xf----------SubContract 11",
                       "<CThreeKeyDlg::DefaultSet>:xf----------SubContract 12",
                       "<CThreeKeyDlg::SwitchContract>:xf----------SubContract 21",
                       "<CThreeKeyDlg::SwitchContract>:xf----------SubContract 22",
                       "<CThreeKeyDlg::SynCode>:xf----------SubContract 51",
                       "<CThreeKeyDlg::SynCode>:xf----------SubContract 52",
                       "<CThreeKeyDlg::SynCodeHn>:xf----------SubContract 61",
                       "<CThreeKeyDlg::SynCodeHn>:xf----------SubContract 62",
                   }));
}

// The two lower bounds differ: volume stops at 1, since an order for 0 lots is refused, while
// slippage may reach 0. The second step down from 0 has no effect, so a single step up gives 1
// again.
TEST_F(QuickOrder, StepsKeepVolumeAboveZeroAndSlippageNotNegative) {
  QuickOrderModel& box = Box();
  box.StepVolume(-1);
  EXPECT_EQ(box.VolumeText(), "1");
  box.StepVolume(+1);
  EXPECT_EQ(box.VolumeText(), "2");
  box.PickVolume(50);
  EXPECT_EQ(box.VolumeText(), "50");
  box.ResetVolume();
  EXPECT_EQ(box.VolumeText(), "1");
  box.StepSlippage(-1);
  box.StepSlippage(-1);
  EXPECT_EQ(box.SlippageText(), "0");
  box.StepSlippage(+1);
  EXPECT_EQ(box.SlippageText(), "1");
}

TEST_F(QuickOrder, SettingsFileRoundTripAndWrittenOnChange) {
  const std::string path = install / "user/u1/ThreeKeyCfg.json";
  QuickOrderModel& box = Box();
  // Starting up with the defaults must not create the file; the first change does.
  EXPECT_FALSE(install.exists("user/u1/ThreeKeyCfg.json")) << "nothing changed yet";
  box.SetVolumeText("3");
  ASSERT_TRUE(install.exists("user/u1/ThreeKeyCfg.json")) << "a change is written at once";
  Json::Value written;
  ASSERT_TRUE(Json_ReadFile(path, written));
  EXPECT_EQ(written["nVol"].asInt(), 3);
  EXPECT_EQ(written["strEngCode"].asString(), "rb2505");
  EXPECT_EQ(written["strZnCode"].asString(), "螺纹钢2505");
  EXPECT_EQ(written["strPrice"].asString(), "对手价");

  ThreeKeyCfg cfg;
  cfg.strEngCode = "ag2506";
  cfg.strZnCode = "白银2506";
  // strPrice holds either a price type's name or a typed price as text, so the round trip uses a
  // typed one, with a slippage of 0 and the lock set, to differ from the box's start values.
  cfg.strPrice = "3700.5";
  cfg.nVol = 9;
  cfg.nSlip = 0;
  cfg.bLock = true;
  ASSERT_TRUE(ThreeKeyCfg_Write(path, cfg));
  ThreeKeyCfg back;
  ASSERT_TRUE(ThreeKeyCfg_Read(path, back));
  EXPECT_EQ(back, cfg);

  install.write("user/u1/ThreeKeyCfg.json", "not json");
  ThreeKeyCfg kept;
  EXPECT_FALSE(ThreeKeyCfg_Read(path, kept));
  EXPECT_EQ(kept, ThreeKeyCfg{}) << "an invalid file leaves the defaults";
}

// The box's and the order panel's one check of an order no exchange takes,
// over the same rows: the box typed into and 买多/卖空, the panel's buy or sell
// at the row's price. rb2505: largest order volume 500 in the contract
// information, limits 3900 / 3500, tick 1; ag2506: largest volume unknown
// (1,000), limits 7500 / 6500, tick 0.5; m2509: no limit prices yet.
TEST_F(QuickOrder, TheBoxAndThePanelRefuseWhatNoExchangeTakesAndPassTheLimitsThemselves) {
  // ag2506 gets no entry, so it falls under the 1,000-lot bound for an unknown largest volume.
  trade.maxVolumes["rb2505"] = 500;
  InstrumentDetailInfo m;
  m.dMinChange = 1;
  trade.infos["m2509"] = m;
  port.names["m2509"] = "豆粕2509";
  // All prices are 0, but the entry has to exist: the loop fetches each row's tick with at(),
  // which throws for an absent code.
  port.SetTick("m2509", 0, 0, 0, 0, 0);
  struct Row {
    const char* what;
    const char* code;
    bool sell;
    // Kept as text because both surfaces take what the user typed. 2147483648 is one more than a
    // 32-bit int holds and must be refused as too large instead of wrapping to a negative number.
    const char* volume;
    // In ticks, added for a buy and taken off for a sell before the limit check: 7499.5 with 2
    // ticks of 0.5 is 7500.5, above 7500. The row with -10001 shows that the bound of 10000
    // applies to the size whatever the sign.
    const char* slippage;
    const char* price;
    const char* refusal;  // "" when it goes
  };
  const Row rows[] = {
      // What a new user typed.
      {"volume 99999999999", "rb2505", false, "99999999999", "1", "3700", "下单手数不能超过500手！"},
      {"volume just past an int", "rb2505", false, "2147483648", "1", "3700", "下单手数不能超过500手！"},
      {"slippage 99999", "rb2505", false, "1", "99999", "3700", "滑点不能超过10000跳！"},
      {"price 999999999", "rb2505", false, "1", "1", "999999999", "下单价格1000000000高于涨停价3900，不能下单！"},
      // The contract's largest volume, and one lot more.
      {"500 lots", "rb2505", false, "500", "1", "3700", ""},
      {"501 lots", "rb2505", false, "501", "1", "3700", "下单手数不能超过500手！"},
      {"1,000 lots where unknown", "ag2506", false, "1000", "1", "7001.5", ""},
      {"1,001 lots where unknown", "ag2506", true, "1001", "1", "7000.5", "下单手数不能超过1000手！"},
      // The day's limits with the slippage, and one tick beyond.
      {"buy onto the limit-up", "rb2505", false, "1", "1", "3899", ""},
      {"buy a tick past it", "rb2505", false, "1", "1", "3900", "下单价格3901高于涨停价3900，不能下单！"},
      {"200 ticks onto it", "rb2505", false, "1", "200", "3700", ""},
      {"201 ticks past it", "rb2505", false, "1", "201", "3700", "下单价格3901高于涨停价3900，不能下单！"},
      {"sell onto the limit-down", "rb2505", true, "1", "1", "3501", ""},
      {"sell a tick under it", "rb2505", true, "1", "1", "3500", "下单价格3499低于跌停价3500，不能下单！"},
      {"half-tick contract onto the limit-up", "ag2506", false, "1", "2", "7499", ""},
      {"half-tick contract a tick past it", "ag2506", false, "1", "2", "7499.5", "下单价格7500.5高于涨停价7500.0，不能下单！"},
      // No limit prices: only the slippage's own bound.
      {"10,000 ticks without limits", "m2509", false, "1", "10000", "3000", ""},
      {"10,001 ticks without limits", "m2509", true, "1", "-10001", "3000", "滑点不能超过10000跳！"},
  };
  QuickOrderModel& box = Box();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const QuoteRecord& tick = port.ticks.at(r.code);

    // The box.
    box.SwitchContract({r.code, port.names[r.code]});
    // Volume and price are typed after the switch, because a change of contract resets both.
    box.SetVolumeText(r.volume);
    box.SetSlippageText(r.slippage);
    box.SetPriceText(r.price);
    trade.orders.clear();
    prompt.notices.clear();
    box.OnOrderKey(r.sell ? 17052 : 17051);
    if (*r.refusal) {
      EXPECT_EQ(prompt.notices, std::vector<std::string>{r.refusal});
      EXPECT_TRUE(trade.orders.empty());
    } else {
      EXPECT_TRUE(prompt.notices.empty()) << (prompt.notices.empty() ? "" : prompt.notices[0]);
      ASSERT_EQ(trade.orders.size(), 1u);
      // The texts are converted just in the branch for accepted rows; std::stoi would throw on
      // 99999999999.
      EXPECT_EQ(trade.orders[0].vol, std::stoi(r.volume));
      EXPECT_EQ(trade.orders[0].addPrice, std::stoi(r.slippage));
      EXPECT_DOUBLE_EQ(trade.orders[0].price, std::stod(r.price));
    }

    // The panel.
    PanelInputs in;
    in.contract = {r.code, port.names[r.code]};
    in.volumeText = r.volume;
    in.slippageText = r.slippage;
    // The panel is given the day's limits in its inputs, taken from the same tick the box reads,
    // so both judge a row by the same numbers. For m2509 they are 0, which means no limit is
    // known.
    in.upperLimit = tick.upperLimit;
    in.lowerLimit = tick.lowerLimit;
    // Drops the box's order, so the count below is the panel's alone.
    trade.orders.clear();
    OrderRoute route(trade, clock);
    // The panel's side is 1 for buy and 2 for sell, a different numbering from the order's
    // tradeDirection.
    const PanelClickResult panel = OrderPanel_PlaceOrder(route, trade, in, r.sell ? 2 : 1, std::stod(r.price), false);
    if (*r.refusal) {
      EXPECT_EQ(panel.messages, std::vector<std::string>{r.refusal});
      EXPECT_FALSE(panel.sent);
      EXPECT_TRUE(trade.orders.empty());
    } else {
      EXPECT_TRUE(panel.messages.empty()) << (panel.messages.empty() ? "" : panel.messages[0]);
      ASSERT_EQ(trade.orders.size(), 1u);
      EXPECT_EQ(trade.orders[0].vol, std::stoi(r.volume));
    }
  }
}

// The largest-volume check has to run before the comparison with the held lots. In the other order
// this entry would bring up the question, and a Yes would close 3 lots for a number nobody could
// have meant.
TEST_F(QuickOrder, AVolumeNoExchangeTakesIsRefusedBeforeTheCloseQuestionNeverCutToTheLotsHeld) {
  trade.maxVolumes["rb2505"] = 500;
  port.AddLine("rb2505", "多", 3);
  QuickOrderModel& box = Box();
  box.SetVolumeText("99999999999");
  box.OnOrderKey(17053);
  EXPECT_EQ(prompt.notices, std::vector<std::string>{"下单手数不能超过500手！"});
  EXPECT_TRUE(prompt.questions.empty());
  EXPECT_TRUE(trade.orders.empty());
}

// With the limit enabled, the price checked is the one in limitText, not the 3700 passed in, which
// would be fine at 3702. 3899 plus 2 ticks is 3901 and refused; 3898 plus 2 is exactly 3900 and
// goes.
TEST_F(QuickOrder, ThePanelsLimitRoadChecksItsLimitPriceWithTheSlippage) {
  OrderRoute route(trade, clock);
  PanelInputs in;
  in.contract = {"rb2505", "螺纹钢2505"};
  in.volumeText = "1";
  in.slippageText = "2";
  in.upperLimit = 3900;
  in.lowerLimit = 3500;
  in.limitEnabled = true;
  in.limitText = "3899";
  EXPECT_EQ(OrderPanel_PlaceOrder(route, trade, in, 1, 3700, false).messages,
            std::vector<std::string>{"下单价格3901高于涨停价3900，不能下单！"});
  EXPECT_TRUE(trade.conditions.empty());
  in.limitText = "3898";
  EXPECT_TRUE(OrderPanel_PlaceOrder(route, trade, in, 1, 3700, false).sent);
  // An accepted limit order is recorded among the conditions, so that list, not orders, shows
  // whether something was placed.
  EXPECT_EQ(trade.conditions.size(), 1u);
}
