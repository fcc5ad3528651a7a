// The cloud gateways' command records as the cloud trade server reads them:
// the envelope {cmd, strClientName, strCmdContent} and the inner login,
// order/cancel and query records (their JSON texts ride in strCmdContent).
//
// Every integer field goes through plat::JsonWholeNumber with the field's
// range (the records' ints are 32-bit): 1e20, 3e9, 4294967296, -1e300, 1.5,
// "12", true, null or a missing key make the record malformed. Text fields
// are strings or absent (empty); flags are true/false or absent (false); the
// price is a finite number of magnitude at most 1e15; the decimal texts
// (strExchangeId, the keep-alive reference) hold a 32-bit integer or nothing.
// A malformed record is refused with the field named; nothing here throws.
#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

namespace suitesrv {

struct CloudEnvelope {
  std::int32_t cmd = 0;  // 1 login, 2 order or cancel, 3 query, 4 keep-alive
  std::string client;    // strClientName: the sender's name and reply topic
  std::string content;   // strCmdContent: the inner record, or the keep-alive's reference
};

struct CloudLogin {
  std::string account;  // strCtpAccount, else strQrxUserName
  std::string password;
};

struct CloudOrder {
  std::string account;  // strUserName
  std::string code;
  std::int32_t direct = 0;  // 1-4 orders, 5 cancel
  std::int32_t vol = 0;
  std::int32_t id = 0;
  std::int32_t orderRef = 0;
  double price = 0;
  bool closeToday = false;
  std::string orderSysId;  // the order to cancel
};

struct CloudQuery {
  std::string account;  // strUserName
  std::string code;
  std::int32_t kind = 0;  // nQryCmd
  std::string reportNo;
  std::int32_t ref = 0;  // strExchangeId: the sender's instance reference
};

// Each reader fills `out` from a parsed JSON object and returns true, or
// returns false with `error` naming the first malformed field ("malformed
// field vol"), `out` then unspecified. Any thread; never throws.
bool ReadCloudEnvelope(const Json::Value& o, CloudEnvelope& out, std::string& error);
bool ReadCloudLogin(const Json::Value& o, CloudLogin& out, std::string& error);
bool ReadCloudOrder(const Json::Value& o, CloudOrder& out, std::string& error);
bool ReadCloudQuery(const Json::Value& o, CloudQuery& out, std::string& error);
// The keep-alive's reference: the envelope's content as a decimal 32-bit
// integer (empty: 0); false for any other text.
bool ReadCloudReference(const std::string& text, std::int32_t& out);

}  // namespace suitesrv
