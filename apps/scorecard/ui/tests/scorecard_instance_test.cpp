// Two real evaluation programs: one per edition ("scorecard", "scorecard_Sp"),
// raised only for the same user; the window's list buttons on a small and a
// large screen (screenshots build/screenshots/scorecard/screen_<width>.png).
#include <json/json.h>

#include <algorithm>
#include <array>
#include <vector>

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
TEST(ScorecardInstance, ADrivenStartWhileTheEditionRunsFails) {
  instancetest::ADrivenStartWhileTheEditionRunsFails(kEvaluation);
}
TEST(ScorecardInstance, EditionsRunSideBySideAndACloseRequestCloses) {
  instancetest::EditionsRunSideBySideAndACloseRequestCloses(kEvaluation);
}
TEST(ScorecardInstance, NoUsableArgumentMakesNothing) { instancetest::NoUsableArgumentMakesNothing(kEvaluation); }

}  // namespace

namespace {

// The evaluation window as the program opens it on a trader's screen: an
// 800 x 600 or a 1024 x 768 screen opens it on the whole screen, a 1280-px one
// 1200 wide, a 1920-px one at its own size; the window lies inside the screen,
// every button of it shows whole with its whole text (the strategy list's
// seven inside its tab control, on two rows over the list where one is too
// narrow, the list below them; the top strip's on two rows where one is too narrow).
TEST(ScorecardScreens, TheWindowAndItsButtonsShowWholeOnSmallAndLargeScreens) {
  struct Screen {
    int width, height, windowWidth, windowHeight;
  };
  for (const Screen s :
       {Screen{800, 600, 800, 600}, Screen{1024, 768, 1024, 768}, Screen{1280, 1024, 1200, 845}, Screen{1920, 1080, 1455, 845}}) {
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
    // The layout gives the window's inside: its frame lies round it, the left
    // and top parts (the inside's corner of a window at the screen's corner) as
    // wide as the right and bottom ones.
    const Json::Value& window = root["window"];
    const int x = window["x"].asInt(), y = window["y"].asInt();
    const int width = window["width"].asInt(), height = window["height"].asInt();
    if (s.windowWidth == s.width) {
      EXPECT_EQ(x + width + x, s.width) << s.width << ": the screen's whole width";
      EXPECT_EQ(y + height + x, s.height) << s.width << ": the screen's whole height";
    } else {
      EXPECT_EQ(width, s.windowWidth) << s.width;
      EXPECT_EQ(height, s.windowHeight) << s.width;
    }
    EXPECT_GE(x, 0) << s.width;
    EXPECT_GE(y, 0) << s.width;
    EXPECT_LE(x + width + x, s.width) << s.width << ": off the screen's right";
    EXPECT_LE(y + height + x, s.height) << s.width << ": off the screen's bottom";
    int listButtons = 0, buttons = 0, listTop = -1, listButtonsBottom = 0, listButtonRows = 0;
    std::vector<std::array<int, 4>> placed;
    for (const Json::Value& w : root["widgets"])
      if (w["name"].asString() == "c11300") listTop = w["y"].asInt();
    for (const Json::Value& w : root["widgets"]) {
      if (w["class"].asString() != "QPushButton") continue;
      const std::string name = w["name"].asString();
      if (name.size() == 5 && name.rfind("list", 0) == 0) {
        ++listButtons;
        const int bottom = w["y"].asInt() + w["height"].asInt();
        if (bottom > listButtonsBottom) ++listButtonRows;
        listButtonsBottom = std::max(listButtonsBottom, bottom);
      }
      ++buttons;
      // Not clipped by the window or a tab control, and the text inside the button's frame.
      const std::string what = std::to_string(s.width) + ": " + w["text"].asString();
      EXPECT_EQ(w["shown"][2].asInt(), w["width"].asInt()) << what << " cut";
      EXPECT_EQ(w["shown"][3].asInt(), w["height"].asInt()) << what << " cut";
      EXPECT_LE(w["textWidth"].asInt() + 8, w["width"].asInt()) << what;
      placed.push_back({w["shown"][0].asInt(), w["shown"][1].asInt(), w["shown"][2].asInt(), w["shown"][3].asInt()});
    }
    EXPECT_EQ(listButtons, 7) << s.width;
    // The strategy list (its header first) below every list button: two rows at 800, one from 1024.
    EXPECT_GE(listTop, listButtonsBottom) << s.width << ": the list buttons lie over the strategy list";
    EXPECT_EQ(listButtonRows, s.width < 1024 ? 2 : 1) << s.width;
    EXPECT_GE(buttons, 7 + 8) << s.width << ": the top strip's buttons (发布出租出售信息 by the branding)";
    // No button lies over another.
    for (std::size_t i = 0; i < placed.size(); ++i)
      for (std::size_t j = i + 1; j < placed.size(); ++j) {
        const auto& a = placed[i];
        const auto& b = placed[j];
        const bool apart = a[0] + a[2] <= b[0] || b[0] + b[2] <= a[0] || a[1] + a[3] <= b[1] || b[1] + b[3] <= a[1];
        EXPECT_TRUE(apart) << s.width << ": buttons " << i << " and " << j << " overlap";
      }
  }
}

}  // namespace
