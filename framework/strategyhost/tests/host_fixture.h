// A throw-away installation with the strategy host started on it: the test
// modules are copied below it, private module copies go to a folder of the
// test, strategy ids start from 0 and log lines go to its formula log.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/kline.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/suite_test.h"

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    File_SetSystemType(0);
    PolicyIdTable& ids = Pm_GetPolicyIdTable();
    ids.strPath = install / "config/policyid.dat";
    ids.nLastId = 0;
    Pm_SetModuleCopyFolder(copies.path() + "/modules");
    // The modules' own logs go to the installation too, not to the program's folder.
    Pm_SetModuleAppFolder(install.path());
    Pm_Init("main", nullptr);
  }
  void TearDown() override {
    Pm_SetTradeOrderFun(nullptr);
    Pm_Release();
    Pm_SetModuleAppFolder("");
    Pm_SetModuleCopyFolder("");
    File_SetLogFilePath("");
  }

  // Copies test module `name` to `relative` below the installation; returns `relative`.
  std::string Install(const std::string& name, const std::string& relative) {
    const std::filesystem::path to = install / relative;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(std::string(HOST_TEST_MODULES) + "/" + name + ".so", to,
                               std::filesystem::copy_options::overwrite_existing);
    return relative;
  }
  std::string Log() const { return install.read("system/error/formula.txt"); }
  // Files left in the private copy folder.
  int CopiesLeft() const {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(copies.path() + "/modules", ec)) {
      (void)entry;
      ++n;
    }
    return n;
  }

  // The values of one curve of an instance's formula.
  static std::vector<double> Curve(const PolicyInstanceInfo* info, const std::string& name) {
    std::vector<double> out;
    const auto it = info->formula->time_Value_type_map.find(name);
    if (it != info->formula->time_Value_type_map.end())
      for (const CurveType& p : it->second) out.push_back(p.m_value);
    return out;
  }

  static TickValue Bar(const char* code, double time, double close) {
    TickValue v;
    std::strncpy(v.instrumentCode, code, sizeof v.instrumentCode - 1);
    v.tradeTime = time;
    v.open = v.high = v.low = v.close = close;
    v.volume = 10;
    return v;
  }

  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
};
