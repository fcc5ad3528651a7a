// "GenDanMode.json": defaults without the file, the one message, partial files.
#include <gtest/gtest.h>

#include <memory>

#include "realtime/real_time_curve_setting.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

// Loads the settings from a temporary install directory and checks both the resulting fields and
// how often a failure is reported. The first test goes through the shared instance, whose creation
// already loads the file and whose failures reach the user as a message box. The other two use
// local objects with an explicit path, so they leave that instance alone. This test needs to be
// the one that creates the instance, because it expects the path to lie in its own directory.
TEST(CurveSettings, WithoutTheFileTheDefaultsStandAndTheMessageShowsOnce) {
  suitetest::TempInstallDir install;
  ASSERT_FALSE(install.exists("config/GenDanMode.json"));
  auto answerer = std::make_shared<RecordingAnswerer>();
  // The answerer must be in place before GetInstance(), since creating the instance already raises
  // the message.
  ScopedPromptAnswerer scope(answerer);
  RealTimeCurveSetting& setting = RealTimeCurveSetting::GetInstance();
  EXPECT_FALSE(setting.topmost);
  EXPECT_EQ(setting.startMode, -1);
  EXPECT_EQ(setting.defaultStartMode, -1);
  // A second GetInstance() returns the same object and, as the count below shows, raises no second
  // message.
  EXPECT_EQ(&RealTimeCurveSetting::GetInstance(), &setting);
  ASSERT_EQ(answerer->messageBoxes.size(), 1u);
  EXPECT_EQ(answerer->messageBoxes[0].text, "Load Setting Config Failed!");
  EXPECT_EQ(setting.Path(), install.path() + "/config/GenDanMode.json");

  // The first reload after creation is that creation's load; later ones read
  // the file again and report again.
  EXPECT_FALSE(setting.Reload());
  EXPECT_EQ(answerer->messageBoxes.size(), 1u);
  EXPECT_FALSE(setting.Reload());
  EXPECT_EQ(answerer->messageBoxes.size(), 2u);
  install.write("config/GenDanMode.json", R"({"topmost": true, "start_mode": 2})");
  EXPECT_TRUE(setting.Reload());
  EXPECT_TRUE(setting.topmost);
  EXPECT_EQ(setting.startMode, 2);
  // A successful reload reports nothing, so the count stays at 2.
  EXPECT_EQ(answerer->messageBoxes.size(), 2u);
}

TEST(CurveSettings, AFileWithOnlyTopmostGivesZeroOrFalseElsewhere) {
  suitetest::TempInstallDir install;
  install.write("config/GenDanMode.json", R"({"topmost": true})");
  RealTimeCurveSetting setting;
  setting.SetPath(install.path() + "/config/GenDanMode.json");
  ASSERT_TRUE(setting.Load());
  EXPECT_TRUE(setting.topmost);
  EXPECT_EQ(setting.transparency, 0);
  // A key missing from a readable file reads as 0, not as the -1 that stands when there is no file
  // at all.
  EXPECT_EQ(setting.startMode, 0);
  EXPECT_FALSE(setting.minAutoOpen);
  EXPECT_EQ(setting.defaultTransparency, 0);
  EXPECT_EQ(setting.defaultStartMode, 0);
  EXPECT_FALSE(setting.defaultTopmost);
  EXPECT_FALSE(setting.defaultMinAutoOpen);
}

TEST(CurveSettings, IntegersTruncateAndABadFileKeepsTheValuesAndReports) {
  suitetest::TempInstallDir install;
  install.write("config/GenDanMode.json",
                R"({"transparent": 55.9, "start_mode": -2.7, "topmost": false, "min_auto_open": true,
                    "default_transparent": 80, "default_start_mode": 1, "default_topmost": true,
                    "default_min_auto_open": true})");
  RealTimeCurveSetting setting;
  std::vector<std::string> reports;
  // With a reporter set, failures land in this vector, so the test can count them without a prompt
  // answerer.
  setting.SetReporter([&reports](const std::string& text) { reports.push_back(text); });
  setting.SetPath(install.path() + "/config/GenDanMode.json");
  ASSERT_TRUE(setting.LoadOrReport());
  // Fractions are cut toward zero: 55.9 gives 55, and -2.7 gives -2 where rounding down would give
  // -3.
  EXPECT_EQ(setting.transparency, 55);
  EXPECT_EQ(setting.startMode, -2);
  EXPECT_TRUE(setting.minAutoOpen);
  EXPECT_EQ(setting.defaultTransparency, 80);
  EXPECT_EQ(setting.defaultStartMode, 1);
  EXPECT_TRUE(setting.defaultTopmost && setting.defaultMinAutoOpen);
  EXPECT_TRUE(reports.empty());

  install.write("config/GenDanMode.json", "{ not json");
  EXPECT_FALSE(setting.LoadOrReport());
  // A failed parse must not clear the fields: 55 is still the value from the earlier good file.
  EXPECT_EQ(setting.transparency, 55);
  EXPECT_EQ(reports, (std::vector<std::string>{"Load Setting Config Failed!"}));
}

}  // namespace
