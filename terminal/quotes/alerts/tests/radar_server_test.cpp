// The radar against suitesrv: the request it makes every poll, what a reply
// raises, and settings that keep it from asking at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "alerts/warn_radar.h"
#include "foundation/http.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

// Only the number of switches varies, so a test can make just that size wrong. The count must be
// at least 7, because slot 6 is written.
RadarSetting Switches(std::size_t count) {
  RadarSetting s;
  s.vecSwitch.assign(count, 0);
  s.vecSwitch[0] = 1;
  s.vecSwitch[6] = 1;
  s.vecData = {3, 3, 3, 5, 5};
  s.vecOtherSet = {0, 0, 1, 0};
  s.vecMonitorRange = {1, 0, 0, 0};
  return s;
}

// The services point back into this object, so it has to be declared before an engine that uses
// them and outlive it.
struct RadarRoad {
  suitetest::SuiteServer server;
  std::vector<FiredAlert> alerts;
  std::mutex lock;

  WarnRadarServices Services() {
    WarnRadarServices s = WarnRadarServices::Defaults();
    s.radarBase = [this] { return server.url("radar"); };
    // A fixed time makes the request predictable: three seconds before 1741312803 is the startTime
    // 1741312800.
    s.nowSeconds = [] { return std::int64_t{1741312803}; };
    s.inTradingHours = [] { return true; };
    s.nameOf = [](const std::string&) { return std::string(); };
    s.addAlert = [this](const FiredAlert& a) {
      std::lock_guard<std::mutex> l(lock);
      alerts.push_back(a);
    };
    s.playSound = [] {};
    return s;
  }
  void Reply(const std::string& text) {
    std::filesystem::create_directories(server.dataDir() + "/radar");
    // Each call replaces the former reply. The stream is a temporary, closed at the end of the
    // statement, so the text is complete on disk before the next poll.
    std::ofstream(server.dataDir() + "/radar/leida_info.json", std::ios::trunc) << text;
  }
};

}  // namespace

TEST(RadarServer, APollAsksForTheLastThreeSecondsAndRaisesItsEvents) {
  RadarRoad road;
  // Two of the four entries raise: 创今日新高3520 by slot 0 and 涨幅达到3% by slot 6. The 5% differs from
  // the set number 3, and the last entry has too few pieces.
  road.Reply("{\"data_list\":[\"1|rb2505|上海商品|创今日新高3520\",\"1|cu2505|上海商品|涨幅达到3%\","
             "\"1|m2509|大连商品|涨幅达到5%\",\"1|x|y\"]}");
  WarnRadarClass engine(road.Services());
  engine.Radar_SetSetting(Switches(15));
  ASSERT_TRUE(engine.Radar_PollOnce());
  EXPECT_EQ(road.server.countRequests("/market/get_leida_info", "radar"), 1);
  const auto lines = road.server.requestLines();
  // Guards the call of back() below, which is undefined on an empty vector.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("\"startTime\":\"1741312800\""), std::string::npos) << lines.back();
  ASSERT_EQ(road.alerts.size(), 2u);
  EXPECT_EQ(road.alerts[0].strMessage, "创今日新高3520");
  EXPECT_EQ(road.alerts[1].strCode, "cu2505");
  EXPECT_EQ(road.alerts[1].nListKind, 2);
}

TEST(RadarServer, RepliesThatRaiseNothingAndSettingsThatNeverAsk) {
  RadarRoad road;
  WarnRadarClass engine(road.Services());
  engine.Radar_SetSetting(Switches(15));
  // A useless reply still costs its request, so three polls count three requests and no alerts.
  for (const char* reply : {"not json", "{\"list\":[]}", "{\"data_list\":[\"1|rb2505|创今日新高\"]}"}) {
    road.Reply(reply);
    engine.Radar_PollOnce();
  }
  EXPECT_TRUE(road.alerts.empty());
  EXPECT_EQ(road.server.countRequests("/market/get_leida_info", "radar"), 3);
  // Fourteen switches: the radar stays idle, its thread included.
  WarnRadarServices services = road.Services();
  // A short period gives the thread about thirty chances to poll within the 300 ms wait.
  services.radarPeriodMs = 10;
  std::atomic<int> asks{0};
  // Counts the question and answers yes, so any poll that got past the size check would show in
  // asks.
  services.inTradingHours = [&] { return ++asks, true; };
  WarnRadarClass idle(services);
  idle.Radar_SetSetting(Switches(14));
  idle.Start();
  // Many periods pass: the trading hours are asked only after the sizes.
  EXPECT_FALSE(suitetest::WaitUntil([&] { return asks > 0; }, std::chrono::milliseconds(300)));
  idle.Release();
  // The idle engine uses the same server, so an unchanged count of 3 shows it sent nothing.
  EXPECT_EQ(road.server.countRequests("/market/get_leida_info", "radar"), 3);
}
