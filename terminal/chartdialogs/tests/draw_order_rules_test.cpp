// The draw-line order panel's lots rules: what an edit of the box rewrites
// and the lots a line is placed with.
#include <gtest/gtest.h>

#include "chartdialogs/draw_order_rules.h"

// No value means the box is left alone. Empty, zero and unreadable texts are not corrected at this
// stage, so a user can clear the box and go on typing; only 1001 and above is rewritten.
TEST(DrawOrderRules, AnEditRewritesOnlyLotsAboveAThousand) {
  const struct {
    const char* text;
    std::optional<std::string> rewritten;
  } rows[] = {{"", std::nullopt},       {"0", std::nullopt},      {"1", std::nullopt},
              {"1000", std::nullopt},   {"1001", "1000"},         {"9999", "1000"},
              {"-4", std::nullopt},     {"abc", std::nullopt},    {" 12 ", std::nullopt}};
  for (const auto& r : rows) EXPECT_EQ(DrawOrder_ClampLotsText(r.text), r.rewritten) << r.text;
}

// The flag tells that 1 was put in for a missing number. Capping 2500 to 1000 does not set it, and
// "3.5" is not read as 3 but falls back to 1.
TEST(DrawOrderRules, ALineGoesWithTheLotsTypedOrOneWhenThereAreNone) {
  const struct {
    const char* text;
    DrawOrderLots placed;
  } rows[] = {{"2", {2, false}},     {"1", {1, false}},     {"1000", {1000, false}}, {"2500", {1000, false}},
              {" 7", {7, false}},    {"", {1, true}},       {"0", {1, true}},        {"00", {1, true}},
              {"-4", {1, true}},     {"3.5", {1, true}},    {" ", {1, true}},        {"x", {1, true}}};
  for (const auto& r : rows) EXPECT_EQ(DrawOrder_LotsToPlace(r.text), r.placed) << "'" << r.text << "'";
}
