// The menu bar's followed contracts in the running terminal, as a new user
// picks them: the real dedizirez off screen, logged in to suitesrv. F3 opens
// the multi-contract picker as the ticker picker; the user searches rb and
// cu, moves one contract of each into the list and confirms; the choice is
// kept in the user's SaveTopCode.json.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "platform/fileio.h"
#include "terminal_install.h"
#include "testing/gui_test.h"

TEST(PickersInTerminal, F3OpensTheTickerPickerAndTheChosenContractsAreKept) {
  terminaltest::TerminalInstall road;
  std::filesystem::copy(std::filesystem::path(suitetest::BuiltSuiteDir()) / "update", road.install / "update",
                        std::filesystem::copy_options::recursive);
  const std::string picture = road.root.path() + "/multi.png";
  const plat::ProgramRun run = road.Run("tickers", road.LoginSteps() +
                                        "key F3\n"
                                        "wait-window CSelectHYDlg\n"
                                        "type hySearch rb\n"
                                        "wait-rows hyChosen 0\n"
                                        "click hyCandidates 1\n"
                                        "press hyMoveIn\n"
                                        "wait-rows hyChosen 1\n"
                                        "clear hySearch\n"
                                        "type hySearch cu\n"
                                        "click hyCandidates 1\n"
                                        "press hyMoveIn\n"
                                        "wait-rows hyChosen 2\n"
                                        "screenshot " + picture + " CSelectHYDlg\n"
                                        "press hyOk\n"
                                        "close CDedizirezDlg\n");
  suitetest::SaveScreenshotIn("contract_picker", "terminal_multi", QImage(QString::fromStdString(picture)));
  ASSERT_EQ(run.status, 0) << run.err;
  std::string kept;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(road.install / "user"))
    if (entry.path().filename() == "SaveTopCode.json") kept = plat::ReadWholeFile(entry.path()).value_or("");
  EXPECT_NE(kept.find("\"rb2505|cu2505\""), std::string::npos) << kept;
  EXPECT_NE(kept.find("\"螺纹钢2505|沪铜2505\""), std::string::npos) << kept;
}
