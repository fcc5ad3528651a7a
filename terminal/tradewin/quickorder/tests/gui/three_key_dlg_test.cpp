// The quick order box as a user works it over recording ports: the price
// chooser's 涨跌停价, 3 lots from the volume chooser, 买多; typing a price
// replaces the type name; a list's pick brings its contract and hands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <map>

#include "logic/order_fakes.h"
#include "quickorder/three_key_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

namespace {

// Fixed quotes for the box. rb2505 and m2509 have their own cases; any other code gets the 7000
// range, which is where the limit-up of 7500 for ag2506 comes from.
class Port : public QuickOrderPort {
 public:
  QuoteRecord LastTick(const std::string& code) override {
    QuoteRecord q{};
    if (code == "m2509") return q;  // not quoted yet
    // Copies at most size - 1 characters into a zeroed record, so the code stays terminated.
    std::strncpy(q.instrumentCode, code.c_str(), sizeof q.instrumentCode - 1);
    const bool rb = code == "rb2505";
    q.bidPrice[0] = rb ? 3699 : 7000;
    q.askPrice[0] = rb ? 3701 : 7002;
    q.close = rb ? 3700 : 7001;
    q.upperLimit = rb ? 3959 : 7500;
    q.lowerLimit = rb ? 3441 : 6500;
    return q;
  }
  std::vector<PositionStatistics> PositionLines() override { return {}; }
  PositionPick SelectedPosition() override { return {}; }
  bool PlaybackRunning() override { return true; }
  ContractPair CurrentContract() override { return {}; }
  ContractPair Resolve(const std::string& code) override {
    // Both codes resolve to rb2505, the contract the first test expects in the edit. Other codes
    // come back unchanged with an empty name.
    if (code == "rbZL" || code == "rb2505") return {"rb2505", "螺纹钢2505"};
    return {code, ""};
  }
  void Subscribe(const std::string&) override {}
  void Unsubscribe(const std::string&) override {}
};

// A missing child is reported by name but does not stop the test; the caller then gets null.
template <class T>
T* Child(QWidget& parent, const char* name) {
  T* w = parent.findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

struct Box {
  Box() {
    InstrumentDetailInfo rb;
    rb.dMinChange = 1;
    trade->infos["rb2505"] = rb;
    QuickOrderServices s;
    // The box and the test share this port, so the orders the box sends can be read back from
    // trade->orders.
    s.trade = trade;
    s.clock = std::make_shared<FakeOrderClockPort>();
    s.port = std::make_shared<Port>();
    s.cfgPath = install / "user/u1/ThreeKeyCfg.json";
    dlg = std::make_unique<CThreeKeyDlg>(nullptr, s);
    dlg->show();
  }
  // Members are destroyed in reverse order, so dlg goes first. Its destructor may save settings
  // under this folder, which therefore has to be declared before it.
  suitetest::TempInstallDir install;
  std::shared_ptr<FakeOrderTradePort> trade = std::make_shared<FakeOrderTradePort>();
  std::unique_ptr<CThreeKeyDlg> dlg;
};

}  // namespace

TEST(QuickOrderBox, ChoosersThenBuy) {
  Box box;
  CThreeKeyDlg& dlg = *box.dlg;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  // The name belongs to the spin box; the QLineEdit that takes the text is a child inside it.
  QLineEdit* price = dlg.findChild<QWidget*>("priceEdit")->findChild<QLineEdit*>();
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->text().toStdString(), "对手价");
  EXPECT_EQ(Child<QLineEdit>(dlg, "contractEdit")->text().toStdString(), "rb2505");
  suitetest::SaveScreenshotIn("quick_order", "box", dlg);

  QTest::mouseClick(Child<QPushButton>(dlg, "priceChooserButton"), Qt::LeftButton);
  ASSERT_NE(dlg.PriceChooser(), nullptr);
  ASSERT_TRUE(dlg.PriceChooser()->isVisible());
  suitetest::SaveScreenshotIn("quick_order", "price_chooser", dlg);
  QTest::mouseClick(Child<QPushButton>(*dlg.PriceChooser(), "priceType2"), Qt::LeftButton);
  // The pick is queued, so the new text appears only once the event loop has run. The chooser
  // hides within the click itself.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return price->text().toStdString() == "涨跌停价"; }));
  EXPECT_FALSE(dlg.PriceChooser()->isVisible());
  // Buying at 涨跌停价 uses the upper limit, 3959 in the port's quote for rb2505.
  EXPECT_EQ(dlg.Model().BuyKey().PriceText(), "3959");

  QLineEdit* volume = dlg.findChild<QWidget*>("volumeEdit")->findChild<QLineEdit*>();
  ASSERT_NE(volume, nullptr);
  // The click passes through the dialog's event filter, which opens the volume chooser.
  QTest::mouseClick(volume, Qt::LeftButton);
  ASSERT_NE(dlg.VolumeChooser(), nullptr);
  ASSERT_TRUE(dlg.VolumeChooser()->isVisible());
  QTest::mouseClick(Child<QPushButton>(*dlg.VolumeChooser(), "volume3"), Qt::LeftButton);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return volume->text() == "3"; }));

  // At the limit-up price itself: the slippage of 1 is left out.
  QTest::mouseClick(Child<QWidget>(dlg, "buyKey"), Qt::LeftButton);
  // Asserted, not just expected, because the checks below index the first order.
  ASSERT_EQ(box.trade->orders.size(), 1u);
  EXPECT_EQ(box.trade->orders[0].addPrice, 0);
  EXPECT_EQ(box.trade->orders[0].tradeDirection, 3);
  EXPECT_EQ(box.trade->orders[0].vol, 3);
  EXPECT_DOUBLE_EQ(box.trade->orders[0].price, 3959);
  suitetest::SaveScreenshotIn("quick_order", "box_after_order", dlg);
}

TEST(QuickOrderBox, TypingReplacesTheTypeNameAndAPickBringsItsHands) {
  Box box;
  CThreeKeyDlg& dlg = *box.dlg;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QLineEdit* price = dlg.findChild<QWidget*>("priceEdit")->findChild<QLineEdit*>();
  ASSERT_NE(price, nullptr);
  price->setFocus();
  // The 3 clears 对手价 and starts the number, 7 and the two zeros are added, a and x are dropped:
  // "3700".
  QTest::keyClicks(price, "37a0x0");
  EXPECT_EQ(price->text().toStdString(), "3700") << "letters are swallowed, the type name replaced";
  // Typing has moved the model off the named type; 4 is what it reports for a typed price.
  EXPECT_EQ(dlg.Model().PriceType(), 4);
  EXPECT_EQ(dlg.Model().SellKey().PriceText(), "3700");
  // The first point follows a plain number and is accepted, then 5; the last one is refused as
  // "3700.5" already has a point.
  QTest::keyClicks(price, ".5.");
  EXPECT_EQ(price->text().toStdString(), "3700.5") << "one point at most";

  // Carries name, code and hands. SynCodeHn updates the controls before it returns, so no wait is
  // needed.
  dlg.SynCodeHn({"白银2506", "ag2506", 4});
  EXPECT_EQ(dlg.findChild<QLineEdit*>("contractEdit")->text().toStdString(), "ag2506");
  EXPECT_EQ(dlg.findChild<QWidget*>("volumeEdit")->findChild<QLineEdit*>()->text().toStdString(), "4");
  EXPECT_EQ(price->text().toStdString(), "对手价") << "a typed price does not follow to another contract";

  // A contract that has not quoted yet: its limits are not known and show "--", not 0.
  EXPECT_EQ(Child<QLabel>(dlg, "limitUpValue")->text().toStdString(), "7500");
  // The port returns an all-zero quote for m2509. The 7500 checked just before shows that "--"
  // replaces a real limit and is not merely the initial text.
  dlg.SynCodeHn({"豆粕2509", "m2509", 1});
  EXPECT_EQ(Child<QLabel>(dlg, "limitUpValue")->text().toStdString(), "--");
  EXPECT_EQ(Child<QLabel>(dlg, "limitDownValue")->text().toStdString(), "--");
  // The buy key follows the same rule: without a quote it shows "--" instead of a price of 0.
  EXPECT_EQ(dlg.Model().BuyKey().PriceText(), "--");
  suitetest::SaveScreenshotIn("quick_order", "box_unquoted", dlg);
}
