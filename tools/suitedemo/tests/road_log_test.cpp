#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "road_log.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// A road's details go to the log and come back from Capture; its one line
// says ok with the figures, or FAILED with the road's reason, else with the
// last line of its details.
TEST(DemoRoadLog, PrintsOneLinePerRoadWithTheDetailsInTheLog) {
  const fs::path dir = fs::temp_directory_path() / ("demo-roadlog-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  RoadLog log((dir / "demo/roads.log").string());
  ASSERT_TRUE(log.ok()) << log.Path();
  const std::string details = log.Capture([] {
    std::printf("quote road: the replay\n  not every quote arrived in time  \n\n");
  });
  EXPECT_EQ(details, "quote road: the replay\n  not every quote arrived in time  \n\n");
  struct Case {
    RoadOutcome outcome;
    std::string details, line;
  };
  const Case cases[] = {
      {{true, "39 orders, 39 fills", ""}, details, "road: ok, 39 orders, 39 fills\n"},
      {{true, "", ""}, details, "road: ok\n"},
      {{false, "3 orders", "no fill came back"}, details, "road: FAILED, no fill came back\n"},
      {{false, "", ""}, details, "road: FAILED, not every quote arrived in time\n"},
      {{false, "", ""}, "", "road: FAILED, no reason given\n"},
  };
  for (const Case& c : cases) {
    const std::string line = log.Capture([&] { RoadLog::PrintLine("road", c.outcome, c.details); });
    EXPECT_EQ(line, c.line);
  }
  // Standard output is back after each road; the log holds the roads' parts in order.
  std::printf("DemoRoadLog: outside the roads\n");
  std::fflush(stdout);
  const std::string all = ReadAll(log.Path());
  EXPECT_EQ(all.rfind(details, 0), 0u) << all;
  EXPECT_EQ(all.find("outside the roads"), std::string::npos) << all;
  fs::remove_all(dir);
}
