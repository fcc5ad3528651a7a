// What the evaluation, back-test and optimiser benchmarks set up alike: the
// sample MaCross built by scriptc, and one-minute bars written as history
// files into a throw-away installation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../framework/marketdata/tests/day_files_install.h"
#include "formula/public.h"
#include "platform/process.h"
#include "strategyhost/host.h"
#include "testing/suite_test.h"

namespace benchroad {

// Builds the installation's sample MaCross into <install>/<folder>; the
// module's path, or "" with `error` saying why. `boundSeries`: a series
// whose every read is bounded kept as a ring (scriptc --bound-series).
inline std::string BuildSampleMaCross(const suitetest::TempInstallDir& install, std::string& error,
                                      bool boundSeries = false, const std::string& folder = "build") {
  const std::string suite = SUITE_BUILT_DIR;
  const std::string out = install / folder;
  std::filesystem::create_directories(out);
  std::string output;
  std::vector<std::string> args{suite + "/system/formula/sample/MaCross.txt", "--class", "MaCross", "--out", out, "--build"};
  if (boundSeries) args.push_back("--bound-series");
  if (plat::RunProgram(suite + "/scriptc", args, output, true) != 0) {
    error = "MaCross did not build: " + output;
    return {};
  }
  return out + "/MaCross.so";
}

// The bars the benchmarks run over (mdtest::WanderingBars).
using mdtest::WanderingBars;

// The bars as history files of `perFile` bars each (hisdata/f/bench/N.dat),
// oldest first; their names relative to the installation.
inline std::vector<std::string> WriteHistoryFiles(suitetest::TempInstallDir& install, const std::vector<TickValue>& bars,
                                                  std::size_t perFile) {
  std::vector<std::string> files;
  for (std::size_t at = 0, f = 0; at < bars.size(); at += perFile, ++f) {
    const std::size_t n = std::min(perFile, bars.size() - at);
    const std::string name = "hisdata/f/bench/" + std::to_string(f) + ".dat";
    install.write(name, std::string(reinterpret_cast<const char*>(&bars[at]), n * sizeof(TickValue)));
    files.push_back(name);
  }
  return files;
}

// A history run of `model` on rb2505's one-minute bars, trading its signals.
inline AutoTradeParam MaCrossRunSettings(const char* model = kDemoIndicatorName) {
  AutoTradeParam p;
  p.strCode = "rb2505";
  p.strPolicyModel = model;
  p.hrType = HIS_DATA;
  p.emCycleType = 60;
  p.nCycle = 1;
  p.emTradeMode = 1;
  return p;
}

}  // namespace benchroad
