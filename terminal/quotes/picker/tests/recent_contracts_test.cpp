// The recent-contracts file: order, the 20-variety bound, deletion, unknown codes, failed writes.
#include <gtest/gtest.h>

#include <json/json.h>

#include "foundation/userdata.h"
#include "picker/contract_picker_model.h"
#include "picker/recent_contracts.h"
#include "picker_fixture.h"
#include "platform/fileio.h"
#include "platform/json.h"
#include "testing/suite_test.h"

using pickertest::E;

namespace {

constexpr const char* kFile = "user/u1/SelectedContract.json";

// {strName, strCode} as the file holds them.
std::pair<std::string, std::string> FileTexts(const suitetest::TempInstallDir& dir) {
  Json::Value root;
  EXPECT_TRUE(plat::ParseJsonObject(dir.read(kFile), root));
  return {root["strName"].asString(), root["strCode"].asString()};
}

}  // namespace

TEST(RecentContracts, APickTwiceKeepsOneEntryInPlace) {
  suitetest::TempInstallDir dir;
  const PickerSnapshot s = pickertest::Catalogue();
  RecentContracts recent(s.contracts, "u1");
  ASSERT_TRUE(recent.RememberContract(E("螺纹2505", "rb2505")));
  ASSERT_TRUE(recent.RememberContract(E("沪铜2502", "cu2502")));
  ASSERT_TRUE(recent.RememberContract(E("螺纹2510", "rb2510")));
  ASSERT_TRUE(recent.RememberContract(E("螺纹2505", "rb2505")));
  EXPECT_EQ(FileTexts(dir), std::make_pair(std::string("沪铜/螺纹"),
                                           std::string("螺纹2510    rb2510/沪铜2502    cu2502/螺纹2505    rb2505")));
  EXPECT_TRUE(File_IsConfigModified("u1"));
}

TEST(RecentContracts, TwentyOneVarietiesKeepTheTwentyNewest) {
  suitetest::TempInstallDir dir;
  std::map<std::string, ContractRecord> contracts;
  for (int i = 1; i <= 21; ++i) {
    const std::string n = std::to_string(100 + i).substr(1);  // "01".."21"
    contracts["v" + n + "01"] = {"所", "X", "品种" + n, "品" + n, "v" + n};
  }
  RecentContracts recent(contracts, "u1");
  for (int i = 1; i <= 21; ++i) {
    const std::string n = std::to_string(100 + i).substr(1);
    ASSERT_TRUE(recent.RememberContract(E("品" + n, "v" + n + "01")));
  }
  std::string names, codes;
  for (int i = 21; i >= 2; --i) {
    const std::string n = std::to_string(100 + i).substr(1);
    names += (names.empty() ? "" : "/") + ("品种" + n);
    codes += (codes.empty() ? "" : "/") + E("品" + n, "v" + n + "01");
  }
  EXPECT_EQ(FileTexts(dir), std::make_pair(names, codes));
}

TEST(RecentContracts, DeletionWritesNameOrderWithTrailingSlashes) {
  suitetest::TempInstallDir dir;
  const PickerSnapshot s = pickertest::Catalogue();
  RecentContracts recent(s.contracts, "u1");
  for (const auto& [name, code] : std::vector<std::pair<std::string, std::string>>{
           {"螺纹2505", "rb2505"}, {"豆粕2505", "m2505"}, {"铁矿2509", "i2509"}, {"沪铜2502", "cu2502"},
           {"螺纹2501", "rb2501"}})
    ASSERT_TRUE(recent.RememberContract(E(name, code)));
  recent.LoadSelectedBranch();
  ASSERT_TRUE(recent.DeleteSelectedVariety("铁矿"));
  // GBK order: 豆粕 (B6B9) < 沪铜 (BBA6) < 螺纹 (C2DD); entries in file order within a variety.
  EXPECT_EQ(FileTexts(dir),
            std::make_pair(std::string("豆粕/沪铜/螺纹/"),
                           std::string("豆粕2505    m2505/沪铜2502    cu2502/螺纹2501    rb2501/螺纹2505    rb2505/")));
  RecentContracts reread(s.contracts, "u1");
  EXPECT_EQ(reread.LoadSelectedBranch(), (std::vector<std::string>{"豆粕", "沪铜", "螺纹"}));
  PickerList list;
  reread.ListSelectedBranch("已选合约", "已选合约", list);
  EXPECT_EQ(pickertest::Codes(list.Texts()), (std::vector<std::string>{"m2505", "cu2502", "rb2501", "rb2505"}));
}

TEST(RecentContracts, UnknownCodesAreNeverRecordedNorListed) {
  suitetest::TempInstallDir dir;
  const PickerSnapshot s = pickertest::Catalogue();
  RecentContracts recent(s.contracts, "u1");
  EXPECT_FALSE(recent.RememberContract(E("某某2501", "zz2501")));
  EXPECT_FALSE(File_IsConfigModified("u1"));
  EXPECT_FALSE(dir.exists(kFile));
  EXPECT_FALSE(recent.RememberContracts({{"某某2501", "zz2501"}}));
  EXPECT_FALSE(dir.exists(kFile));
  // A stored entry of a code the map does not hold is not listed.
  dir.write(kFile, R"({"strName": "螺纹/旧品种", "strCode": "旧2501    old2501/螺纹2505    rb2505"})");
  EXPECT_EQ(recent.LoadSelectedBranch(), (std::vector<std::string>{"螺纹", "旧品种"}));
  PickerList list;
  recent.ListSelectedBranch("已选合约", "已选合约", list);
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{E("螺纹2505", "rb2505")}));
  EXPECT_FALSE(RecentContracts(s.contracts, "../x").RememberContract(E("螺纹2505", "rb2505")));
}

TEST(RecentContracts, MultiPicksPutTheLastInFront) {
  suitetest::TempInstallDir dir;
  const PickerSnapshot s = pickertest::Catalogue();
  RecentContracts recent(s.contracts, "u1");
  ASSERT_TRUE(recent.RememberContracts({{"螺纹2505", "rb2505"}, {"x", "zz01"}, {"豆粕2509", "m2509"}}));
  EXPECT_EQ(FileTexts(dir), std::make_pair(std::string("豆粕/螺纹"),
                                           std::string("豆粕2509    m2509/螺纹2505    rb2505")));
  EXPECT_TRUE(File_IsConfigModified("u1"));
}

TEST(RecentContracts, AFailedDeletionLeavesFileAndTreeAsTheyWere) {
  suitetest::TempInstallDir dir;
  const PickerSnapshot s = pickertest::Catalogue();
  {
    RecentContracts recent(s.contracts, "u1");
    ASSERT_TRUE(recent.RememberContract(E("螺纹2505", "rb2505")));
    ASSERT_TRUE(recent.RememberContract(E("豆粕2505", "m2505")));
  }
  const std::string before = dir.read(kFile);
  ContractPickerHooks hooks;
  hooks.userId = [] { return std::string("u1"); };
  ContractPickerModel model(1, false, true, PickerBuild::Terminal, s, hooks);
  model.Start();
  const auto tree = model.Tree().back().children;
  ASSERT_EQ(tree, (std::vector<std::string>{"豆粕", "螺纹"}));
  plat::InjectWriteFailureAfter(0);
  model.DeleteSelectedVariety(0);
  plat::InjectWriteFailureAfter(-1);
  EXPECT_EQ(dir.read(kFile), before);
  EXPECT_EQ(model.Tree().back().children, tree);
  model.DeleteSelectedVariety(0);  // writable again
  EXPECT_EQ(model.Tree().back().children, (std::vector<std::string>{"螺纹"}));
  EXPECT_EQ(FileTexts(dir), std::make_pair(std::string("螺纹/"), std::string("螺纹2505    rb2505/")));

  EXPECT_TRUE(model.ClearSelected());
  EXPECT_FALSE(dir.exists(kFile) && dir.read(kFile).find("rb2505") != std::string::npos);
  EXPECT_TRUE(model.Tree().back().children.empty());
}
