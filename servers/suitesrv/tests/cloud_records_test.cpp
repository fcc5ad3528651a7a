// The cloud command records as the cloud trade server reads them: every
// integer field is a whole number inside 32 bits, or the record is refused
// with the field named.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cloud_records.h"
#include "platform/json.h"

namespace {

// Records as the gateways write them (compact JSON, keys sorted).
const char* const kEnvelope = R"({"cmd":2,"strClientName":"acct1","strCmdContent":"{}"})";
// The prices in these records are exact in binary (3512.5 is 7025/2), so the tests can compare the
// double that was read with EXPECT_EQ.
const char* const kOrder =
    R"({"bCloseToday":true,"dTriggerPrice":3512.5,"id":0,"nDirect":3,"orderRef":7001,"priceType":"d",)"
    R"("strBroker":"0000","strCode":"rb2505","strDirect":"","strOrderSysID":"","strUserName":"acct1","vol":2})";
// strExchangeId carries a number as decimal text; the query reader turns it into the integer
// `ref`, 1741000000 here.
const char* const kQuery =
    R"({"nQryCmd":9,"strBroker":"0000","strCode":"","strExchangeId":"1741000000","strReportNo":"",)"
    R"("strUserName":"acct1"})";

// A helper that returns a value cannot use ASSERT_TRUE, which returns void. A bad literal is
// therefore reported with its text and the test runs on.
Json::Value Parse(const std::string& text) {
  Json::Value v;
  EXPECT_TRUE(plat::ParseJsonObject(text, v)) << text;
  return v;
}

// `record` with `key` set to the JSON value `value` ("" removes the key).
Json::Value With(const char* record, const std::string& key, const std::string& value) {
  Json::Value o = Parse(record);
  // Removing the key tests an absent field, which is a different case from a field that is present
  // and null.
  if (value.empty()) {
    o.removeMember(key);
  } else {
    // The literal is parsed as the one element of an array, so it keeps its JSON type: 12 becomes
    // a number, while "12" in quotes becomes a string.
    Json::Value holder;
    EXPECT_TRUE(plat::ParseJson("[" + value + "]", holder)) << value;
    o[key] = holder[0];
  }
  return o;
}

using Reader = std::function<bool(const Json::Value&, std::string&)>;

// This wrapper and the two below discard the record they read. That gives three readers with
// different record types one signature, so a table row can name its reader.
bool ReadsEnvelope(const Json::Value& o, std::string& error) {
  suitesrv::CloudEnvelope e;
  return suitesrv::ReadCloudEnvelope(o, e, error);
}
bool ReadsOrder(const Json::Value& o, std::string& error) {
  suitesrv::CloudOrder r;
  return suitesrv::ReadCloudOrder(o, r, error);
}
bool ReadsQuery(const Json::Value& o, std::string& error) {
  suitesrv::CloudQuery q;
  return suitesrv::ReadCloudQuery(o, q, error);
}

TEST(CloudNumbers, TheGatewaysRecordsReadWhole) {
  std::string error;
  suitesrv::CloudEnvelope e;
  ASSERT_TRUE(suitesrv::ReadCloudEnvelope(Parse(kEnvelope), e, error)) << error;
  EXPECT_EQ(e.cmd, 2);
  EXPECT_EQ(e.client, "acct1");
  EXPECT_EQ(e.content, "{}");
  suitesrv::CloudOrder o;
  ASSERT_TRUE(suitesrv::ReadCloudOrder(Parse(kOrder), o, error)) << error;
  EXPECT_EQ(o.account, "acct1");
  EXPECT_EQ(o.code, "rb2505");
  EXPECT_EQ(o.direct, 3);
  EXPECT_EQ(o.vol, 2);
  EXPECT_EQ(o.orderRef, 7001);
  EXPECT_EQ(o.price, 3512.5);
  EXPECT_TRUE(o.closeToday);
  suitesrv::CloudQuery q;
  ASSERT_TRUE(suitesrv::ReadCloudQuery(Parse(kQuery), q, error)) << error;
  EXPECT_EQ(q.kind, 9);
  EXPECT_EQ(q.ref, 1741000000);
  suitesrv::CloudLogin l;
  ASSERT_TRUE(suitesrv::ReadCloudLogin(Parse(R"({"strCtpAccount":"","strPassWord":"pw","strQrxUserName":"acct1"})"), l,
                                       error));
  EXPECT_EQ(l.account, "acct1");
  EXPECT_EQ(l.password, "pw");
  // The 32-bit ends are whole numbers of the field.
  ASSERT_TRUE(suitesrv::ReadCloudOrder(With(kOrder, "vol", "2147483647"), o, error));
  EXPECT_EQ(o.vol, 2147483647);
  ASSERT_TRUE(suitesrv::ReadCloudOrder(With(kOrder, "orderRef", "-2147483648"), o, error));
  EXPECT_EQ(o.orderRef, -2147483648LL);
  // The value counts and not its spelling: 5.0 is whole and reads as 5, while 1.5 is refused in
  // the next test.
  ASSERT_TRUE(suitesrv::ReadCloudOrder(With(kOrder, "vol", "5.0"), o, error));
  EXPECT_EQ(o.vol, 5);
}

TEST(CloudNumbers, EveryIntegerFieldRefusesWhatIsNoWhole32BitNumber) {
  struct Field {
    const char* record;
    const char* key;
    Reader read;
  };
  const std::vector<Field> fields = {
      {kEnvelope, "cmd", ReadsEnvelope}, {kOrder, "nDirect", ReadsOrder}, {kOrder, "vol", ReadsOrder},
      {kOrder, "id", ReadsOrder},        {kOrder, "orderRef", ReadsOrder}, {kQuery, "nQryCmd", ReadsQuery},
  };
  // 2147483648 is one above the 32-bit maximum. 3e9 would fit only an unsigned field, and
  // 4294967296 is 2^32, whose low 32 bits are all zero, so a reader that merely cut it down would
  // see 0. 1e20 and -1e300 do not fit 64 bits either.
  const std::vector<std::string> values = {"1e20", "3e9",   "4294967296", "-1e300", "2147483648",
                                           "1.5",  "\"12\"", "true",       "null",   ""};
  for (const auto& f : fields) {
    std::string error;
    // The unchanged record has to read first; otherwise a refusal below could come from some other
    // field.
    ASSERT_TRUE(f.read(Parse(f.record), error)) << f.key << ": " << error;
    for (const auto& v : values) {
      // Clearing keeps the message of the previous value from satisfying the comparison below.
      error.clear();
      EXPECT_FALSE(f.read(With(f.record, f.key, v), error)) << f.key << " = " << v;
      EXPECT_EQ(error, std::string("malformed field ") + f.key) << f.key << " = " << v;
    }
  }
}

TEST(CloudNumbers, TextsFlagsPricesAndDecimalTextsAreCheckedToo) {
  struct Case {
    const char* record;
    const char* key;
    const char* value;
    Reader read;
  };
  // Each row breaks one field by type or by range. The strCmdContent row passes a JSON object
  // where the record needs a text, and the bare 12 for strExchangeId is refused because that
  // number must come as text.
  const std::vector<Case> cases = {
      {kEnvelope, "strClientName", "5", ReadsEnvelope},    {kEnvelope, "strCmdContent", "{}", ReadsEnvelope},
      {kOrder, "strCode", "[\"rb\"]", ReadsOrder},         {kOrder, "strUserName", "true", ReadsOrder},
      {kOrder, "bCloseToday", "1", ReadsOrder},            {kOrder, "dTriggerPrice", "1e300", ReadsOrder},
      {kOrder, "dTriggerPrice", "\"3500\"", ReadsOrder},   {kOrder, "dTriggerPrice", "null", ReadsOrder},
      {kQuery, "strExchangeId", "\"99999999999\"", ReadsQuery}, {kQuery, "strExchangeId", "\"12x\"", ReadsQuery},
      {kQuery, "strExchangeId", "\" 12\"", ReadsQuery},    {kQuery, "strExchangeId", "12", ReadsQuery},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(c.read(With(c.record, c.key, c.value), error)) << c.key << " = " << c.value;
    EXPECT_EQ(error, std::string("malformed field ") + c.key) << c.key << " = " << c.value;
  }
  // Absent texts read empty, an absent flag false; prices may be negative.
  suitesrv::CloudOrder o;
  std::string error;
  // One record carries both removals and the negative price, so a single successful read covers
  // all three.
  Json::Value order = Parse(kOrder);
  order.removeMember("strOrderSysID");
  order.removeMember("bCloseToday");
  order["dTriggerPrice"] = -37.63;
  ASSERT_TRUE(suitesrv::ReadCloudOrder(order, o, error)) << error;
  EXPECT_EQ(o.orderSysId, "");
  EXPECT_FALSE(o.closeToday);
  EXPECT_EQ(o.price, -37.63);
  // No object at all.
  EXPECT_FALSE(ReadsOrder(Json::Value(Json::arrayValue), error));
  // The message names no field here, since the value as a whole has the wrong type.
  EXPECT_EQ(error, "not a JSON object");
}

TEST(CloudNumbers, TheKeepAliveReferenceIsADecimal32BitText) {
  // The text rule is stricter than the one for JSON numbers: 12.0 and 1e3 are refused although
  // they are whole. A minus sign is accepted, a plus sign or a trailing space is not.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"1741000000", true}, {"-5", true},       {"", true},    {"2147483648", false},
      {"4294967296", false}, {"1e3", false},    {"12 ", false}, {"+12", false},
      {"0x10", false},       {"12.0", false},
  };
  for (const auto& [text, ok] : cases) {
    std::int32_t v = 99;
    EXPECT_EQ(suitesrv::ReadCloudReference(text, v), ok) << text;
  }
  // 99 matches neither expected result, so the checks below pass only if the reader wrote to `v`.
  std::int32_t v = 99;
  ASSERT_TRUE(suitesrv::ReadCloudReference("-5", v));
  EXPECT_EQ(v, -5);
  ASSERT_TRUE(suitesrv::ReadCloudReference("", v));
  // `v` still held -5 from the read before, so 0 shows that the reader sets it and does not leave
  // the old value.
  EXPECT_EQ(v, 0);
}

}  // namespace
