// Two real evaluation programs: one per edition ("scorecard", "scorecard_Sp"),
// raised only for the same user; the window's list buttons on a small and a
// large screen (screenshots build/screenshots/scorecard/screen_<width>.png).
#include <json/json.h>

#include <algorithm>

#include "../../../common/tests/instance_checks.h"
#include "localsuite/generator_road.h"

namespace {

const instancetest::Program kEvaluation{
    "scorecard",
    "scorecard_Sp",
    "scorecard",
    "scorecard_Sp",
    "system/error/eval.txt",
    "Veltra评测系统-"};

TEST(ScorecardInstance, SecondStartEndsAndRaisesOnlyTheSameUser) {
  instancetest::SecondStartEndsAndRaisesOnlyTheSameUser(kEvaluation);
}
TEST(ScorecardInstance, EditionsRunSideBySideAndACloseRequestCloses) {
  instancetest::EditionsRunSideBySideAndACloseRequestCloses(kEvaluation);
}
TEST(ScorecardInstance, NoUsableArgumentMakesNothing) { instancetest::NoUsableArgumentMakesNothing(kEvaluation); }

}  // namespace

namespace {

// The evaluation window as the program opens it on a trader's screen: a
// 1024-px screen opens it 1200 wide, a 1920-px one at its own width; the
// strategy list's seven buttons show their whole text inside its tab control.
TEST(ScorecardScreens, TheStrategyListButtonsShowWholeOnSmallAndLargeScreens) {
  struct Screen {
    int width, height, windowWidth;
  };
  for (const Screen s : {Screen{1024, 768, 1200}, Screen{1920, 1080, 0}}) {
    instancetest::Installation inst(kEvaluation);
    const localsuite::TraderScreen screen(inst.root.path(), s.width, s.height);
    const std::string layout = inst.root.path() + "/layout.json";
    const std::string shot = suitetest::BuiltSuiteDir() + "/../screenshots/scorecard/screen_" +
                             std::to_string(s.width) + ".png";
    const std::string drive = inst.root.path() + "/screen.drive";
    std::ofstream(drive) << "wait-window CScorecardDlg 30000\n"
                            "layout " << layout << " CScorecardDlg\n"
                            "screenshot " << shot << " CScorecardDlg\n"
                            "close CScorecardDlg\n";
    std::filesystem::permissions(drive, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const plat::ProgramRun run = inst.Run({"u1||||", "--dir", inst.install.string(), "--drive", drive});
    ASSERT_EQ(run.status, 0) << run.err << "\n" << inst.Log();
    Json::Value root;
    {
      std::ifstream in(layout);
      Json::CharReaderBuilder reader;
      ASSERT_TRUE(Json::parseFromStream(reader, in, &root, nullptr)) << layout;
    }
    if (s.windowWidth) EXPECT_EQ(root["window"]["width"].asInt(), s.windowWidth) << s.width;
    EXPECT_LE(root["window"]["width"].asInt(), std::max(s.width, 1200)) << s.width;
    int found = 0;
    for (const Json::Value& w : root["widgets"]) {
      const std::string name = w["name"].asString();
      if (name.size() != 5 || name.rfind("list", 0) != 0) continue;
      ++found;
      // Not clipped by the tab control, and the text inside the button's frame.
      EXPECT_EQ(w["shown"][2].asInt(), w["width"].asInt()) << s.width << ": " << w["text"].asString() << " cut";
      EXPECT_LE(w["textWidth"].asInt() + 8, w["width"].asInt()) << s.width << ": " << w["text"].asString();
    }
    EXPECT_EQ(found, 7) << s.width;
  }
}

}  // namespace
