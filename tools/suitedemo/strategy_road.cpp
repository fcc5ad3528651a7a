// The strategy road of the demo: a strategy script is compiled, built into a
// formula module with the installation's toolchain and run over the shipped
// sample bars; the hand-written trading probe runs beside it.
#include "strategy_road.h"

#include <json/json.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "buildrunner/buildrunner.h"
#include "foundation/pathutil.h"
#include "platform/installdir.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

// Run a program of the installation folder; its output and status.
int RunProgram(const std::string& program, const std::vector<std::string>& args, std::string& output,
               bool withErrors = false) {
  return plat::RunProgram(plat::ProgramDir() + "/" + program, args, output, withErrors);
}

// Run a module over a bar file with the test host and print its trades.
void RunModule(const std::string& module, const std::string& bars, std::vector<std::string> extra) {
  const std::string dir = plat::ProgramDir();
  std::vector<std::string> args = {module, dir + "/" + bars, "--mode", "his", "--code", "rb2405"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::string output;
  const int status = RunProgram("formularun", args, output);
  if (status != 0) {
    std::printf("  the test host failed (status %d)\n", status);
    return;
  }
  std::istringstream lines(output);
  Json::CharReaderBuilder reader;
  for (std::string line; std::getline(lines, line);) {
    Json::Value v;
    std::istringstream in(line);
    if (!Json::parseFromStream(reader, in, &v, nullptr)) continue;
    const std::string event = v["event"].asString();
    if (event == "trade") {
      std::printf("  trade %s %-10s %d lot(s) %s @ %.2f\n", v["time"].asString().c_str(),
                  v["action"].asString().c_str(), v["vol"].asInt(), v["code"].asString().c_str(),
                  v["price"].asDouble());
    } else if (event == "summary") {
      std::printf("  %d bars, %d trades, position long %d short %d\n", v["bars"].asInt(), v["trades"].asInt(),
                  v["long"].asInt(), v["short"].asInt());
    }
  }
}

void PrintIndented(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) std::printf("    %s\n", line.c_str());
}

}  // namespace

void RunStrategyRoad() {
  const std::string module = "system/formula/sample/probe_trade.so";
  const std::string bars = "system/formula/sample/updown.csv";
  std::printf("strategy road: %s over %s (history run)\n", module.c_str(), bars.c_str());
  RunModule(plat::ProgramDir() + "/" + module, bars, {});
}

bool RunScriptRoad() {
  const std::string dir = plat::ProgramDir();
  const std::string script = "system/formula/sample/MaCross.txt";
  const std::string bars = "system/formula/sample/night_session.csv";
  std::printf("script road: %s\n", script.c_str());

  // A fresh build folder of this run's own: runs of the demo side by side
  // (several checkouts testing at once) never share or remove each other's.
  std::string pattern = Path_GetUserTempDir() + "/build-MaCross-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::printf("  no build folder: %s\n", std::strerror(errno));
    return false;
  }
  const std::string build = pattern;
  struct RemoveAtEnd {
    std::string path;
    ~RemoveAtEnd() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } removeAtEnd{build};

  std::string output;
  const int status = RunProgram("scriptc", {dir + "/" + script, "--class", "MaCross", "--kind", "formula",
                                            "--out", build},
                                output, true);
  if (status != 0) {
    std::printf("  compile failed (exit status %d):\n", status);
    PrintIndented(output);
    return false;
  }
  std::printf("  compiled to %s/MaCross.h and MaCross.cpp\n", build.c_str());

  const int code = Formula_VC_Compile(FORMULA_BUILD_DLL, "MaCross", build, output);
  const std::string module = build + "/MaCross.so";
  if (code != FORMULA_BUILD_OK || !fs::exists(module)) {
    std::printf("  build failed (code %d):\n", code);
    PrintIndented(output);
    return false;
  }
  std::printf("  built %s\n", module.c_str());
  std::printf("  run over %s with Fast=5 Slow=20:\n", bars.c_str());
  RunModule(module, bars, {"--param", "Fast=5", "--param", "Slow=20"});
  return true;
}
