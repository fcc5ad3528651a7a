// The generator's road of the demo (see generator_road.h).
#include "generator_road.h"

#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backtest_road.h"
#include "foundation/text.h"
#include "localsuite/generator_road.h"
#include "localsuite/terminal_setup.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "road_files.h"
#include "strategy_road.h"

namespace fs = std::filesystem;

namespace {

// Drives stratforge through its windows in a temporary installation, then checks the previewed
// signals against an independent run of the backtest command. The preview's layout file supplies
// the module name, the bar range and the trades; the range and module become backtest's arguments,
// and its trades.csv is read back. Both sides pass through SignalText, so they can be compared as
// plain text, line by line and in order. The road's server has to stay up for both programs, and
// the results are read after each process has ended.
constexpr const char* kGeneratorLog = "system/error/stratforge.txt";

// A final newline adds no empty line: "a\nb\n" gives two lines and empty text gives none, which
// the count of started programs below relies on.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A trade signal as "time side price lots" ("2025-03-04 10:31:00 买开 3312 1").
std::string SignalText(const std::string& time, const std::string& side, double price, int lots) {
  // The price is fixed to two decimals, so 3312 and 3312.0 both become "3312.00" and number
  // formatting cannot make equal trades differ.
  return time + " " + side + " " + Str_Format("%.2f", price) + " " + std::to_string(lots);
}

// The texts have to equal the two side columns of trades.csv joined together. An unknown kind
// becomes "?", so it shows up as a difference instead of being dropped.
std::string SideOfKind(int kind) {
  switch (kind) {
    case 1: return "卖开";
    case 2: return "买平";
    case 3: return "买开";
    case 4: return "卖平";
    default: return "?";
  }
}

// Turns "2025-03-04 10:31:00" into "20250304" for backtest's date options. The text needs at least
// 10 characters, which the caller checks first; substr throws when its start lies past the end.
std::string CompactDay(const std::string& time) { return time.substr(0, 4) + time.substr(5, 2) + time.substr(8, 2); }

}  // namespace

RoadOutcome RunGeneratorRoad() {
  const fs::path built = plat::ProgramDir();
  const fs::path shot = built.parent_path() / "screenshots/demo/generator_road.png";
  std::printf("generator road: stratforge driven through its windows for user %s: %s from two MACD conditions, "
              "built, previewed on rb2505\n",
              kDemoUserId, localsuite::kGeneratorRoadStrategy);
  TempRoot root("generator");
  if (root.path().empty()) return Road_Failed("no temporary folder");
  const fs::path install = root.path() / "suite";
  std::string error;
  if (!localsuite::LayOutTerminal(built, install, &error)) return Road_Failed(error);
  SampleWeekServer server;
  if (!server.up) return Road_Failed("suitesrv did not start");
  {
    // The block closes the stream, so the port is written out before stratforge is started.
    std::ofstream ini(install / "config/config.ini");
    ini << "[BusinessServer]\nIP=127.0.0.1\nPort=" << server.web << "\n";
  }
  const fs::path started = root.path() / "scorecard.args";
  if (!localsuite::PrepareGeneratorRoad(install, kDemoUserId, started.string(), &error)) return Road_Failed(error);
  std::error_code ec;
  fs::create_directories(shot.parent_path(), ec);
  fs::remove(shot, ec);
  const fs::path layout = root.path() / "preview_layout.json";
  const fs::path drive = root.path() / "generator.drive";
  if (!WritePrivate(drive, localsuite::GeneratorRoadDrive({layout.string(), shot.string(),
                                                           (root.path() / "main.png").string(), started.string()})))
    return Road_Failed("cannot write the drive file");
  const std::string argument =
      std::string(kDemoUserId) + "|127.0.0.1|1883|127.0.0.1|" + std::to_string(server.history);
  std::printf("  stratforge \"%s\" --dir %s --drive %s\n", argument.c_str(), install.c_str(), drive.c_str());
  // A named object, so that it lives while stratforge runs; an unnamed one would be gone by the
  // next statement.
  const localsuite::TraderScreen screen(root.path(), 1600, 1000);
  const plat::ProgramRun run = plat::RunProgramCaptured((install / "stratforge").string(),
                                                        {argument, "--dir", install.string(), "--drive", drive.string()});
  // The optional is kept beside the text to tell a log that was never made from an empty one.
  const std::optional<std::string> logFile = plat::ReadWholeFile((install / kGeneratorLog).string());
  const std::string log = logFile.value_or("");
  if (run.status != 0) {
    const std::string tail = log.size() > 3000 ? log.substr(log.size() - 3000) : log;
    std::printf("  %s\n  the end of stratforge's log:\n%s\n", run.err.c_str(), tail.c_str());
    return Road_Failed("stratforge ended with status " + std::to_string(run.status));
  }
  // A second start of the edition ends at once, before its log is made.
  if (!logFile) return Road_Failed("stratforge ended without a log (another generator of the edition runs?)");
  if (log.find("策略编译成功!") == std::string::npos) return Road_Failed("the strategy was not compiled");

  // What the preview showed, from the drive's layout file.
  Json::Value layoutRoot;
  {
    std::ifstream in(layout);
    Json::CharReaderBuilder reader;
    if (!in || !Json::parseFromStream(reader, in, &layoutRoot, nullptr)) return Road_Failed("no layout of the preview");
  }
  // Stays null when no widget is called StockGraph. Reading members of a null value yields null
  // ones, whose text is empty, so that case ends at the funcname check below. With several such
  // widgets the last one counts.
  Json::Value preview;
  for (const Json::Value& w : layoutRoot["widgets"])
    if (w["name"].asString() == "StockGraph") preview = w;
  const std::string funcname = preview["strategy"].asString();
  const fs::path module = install / "system/user" / kDemoUserId / (funcname + ".so");
  if (funcname.empty() || !fs::is_regular_file(module)) return Road_Failed("no built module " + module.string());
  const int bars = preview["bars"].asInt();
  const std::string first = preview["firstBar"].asString(), last = preview["lastBar"].asString();
  std::vector<std::string> shown;
  for (const Json::Value& t : preview["trades"])
    shown.push_back(SignalText(t["time"].asString(), SideOfKind(t["kind"].asInt()), t["price"].asDouble(),
                               t["lots"].asInt()));
  std::printf("  preview of %s on %s: %d bars from %s to %s, %zu trade signals, %u curve points%s%s\n",
              funcname.c_str(), preview["code"].asString().c_str(), bars, first.c_str(), last.c_str(), shown.size(),
              preview["curve"].size(), preview["status"].asString().empty() ? "" : ", status: ",
              preview["status"].asString().c_str());
  if (preview["code"].asString() != "rb2505" || bars <= 0 || first.size() < 10 || last.size() < 10)
    return Road_Failed("the preview computed on no bars of rb2505");
  // Needed before the comparison: two empty lists would be equal and pass without a signal having
  // been tested.
  if (shown.empty()) return Road_Failed("the preview showed no trade signal");

  // The same module over the same bars by the back-test command.
  const fs::path out = root.path() / "backtest";
  // The built suite's backtest runs the module just made in the temporary installation. The range
  // is given in whole days: a first bar at 2025-03-03 09:01:00 gives --from 20250303.
  const auto backtest = plat::RunProgramCaptured(
      (built / "backtest").string(),
      {"--dir", install.string(), "--server", "127.0.0.1:" + std::to_string(server.history), "--tick-server",
       "127.0.0.1:" + std::to_string(server.tick), "--web-server", "127.0.0.1:" + std::to_string(server.web), "--user",
       kDemoUserId, "--strategy", module.string(), "--code", "rb2505", "--cycle", "1f", "--from", CompactDay(first), "--to",
       CompactDay(last), "--out", out.string()});
  if (backtest.status != 0) {
    std::printf("  backtest failed (exit status %d): %s", backtest.status, backtest.err.c_str());
    return Road_Failed("backtest failed (exit status " + std::to_string(backtest.status) + ")");
  }
  std::vector<std::string> tested;
  for (const std::string& line : LinesOf(plat::ReadWholeFile((out / "trades.csv").string()).value_or(""))) {
    std::vector<std::string> f;
    Str_Split(",", line, f);
    // Skips the heading and short lines; the fields up to f[10] are read below.
    if (f.size() < 11 || f[1] == "序号") continue;
    // Time is f[10], side f[3] and f[4] joined, price f[5], lots f[6]: "买", "开", "3312" and "1"
    // give "买开 3312.00 1" after the time.
    tested.push_back(SignalText(f[10], f[3] + f[4], std::atof(f[5].c_str()), std::atoi(f[6].c_str())));
  }
  std::printf("  backtest %s rb2505 1f %s to %s: %zu trades\n", funcname.c_str(), CompactDay(first).c_str(),
              CompactDay(last).c_str(), tested.size());
  // Equal means the same number of signals, in the same order, with the same text.
  if (shown != tested) {
    for (std::size_t i = 0; i < std::max(shown.size(), tested.size()); ++i)
      std::printf("    %-40s %s\n", i < shown.size() ? shown[i].c_str() : "-", i < tested.size() ? tested[i].c_str() : "-");
    return Road_Failed("the preview's signals are not backtest's trades");
  }
  // Exactly one line is accepted, so no start and a second start both fail. The user is the part
  // before the first |, or the whole line when there is none.
  const std::vector<std::string> args = LinesOf(plat::ReadWholeFile(started.string()).value_or(""));
  if (args.size() != 1 || args[0].substr(0, args[0].find('|')) != kDemoUserId)
    return Road_Failed("the back-test command did not start the evaluation program for " + std::string(kDemoUserId));
  if (!fs::exists(shot)) return Road_Failed("no picture " + shot.string());
  std::printf("  picture: %s\n", shot.c_str());
  RoadOutcome outcome;
  outcome.ok = true;
  outcome.figures = std::string(localsuite::kGeneratorRoadStrategy) + " built as " + funcname +
                    " through the windows, previewed on rb2505 over " + std::to_string(bars) + " bars (" +
                    first.substr(0, 10) + " to " + last.substr(0, 10) + "): " + std::to_string(shown.size()) +
                    " signals, backtest's trades, " + std::to_string(preview["curve"].size()) +
                    " curve points, scorecard started for " + kDemoUserId + ", picture " + shot.string();
  return outcome;
}
