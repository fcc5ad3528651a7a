// The order panel as a new user meets it: opened through the main window's
// host, a contract picked with "...", two hands bought at the ask; the kind
// combo hands the inputs to the breakout window, and the panel goes.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QTest>

#include "logic/order_fakes.h"
#include "orders/order_window_factory.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

namespace {

// The breakout window's stand-in: it shows what it took over.
class BreakoutStub : public COrderBaseDlg {
 public:
  BreakoutStub(const OrderDlgRequest& r, const OrderDlgState* s, OrderWindowServices services)
      : COrderBaseDlg(r, s, 6300, std::move(services)), place(r.place) {
    setObjectName("CPaoBreakoutOpenDlg");
    resize(300, 120);
  }
  void SetContract(const ContractPair&, int) override {}
  gdi::RECT place;
};

struct Fixture {
  Fixture() {
    InstrumentDetailInfo rb;
    rb.strInstrumentName = "rb2505";
    rb.strInstrumentNameCh = "螺纹钢2505";
    rb.dMinChange = 1;
    rb.nReserveNum = 0;
    rb.dMargin = 0.1;
    rb.dOnePriceMoney = 10;
    trade->infos["rb2505"] = rb;
    trade->SetQuote("rb2505", 3712, 3711, 3711);
    OrderWindowServices s;
    s.trade = trade;
    s.latestTick = ticks;
    s.clock = clock;
    s.softName = [] { return std::string("Quarrix量化"); };
    s.pickContract = [this](QWidget*) {
      ++picks;
      return std::optional<ContractPair>(ContractPair{"rb2505", "螺纹钢2505"});
    };
    s.subscribe = [this](const OrderQuoteRequest& r) { subscriptions.push_back(r.release + ">" + r.subscribe); };
    factory = std::make_shared<OrderWindowFactory>(s, [this](const OrderDlgRequest& r) {
      QMetaObject::invokeMethod(qApp, [this, r] { host->OnOpenConditionDlgMsg(r, ""); }, Qt::QueuedConnection);
    });
    factory->Register(2, [](const OrderDlgRequest& r, const OrderDlgState* st, OrderWindowServices sv) {
      return new BreakoutStub(r, st, std::move(sv));
    });
    OrderDialogHost::Services hs;
    hs.factory = factory;
    hs.screen = [] { return gdi::RECT{0, 0, 1280, 800}; };
    host = std::make_unique<OrderDialogHost>(hs);
  }
  ~Fixture() {
    host.reset();
    // The handles delete their windows later: let them go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  CPlaceAnOrderDlg* Panel(int key = 0) {
    auto* h = static_cast<OrderWindowHandle*>(host->Find(key));
    return h ? dynamic_cast<CPlaceAnOrderDlg*>(h->Dialog()) : nullptr;
  }

  std::shared_ptr<FakeOrderTradePort> trade = std::make_shared<FakeOrderTradePort>();
  std::shared_ptr<FakeLatestTickPort> ticks = std::make_shared<FakeLatestTickPort>();
  std::shared_ptr<FakeOrderClockPort> clock = std::make_shared<FakeOrderClockPort>();
  std::shared_ptr<OrderWindowFactory> factory;
  std::unique_ptr<OrderDialogHost> host;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  std::vector<std::string> subscriptions;
  int picks = 0;
};

TEST(OrderPanelWindow, ANewUserPicksAContractBuysTwoHandsAndSwitchesToBreakout) {
  Fixture f;
  ScopedPromptAnswerer scoped(f.answers);
  f.host->OnOpenConditionDlgMsg(OrderDlgRequest{0, 0, gdi::RECT{200, 150, 0, 0}, "", ""}, "");
  CPlaceAnOrderDlg* panel = f.Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->TitleText(), QString::fromUtf8("Quarrix量化下单板"));
  EXPECT_EQ(panel->BuyButton()->text(), QString::fromUtf8("0.0 买入"));
  EXPECT_EQ(panel->SellButton()->text(), QString::fromUtf8("0.0 卖出"));
  EXPECT_EQ(panel->VolumeBox()->minimum(), 1);
  EXPECT_EQ(panel->VolumeBox()->maximum(), 10000);
  EXPECT_EQ(panel->SlippageBox()->maximum(), 10000);

  // Without a contract the buy is refused.
  QTest::mouseClick(panel->BuyButton(), Qt::LeftButton);
  ASSERT_EQ(f.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(f.answers->messageBoxes[0].text, "请选择交易合约！");
  EXPECT_EQ(f.answers->messageBoxes[0].caption, "温馨提示");

  QTest::mouseClick(panel->PickButton(), Qt::LeftButton);
  EXPECT_EQ(f.picks, 1);
  EXPECT_EQ(panel->ContractEdit()->text(), "rb2505");
  ASSERT_FALSE(f.subscriptions.empty());
  EXPECT_EQ(f.subscriptions.back(), ">rb2505");
  ASSERT_TRUE(suitetest::WaitForGui([&] { return panel->BuyButton()->text() == QString::fromUtf8("3712 买入"); }));
  EXPECT_EQ(panel->SellButton()->text(), QString::fromUtf8("3711 卖出"));

  panel->VolumeBox()->selectAll();
  QTest::keyClicks(panel->VolumeBox(), "2");
  QTest::keyClick(panel->VolumeBox(), Qt::Key_Tab);
  panel->SlippageBox()->setValue(1);
  QTest::mouseClick(panel->BuyButton(), Qt::LeftButton);
  ASSERT_EQ(f.trade->orders.size(), 1u);
  const TradeVar& order = f.trade->orders[0];
  EXPECT_EQ(order.strCode, "rb2505");
  EXPECT_EQ(order.vol, 2);
  EXPECT_EQ(order.price, 3712);
  EXPECT_EQ(order.tradeDirection, 3);
  EXPECT_EQ(order.addPrice, 1);
  EXPECT_EQ(f.answers->messageBoxes.size(), 1u);  // no new message
  suitetest::SaveScreenshotIn("order_windows", "order_panel", *panel);

  // The combo's "  突破顺势开仓" hands contract, volume, slippage and place over.
  const QPoint at = panel->frameGeometry().topLeft();
  QPointer<CPlaceAnOrderDlg> gone(panel);
  panel->KindCombo()->setCurrentIndex(0);  // entry 0 does nothing
  QApplication::processEvents();
  EXPECT_EQ(f.Panel(), panel);
  ASSERT_EQ(panel->KindCombo()->itemText(2), QString::fromUtf8("  突破顺势开仓"));
  panel->KindCombo()->setCurrentIndex(2);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return gone.isNull(); }));
  auto* handle = static_cast<OrderWindowHandle*>(f.host->Find(0));
  ASSERT_NE(handle, nullptr);
  auto* breakout = dynamic_cast<BreakoutStub*>(handle->Dialog());
  ASSERT_NE(breakout, nullptr);
  EXPECT_EQ(f.host->Count(), 1u);
  const OrderDlgState& state = breakout->State();
  EXPECT_TRUE(state.valid);
  EXPECT_EQ(state.code, "rb2505");
  EXPECT_EQ(state.volume, 2);
  EXPECT_EQ(state.slippageText, "1");
  EXPECT_EQ(breakout->place.left, at.x());
  EXPECT_EQ(breakout->place.top, at.y());
  EXPECT_EQ(breakout->frameGeometry().topLeft(), at);
}

TEST(OrderPanelWindow, AChosenContractIsFollowedUnlessLockedAndCloseReleasesIt) {
  Fixture f;
  ScopedPromptAnswerer scoped(f.answers);
  f.trade->aliases["rb888"] = "rb2505";
  f.host->OnOpenConditionDlgMsg(OrderDlgRequest{0, 0, {}, "", ""}, "");
  CPlaceAnOrderDlg* panel = f.Panel();
  ASSERT_NE(panel, nullptr);
  f.host->OnContractChosen(ContractChoice{"螺纹主连", "rb888"});
  EXPECT_EQ(panel->ContractEdit()->text(), "rb2505");
  QTest::mouseClick(panel->LockButton(), Qt::LeftButton);
  EXPECT_FALSE(panel->PickButton()->isEnabled());
  f.host->OnContractChosen(ContractChoice{"豆粕", "m2509"});
  EXPECT_EQ(panel->ContractEdit()->text(), "rb2505");
  // A limit at the ask warns and files the condition order.
  panel->LimitBox()->setChecked(true);
  EXPECT_EQ(panel->LimitEdit()->text(), "3711");  // filled with the last price
  panel->LimitEdit()->stepBy(1);
  EXPECT_EQ(panel->LimitEdit()->text(), "3712");
  QTest::mouseClick(panel->BuyButton(), Qt::LeftButton);
  ASSERT_EQ(f.trade->conditions.size(), 1u);
  EXPECT_EQ(f.trade->conditions[0].strMemo, "单向限价开平 限价=3712 追价=0跳 开多");
  ASSERT_EQ(f.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(f.answers->messageBoxes[0].text, "你输入的限价和现价相等，会立即触发！");

  QPointer<CPlaceAnOrderDlg> gone(panel);
  QTest::mouseClick(panel->findChild<QPushButton*>("close6030"), Qt::LeftButton);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return gone.isNull(); }));
  EXPECT_EQ(f.host->Count(), 0u);
  EXPECT_EQ(f.subscriptions.back(), "rb2505>");
}

// The amount edit has its up-down: 资金 fills in the last price, the up and
// down arrows move the amount by one tick (never below 0), and an emptied
// edit is filled again by the first click.
TEST(OrderPanelWindow, TheAmountsUpDownStepsByOneTick) {
  Fixture f;
  ScopedPromptAnswerer scoped(f.answers);
  f.host->OnOpenConditionDlgMsg(OrderDlgRequest{0, 0, {}, "", ""}, "");
  CPlaceAnOrderDlg* panel = f.Panel();
  ASSERT_NE(panel, nullptr);
  QTest::mouseClick(panel->PickButton(), Qt::LeftButton);
  PriceSpinBox* amount = panel->findChild<PriceSpinBox*>("amount6023");
  ASSERT_EQ(amount, panel->AmountEdit());
  EXPECT_FALSE(amount->isEnabled()) << "hands first";
  QTest::mouseClick(panel->MoneyRadio(), Qt::LeftButton);
  ASSERT_TRUE(amount->isEnabled());
  EXPECT_EQ(amount->text(), "3711");
  QTest::keyClick(amount, Qt::Key_Up);
  EXPECT_EQ(amount->text(), "3712");
  QTest::keyClick(amount, Qt::Key_Down);
  QTest::keyClick(amount, Qt::Key_Down);
  EXPECT_EQ(amount->text(), "3710");
  suitetest::SaveScreenshotIn("order_windows", "order_panel_amount", *panel);
  amount->setText("");
  QTest::keyClick(amount, Qt::Key_Down);
  EXPECT_EQ(amount->text(), "3711") << "an empty amount takes the last price, unstepped";
  amount->setText("0");
  QTest::keyClick(amount, Qt::Key_Down);
  EXPECT_EQ(amount->text(), "0");
}

// rb2505 priced only by the data server's answer, then a chosen m2509 that
// has no price anywhere yet: neither its buttons, its limit nor its order take
// rb2505's price.
TEST(OrderPanelWindow, AContractWithoutItsOwnPriceNeverTakesThePreviousContractsPrice) {
  Fixture f;
  ScopedPromptAnswerer scoped(f.answers);
  f.trade->quotes.clear();
  QuoteRecord answer{};
  answer.askPrice[0] = 3712;
  answer.bidPrice[0] = 3711;
  answer.close = 3711;
  f.ticks->ticks["rb2505"] = answer;
  f.host->OnOpenConditionDlgMsg(OrderDlgRequest{0, 0, {}, "", ""}, "");
  CPlaceAnOrderDlg* panel = f.Panel();
  ASSERT_NE(panel, nullptr);
  QTest::mouseClick(panel->PickButton(), Qt::LeftButton);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return panel->BuyButton()->text() == QString::fromUtf8("3712 买入"); }));
  EXPECT_EQ(panel->SellButton()->text(), QString::fromUtf8("3711 卖出"));

  f.host->OnContractChosen(ContractChoice{"豆粕2509", "m2509"});
  ASSERT_EQ(panel->ContractEdit()->text(), "m2509");
  ASSERT_TRUE(suitetest::WaitForGui([&] {
    return std::count(f.ticks->asked.begin(), f.ticks->asked.end(), "m2509") > 0;
  }));
  QApplication::processEvents();
  EXPECT_EQ(panel->BuyButton()->text(), QString::fromUtf8("0.0 买入"));
  EXPECT_EQ(panel->SellButton()->text(), QString::fromUtf8("0.0 卖出"));
  panel->LimitBox()->setChecked(true);
  EXPECT_EQ(panel->LimitEdit()->text(), "0") << "m2509 has no last price yet; rb2505's 3711 is not it";
  panel->LimitBox()->setChecked(false);
  QTest::mouseClick(panel->BuyButton(), Qt::LeftButton);
  EXPECT_TRUE(f.trade->orders.empty());
  ASSERT_EQ(f.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(f.answers->messageBoxes[0].text, "交易价格为0，不能交易！");
}

// 15001/13 and 14 through the host: each open window keeps its contract and
// shows the playback's, then gets its own back; an end without a start keeps
// the window as it is.
TEST(OrderPanelWindow, APlaybackLendsItsContractAndTheWindowGetsItsOwnBack) {
  Fixture f;
  ScopedPromptAnswerer scoped(f.answers);
  f.host->OnOpenConditionDlgMsg(OrderDlgRequest{0, 0, {}, "", ""}, "");
  CPlaceAnOrderDlg* panel = f.Panel();
  ASSERT_NE(panel, nullptr);
  f.host->OnContractChosen(ContractChoice{"螺纹2505", "rb2505"});
  ASSERT_EQ(panel->ContractEdit()->text(), "rb2505");
  f.host->SaveAndSetContract(ContractChoice{"豆粕2509", "m2509"});
  EXPECT_EQ(panel->ContractEdit()->text(), "m2509");
  EXPECT_EQ(panel->Contract().code, "m2509");
  f.host->RestoreContract();
  EXPECT_EQ(panel->ContractEdit()->text(), "rb2505");
  EXPECT_EQ(panel->Contract().name, "螺纹2505");
  f.host->OnContractChosen(ContractChoice{"原油2506", "sc2506"});
  f.host->RestoreContract();
  EXPECT_EQ(panel->ContractEdit()->text(), "sc2506");
}

TEST(OrderPanelWindow, InPlaybackThePlaybackContractIsShownLocked) {
  Fixture f;
  ScopedPromptAnswerer scoped(f.answers);
  f.trade->env = 0;
  OrderWindowServices s = f.factory->Services();
  s.playbackCode = [] { return std::string("rb2505"); };
  CPlaceAnOrderDlg panel(OrderDlgRequest{0, 3, {}, "m2509", ""}, nullptr, s);
  panel.show();
  EXPECT_EQ(panel.ContractEdit()->text(), "rb2505");
  EXPECT_FALSE(panel.PickButton()->isEnabled());
  EXPECT_TRUE(panel.ContractLocked());
  EXPECT_TRUE(f.subscriptions.empty());  // the playback supplies the quotes
}

}  // namespace
