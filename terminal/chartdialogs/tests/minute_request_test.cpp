// The minute dialog's steps on a recording host.
#include <gtest/gtest.h>

#include <algorithm>

#include "chartdialogs/minute_request.h"
#include "recording_minute_host.h"
#include "testing/suite_test.h"

namespace {

// Runs MinuteGraph_Setup and MinuteGraph_Show on a recording host and compares the call lines and
// the indicator list they leave. Setup builds the fixed list; the count passed to Show decides
// whether indicators outside that list are released, 0 meaning the first request. The last
// argument names the optional close line, which the final test reads from the settings file.
constexpr std::int64_t k0900 = 1767229200;  // 2026-01-01 09:00:00 exchange time

TEST(MinuteRequest, SetUpMakesTheFixedSet) {
  RecordingMinuteHost host;
  MinuteGraph_Setup(host, "");
  EXPECT_EQ(host.minuteList, (std::vector<std::string>{"K线", "SP 日内均价线"}));
  EXPECT_EQ(host.calls.front(), "minute");
  EXPECT_EQ(host.calls.back(), "cycle 1 60");
  RecordingMinuteHost withClose;
  MinuteGraph_Setup(withClose, "变色分时");
  EXPECT_EQ(withClose.minuteList, (std::vector<std::string>{"K线", "SP 日内均价线", "变色分时"}));
}

TEST(MinuteRequest, FirstRequestKeepsTheListLaterOnesTrimIt) {
  RecordingMinuteHost host;
  MinuteGraph_Setup(host, "");
  host.minuteList.push_back("MACD 平滑异同移动平均线");
  // Drops the set-up's lines, so the exact comparison below covers Show alone.
  host.calls.clear();
  const ChartMinuteRequest request{k0900, k0900 + 300, "ag2606"};
  MinuteGraph_Show(host, request, 0, "");
  EXPECT_EQ(host.minuteList.size(), 3u);
  // The rebind time is the start less one day, 1767229200 - 86400 = 1767142800; the recompute
  // limit is the start plus 28 hours, 1767229200 + 100800 = 1767330000.
  const std::vector<std::string> first = {"range 1767229200 1767229500", "clear", "rebind 1767142800 ag2606", "take ag2606",
                                          "recompute 1767330000 1000"};
  EXPECT_EQ(host.calls, first);

  host.calls.clear();
  MinuteGraph_Show(host, request, 1, "");
  EXPECT_EQ(host.minuteList, (std::vector<std::string>{"K线", "SP 日内均价线"}));
  // A trimming request puts these steps in front of the same five calls as before, so the order
  // matters as well as the content.
  std::vector<std::string> second = {"code ag2606", "release MACD 平滑异同移动平均线", "cycle 1 60"};
  second.insert(second.end(), first.begin(), first.end());
  EXPECT_EQ(host.calls, second);
}

TEST(MinuteRequest, TrimKeepsTheCloseLineAndMakesItAgain) {
  RecordingMinuteHost host;
  // Only the KDJ entry lies outside the set. Its removal triggers the new close line, and the list
  // still ends with three names because the recorder adds no duplicate.
  host.minuteList = {"K线", "SP 日内均价线", "传统分时", "KDJ 随机指标"};
  MinuteGraph_Show(host, {k0900, k0900 + 60, "rb2605"}, 2, "传统分时");
  EXPECT_EQ(host.minuteList, (std::vector<std::string>{"K线", "SP 日内均价线", "传统分时"}));
  EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "create 传统分时 rb2605"), host.calls.end());
  // Nothing outside the set: no cycle change, no new close line.
  RecordingMinuteHost clean;
  clean.minuteList = {"K线", "SP 日内均价线"};
  MinuteGraph_Show(clean, {k0900, k0900 + 60, "rb2605"}, 2, "传统分时");
  EXPECT_EQ(std::count_if(clean.calls.begin(), clean.calls.end(), [](const std::string& c) { return c.rfind("create", 0) == 0 || c.rfind("cycle", 0) == 0; }), 0);
}

TEST(MinuteRequest, CloseLineComesFromSysCfg) {
  suitetest::TempInstallDir install;
  EXPECT_EQ(MinuteGraph_ReadCloseLine(), "");
  install.write("config/SysCfg.json", R"({"strClose": "变色分时"})");
  EXPECT_EQ(MinuteGraph_ReadCloseLine(), "变色分时");
  // Unparsable text and a value that is not a string both read as no close line, just like a
  // missing file.
  install.write("config/SysCfg.json", "not json");
  EXPECT_EQ(MinuteGraph_ReadCloseLine(), "");
  install.write("config/SysCfg.json", R"({"strClose": 5})");
  EXPECT_EQ(MinuteGraph_ReadCloseLine(), "");
}

}  // namespace
