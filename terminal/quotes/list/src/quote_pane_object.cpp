// The quote list's "arryContract" in its pane object.
#include "list/quote_pane_object.h"

// Appends one element per row, so an empty list adds no "arryContract". Each row is copied under
// the model's lock, and the loop ends if rows vanish meanwhile.
bool QuotePaneObject::SaveToJson(const QuoteListModel& list, Json::Value& pane) {
  for (std::size_t i = 0; i < list.RowCount(); ++i) {
    QuoteListRow row;
    if (!list.GetRow(i, row)) break;
    Json::Value element(Json::objectValue);
    element["EnCode"] = row.strEnCode;
    element["ZnCode"] = row.strZnCode;
    element["varietyName"] = row.csVarietyName;
    element["nDecimal"] = row.nDecimal;
    pane["arryContract"].append(element);
  }
  return true;
}

// Reads only "EnCode"; AddContract looks the other fields up afresh. Subscribes even when nothing
// was loaded.
bool QuotePaneObject::LoadFromJson(QuoteListModel& list, const Json::Value& pane,
                                   const SubscribeListCodes& subscribe) {
  const Json::Value contracts = pane.isObject() ? pane.get("arryContract", Json::Value()) : Json::Value();
  if (contracts.isArray()) {
    for (const Json::Value& element : contracts) {
      const Json::Value code = element.isObject() ? element.get("EnCode", Json::Value()) : Json::Value();
      if (code.isString()) list.AddContract(code.asString());
    }
  }
  if (subscribe) subscribe(list.Codes());
  return true;
}
