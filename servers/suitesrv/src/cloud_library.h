// The trading API library's cloud trader speaks its own envelope on
// "QrxServer": {"cmd":11 login / 9 other,"strCmdDetail":<command text>,
// "strSenderName":<user>}, the command text holding commandType, isToday,
// orderRef, price, strCode (the password of a login), strExchangeId,
// strOrderSysID, strUserName and vol. The responder reads it as the cloud
// gateways' envelope (cmd 1 login, 2 order or cancel, 3 query) and writes
// the position and entrust replies in the library's flat form (the record's
// fields at the top, strMsg the open price; nRequsetId 1 on the last part, 0
// before it).
#pragma once

#include <string>

#include <json/value.h>

namespace suitesrv {

inline constexpr const char* kLibraryCommandTopic = "QrxServer";

// The gateways' envelope for a library envelope; false (and `out` empty)
// when `in` is none (a text that is no object, a missing or malformed field).
bool CloudLibrary_ToGatewayEnvelope(const Json::Value& in, Json::Value& out);
// A reply in the library's form (replies other than 23 and 25 as they are).
std::string CloudLibrary_Reply(const std::string& reply);

}  // namespace suitesrv
