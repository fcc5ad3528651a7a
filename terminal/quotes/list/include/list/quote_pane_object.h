// The quote list's part of its pane object in a page file:
// "arryContract": [{"EnCode", "ZnCode", "varietyName", "nDecimal"}, ...] in
// display order, absent for an empty list. Restoring uses only "EnCode":
// names, decimals and units come from the contract information again.
#pragma once

#include <json/value.h>

#include "list/quote_list_model.h"

class QuotePaneObject {
 public:
  // Appends the rows to "arryContract" of `pane` (elements already there
  // stay first); an empty list writes nothing. Always true. Window thread.
  static bool SaveToJson(const QuoteListModel& list, Json::Value& pane);
  // Adds each element's "EnCode" (none or empty: no row; repeats: one row)
  // and hands the row codes to `subscribe`, also when there are none. The
  // restored list never counts as the watch list. Always true. Window thread.
  static bool LoadFromJson(QuoteListModel& list, const Json::Value& pane, const SubscribeListCodes& subscribe);
};
