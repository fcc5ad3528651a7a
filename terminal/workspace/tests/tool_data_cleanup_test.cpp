// The start's clean-up of the chart tool-data files: what goes, what stays,
// and nothing at all while the contract table is empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "workspace/tool_data_cleanup.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

using CFI = CFuturesInstrumentInfo;

// A tool-data file of `code` with the given members (the four lists empty unless given).
std::string ToolFile(const std::string& code, const std::string& lists) {
  std::string text = R"({"code": ")" + code + R"(", "nCycleUnit": 60, "nCycleVal": 1)";
  return text + (lists.empty() ? "" : ", " + lists) + "}";
}

const std::string kLine = R"({"time1": 1735000000, "price1": 3500, "time2": 1735003600, "price2": 3550, "type": 1})";
const std::string kFiveLines = R"("arryLine": [)" + kLine + "," + kLine + "," + kLine + "," + kLine + "," + kLine + "]";

class ToolDataCleanup : public ::testing::Test {
 protected:
  void SetUp() override {
    CFI::Reset();
    File_Init(&File_TerminalDataFiles());
    CFI::SetUserId("u7", "", "", 0, "");
  }
  void TearDown() override {
    CFI::SetUserId("", "", "", 0, "");
    CFI::Reset();
  }
  // rb is listed with rb2505 and rb2510; its main contract is rb2505.
  void LoadContracts() {
    install.write("update/Instrument.json", R"json({
      "SHFE": {"name": "上海商品", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505", "rb2510"],
               "minchange": "1", "unitworth": "10"}}}
    })json");
    CFI::GetAndResolveGoods();
    CFI::CalGoodsAndExchangeData();
    CFI::SetGoodsReady(true);
  }
  // The names in the tool-data folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(install / "user/u7/ToolData")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  suitetest::TempInstallDir install;
};

}  // namespace

TEST_F(ToolDataCleanup, ExpiredOrEmptyFilesGoUnreadableOnesAreSetAsideTheRestStays) {
  LoadContracts();
  struct Case { const char* name; std::string content; const char* outcome; };
  const Case cases[] = {
      // rb2001 is no longer listed (its product is, so it is described by rb2505).
      {"rb2001_60.json", ToolFile("rb2001", kFiveLines), "deleted"},
      {"rb2505_60.json", ToolFile("rb2505", R"("arrySignal": [{"time": 1735000000, "price": 3500, "type": 2}])"), "kept"},
      {"rb2505_300.json", ToolFile("rb2505", R"("arrySignal": [], "arryTra": [], "arryLine": [], "arryPoint": [])"), "deleted"},
      {"rb2510_60.json", ToolFile("rb2510", ""), "deleted"},
      {"rb2510_300.json", ToolFile("rb2510", R"("arryTra": [{"time1": 1, "price1": 2, "time2": 3, "price2": 4,
          "time3": 5, "price3": 6, "type": 3}])"), "kept"},
      {"rb2510_900.json", ToolFile("rb2510", kFiveLines), "kept"},
      {"rb2510_3600.json", ToolFile("rb2510", R"("arryPoint": [{"time1": 1, "price1": 2, "type": 1}])"), "kept"},
      // A product the table does not know at all is not called expired.
      {"zz2501_60.json", ToolFile("zz2501", kFiveLines), "kept"},
      {"rb2505_86400.json", "{ \"code\": \"rb2505\", \"arryLine\": [", "set aside"},
      {"notes.txt", "not a tool-data file", "kept"},
  };
  for (const Case& c : cases) install.write(std::string("user/u7/ToolData/") + c.name, c.content);

  const ToolDataCleanupResult result = ToolData_CleanFolder("u7");
  EXPECT_FALSE(result.bSkipped);
  EXPECT_EQ(result.nDeleted, 3);
  EXPECT_EQ(result.nSetAside, 1);
  EXPECT_EQ(result.nKept, 5);  // notes.txt is not looked at

  for (const Case& c : cases) {
    const std::string path = std::string("user/u7/ToolData/") + c.name;
    EXPECT_EQ(install.exists(path), std::string(c.outcome) == "kept") << c.name;
  }
  // The unreadable file keeps its bytes under a name outside "*.json".
  std::vector<std::string> aside;
  for (const std::string& name : Names()) {
    if (name.rfind("rb2505_86400.json.unreadable-", 0) == 0) aside.push_back(name);
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0].size(), std::string("rb2505_86400.json.unreadable-").size() + 14);  // YYYYMMDDhhmmss
  EXPECT_EQ(install.read("user/u7/ToolData/" + aside[0]), "{ \"code\": \"rb2505\", \"arryLine\": [");

  // A second start finds nothing more to do.
  const ToolDataCleanupResult again = ToolData_CleanFolder("u7");
  EXPECT_EQ(again.nDeleted + again.nSetAside, 0);
  EXPECT_EQ(again.nKept, 5);
}

TEST_F(ToolDataCleanup, AnEmptyContractTableTouchesNothing) {
  // An offline start: the contract table never loaded.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"rb2001_60.json", ToolFile("rb2001", kFiveLines)},
      {"rb2505_300.json", ToolFile("rb2505", "")},
      {"rb2505_86400.json", "{ broken"},
  };
  for (const auto& [name, content] : files) install.write("user/u7/ToolData/" + name, content);
  const ToolDataCleanupResult result = ToolData_CleanFolder("u7");
  EXPECT_TRUE(result.bSkipped);
  for (const auto& [name, content] : files) EXPECT_EQ(install.read("user/u7/ToolData/" + name), content) << name;
  EXPECT_EQ(Names().size(), files.size());
}

TEST_F(ToolDataCleanup, NoFolderOrAnEmptyOneOrAnUnsafeUserDoesNothing) {
  LoadContracts();
  ToolDataCleanupResult result = ToolData_CleanFolder("u7");
  EXPECT_EQ(result.nDeleted + result.nSetAside + result.nKept, 0);
  EXPECT_FALSE(fs::exists(install / "user/u7/ToolData"));

  fs::create_directories(install / "user/u7/ToolData");
  result = ToolData_CleanFolder("u7");
  EXPECT_EQ(result.nDeleted + result.nSetAside + result.nKept, 0);

  // The user id names one folder only.
  install.write("ToolData/rb2001_60.json", ToolFile("rb2001", ""));
  result = ToolData_CleanFolder("..");
  EXPECT_EQ(result.nDeleted, 0);
  EXPECT_TRUE(install.exists("ToolData/rb2001_60.json"));
}
