// The exchange and product tab rows (see tab_rows.h).
#include "shell/tab_rows.h"

#include <QSignalBlocker>

#include "controls/adjust_edge_ctrl.h"
#include "controls/tab_ctrls.h"

const std::vector<std::string>& TabRows_ExchangeItems() {
  // A name's position is its tab index, so inserting one shifts the index of all that follow.
  static const std::vector<std::string> items = {
      "中金所",   "上期所",   "大商所",   "郑商所",   "上海能源", "广期所",   "中金主连",
      "上期主连", "大商主连", "郑商主连", "全部主连", "中金主力", "上期主力", "大商主力",
      "郑商主力", "全部主力", "全部指数", "夜市",     "自选"};
  return items;
}

std::string TabRows_ProductGroup(int index) {
  static const char* const groups[] = {"中金所", "上海商品", "大连商品", "郑州商品"};
  // Any index outside 0 to 3 gives "", which TabRows_ProductNames takes as no products.
  return index >= 0 && index < 4 ? groups[index] : "";
}

std::vector<std::string> TabRows_ProductNames(const std::vector<HqExchangeGroup>& groups, int index) {
  std::vector<std::string> names;
  const std::string group = TabRows_ProductGroup(index);
  if (group.empty()) return names;
  for (const HqExchangeGroup& g : groups) {
    // The names must agree exactly with those in TabRows_ProductGroup. Only the first matching
    // exchange is used; without a match the result is empty.
    if (g.exchangeName != group) continue;
    for (const HqProductGroup& p : g.products) names.push_back(p.productName);
    break;
  }
  return names;
}

void TabRows_Fill(CReTabCtrl& row, const std::vector<std::string>& names) {
  const QSignalBlocker quiet(row);  // refilling is no choice of the user's
  while (row.count() > 0) row.removeTab(row.count() - 1);
  row.SetItemSize(gdi::SIZE{0, 0});  // sized by the new first item, not scaled twice
  for (const std::string& name : names) row.addTab(QString::fromStdString(name));
  row.UpdateItemSize();
  // Qt selects the first tab added to an empty bar by itself, so the selection is cleared after
  // the fill.
  row.SetCurSel(-1);
}

namespace {

CReTabCtrl* MakeRow(QWidget& parent, int id, const char* name, const std::vector<std::string>& items) {
  // The parent widget owns the row and deletes it; callers must not.
  auto* row = new CReTabCtrl(&parent);
  row->setObjectName(name);
  SetControlId(*row, id);
  TabRows_Fill(*row, items);
  row->show();
  return row;
}

}  // namespace

CReTabCtrl* CreateExchangeRow(QWidget& parent) {
  return MakeRow(parent, kTabExchangesId, "m_tabExchanges", TabRows_ExchangeItems());
}

CReTabCtrl* CreateProductRow(QWidget& parent) {
  // Four placeholders, one for each group that TabRows_ProductGroup knows.
  return MakeRow(parent, kTabProductsId, "m_tabProducts", std::vector<std::string>(4, kProductPlaceholder));
}

// Either row may be null. The methods below then answer 0, "" or -1 and ignore changes.
void FrameTabRows::Attach(CReTabCtrl* pages, CReTabCtrl* lists) {
  m_pages = pages;
  m_lists = lists;
}

int FrameTabRows::PageTabCount() const { return m_pages ? m_pages->count() : 0; }

std::string FrameTabRows::PageTabText(int index) const {
  return m_pages ? m_pages->tabText(index).toStdString() : std::string();
}

void FrameTabRows::InsertPageTab(int index, const std::string& name) {
  if (!m_pages) return;
  const QSignalBlocker quiet(m_pages.data());
  // Read before the insertion, which may move the selection on its own.
  const int selected = m_pages->GetCurSel();
  // insertTab returns the place really used, as an index out of range appends. With tab 2
  // selected, inserting at 1 moves the selection to 3, and inserting at 3 leaves it at 2.
  const int at = m_pages->insertTab(index, QString::fromStdString(name));
  // Inserting keeps the selection as it was (none stays none).
  m_pages->SetCurSel(selected < 0 ? -1 : (at <= selected ? selected + 1 : selected));
}

void FrameTabRows::DeletePageTab(int index) {
  if (!m_pages || index < 0 || index >= m_pages->count()) return;
  const QSignalBlocker quiet(m_pages.data());
  const int selected = m_pages->GetCurSel();
  m_pages->removeTab(index);
  // With tab 3 selected, deleting 1 moves the selection to 2, deleting 5 leaves it at 3, and
  // deleting 3 itself leaves none selected instead of a neighbour.
  m_pages->SetCurSel(selected == index ? -1 : (index < selected ? selected - 1 : selected));
}

int FrameTabRows::SelectedPageTab() const { return m_pages ? m_pages->GetCurSel() : -1; }

void FrameTabRows::SelectPageTab(int index) {
  if (!m_pages) return;
  // A selection made by the program sends no signal, so it is not handled as a click by the user.
  const QSignalBlocker quiet(m_pages.data());
  m_pages->SetCurSel(index);
}

int FrameTabRows::SelectedListTab() const { return m_lists ? m_lists->GetCurSel() : -1; }

void FrameTabRows::SelectListTab(int index) {
  if (!m_lists) return;
  const QSignalBlocker quiet(m_lists.data());
  m_lists->SetCurSel(index);
}
