// The market-data side's own refusals, without a front.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ctpapi/md_api.h"
#include "ctpapi/wire.h"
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

}  // namespace
