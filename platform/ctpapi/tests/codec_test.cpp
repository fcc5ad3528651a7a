// Records to and from their wire form.
#include <gtest/gtest.h>
#include <json/value.h>

#include <cstring>
#include <string>

#include "field_codec.h"

namespace {

using ctpapi::Decode;
using ctpapi::Encode;
using ctpapi::FieldKind;
using ctpapi::RecordDesc;

// GBK bytes of the texts used below, written out by hand.
const std::string kGbkAllTraded = "\xC8\xAB\xB2\xBF\xB3\xC9\xBD\xBB";  // 全部成交
const std::string kUtf8AllTraded = "全部成交";

std::size_t AlignUp(std::size_t n, std::size_t a) { return (n + a - 1) / a * a; }

// The descriptor laid out again in field order with natural alignment must
// give every field's place and the record's size: a field missing from the
// table (or listed out of order) moves what follows it.
void ExpectTableCoversRecord(const RecordDesc& d) {
  SCOPED_TRACE(d.name);
  std::size_t at = 0;
  for (std::size_t i = 0; i < d.count; ++i) {
    const auto& f = d.fields[i];
    at = AlignUp(at, f.align);
    EXPECT_EQ(f.offset, at) << f.name;
    at = f.offset + f.size;
  }
  EXPECT_EQ(AlignUp(at, d.align), d.size);
}

TEST(CtpApiCodec, EveryTableCoversItsRecord) {
#define CHECK_RECORD(T) ExpectTableCoversRecord(ctpapi::Describe<T>());
  CTPAPI_RECORDS(CHECK_RECORD)
#undef CHECK_RECORD
}

TEST(CtpApiCodec, WidthsTheGatewayRelyOn) {
  // Broker ids over 10 and user ids over 15 bytes do not fit; the
  // authentication texts hold 10, 16 and 32 bytes.
  EXPECT_EQ(sizeof(CThostFtdcReqAuthenticateField::BrokerID), 11u);
  EXPECT_EQ(sizeof(CThostFtdcReqAuthenticateField::UserID), 16u);
  EXPECT_EQ(sizeof(CThostFtdcReqAuthenticateField::UserProductInfo), 11u);
  EXPECT_EQ(sizeof(CThostFtdcReqAuthenticateField::AuthCode), 17u);
  EXPECT_EQ(sizeof(CThostFtdcReqAuthenticateField::AppID), 33u);
}

TEST(CtpApiCodec, OrderRoundTripKeepsEveryByteAndSpeaksUtf8OnTheWire) {
  CThostFtdcOrderField order;
  std::memset(&order, 0, sizeof order);
  std::strcpy(order.BrokerID, "9999");
  std::strcpy(order.InstrumentID, "rb2505");
  std::strcpy(order.OrderRef, "118");
  order.Direction = THOST_FTDC_D_Sell;
  std::strcpy(order.CombOffsetFlag, "3");
  order.LimitPrice = 3512.5;
  order.VolumeTotalOriginal = 3;
  order.OrderStatus = THOST_FTDC_OST_AllTraded;
  order.FrontID = 1;
  order.SessionID = -2147483647;
  std::memcpy(order.StatusMsg, kGbkAllTraded.data(), kGbkAllTraded.size());

  const Json::Value wire = Encode(order);
  EXPECT_EQ(wire["StatusMsg"].asString(), kUtf8AllTraded);
  EXPECT_EQ(wire["Direction"].asString(), "1");
  EXPECT_EQ(wire["CombOffsetFlag"].asString(), "3");
  EXPECT_EQ(wire["OrderSubmitStatus"].asString(), "");  // unset code
  EXPECT_DOUBLE_EQ(wire["LimitPrice"].asDouble(), 3512.5);
  EXPECT_EQ(wire["SessionID"].asInt(), -2147483647);

  CThostFtdcOrderField back;
  std::memset(&back, 0x5A, sizeof back);
  Decode(wire, back);
  EXPECT_EQ(std::memcmp(&order, &back, sizeof order), 0);
}

TEST(CtpApiCodec, TextsAreCutAtACharacterBoundary) {
  struct Case {
    std::size_t width;
    std::string utf8;
    std::string gbk;
  } cases[] = {
      {9, "全部成交", kGbkAllTraded},               // 8 bytes and the NUL: fits
      {8, "全部成交", kGbkAllTraded.substr(0, 6)},  // the fourth character would be split
      {4, "ab全", "ab"},                              // a lead byte never stands alone
      {4, "abcdef", "abc"},
  };
  for (const auto& c : cases) {
    char field[16];
    std::memset(field, 0x5A, sizeof field);
    ctpapi::PutFieldText(field, c.width, c.utf8);
    EXPECT_EQ(std::string(field), c.gbk) << c.utf8 << " in " << c.width;
    EXPECT_EQ(field[c.width - 1], '\0');
    EXPECT_EQ(field[c.width], 0x5A) << "wrote past the field";
  }
}

TEST(CtpApiCodec, DecodingPassesOverWhatDoesNotFit) {
  Json::Value wire;
  wire["InstrumentID"] = 42;            // not a text
  wire["Volume"] = "3";                 // not a number
  wire["Price"] = 10;                   // a whole number is a price too
  wire["TradeID"] = std::string(40, '7');  // longer than its field
  wire["Unknown"] = "x";
  wire["Direction"] = "";
  CThostFtdcTradeField trade;
  Decode(wire, trade);
  EXPECT_STREQ(trade.InstrumentID, "");
  EXPECT_EQ(trade.Volume, 0);
  EXPECT_DOUBLE_EQ(trade.Price, 10.0);
  EXPECT_EQ(std::string(trade.TradeID), std::string(sizeof trade.TradeID - 1, '7'));
  EXPECT_EQ(trade.Direction, '\0');
}

}  // namespace
