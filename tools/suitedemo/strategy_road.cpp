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

#include "buildrunner/build_runner.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/pathutil.h"
#include "foundation/scriptdb.h"
#include "foundation/userdata.h"
#include "platform/installdir.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

// Run a program of the installation folder; its output and status.
int RunProgram(const std::string& program, const std::vector<std::string>& args, std::string& output,
               bool withErrors = false) {
  return plat::RunProgram(plat::ProgramDir() + "/" + program, args, output, withErrors);
}

// Run a module over a bar file with the test host and print its trades; the
// host's summary ("N bars, M trades"), "" when it failed (said why).
std::string RunModule(const std::string& module, const std::string& bars, std::vector<std::string> extra) {
  const std::string dir = plat::ProgramDir();
  std::vector<std::string> args = {module, dir + "/" + bars, "--mode", "his", "--code", "rb2405"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::string output;
  const int status = RunProgram("formularun", args, output);
  if (status != 0) {
    std::printf("  the test host failed (status %d)\n", status);
    return {};
  }
  std::string summary;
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
      summary = std::to_string(v["bars"].asInt()) + " bars, " + std::to_string(v["trades"].asInt()) + " trades";
    }
  }
  if (summary.empty()) std::printf("  the test host gave no summary\n");
  return summary;
}

void PrintIndented(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) std::printf("    %s\n", line.c_str());
}

}  // namespace

RoadOutcome RunStrategyRoad() {
  const std::string module = "system/formula/sample/probe_trade.so";
  const std::string bars = "system/formula/sample/updown.csv";
  std::printf("strategy road: %s over %s (history run)\n", module.c_str(), bars.c_str());
  RoadOutcome outcome;
  outcome.figures = RunModule(plat::ProgramDir() + "/" + module, bars, {});
  outcome.ok = !outcome.figures.empty();
  return outcome;
}

bool EnterStrategyInList(const std::string& module, const std::string& name) {
  const std::string userDir = Path_GetUserFormulaDir(kDemoUserId);
  const fs::path install = File_GetInstallDir();
  const fs::path target = install / userDir / (name + ".so");
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  // Copied beside under another name and renamed over the old module, so a
  // half-copied file is never listed.
  const fs::path partial = target.string() + ".partial";
  fs::copy_file(module, partial, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(partial, target, ec);
  if (ec) {
    std::printf("  cannot enter %s in the indicator list: %s\n", name.c_str(), ec.message().c_str());
    fs::remove(partial, ec);
    return false;
  }
  // The module's property file goes with it.
  const fs::path properties = fs::path(File_ModulePropertyFile(module));
  if (fs::exists(properties, ec)) {
    fs::copy_file(properties, target.parent_path() / properties.filename(), fs::copy_options::overwrite_existing,
                  ec);
  }
  const std::string catalogue = Path_GetUserFormulaDbPath(kDemoUserId);
  if (!fs::exists(install / catalogue, ec)) ScriptDB::CreateCatalogue(catalogue);
  ScriptDB db;
  if (!db.Open(catalogue)) {
    std::printf("  cannot open the catalogue %s\n", catalogue.c_str());
    return false;
  }
  // funcname/type/filename/compiled/para_type/para_name/return/displayname/-/isMain/detailInfo:
  // a compiled strategy drawn on the price chart, its parameters read from the module.
  db.DelFuncInfo(name);
  const int added = db.AddFuncInfo(name + "/3/" + name + "/1///0/" + name + "/-/1/", 5, name);
  db.Close();
  File_SetUpdatePolicyFlag(kDemoUserId);
  const std::string listed = File_GetIndicatorPath(name);
  if (added <= 0 || listed != userDir + name + ".so") {
    std::printf("  %s is not in the indicator list (catalogue %s)\n", name.c_str(), catalogue.c_str());
    return false;
  }
  std::printf("  entered in user %s's indicator list as %s (%s)\n", kDemoUserId, name.c_str(), listed.c_str());
  return true;
}

std::string RunScriptRoad(RoadOutcome& outcome) {
  const std::string dir = plat::ProgramDir();
  const std::string script = "system/formula/sample/MaCross.txt";
  const std::string bars = "system/formula/sample/night_session.csv";
  std::printf("script road: %s\n", script.c_str());

  // A fresh build folder of this run's own: runs of the demo side by side
  // (several checkouts testing at once) never share or remove each other's.
  std::string pattern = Path_GetUserTempDir() + "/build-MaCross-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::printf("  no build folder: %s\n", std::strerror(errno));
    return {};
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
    return {};
  }
  std::printf("  compiled to %s/MaCross.h and MaCross.cpp\n", build.c_str());

  const int code = Formula_VC_Compile(FORMULA_BUILD_DLL, "MaCross", build, output);
  const std::string module = build + "/MaCross.so";
  if (code != FORMULA_BUILD_OK || !fs::exists(module)) {
    std::printf("  build failed (code %d):\n", code);
    PrintIndented(output);
    return {};
  }
  std::printf("  built %s\n", module.c_str());
  std::printf("  run over %s with Fast=5 Slow=20:\n", bars.c_str());
  const std::string summary = RunModule(module, bars, {"--param", "Fast=5", "--param", "Slow=20"});
  if (!EnterStrategyInList(module, "MaCross")) return {};
  outcome.ok = !summary.empty();
  outcome.figures = "MaCross built and listed, " + summary;
  return "MaCross";
}
