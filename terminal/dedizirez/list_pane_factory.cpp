// Quote lists as page panes.
#include "list_pane_factory.h"

#include <QPointer>

#include "list/quotation_list_ctrl.h"
#include "workspace/page_layout.h"

namespace {

// The list is a child of the page window, so Qt may delete it before this pane goes. The QPointer
// then turns null, and the methods that use the list test it first: a quote is dropped,
// CurrentCode answers an empty string and PaneObject a null value.
class QuoteListPaneWindow : public PaneWindow {
 public:
  QuoteListPaneWindow(QWidget* parent, int id, const SubscribeListCodes& subscribe) : m_id(id) {
    m_list = new CQRXQuotationListCtrl(parent);
    m_list->setObjectName("quoteList");
    m_list->setProperty("controlId", id);
    m_list->SetSubscriber(subscribe);
    // A child made after its parent is on screen stays hidden until shown. Without a parent the
    // same call would open the list as a window of its own, so it is left out.
    if (parent) m_list->show();
  }
  ~QuoteListPaneWindow() override { delete m_list.data(); }
  int Kind() const override { return PANE_LIST; }
  int ControlId() const override { return m_id; }
  // The list's pane object; null when the list has no rows.
  Json::Value PaneObject() override {
    Json::Value object(Json::objectValue);
    if (!m_list || m_list->Model().RowCount() == 0) return Json::Value();
    m_list->SaveToJson(object);
    return object;
  }
  QWidget* Widget() override { return m_list.data(); }
  void UpdateQuote(const QuoteRecord& quote) override {
    if (m_list) m_list->UpdateQuote(quote);
  }
  void ShowGroup(const std::string& group) override {
    if (m_list) m_list->ShowGroup(group);
  }
  void ScrollToVariety(const std::string& variety) override {
    if (m_list) m_list->ScrollToVariety(variety);
  }
  void ShowProduct(const std::string& product) override {
    if (m_list) m_list->ShowProduct(product);
  }
  std::string CurrentCode() override { return m_list ? m_list->CurrentCode() : std::string(); }
  CQRXQuotationListCtrl* List() { return m_list.data(); }

 private:
  QPointer<CQRXQuotationListCtrl> m_list;
  int m_id;
};

}  // namespace

std::unique_ptr<PaneWindow> QuoteListPaneFactory::MakeList(const Json::Value& object, const PaneWindowPlace& place) {
  // The cast gives null when the place's parent is no widget; the list is then made without a
  // parent and not shown.
  auto pane = std::make_unique<QuoteListPaneWindow>(qobject_cast<QWidget*>(place.parent), place.id, m_subscribe);
  // List() needs no null test here, as the constructor has just made the list.
  if (object.isObject()) pane->List()->LoadFromJson(object);
  return pane;
}
