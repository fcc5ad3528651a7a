// The multi choosers' data model: kind masks, rebuilds, names and codes, the typed-text lookup.
#include <gtest/gtest.h>

#include "picker/picker_data.h"
#include "picker_fixture.h"

using pickertest::E;

TEST(PickerData, MasksPickTheirKinds) {
  PickerSnapshot s;
  s.exchanges = {{"X", "所", {{"c", "品"}}}};
  s.varieties["品"] = {{"ZL", {"Z1", "Z2"}},
                       {"deliverymonth", {"D1"}},
                       {"valid_instrument", {"V1", "V2"}},
                       {"连续合约", {"C1", "C2"}}};
  ContractPickerData data;
  data.Rebuild(s);
  struct Case {
    int mask;
    std::vector<std::string> texts;
  } cases[] = {
      {1, {"V1", "V2"}},           {2, {"Z1"}},           {4, {"V1", "V2"}},
      {32, {"D1"}},                {64, {"C1", "C2"}},    {68, {"C1", "C2", "V1", "V2"}},
      {66, {"C1", "C2", "Z1"}},    {8 | 16 | 128, {}},    {0, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out = {"old"};
    data.AddKinds("品", out, c.mask);
    EXPECT_EQ(out, c.texts) << c.mask;
  }
  s.varieties["品"]["ZL"].clear();
  data.Rebuild(s);
  std::vector<std::string> out;
  data.AddKinds("品", out, 2);
  EXPECT_TRUE(out.empty());
}

TEST(PickerData, AnUnknownProductGivesNothingForAnyMask) {
  ContractPickerData data;
  data.Rebuild(pickertest::Catalogue());
  for (int mask : {1, 2, 4, 32, 64, 68, 127}) {
    std::vector<std::string> out = {"old"};
    data.AddKinds("不存在", out, mask);
    EXPECT_TRUE(out.empty()) << mask;
  }
  std::vector<std::string> out;
  data.AddExchangeKinds("NOPE", out, 68);
  EXPECT_TRUE(out.empty());
}

TEST(PickerData, RebuildGivesSingleEntriesAndForgetsRemovedContracts) {
  PickerSnapshot s = pickertest::Catalogue();
  ContractPickerData data;
  data.Rebuild(s);
  data.Rebuild(s);
  EXPECT_EQ(data.ExchangeNames(), (std::vector<std::string>{"上期所", "大商所"}));
  EXPECT_EQ(data.CategoryTree(), (std::vector<std::vector<std::string>>{{"SHFE", "螺纹", "沪铜"},
                                                                         {"DCE", "豆粕", "铁矿"}}));
  // Continuous, then valid contracts of each variety, in exchange order.
  EXPECT_EQ(pickertest::Codes(data.ContractTexts()),
            (std::vector<std::string>{"rbZL", "rb0000", "rb2501", "rb2505", "rb2510", "rb2512", "cuZL", "cu0000",
                                      "cu2501", "cu2502", "mZL", "m0000", "m2505", "m2509", "iZL", "i0000",
                                      "i2509"}));
  EXPECT_EQ(data.NameToCode().at("螺纹主连"), "rbZL");
  EXPECT_EQ(data.CodeToName().at("cu2502"), "沪铜2502");
  EXPECT_EQ(data.NameToCode().size(), 17u);

  s.exchanges[0].products.pop_back();  // 沪铜 leaves the catalogue
  s.varieties.erase("沪铜");
  data.Rebuild(s);
  EXPECT_EQ(data.NameToCode().count("沪铜2502"), 0u);
  EXPECT_EQ(data.CodeToName().count("cu2502"), 0u);
  EXPECT_EQ(data.NameToCode().size(), 13u);
}

TEST(PickerData, ATextWithoutABlankEntersNothing) {
  PickerSnapshot s;
  s.exchanges = {{"X", "所", {{"c", "品"}}}};
  s.varieties["品"] = {{"valid_instrument", {"孤立", " c2501", "品2502  c2502"}}};
  ContractPickerData data;
  data.Rebuild(s);
  EXPECT_EQ(data.NameToCode(), (std::map<std::string, std::string>{{"品2502", "c2502"}}));
  EXPECT_EQ(data.CodeToName(), (std::map<std::string, std::string>{{"c2502", "品2502"}}));
}

TEST(PickerData, TypedTextsFindTheirVarietyByMainAlias) {
  ContractPickerData data;
  data.Rebuild(pickertest::Catalogue());
  for (const char* typed : {"rb", "RB", "Rb", "rB"}) {
    std::string category = "old", variety = "old";
    EXPECT_TRUE(data.LocateCode(typed, category, variety)) << typed;
    EXPECT_EQ(category, "SHFE") << typed;
    EXPECT_EQ(variety, "螺纹") << typed;
  }
  std::string category = "old", variety = "old";
  EXPECT_TRUE(data.LocateCode("M", category, variety));
  EXPECT_EQ(variety, "豆粕");
  category = variety = "old";
  EXPECT_FALSE(data.LocateCode("rb2505", category, variety));  // no alias "rb2505ZL"
  EXPECT_FALSE(data.LocateCode("zz", category, variety));
  EXPECT_EQ(variety, "old");
}
