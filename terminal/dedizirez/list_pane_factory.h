// The terminal's pane factory: the page store's chart panes (GraphPaneFactory)
// and quote lists (CQRXQuotationListCtrl), whose quote-list subscriptions go
// to the given callback (the logic module's Logic_SubscribeListCodes).
//
// Window thread. The lists are children of the page window; a pane's window
// deletes its list when it goes and does nothing when the page window
// deleted it first.
#pragma once

#include "list/quote_list_model.h"
#include "workspace/graph_pane_factory.h"

class QuoteListPaneFactory : public GraphPaneFactory {
 public:
  explicit QuoteListPaneFactory(SubscribeListCodes subscribe, IndicatorChooser::Source catalogue = {})
      : GraphPaneFactory(std::move(catalogue)), m_subscribe(std::move(subscribe)) {}

  // A quote list filled from its pane object's "arryContract" (null: an
  // empty list with its columns, which ShowGroup fills later).
  std::unique_ptr<PaneWindow> MakeList(const Json::Value& object, const PaneWindowPlace& place) override;

 private:
  SubscribeListCodes m_subscribe;
};
