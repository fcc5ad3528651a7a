// The commands' integration fixture: mdgen's sample week served by suitesrv
// (today 2025-03-07) and laid out in the throw-away installation, whose
// business server is that suitesrv, and the sample MaCross script built once
// for the whole test suite. Test targets define SCRIPTC_PATH and
// MACROSS_SCRIPT.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "md_fixture.h"

// The lines of a command's output or of a written file.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fields of one CSV line.
inline std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  Str_Split(",", line, fields);
  return fields;
}

class SampleWeekTest : public MdTest {
 protected:
  static void SetUpTestSuite() {
    build = new suitetest::TempDir;
    const auto run = plat::RunProgramCaptured(SCRIPTC_PATH, {MACROSS_SCRIPT, "--class", "MaCross", "--out",
                                                             build->path(), "--build"});
    if (run.status != 0) buildError = run.out + run.err;
  }
  static void TearDownTestSuite() {
    delete build;
    build = nullptr;
  }
  // A fixture that adds to this checks HasFatalFailure() after calling it.
  void SetUp() override {
    ASSERT_TRUE(buildError.empty()) << buildError;
    MdTest::SetUp();
    suitetest::SuiteServer::Options options;
    options.extraArgs = {"--today", "20250307"};
    server.emplace(options);
    RunMdgen({"--server", server->dataDir()});
    RunMdgen({"--install", install.path()});
    if (HasFatalFailure()) return;
    // The installation's business server, as an installed terminal has it.
    install.write("config/config.ini",
                  "[BusinessServer]\nIP=127.0.0.1\nPort=" + std::to_string(server->port("web")) + "\n");
    serverAddress = "127.0.0.1:" + std::to_string(server->port("history"));
    tickAddress = "127.0.0.1:" + std::to_string(server->port("tick"));
  }
  static std::string BuiltModule() { return build->path() + "/MaCross.so"; }

  static inline suitetest::TempDir* build = nullptr;
  static inline std::string buildError;
  std::optional<suitetest::SuiteServer> server;
  std::string serverAddress, tickAddress;  // suitesrv's history and tick services
};
