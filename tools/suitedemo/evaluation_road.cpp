// The evaluation road of the demo: scorecard driven as a strategy writer
// works it, over the sample week.
#include "evaluation_road.h"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "backtest_road.h"
#include "localsuite/terminal_setup.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/json.h"
#include "platform/process.h"
#include "road_files.h"
#include "evaluation_steps.h"
#include "strategy_road.h"

namespace fs = std::filesystem;

namespace {

// Runs scorecard as a child process in a temporary installation and judges the run from the files
// it leaves behind. RunEvaluationRoad lays out the installation, starts the road's servers and
// writes their ports into the configuration before scorecard starts. The drive text from
// Scorecard_RoadSteps then works the window; its layouts, log and picture are checked once the
// process has ended. Failures return early, so clean-up is left to destructors: PublishedPackages
// takes back what the run added to the built suite's upload folder.
constexpr const char* kEvaluationLog = "system/error/eval.txt";

// The publications that reach the road's suitesrv (its data folder below the
// built suite): those the road's run adds are removed when it ends.
class PublishedPackages {
 public:
  // The error_code form of the iterator does not throw on a missing folder: the set then stays
  // empty, and whatever is there at the end counts as added.
  explicit PublishedPackages(fs::path folder) : m_folder(std::move(folder)) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(m_folder, ec)) m_before.insert(e.path().filename().string());
  }
  // Names are compared, not contents: a file that was there before stays, even if the run rewrote
  // it.
  ~PublishedPackages() {
    std::error_code ec;
    // Gathered first and removed afterwards, because the standard leaves open whether a running
    // directory iterator notices removals.
    std::vector<fs::path> added;
    for (const auto& e : fs::directory_iterator(m_folder, ec))
      if (!m_before.count(e.path().filename().string())) added.push_back(e.path());
    for (const fs::path& p : added) fs::remove(p, ec);
  }
  // A copy would carry the same snapshot and run the removal a second time.
  PublishedPackages(const PublishedPackages&) = delete;
  PublishedPackages& operator=(const PublishedPackages&) = delete;

 private:
  fs::path m_folder;
  std::set<std::string> m_before;
};

}  // namespace

RoadOutcome RunEvaluationRoad() {
  const fs::path built = plat::ProgramDir();
  const fs::path shot = built.parent_path() / "screenshots/demo/evaluation_road.png";
  std::printf("evaluation road: scorecard for user %s, MaCross on rb2505 at 1 and 5 分钟 over 2025-03-03 to 03-07\n",
              kDemoUserId);
  TempRoot root("evaluation");
  if (root.path().empty()) return Road_Failed("no temporary folder");
  const fs::path install = root.path() / "suite";
  std::string error;
  if (!localsuite::LayOutTerminal(built, install, &error)) return Road_Failed(error);
  std::error_code ec;
  // The contract tables, and the demo user's strategies as the script road left them.
  fs::copy(built / "update", install / "update", fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
  const fs::path user = fs::path("system/user") / kDemoUserId;
  fs::create_directories(install / user, ec);
  fs::copy(built / user, install / user, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  fs::remove(install / user / "evaluationdb.db", ec);  // the road's records only
  if (!fs::exists(install / user / "MaCross.so")) return Road_Failed("MaCross is not in the demo user's list");

  // Declared before the server and so destroyed after it, as locals go in reverse order: the added
  // packages are removed once the server object is gone, on early returns too.
  const PublishedPackages published(built / "serverdata/upfile/user" / kDemoUserId);
  SampleWeekServer server;
  if (!server.up) return Road_Failed("suitesrv did not start");
  // The business server (publishing) and the tick server (the trading days) on the road's suitesrv.
  if (!plat::WriteFileAtomic((install / "config/config.ini").string(),
                             "[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(server.web) + "\n"))
    return Road_Failed("cannot write config/config.ini");
  // The laid-out settings are kept and one key is set in them. Text that does not parse, or holds
  // no object, gives way to an empty object, since JsonCpp cannot set a named member on an array
  // or a number.
  Json::Value sysset(Json::objectValue);
  if (const auto text = plat::ReadWholeFile((install / "config/sysset.json").string()))
    if (!plat::ParseJson(*text, sysset) || !sysset.isObject()) sysset = Json::Value(Json::objectValue);
  sysset["TickServerPort"] = std::to_string(server.tick);
  if (!plat::WriteFileAtomic((install / "config/sysset.json").string(), sysset.toStyledString()))
    return Road_Failed("cannot write config/sysset.json");
  // The last run's range and capital, which the window opens with.
  fs::create_directories(install / "user" / kDemoUserId, ec);
  // The drive steps type no dates and no capital, so the run depends on these values.
  if (!plat::WriteFileAtomic((install / "user" / kDemoUserId / "EvaluationConfig.json").string(),
                             R"({"nInitCapital":1000000,"strStartTime":"20250303","strEndTime":"20250307"})"))
    return Road_Failed("cannot write EvaluationConfig.json");

  fs::create_directories(shot.parent_path(), ec);
  // A picture left by an earlier run would satisfy the fs::exists check below even if this run
  // took none.
  fs::remove(shot, ec);
  const fs::path results = root.path() / "results.json", combination = root.path() / "combination.json";
  const std::string steps = Scorecard_RoadSteps({results.string(), combination.string(), shot.string(), "", ""});
  const fs::path drive = root.path() / "evaluation.drive";
  if (!WritePrivate(drive, steps)) return Road_Failed("cannot write the drive file");
  const std::string argument =
      std::string(kDemoUserId) + "|127.0.0.1|1883|127.0.0.1|" + std::to_string(server.history);
  std::printf("  scorecard \"%s\" --dir %s --drive %s\n", argument.c_str(), install.c_str(), drive.c_str());
  const auto run = plat::RunProgramCaptured((install / "scorecard").string(),
                                            {argument, "--dir", install.string(), "--drive", drive.string()});
  const std::string log = plat::ReadWholeFile((install / kEvaluationLog).string()).value_or("");
  if (run.status != 0) {
    std::istringstream errors(run.err);
    for (std::string line; std::getline(errors, line);) std::printf("  %s\n", line.c_str());
    return Road_Failed("scorecard failed (exit status " + std::to_string(run.status) + ")");
  }
  // What the window showed and its log says.
  const auto grid = Scorecard_LayoutRows(results.string(), "c11301");
  const auto combined = Scorecard_LayoutRows(combination.string(), "c122");
  // The matches are iterators into log and the figures at the end still read them, so log must
  // stay alive and unchanged until then. From "stored 2, skipped 0" stored[1] is 2 and stored[2]
  // is 0.
  std::smatch stored;
  if (!std::regex_search(log, stored, std::regex("评测记录: stored (\\d+), skipped (\\d+)")))
    return Road_Failed("no records stored, in " + (install / kEvaluationLog).string());
  const bool confirmed = log.find("prompt answered ok: 温馨提示: 策略发布成功。") != std::string::npos;
  // Scorecard_LayoutRows gives no rows for an unreadable file or an absent table, so both cases
  // fail on this count as well.
  if (grid.size() != 35 || combined.size() != 35) return Road_Failed("no result grid in the window's layout");
  if (!confirmed) return Road_Failed("the publication was not confirmed");
  if (!fs::exists(shot)) return Road_Failed("no picture " + shot.string());
  // Scorecard_GridValue adds the blank that the grid's labels begin with; an absent label prints
  // as an empty value and does not fail the road.
  for (const std::string label : {"最终净值", "交易次数"})
    std::printf("  MaCross 1 分钟 %s %s\n", label.c_str(), Scorecard_GridValue(grid, label).c_str());
  std::printf("  %s; best combination %s 综合评分 %s\n", stored[0].str().c_str(),
              Scorecard_GridValue(combined, "策略名称").c_str(), Scorecard_GridValue(combined, "综合评分").c_str());
  std::printf("  picture: %s\n", shot.c_str());
  RoadOutcome outcome;
  outcome.ok = true;
  outcome.figures = "window for " + std::string(kDemoUserId) + " with MaCross listed twice (1 and 5 分钟), configuration 双均线 saved and loaded, K线评测 最终净值 " +
                    Scorecard_GridValue(grid, "最终净值") + ", 交易次数 " + Scorecard_GridValue(grid, "交易次数") + ", records stored " +
                    stored[1].str() + "/skipped " + stored[2].str() + ", best combination " +
                    Scorecard_GridValue(combined, "策略名称") + " 综合评分 " + Scorecard_GridValue(combined, "综合评分") +
                    ", published, picture " + shot.string();
  return outcome;
}
