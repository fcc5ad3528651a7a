// Quote lists as page panes: the terminal's factory puts a CQRXQuotationListCtrl
// in a list pane, the page window hands it quotes from a worker thread, groups
// reach it, and its pane object goes round.
#include <gtest/gtest.h>

#include <QApplication>
#include <thread>

#include "../list_pane_factory.h"
#include "marketdata/contracts.h"
#include "list/quotation_list_ctrl.h"
#include "list/user_sel.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "workspace/page_window.h"

using Codes = std::vector<std::string>;

namespace {

// Members are destroyed in reverse order, so the subscriptions vector outlives the window whose
// factory callback appends to it through the captured fixture pointer.
struct QuoteListPane : ::testing::Test {
  suitetest::TempInstallDir install;
  std::vector<Codes> subscriptions;
  std::unique_ptr<CQRXWnd> window;

  void SetUp() override {
    CFuturesInstrumentInfo::SetUserId("u1", "", "1.0", 0, "");
    // Set before a test opens a list pane: the first test expects a new pane to show these two
    // codes in this order.
    UserSel_Set({"rb2505", "cu2502"});
    window = std::make_unique<CQRXWnd>(
        nullptr, std::make_shared<QuoteListPaneFactory>([this](const Codes& c) { subscriptions.push_back(c); }));
    window->resize(1000, 600);
    window->NewPage(-1);
    window->SetClickPoint({10, 10});
  }
  void TearDown() override {
    // The window goes first, while the watch list and instrument info it was built on are still
    // set; both are shared beyond the fixture, so they are then cleared for the next test.
    window.reset();
    UserSel_Set({});
    CFuturesInstrumentInfo::Reset();
  }
  PaneRect& Pane() { return window->WorkSpace().CurrentPage()->panes.at(0); }
  // Null when the pane has no window or holds another kind of widget, so the tests assert on it
  // before using the list.
  CQRXQuotationListCtrl* List() { return Pane().pWnd ? dynamic_cast<CQRXQuotationListCtrl*>(Pane().pWnd->Widget()) : nullptr; }
};

}  // namespace

TEST_F(QuoteListPane, ANewListPaneShowsTheWatchListAndTakesQuotesFromAWorker) {
  window->InsertListPane();
  CQRXQuotationListCtrl* list = List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->parent(), window.get());
  EXPECT_EQ(list->Model().Codes(), (Codes{"rb2505", "cu2502"}));
  ASSERT_FALSE(subscriptions.empty());
  EXPECT_EQ(subscriptions.back(), (Codes{"rb2505", "cu2502"}));
  QuoteRecord quote{};
  std::snprintf(quote.instrumentCode, sizeof quote.instrumentCode, "cu2502");
  quote.close = 75210;
  // The join keeps the local quote alive until the dispatch returns. The row is then polled, since
  // the list may take the quote only once the GUI thread runs; row 1 is cu2502, second in the
  // watch list.
  std::thread worker([&] { window->DispatchQuoteToLists(quote); });
  worker.join();
  EXPECT_TRUE(suitetest::WaitForGui([&] {
    QuoteListRow row;
    return list->Model().GetRow(1, row) && row.quote.close == 75210.0;
  }));
}

TEST_F(QuoteListPane, APickedGroupReplacesTheSubscriptionAndThePaneObjectGoesRound) {
  window->ReplacePaneWithList("大商所");  // no such market loaded: an empty group
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(List()->Model().RowCount(), 0u);
  ASSERT_FALSE(subscriptions.empty());
  // An empty group still reports its codes, as an empty list.
  EXPECT_EQ(subscriptions.back(), Codes{});
  EXPECT_TRUE(Pane().pWnd->PaneObject().isNull());  // no rows: null

  Json::Value object;
  object["arryContract"][0]["EnCode"] = "IF2503";
  object["arryContract"][1]["EnCode"] = "rb2505";
  QuoteListPaneFactory factory([this](const Codes& c) { subscriptions.push_back(c); });
  QWidget parent;
  std::unique_ptr<PaneWindow> pane = factory.MakeList(object, PaneWindowPlace{&parent, 7});
  EXPECT_EQ(pane->Kind(), PANE_LIST);
  EXPECT_EQ(pane->ControlId(), 7);
  // IF2503 is not in the watch list, so these codes can only come from the pane object.
  EXPECT_EQ(subscriptions.back(), (Codes{"IF2503", "rb2505"}));
  const Json::Value saved = pane->PaneObject();
  ASSERT_EQ(saved["arryContract"].size(), 2u);
  EXPECT_EQ(saved["arryContract"][0]["EnCode"], "IF2503");
  EXPECT_EQ(saved["arryContract"][1]["EnCode"], "rb2505");
}
