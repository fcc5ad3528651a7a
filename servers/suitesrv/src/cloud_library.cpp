/*
 * Translates JSON messages in two directions, keeping no state between calls. A command envelope
 * carries its detail as JSON text inside a string; that text is parsed, its fields are renamed by
 * command type, and the result is packed as text into a new envelope. A reply of type 23 or 25
 * goes the other way: the record inside its strMsg is lifted to the top level. Commands that
 * cannot be read give false, while replies that cannot be read come back unchanged.
 */
#include "cloud_library.h"

#include <json/json.h>

#include <memory>

namespace suitesrv {
namespace {

std::string Compact(const Json::Value& v) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, v);
}

// Text such as "[1]" parses but is refused, because the callers look members up by name, which
// needs an object.
bool Parse(const std::string& text, Json::Value& out) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), &out, &errors) && out.isObject();
}

}  // namespace

bool CloudLibrary_ToGatewayEnvelope(const Json::Value& in, Json::Value& out) {
  // Cleared first, so a false result leaves out null.
  out = Json::Value();
  if (!in.isObject() || !in["cmd"].isInt() || !in["strCmdDetail"].isString() || !in["strSenderName"].isString())
    return false;
  Json::Value d;
  if (!Parse(in["strCmdDetail"].asString(), d) || !d["commandType"].isInt()) return false;
  const int type = d["commandType"].asInt();
  const auto text = [&](const char* key) { return d[key].isString() ? d[key].asString() : std::string(); };
  Json::Value inner(Json::objectValue);
  int cmd = 3;
  // Tested before the 1 to 5 range, so an outer cmd of 11 takes this branch even with type 3.
  if (in["cmd"].asInt() == 11 || type == 22) {
    cmd = 1;
    inner["strQrxUserName"] = text("strUserName");
    inner["strCtpAccount"] = text("strUserName");
    inner["strPassWord"] = text("strCode");
  } else if (type >= 1 && type <= 5) {
    cmd = 2;
    inner["strUserName"] = text("strUserName");
    inner["strCode"] = text("strCode");
    inner["nDirect"] = type;
    inner["vol"] = d["vol"].isInt() ? d["vol"].asInt() : 0;
    inner["id"] = 0;
    inner["orderRef"] = d["orderRef"].isInt() ? d["orderRef"].asInt() : 0;
    inner["dTriggerPrice"] = d["price"].isNumeric() ? d["price"].asDouble() : 0.0;
    inner["bCloseToday"] = d["isToday"].isBool() && d["isToday"].asBool();
    inner["strOrderSysID"] = text("strOrderSysID");
  } else {
    inner["strUserName"] = text("strUserName");
    inner["strCode"] = text("strCode");
    inner["nQryCmd"] = type;
    inner["strReportNo"] = text("strOrderSysID");
    inner["strExchangeId"] = "";
  }
  out["cmd"] = cmd;
  out["strClientName"] = in["strSenderName"].asString();
  out["strCmdContent"] = Compact(inner);
  return true;
}

std::string CloudLibrary_Reply(const std::string& reply) {
  Json::Value r;
  if (!Parse(reply, r)) return reply;
  const int type = r["rspMsgType"].isInt() ? r["rspMsgType"].asInt() : 0;
  if (type != 23 && type != 25) return reply;
  // Set even when strMsg holds no readable record; in that case strMsg stays as it came.
  r["nRequsetId"] = r["bIsLast"].isBool() && r["bIsLast"].asBool() ? 1 : 0;
  Json::Value record;
  if (r["strMsg"].isString() && Parse(r["strMsg"].asString(), record)) {
    // Copied before strMsg is overwritten below; keys the record lacks leave the reply's own
    // values alone.
    for (const char* key : {"strCode", "direction", "isCloseToday", "orderVolume", "tradedVolume", "surplusVolume",
                            "strReportNo", "orderRef", "realTradeVolume", "strTradeNo", "strTradeTime", "tradePrice"})
      if (record.isMember(key)) r[key] = record[key];
    if (type == 23) {
      char price[64];
      // Six significant digits: 3512.25 stays "3512.25", 12345.678 becomes "12345.7".
      std::snprintf(price, sizeof price, "%.6g", record["openPrice"].isNumeric() ? record["openPrice"].asDouble() : 0.0);
      r["strMsg"] = price;
    } else {
      // Runs after the copy loop, so price and openDate win over the record's own tradePrice and
      // strTradeTime.
      if (record["price"].isNumeric()) r["tradePrice"] = record["price"];
      if (record["openDate"].isString()) r["strTradeTime"] = record["openDate"];
      r["strMsg"] = record["strStatusMsg"].isString() ? record["strStatusMsg"].asString() : std::string();
    }
  }
  return Compact(r);
}

}  // namespace suitesrv
