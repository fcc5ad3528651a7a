// The main window's exchange and product tab rows. The exchange row shows
// the exchanges, the main-contract and dominant-contract groups, the index
// list, the night session and the watch list; items 0 to 3 also open the
// product row, which lists the products of one quote-list group chosen by
// the item's index (not its caption: the groups are named "中金所",
// "上海商品", "大连商品" and "郑州商品").
//
// The functions are plain; the rows are CReTabCtrl strips the window
// creates with CreateExchangeRow and CreateProductRow. Window thread for the
// widgets; the plain functions on any thread; nothing here reports errors.
#pragma once

#include <QPointer>

#include <string>
#include <vector>

#include "controls/tab_ctrls.h"
#include "marketdata/quotelist.h"
#include "shell/main_window_words.h"


// The exchange row's 19 items, in order.
const std::vector<std::string>& TabRows_ExchangeItems();
// The quote-list group whose products item `index` of the exchange row shows
// in the product row; "" for an item without a product row.
std::string TabRows_ProductGroup(int index);
// The products of that group in `groups`, in order (none when the group is missing).
std::vector<std::string> TabRows_ProductNames(const std::vector<HqExchangeGroup>& groups, int index);

// Control ids of the rows.
inline constexpr int kTabPagesId = 10013;
inline constexpr int kTabExchangesId = 10014;
inline constexpr int kTabProductsId = 10015;
// The product row before an exchange is chosen: four placeholder items.
inline constexpr const char* kProductPlaceholder = "沪铜";

// The exchange row (control 10014) with its items, none selected.
CReTabCtrl* CreateExchangeRow(QWidget& parent);
// The product row (control 10015) with its four placeholder items.
CReTabCtrl* CreateProductRow(QWidget& parent);
// The row's items replaced by `names`, none selected, the item size again.
void TabRows_Fill(CReTabCtrl& row, const std::vector<std::string>& names);

// The page row and the exchange row as the main window's words see them
// (MainTabRows). The main window attaches its rows once it made them; until
// then (and for a page row that is no CReTabCtrl) the rows count as empty.
// Selecting never switches the page window. Window thread.
class FrameTabRows : public MainTabRows {
 public:
  void Attach(CReTabCtrl* pages, CReTabCtrl* lists);
  int PageTabCount() const override;
  std::string PageTabText(int index) const override;
  void InsertPageTab(int index, const std::string& name) override;
  void DeletePageTab(int index) override;
  int SelectedPageTab() const override;
  void SelectPageTab(int index) override;
  int SelectedListTab() const override;
  void SelectListTab(int index) override;

 private:
  QPointer<CReTabCtrl> m_pages;
  QPointer<CReTabCtrl> m_lists;
};
