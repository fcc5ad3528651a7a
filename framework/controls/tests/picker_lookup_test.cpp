// The contract picker's lookups over its contract map.
#include <gtest/gtest.h>

#include "controls/picker_lookup.h"

namespace {

PickerContractEntry Entry(const std::string& level, const std::string& product) {
  return {level, "x", product, "y", "z"};
}

}  // namespace

TEST(PickerLookups, TypedCodesFindTheirCategoryWhateverTheirCase) {
  // rb only in capitals: "rb" fails on "Rb" and is found on "RB", its second
  // candidate; the lower-case entry "rbx" would only be found on the
  // all-lower candidate.
  PickerContractMap map;
  map["RB"] = Entry("上期所", "螺纹钢");
  map["cu"] = Entry("上期所", "沪铜");
  map["CU"] = Entry("", "沪铜");  // no exchange caption: not a match
  map["Ma"] = Entry("郑商所", "甲醇");
  map["MA"] = Entry("郑商所2", "甲醇2");
  map["IFZL"] = Entry("中金所", "沪深300");  // only the main contract
  map["AU"] = Entry("上期所", "黄金");
  map["AUZL"] = Entry("上期所ZL", "黄金ZL");  // both: the main contract wins

  struct Case {
    const char* typed;
    bool found;
    const char* level;
    const char* product;
  } cases[] = {
      {"rb", true, "上期所", "螺纹钢"},
      {"RB", true, "上期所", "螺纹钢"},
      {"Cu", true, "上期所", "沪铜"},  // CU has no level; the later lower-case candidate finds cu
      {"ma", true, "郑商所", "甲醇"},  // "Ma" comes before "MA"
      {"mA", true, "郑商所2", "甲醇2"},  // "MA" comes first, "Ma" never
      {"if", true, "中金所", "沪深300"},
      {"au", true, "上期所ZL", "黄金ZL"},
      {"rb2410", false, "old", "old"},
      {"", false, "old", "old"},
  };
  for (const Case& c : cases) {
    std::string level = "old";
    std::string product = "old";
    EXPECT_EQ(FindContractCategory(map, c.typed, level, product), c.found) << c.typed;
    EXPECT_EQ(level, c.level) << c.typed;
    EXPECT_EQ(product, c.product) << c.typed;
  }
}

TEST(PickerLookups, SelectedRowsDropEmptyAndUnknownCodes) {
  EXPECT_EQ(SetSelectedRows({{"rb2410", "螺纹"}, {"", "空"}, {"cu2409", "沪铜"}}),
            (std::vector<std::string>{"rb2410", "cu2409"}));

  PickerContractMap map;
  map["rb2410"] = Entry("螺纹2410", "螺纹钢");
  map["cu2409"] = Entry("", "沪铜");  // no display name
  const PickerContractMap before = map;
  std::vector<PickerRow> rows{{"kept", "already there"}};
  GetSelectedRows(map, {"cu2409", "zz999", "rb2410"}, rows);
  EXPECT_EQ(rows, (std::vector<PickerRow>{{"kept", "already there"}, {"rb2410", "螺纹2410"}}));
  EXPECT_EQ(map, before);  // looked up, nothing added
}
