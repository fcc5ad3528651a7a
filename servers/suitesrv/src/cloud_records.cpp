// Reading the cloud command records: one checked reader per field kind; the
// first field that fails names the error.
#include "cloud_records.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/json_numbers.h"

namespace suitesrv {
namespace {

class FieldReader {
 public:
  FieldReader(const Json::Value& o, std::string& error) : m_o(o), m_error(error) {}

  bool Int(const char* key, std::int32_t& out) {
    const auto v = plat::JsonWholeNumber(m_o[key], INT32_MIN, INT32_MAX);
    if (!v) return Fail(key);
    out = static_cast<std::int32_t>(*v);
    return true;
  }
  bool Text(const char* key, std::string& out) {
    const Json::Value& v = m_o[key];
    if (v.isNull()) {
      out.clear();
      return true;
    }
    if (!v.isString()) return Fail(key);
    out = v.asString();
    return true;
  }
  bool Flag(const char* key, bool& out) {
    const Json::Value& v = m_o[key];
    if (v.isNull()) {
      out = false;
      return true;
    }
    if (!v.isBool()) return Fail(key);
    out = v.asBool();
    return true;
  }
  bool Price(const char* key, double& out) {
    const Json::Value& v = m_o[key];
    if (!v.isNumeric() || !std::isfinite(v.asDouble()) || std::fabs(v.asDouble()) > 1e15) return Fail(key);
    out = v.asDouble();
    return true;
  }
  bool Reference(const char* key, std::int32_t& out) {
    std::string text;
    if (!Text(key, text)) return false;
    return ReadCloudReference(text, out) || Fail(key);
  }
  bool Fail(const char* key) {
    m_error = std::string("malformed field ") + key;
    return false;
  }

 private:
  const Json::Value& m_o;
  std::string& m_error;
};

bool IsObject(const Json::Value& o, std::string& error) {
  if (o.isObject()) return true;
  error = "not a JSON object";
  return false;
}

}  // namespace

bool ReadCloudReference(const std::string& text, std::int32_t& out) {
  if (text.empty()) {
    out = 0;
    return true;
  }
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
}

bool ReadCloudEnvelope(const Json::Value& o, CloudEnvelope& out, std::string& error) {
  if (!IsObject(o, error)) return false;
  FieldReader r(o, error);
  return r.Int("cmd", out.cmd) && r.Text("strClientName", out.client) && r.Text("strCmdContent", out.content);
}

bool ReadCloudLogin(const Json::Value& o, CloudLogin& out, std::string& error) {
  if (!IsObject(o, error)) return false;
  FieldReader r(o, error);
  std::string ctp, qrx;
  if (!r.Text("strCtpAccount", ctp) || !r.Text("strQrxUserName", qrx) || !r.Text("strPassWord", out.password))
    return false;
  out.account = ctp.empty() ? qrx : ctp;
  return true;
}

bool ReadCloudOrder(const Json::Value& o, CloudOrder& out, std::string& error) {
  if (!IsObject(o, error)) return false;
  FieldReader r(o, error);
  return r.Text("strUserName", out.account) && r.Text("strCode", out.code) && r.Int("nDirect", out.direct) &&
         r.Int("vol", out.vol) && r.Int("id", out.id) && r.Int("orderRef", out.orderRef) &&
         r.Price("dTriggerPrice", out.price) && r.Flag("bCloseToday", out.closeToday) &&
         r.Text("strOrderSysID", out.orderSysId);
}

bool ReadCloudQuery(const Json::Value& o, CloudQuery& out, std::string& error) {
  if (!IsObject(o, error)) return false;
  FieldReader r(o, error);
  return r.Text("strUserName", out.account) && r.Text("strCode", out.code) && r.Int("nQryCmd", out.kind) &&
         r.Text("strReportNo", out.reportNo) && r.Reference("strExchangeId", out.ref);
}

}  // namespace suitesrv
