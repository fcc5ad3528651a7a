// The semi-automatic and automatic windows through the main window's host:
// 手动 on the order panel, the shaped window cut from its picture, a market
// buy, a condition kind that comes back with the "T+1" selection, 半自动 to
// the automatic window, kind 0 to the panel whose close ends it, and the
// automatic window's own close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "logic/order_fakes.h"
#include "orders/condition_dlgs.h"
#include "orders/mode_dlgs.h"
#include "orders/order_window_factory.h"
#include "settings/ui/order_time_dlgs.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

namespace {

struct Host {
  Host() {
    InstrumentDetailInfo rb;
    rb.strInstrumentName = "rb2505";
    rb.strInstrumentNameCh = "螺纹钢2505";
    rb.dMinChange = 1;
    trade->infos["rb2505"] = rb;
    trade->SetQuote("rb2505", 3712, 3711, 3711);
    OrderWindowServices s;
    s.trade = trade;
    s.latestTick = std::make_shared<FakeLatestTickPort>();
    s.clock = std::make_shared<FakeOrderClockPort>();
    s.softName = [] { return std::string("Quarrix量化"); };
    s.pickContract = [](QWidget*) { return std::optional<ContractPair>(ContractPair{"rb2505", "螺纹钢2505"}); };
    s.refreshLists = [this] { ++refreshes; };
    factory = std::make_shared<OrderWindowFactory>(s, [this](const OrderDlgRequest& r) {
      QMetaObject::invokeMethod(qApp, [this, r] { host->OnOpenConditionDlgMsg(r, ""); }, Qt::QueuedConnection);
    });
    ConditionWindows_Register(*factory);
    ModeWindows_Register(*factory);
    OrderDialogHost::Services hs;
    hs.factory = factory;
    hs.screen = [] { return gdi::RECT{0, 0, 1280, 800}; };
    host = std::make_unique<OrderDialogHost>(hs);
  }
  ~Host() {
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  template <class Window>
  Window* Wait() {
    Window* found = nullptr;
    suitetest::WaitForGui([&] {
      auto* h = static_cast<OrderWindowHandle*>(host->Find(0));
      found = h ? dynamic_cast<Window*>(h->Dialog()) : nullptr;
      return found != nullptr && found->isVisible();
    });
    return found;
  }
  std::shared_ptr<FakeOrderTradePort> trade = std::make_shared<FakeOrderTradePort>();
  std::shared_ptr<OrderWindowFactory> factory;
  std::unique_ptr<OrderDialogHost> host;
  int refreshes = 0;
};

TEST(ModeWindowsWindow, TheModeButtonsLeadThroughBothWindowsAndBack) {
  Host f;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped(answers);
  f.host->OnOpenConditionDlgMsg(OrderDlgRequest{0, 0, {}, "rb2505", ""}, "");
  auto* panel = f.Wait<CPlaceAnOrderDlg>();
  ASSERT_NE(panel, nullptr);
  QTest::mouseClick(panel->ModeButton(), Qt::LeftButton);
  CPaoPolicyDlg* semi = f.Wait<CPaoPolicyDlg>();
  ASSERT_NE(semi, nullptr);
  EXPECT_EQ(semi->ContractEdit()->text(), "rb2505");  // handed over by the panel
  EXPECT_EQ(semi->size(), QSize(378, 268));
  // The shape: the picture's pure red corners are cut out.
  EXPECT_EQ(semi->Picture().pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_NE(semi->Picture().pixel(189, 134), qRgb(255, 0, 0));
  EXPECT_FALSE(semi->mask().contains(QPoint(0, 0)));
  EXPECT_FALSE(semi->mask().contains(QPoint(377, 267)));
  EXPECT_TRUE(semi->mask().contains(QPoint(189, 134)));
  EXPECT_TRUE(semi->mask().contains(QPoint(10, 0)));
  suitetest::SaveScreenshotIn("order_windows", "semi_auto_window", *semi);

  // At the market: one plain order at the ask, no refresh request.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return semi->BuyButton()->text() == QString::fromUtf8("3712 买入"); }));
  QTest::mouseClick(semi->BuyButton(), Qt::LeftButton);
  ASSERT_EQ(f.trade->orders.size(), 1u);
  EXPECT_EQ(f.trade->orders[0].price, 3712);
  EXPECT_EQ(f.trade->orders[0].conditionType, 14);
  EXPECT_EQ(f.refreshes, 0);
  // The limit keeps its text while 市价 is ticked.
  semi->MarketBox()->setChecked(false);
  semi->LimitEdit()->setText("3600");
  semi->MarketBox()->setChecked(true);
  EXPECT_FALSE(semi->LimitEdit()->isEnabled());
  EXPECT_EQ(semi->LimitEdit()->text(), "3600");

  // A condition kind replaces the window; its close brings it back.
  semi->KindCombo()->setCurrentIndex(2);
  Q_EMIT semi->KindCombo()->activated(2);
  auto* breakout = f.Wait<CPaoBreakoutOpenDlg>();
  ASSERT_NE(breakout, nullptr);
  EXPECT_EQ(breakout->State().returnKind, 9);
  EXPECT_EQ(breakout->State().automaticSelection, 0);
  QTest::mouseClick(breakout->CloseButton(), Qt::LeftButton);
  semi = f.Wait<CPaoPolicyDlg>();
  ASSERT_NE(semi, nullptr);
  EXPECT_EQ(semi->ContractEdit()->text(), "rb2505");
  EXPECT_EQ(semi->TPlusOneCombo()->currentIndex(), 0);
  EXPECT_TRUE(semi->Rules().Open());  // open/close and 市价 start anew
  EXPECT_TRUE(semi->MarketBox()->isChecked());

  // 半自动: the automatic window; kind 0 gives the panel, whose close ends it.
  ASSERT_NE(semi->ModeButton(), nullptr);
  QTest::mouseClick(semi->ModeButton(), Qt::LeftButton);
  CPaoModelDlg* automatic = f.Wait<CPaoModelDlg>();
  ASSERT_NE(automatic, nullptr);
  EXPECT_EQ(automatic->size(), QSize(378, 329));
  EXPECT_EQ(automatic->ModeButton(), nullptr);
  EXPECT_FALSE(automatic->mask().contains(QPoint(0, 328)));
  suitetest::SaveScreenshotIn("order_windows", "auto_window", *automatic);
  Q_EMIT automatic->KindCombo()->activated(0);
  panel = f.Wait<CPlaceAnOrderDlg>();
  ASSERT_NE(panel, nullptr);
  QPointer<CPlaceAnOrderDlg> gone(panel);
  QTest::mouseClick(panel->findChild<QPushButton*>("close6030"), Qt::LeftButton);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return gone.isNull(); }));
  EXPECT_EQ(f.host->Count(), 0u);
}

TEST(ModeWindowsWindow, TheAutomaticWindowsCloseEndsIt) {
  Host f;
  f.host->OnOpenConditionDlgMsg(OrderDlgRequest{10, 0, {}, "rb2505", ""}, "");
  CPaoModelDlg* automatic = f.Wait<CPaoModelDlg>();
  ASSERT_NE(automatic, nullptr);
  // Its 设置 opens the automatic time settings modally; accepted, nothing comes back.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dlg = dynamic_cast<COrderAutoSetDlg*>(w);
      if (!dlg) continue;
      dlg->LotsEdit()->setText("1");
      QTest::mouseClick(dlg->findChild<QPushButton*>("ok7601"), Qt::LeftButton);
    }
  });
  QTest::mouseClick(automatic->findChild<QPushButton*>("set6926"), Qt::LeftButton);
  QPointer<CPaoModelDlg> gone(automatic);
  QTest::mouseClick(automatic->CloseButton(), Qt::LeftButton);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return gone.isNull(); }));
  EXPECT_EQ(f.host->Count(), 0u);
}

TEST(ModeWindowsWindow, NoWindowIsMadeForTheTrailingKind) {
  Host f;
  f.host->OnOpenConditionDlgMsg(OrderDlgRequest{8, 0, {}, "rb2505", ""}, "");
  EXPECT_EQ(f.host->Find(0), nullptr);
  EXPECT_EQ(f.host->Count(), 0u);
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 9, 10}) {
    f.host->OnOpenConditionDlgMsg(OrderDlgRequest{kind, 0, {}, "rb2505", ""}, "");
    EXPECT_NE(f.host->Find(0), nullptr) << kind;
  }
}

}  // namespace
