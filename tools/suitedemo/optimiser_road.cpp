// The optimiser's road of the demo: paramtuner driven as a strategy writer
// works it, over the sample week.
#include "optimiser_road.h"

#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

#include "backtest_road.h"
#include "foundation/userdata.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/json.h"
#include "platform/process.h"
#include "road_files.h"
#include "strategy_road.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStrategy = "MaCross";
// The optimiser's log, where its completion line goes.
constexpr const char* kOptimiserLog = "system/error/optimize.txt";

// The optimiser's remembered inputs (its ParamtunerSetting.json): rb2505 at
// one minute, 1,000,000, over the sample week.
std::string SampleWeekInputs() {
  Json::Value inputs(Json::objectValue);
  inputs["Capital"] = 1000000;
  inputs["Contract"] = "rb2505";
  inputs["ContractDef"] = "rbZL";
  inputs["CycType"] = 60;
  inputs["CycVal"] = 1;
  inputs["TimeEnd"] = "20250307";
  inputs["TimeStart"] = "20250303";
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "   ";
  return Json::writeString(writer, inputs) + "\n";
}

// The installation's config/sysset.json with "TickServerPort" set for the
// road's run (its other keys kept), put back byte for byte (or removed when
// there was none) when the road ends.
class TickPortSetting {
 public:
  TickPortSetting(const fs::path& file, int port) : m_file(file), m_before(plat::ReadWholeFile(file.string())) {
    Json::Value root(Json::objectValue);
    if (m_before && !(plat::ParseJson(*m_before, root) && root.isObject())) {
      m_error = file.string() + " is no JSON object";
      return;
    }
    root["TickServerPort"] = std::to_string(port);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "   ";
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    m_written = plat::WriteFileAtomic(file.string(), Json::writeString(writer, root) + "\n");
    if (!m_written) m_error = "cannot write " + file.string();
  }
  ~TickPortSetting() {
    if (!m_written) return;
    std::error_code ec;
    if (m_before)
      plat::WriteFileAtomic(m_file.string(), *m_before);
    else
      fs::remove(m_file, ec);
  }
  TickPortSetting(const TickPortSetting&) = delete;
  TickPortSetting& operator=(const TickPortSetting&) = delete;
  const std::string& Error() const { return m_error; }

 private:
  fs::path m_file;
  std::optional<std::string> m_before;
  bool m_written = false;
  std::string m_error;
};

}  // namespace

RoadOutcome RunOptimiserRoad() {
  const fs::path install = plat::ProgramDir();
  const std::string shot = (install.parent_path() / "screenshots/demo/optimiser_road.png").string();
  std::printf("optimiser road: paramtuner for %s of user %s, rb2505 1 分钟 over 2025-03-03 to 03-07, "
              "Fast 3:7:2 x Slow 10:30:10\n", kStrategy, kDemoUserId);
  SampleWeekServer server;
  if (!server.up) return Road_Failed("suitesrv did not start");
  // The user's last inputs, which the window opens with.
  const fs::path settingsFile = install / Path_GetUserFormulaDir(kDemoUserId) / "ParamtunerSetting.json";
  if (!plat::WriteFileAtomic(settingsFile.string(), SampleWeekInputs()))
    return Road_Failed("cannot write " + settingsFile.string());
  const TickPortSetting tickPort(install / "config/sysset.json", server.tick);
  if (!tickPort.Error().empty()) return Road_Failed(tickPort.Error());

  TempRoot root("optimiser");
  if (root.path().empty()) return Road_Failed("no temporary folder");
  std::error_code ec;
  fs::create_directories(fs::path(shot).parent_path(), ec);
  fs::remove(shot, ec);
  const std::string steps = "wait-window CParamtunerDlg 30000\n"
                            "cell ParamGrid 0 2 3\ncell ParamGrid 0 3 7\ncell ParamGrid 0 4 2\n"
                            "cell ParamGrid 1 2 10\ncell ParamGrid 1 3 30\ncell ParamGrid 1 4 10\n"
                            "press c1010\n"
                            "wait-log 优化完成 180000\n"
                            "wait-rows c1025 9\n"
                            "press sort4\n"
                            "click c1025 0\n"
                            "screenshot " + shot + " CParamtunerDlg\n"
                            "right-click c1025 0\n"
                            "menu 保存优化参数\n"
                            "close CParamtunerDlg\n";
  const fs::path drive = root.path() / "optimiser.drive";
  if (!WritePrivate(drive, steps)) return Road_Failed("cannot write the drive file");
  const std::string argument = std::string(kDemoUserId) + "|127.0.0.1|1883|127.0.0.1|" +
                               std::to_string(server.history) + "|" + kStrategy;
  std::printf("  paramtuner \"%s\" --dir %s --drive %s\n", argument.c_str(), install.c_str(), drive.c_str());
  const auto run = plat::RunProgramCaptured((install / "paramtuner").string(),
                                            {argument, "--dir", install.string(), "--drive", drive.string()});
  const std::string log = plat::ReadWholeFile((install / kOptimiserLog).string()).value_or("");
  // The optimiser's own completion line, as its log has it.
  std::smatch done;
  const bool completed = std::regex_search(
      log, done, std::regex("优化完成: (\\d+)组参数, (\\d+)组有成交, 最好的一组: (\\S+) 综合评分 (\\S+) 最终净值 (\\S+)"));
  if (completed) std::printf("  %s\n", done[0].str().c_str());
  if (run.status != 0) {
    std::istringstream errors(run.err);
    for (std::string line; std::getline(errors, line);) std::printf("  %s\n", line.c_str());
    return Road_Failed("paramtuner failed (exit status " + std::to_string(run.status) + ")");
  }
  if (!completed) return Road_Failed("no completion line in " + (install / kOptimiserLog).string());
  if (!fs::exists(shot)) return Road_Failed("no picture " + shot);
  std::printf("  picture: %s\n", shot.c_str());
  RoadOutcome outcome;
  outcome.ok = true;
  outcome.figures = done[1].str() + " combinations, " + done[2].str() + " traded, best " + done[3].str() +
                    " 综合评分 " + done[4].str() + " 最终净值 " + done[5].str() + ", picture " + shot;
  return outcome;
}
