// The editor's road of the demo: scriptstudio driven as a strategy writer
// works it, from the opened strategy to its package.
#include "editor_road.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "documents/strategy_container.h"
#include "foundation/install.h"
#include "foundation/userdata.h"
#include "foundation/zipdir.h"
#include "localsuite/terminal_setup.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/json.h"
#include "platform/process.h"
#include "backtest_road.h"
#include "road_files.h"
#include "strategy_road.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStrategy = "MaCross";
constexpr const char* kEditorLog = "system/error/script.txt";

// The rows of table `name` in a recorded layout, as the window showed them.
std::vector<std::vector<std::string>> TableRows(const fs::path& layout, const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  Json::Value root;
  if (!plat::ParseJson(plat::ReadWholeFile(layout.string()).value_or(""), root) || !root.isObject()) return rows;
  for (const Json::Value& w : root["widgets"]) {
    if (w["name"].asString() != name) continue;
    for (const Json::Value& r : w["rows"]) {
      std::vector<std::string> cells;
      for (const Json::Value& c : r) cells.push_back(c.asString());
      rows.push_back(std::move(cells));
    }
  }
  return rows;
}

// The cell right of label `label` in the summary's rows ("" when none).
std::string ValueOf(const std::vector<std::vector<std::string>>& rows, const std::string& label) {
  for (const auto& row : rows)
    for (std::size_t c = 0; c + 1 < row.size(); c += 2)
      if (row[c] == label) return row[c + 1];
  return {};
}

// `backtest` of `strategy` (a listed name or a module file) on rb2505 1f
// over the sample week against the road's servers: its standard output.
plat::ProgramRun Backtest(const fs::path& built, const SampleWeekServer& s, const std::string& strategy) {
  const std::string host = "127.0.0.1:";
  return plat::RunProgramCaptured(
      (built / "backtest").string(),
      {"--server", host + std::to_string(s.history), "--tick-server", host + std::to_string(s.tick), "--web-server",
       host + std::to_string(s.web), "--user", kDemoUserId, "--strategy", strategy, "--code", "rb2505", "--cycle",
       "1f", "--from", "20250303", "--to", "20250307"});
}

// The throw-away installation's settings naming the road's suitesrv: the
// editor's data server (config/sysset.json's "ScriptTickServer" and
// "ScriptTickPort", its other settings kept) and the business web server
// (config/config.ini's [BusinessServer], which the laid-out file lacks).
bool ServerSettings(const fs::path& install, const SampleWeekServer& server, std::string& error) {
  const fs::path sysset = install / "config/sysset.json";
  Json::Value root(Json::objectValue);
  if (const auto text = plat::ReadWholeFile(sysset.string()); text && !(plat::ParseJson(*text, root) && root.isObject())) {
    error = sysset.string() + " is no JSON object";
    return false;
  }
  root["ScriptTickServer"] = "127.0.0.1";
  root["ScriptTickPort"] = std::to_string(server.history);
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "   ";
  writer["emitUTF8"] = true;
  const fs::path ini = install / "config/config.ini";
  const std::string settings = plat::ReadWholeFile(ini.string()).value_or("");
  if (settings.rfind("[BusinessServer]", 0) == 0 || settings.find("\n[BusinessServer]") != std::string::npos) {
    error = ini.string() + " names a business server already";
    return false;
  }
  if (!plat::WriteFileAtomic(sysset.string(), Json::writeString(writer, root) + "\n") ||
      !plat::WriteFileAtomic(ini.string(), settings + "\n[BusinessServer]\nIP=127.0.0.1\nPort=" +
                                               std::to_string(server.web) + "\n")) {
    error = "cannot write the settings of " + install.string();
    return false;
  }
  return true;
}

void PrintIndented(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) std::printf("    %s\n", line.c_str());
}

}  // namespace

RoadOutcome RunEditorRoad() {
  const fs::path built = plat::ProgramDir();
  const fs::path shot = built.parent_path() / "screenshots/demo/editor.png";
  std::printf("editor road: scriptstudio for %s of user %s: F5, 预览评估 K线回测 on rb2505 1 分钟 over 2025-03-03 to "
              "03-07, 导出策略\n", kStrategy, kDemoUserId);
  TempRoot root("editor");
  if (root.path().empty()) return Road_Failed("no temporary folder");
  const fs::path install = root.path() / "suite";
  std::string error;
  if (!localsuite::LayOutTerminal(built, install, &error)) return Road_Failed(error);
  // User demo's catalogue as the script road left it (MaCross listed), the
  // sample script in the container the editor opens, the preview's inputs.
  const fs::path userDir = install / Path_GetUserFormulaDir(kDemoUserId);
  std::error_code ec;
  fs::create_directories(userDir, ec);
  fs::copy_file(built / Path_GetUserFormulaDbPath(kDemoUserId), install / Path_GetUserFormulaDbPath(kDemoUserId),
                fs::copy_options::overwrite_existing, ec);
  if (ec) return Road_Failed("cannot copy user " + std::string(kDemoUserId) + "'s catalogue: " + ec.message());
  const auto script = plat::ReadWholeFile((built / "system/formula/sample/MaCross.txt").string());
  if (!script) return Road_Failed("no sample script system/formula/sample/MaCross.txt");
  if (StrategyContainer::Write((userDir / (std::string(kStrategy) + ".qrx")).string(), *script, "") != kContainerOk)
    return Road_Failed("cannot write MaCross's container");
  if (!localsuite::WriteSampleWeekPreviewInputs(install, kDemoUserId, &error)) return Road_Failed(error);
  // The sample week on one data port: the editor asks history and trade
  // dates at its tick-data server ("ScriptTickServer", "ScriptTickPort").
  SampleWeekServer server(true);
  if (!server.up) return Road_Failed("suitesrv did not start");
  if (!ServerSettings(install, server, error)) return Road_Failed(error);
  std::printf("  suitesrv on 127.0.0.1 (history and tick %d, web %d), named by the installation's settings\n",
              server.history, server.web);
  fs::create_directories(shot.parent_path(), ec);
  fs::remove(shot, ec);
  const fs::path package = root.path() / "MaCross.cz";
  const fs::path layout = root.path() / "preview.json";
  const bool desktop = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  const std::string steps = "wait-window CMainFrame 60000\n"
                            "wait-log 首次着色显示 MaCross 30000\n"
                            "answer ok 编译成功!\n"
                            "key F5\n"
                            "wait-text outputList 编译成功 180000\n"
                            "press toolbar_32784\n"
                            "wait-window CDlgPreViewKline 30000\n"
                            "wait-text ctrl_5001 rb2505\n"
                            "press ctrl_5010\n"
                            "wait-disabled ctrl_5010 10000\n"
                            "wait-enabled ctrl_5010 180000\n"
                            "tab resultTabs 评测概览\n"
                            "layout " + layout.string() + " CDlgPreViewKline\n"
                            "screenshot " + shot.string() + " CDlgPreViewKline\n"
                            "close CDlgPreViewKline\n"
                            "wait-window CMainFrame\n"
                            "answer-file " + package.string() + "\n"
                            "answer ok 导出成功！\n"
                            "right-click strategyTabs\n"
                            "menu 导出策略\n"
                            "wait-file " + package.string() + " 30000\n" +
                            (desktop ? "" : "close CMainFrame\n");
  const fs::path drive = root.path() / "editor.drive";
  if (!WritePrivate(drive, steps)) return Road_Failed("cannot write the drive file");
  const std::string argument =
      std::string(kDemoUserId) + "|127.0.0.1|1883|127.0.0.1|" + std::to_string(server.history) + "|" + kStrategy;
  std::printf("  scriptstudio \"%s\" --drive %s\n", argument.c_str(), drive.c_str());
  // The editor's single-instance lock and notice socket in a runtime folder of the road's own.
  const fs::path runtime = root.path() / "runtime";
  fs::create_directories(runtime, ec);
  fs::permissions(runtime, fs::perms::owner_all, ec);
  std::vector<std::string> command{"XDG_RUNTIME_DIR=" + runtime.string()};
  if (!desktop) {
    // Off screen on a screen of a common desktop's size (the platform's own is 800 x 600): the
    // windows open at the size a trader sees them.
    const fs::path screen = root.path() / "screen.json";
    plat::WriteFileAtomic(screen.string(), R"({"screens": [{"name": "demo", "x": 0, "y": 0, "width": 1920, )"
                                           R"("height": 1080, "logicalDpi": 96, "logicalBpp": 32, "dpr": 1}]})");
    command.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + screen.string());
  }
  command.insert(command.end(), {(install / "scriptstudio").string(), "--drive", drive.string(), argument});
  const plat::ProgramRun run = plat::RunProgramCaptured("/usr/bin/env", command);
  const std::string log = plat::ReadWholeFile((install / kEditorLog).string()).value_or("");
  if (run.status != 0) {
    PrintIndented(run.err);
    // The end of the editor's log (its drive steps among them): the folder goes with the run.
    std::printf("  the end of scriptstudio's log:\n");
    PrintIndented(log.size() > 3000 ? log.substr(log.size() - 3000) : log);
    return Road_Failed("scriptstudio failed (exit status " + std::to_string(run.status) + "), its log " +
                       (install / kEditorLog).string());
  }
  if (log.find("prompt answered ok: MaCross: 编译成功!") == std::string::npos)
    return Road_Failed("MaCross was not built in the editor");
  const fs::path module = userDir / (std::string(kStrategy) + ".so");
  std::printf("  built in the editor: %s\n", module.c_str());

  // The summary as the window showed it.
  const auto rows = TableRows(layout, "summaryGrid");
  std::printf("  评测概览 of 预览评估:\n");
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) line += (c == 0 ? "" : c % 2 == 0 ? "   " : " ") + row[c];
    std::printf("    %s\n", line.c_str());
  }
  const std::string equity = ValueOf(rows, "最终净值"), trades = ValueOf(rows, "交易次数");
  if (equity.empty() || trades.empty()) return Road_Failed("the preview's summary shows no result");

  const std::vector<std::string> entries = File_ZipEntryNames(package.string());
  std::printf("  package %s:", package.filename().c_str());
  for (const std::string& e : entries) std::printf(" %s", e.c_str());
  std::printf("\n");
  if (entries.empty()) return Road_Failed("no package exported");
  if (!fs::exists(shot)) return Road_Failed("no picture " + shot.string());
  std::printf("  picture: %s\n", shot.c_str());

  // The editor's module and the script road's, each through backtest.
  const plat::ProgramRun edited = Backtest(built, server, module.string());
  const plat::ProgramRun listed = Backtest(built, server, kStrategy);
  std::printf("  backtest of the editor's module:\n");
  PrintIndented(edited.out);
  if (edited.status != 0 || listed.status != 0) {
    PrintIndented(edited.err + listed.err);
    return Road_Failed("backtest failed (exit status " + std::to_string(edited.status) + ", " +
                       std::to_string(listed.status) + ")");
  }
  if (edited.out != listed.out) {
    std::printf("  backtest of the script road's MaCross:\n");
    PrintIndented(listed.out);
    return Road_Failed("the editor's module and the script road's give different backtest tables");
  }
  std::printf("  backtest of the script road's MaCross: the same table\n");
  RoadOutcome outcome;
  outcome.ok = true;
  outcome.figures = std::string(kStrategy) + " built in the editor, K线回测 最终净值 " + equity + " 交易次数 " + trades +
                    ", package of " + std::to_string(entries.size()) +
                    " entries, backtest table equal to the script road's, picture " + shot.string();
  return outcome;
}
