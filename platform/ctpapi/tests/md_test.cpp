// The market-data side's own refusals, without a front.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ctpapi/md_api.h"
#include "ctpapi/wire.h"
#include "depth_line.h"
#include "field_codec.h"

namespace {

TEST(CtpApiMd, RefusesWhatItDoesNotOfferAndRequestsWithoutAConnection) {
  EXPECT_EQ(CThostFtdcMdApi::CreateFtdcMdApi("", true, false), nullptr);
  EXPECT_EQ(CThostFtdcMdApi::CreateFtdcMdApi("", false, true), nullptr);
  CThostFtdcMdApi* api = CThostFtdcMdApi::CreateFtdcMdApi("", false, false);
  ASSERT_NE(api, nullptr);
  char code[] = "rb2505";
  char empty[] = "";
  char* one[] = {code};
  char* blank[] = {empty};
  EXPECT_EQ(api->SubscribeMarketData(one, 1), -1);  // not connected: nothing queued
  EXPECT_EQ(api->SubscribeMarketData(one, 0), -1);
  EXPECT_EQ(api->SubscribeMarketData(nullptr, 1), -1);
  EXPECT_EQ(api->SubscribeMarketData(blank, 1), -1);
  EXPECT_EQ(api->UnSubscribeMarketData(one, 1), -1);
  CThostFtdcReqUserLoginField login{};
  EXPECT_EQ(api->ReqUserLogin(&login, 0), -1);
  EXPECT_STREQ(api->GetTradingDay(), "");
  api->Release();
}

TEST(CtpApiMd, ADepthRecordsNaNTravelsAsNullAndTheLargestDoubleAsItIs) {
  CThostFtdcDepthMarketDataField d{};
  d.SettlementPrice = std::numeric_limits<double>::quiet_NaN();
  d.OpenPrice = std::numeric_limits<double>::max();
  // On the wire (the line the front writes), read back as the library reads it.
  const std::string line = ctpwire::FormatMessage(ctpapi::Encode(d));
  Json::Value v;
  std::string error;
  ASSERT_TRUE(ctpwire::ParseMessage(line, v, error)) << error << line;
  EXPECT_TRUE(v["SettlementPrice"].isNull()) << line;
  EXPECT_EQ(v["OpenPrice"].asDouble(), std::numeric_limits<double>::max()) << line;
}

// The depth lines a front sends read straight from the line exactly as the
// general reading decodes them; a line of another form is left to it.
TEST(CtpApiMd, DepthLinesReadStraightAsTheGeneralReadingDoes) {
  const std::string common = R"("InstrumentID":"rb2505","ExchangeID":"SHFE","UpdateTime":"21:00:01","TradingDay":"20261231")";
  const std::vector<std::string> read = {
      R"({"cb":"OnRtnDepthMarketData","f":{)" + common + R"(,"LastPrice":3500.5,"Volume":12,"UpdateMillisec":500}})",
      // null: a NaN; an int written with a zero fraction; a double written as an int.
      R"({"cb":"OnRtnDepthMarketData","f":{)" + common + R"(,"SettlementPrice":null,"Volume":12.0,"BidPrice1":3499}})",
      // Types that do not fit are passed over; a text too long is cut; GBK from UTF-8.
      R"({"cb":"OnRtnDepthMarketData","f":{"InstrumentID":")" + std::string(90, 'r') + R"(",)"
      R"("ExchangeInstID":"螺纹钢","Volume":"12","LastPrice":"3500","OpenPrice":true,"BidVolume1":3000000000,)"
      R"("AskVolume1":1.5}})",
      R"({"f":{"LastPrice":1e300},"cb":"OnRtnDepthMarketData"})",
  };
  ctpapi::DepthLineReader reader;
  for (const std::string& line : read) {
    SCOPED_TRACE(line);
    CThostFtdcDepthMarketDataField fast, general;
    std::memset(&fast, 0x5a, sizeof fast);
    ASSERT_TRUE(reader.Read(line, fast));
    Json::Value m;
    std::string error;
    ASSERT_TRUE(ctpwire::ParseMessage(line, m, error)) << error;
    ctpapi::DecodeDepth(m["f"], general);
    EXPECT_EQ(std::memcmp(&fast, &general, sizeof fast), 0);
  }
  CThostFtdcDepthMarketDataField d;
  ASSERT_TRUE(reader.Read(read[1], d));
  EXPECT_TRUE(std::isnan(d.SettlementPrice));
  EXPECT_EQ(d.Volume, 12);
  EXPECT_EQ(d.BidPrice1, 3499);
  ASSERT_TRUE(reader.Read(read[2], d));
  EXPECT_EQ(d.Volume, 0);
  EXPECT_EQ(d.BidVolume1, 0);
  EXPECT_EQ(d.AskVolume1, 0);
  EXPECT_EQ(std::strlen(d.InstrumentID), sizeof d.InstrumentID - 1);
  EXPECT_STREQ(d.ExchangeInstID, "\xC2\xDD\xCE\xC6\xB8\xD6");  // 螺纹钢 in GBK

  // Left to the general reading: another call-back, a member that is no
  // field, a field twice (refused there), more members, broken JSON.
  for (const std::string& line :
       {std::string(R"({"cb":"OnRspSubMarketData","f":{"InstrumentID":"rb2505"}})"),
        std::string(R"({"cb":"OnRtnDepthMarketData","f":{"LastPrice":1,"Extra":2}})"),
        std::string(R"({"cb":"OnRtnDepthMarketData","f":{"LastPrice":1,"LastPrice":2}})"),
        std::string(R"({"cb":"OnRtnDepthMarketData","f":{},"id":1})"),
        std::string(R"({"cb":"OnRtnDepthMarketData","f":[]})"),
        std::string(R"({"cb":"OnRtnDepthMarketData","f":{"LastPrice":1})"),
        std::string(R"({"cb":"OnRtnDepthMarketData","f":{"LastPrice":1}} x)"), std::string("[]")}) {
    EXPECT_FALSE(reader.Read(line, d)) << line;
  }
}

}  // namespace
