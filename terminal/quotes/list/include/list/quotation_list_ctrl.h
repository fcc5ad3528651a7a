// CQRXQuotationListCtrl: the quote list pane, a table view over a
// QuoteListModel. It shows the rows (two fixed columns, the marker and 序号,
// stay when the table scrolls sideways), refreshes the rows on screen every
// 500 ms with a change notice for each cell that changed (the views repaint
// only those), and sends its page window
// (its parent) the list's words on the window bus:
//   left press       "BUTTON_DOWN" (sent), then on a row "Modify_Code" (posted);
//                    payload: the list as QObject*
//   double-click     "SWND_POINT" (a gdi::POINT in the page window's pixels),
//                    then "ENTERGRAPH" (payload: the code) or "DBCLK"
//   drag out         "MODIFYGRAPH" (a DraggedContractRecord) when released
//                    outside after a press on a row
//   context menu     "SWND_POINT", then the menu word of the chosen command
// Window thread only, except UpdateQuote (any thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <json/value.h>

#include <QTableView>
#include <QTimer>

#include "list/market_groups.h"
#include "list/quote_list_model.h"
#include "ui/contract_pick.h"

class QuoteListTableModel;
class QuoteListHeader;

class CQRXQuotationListCtrl : public QTableView {
 public:
  // The picker of 选择合约: preset pairs in, chosen pairs out; false when
  // the user did not confirm. The default opens CSelectHYDlg modally.
  using ContractChooser =
      std::function<bool(QWidget* parent, const std::vector<ContractNameCode>& preset, std::vector<ContractNameCode>& chosen)>;

  explicit CQRXQuotationListCtrl(QWidget* parent = nullptr,
                                 const QuoteContractSource& source = QuoteList_DefaultSource());
  ~CQRXQuotationListCtrl() override;

  // Font, columns, header texts and colours, grid behaviour.
  void InitColumns();
  // The colours of QuoteSchemeColors::Current on header, grid and selection.
  void ApplySchemeColors();

  bool AddContract(const std::string& code) { return m_model.AddContract(code); }
  // Removes the row and shows the new row count.
  bool RemoveContract(const std::string& code);
  // Any thread: the quote goes into its row; the next refresh shows it.
  bool UpdateQuote(const QuoteRecord& quote) { return m_model.UpdateQuote(quote); }
  // Formats row i (outside the rows: nothing).
  void UpdateRow(int i);
  // Formats every row; the row count.
  int RefreshAllRows();
  // The timer's work: formats the rows on screen and repaints the cells that changed.
  void RefreshVisibleRows();
  // The quotes the rows had taken (QuoteListModel::QuotesTaken) when the
  // rows were last formatted: what the list shows of its quotes.
  std::int64_t QuotesShown() const { return m_nQuotesShown; }

  // Fills the new list with a group and starts its quotes (MarketGroups).
  void ShowGroup(const std::string& group, const MarketGroups& groups = MarketGroups::Service());
  // The pane object's "arryContract" (QuotePaneObject).
  bool SaveToJson(Json::Value& pane) const;
  bool LoadFromJson(const Json::Value& pane);

  // The code of the row a drag started on ("" when none).
  std::string GetDraggedCode() const;
  // Scrolls to the row of the variety's continuous contract ("<name>主连").
  void ScrollToVariety(const std::string& varietyName);
  // The rows become the product's contracts (QuoteListModel::ShowProduct),
  // shown from the top; a name no product has changes nothing.
  void ShowProduct(const std::string& product, const MarketGroups& groups = MarketGroups::Service());
  // The code of the first selected row, else of the first row; "" without rows.
  std::string CurrentCode() const;
  // A menu command, as the context menu delivers it.
  void OnCommand(int id);

  // Where quote-list subscriptions go (the trading logic's
  // Logic_SubscribeListCodes in the terminal; none: nowhere).
  void SetSubscriber(SubscribeListCodes subscribe) { m_subscribe = std::move(subscribe); }
  void SetContractChooser(ContractChooser chooser) { m_chooser = std::move(chooser); }

  QuoteListModel& Model() { return m_model; }
  const QuoteListModel& Model() const { return m_model; }
  QTableView* FixedColumns() const { return m_frozen; }
  // The first and last selected rows (0-based), {-1, -1} without selection.
  std::pair<int, int> SelectedRange() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QObject* Target() const;
  void PostWord(const std::string& word, int message = 1125);
  void PostClickPoint(QPoint inList);
  void ChooseContracts();
  void PlaceFixedColumns();
  void ShowRowCount();

  QuoteListModel m_model;
  QuoteListTableModel* m_table = nullptr;
  QuoteListHeader* m_header = nullptr;
  QTableView* m_frozen = nullptr;
  QTimer m_timer;
  ContractChooser m_chooser;
  SubscribeListCodes m_subscribe;
  QPoint m_downPoint, m_upPoint;
  bool m_bDragging = false;
  int m_dragRow = -1;
  std::int64_t m_nQuotesShown = 0;
};
