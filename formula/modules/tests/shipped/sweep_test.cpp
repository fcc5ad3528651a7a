// Every shipped module through the host loader: create, bind, 2,000 bars of
// three passes each, clear, the same run again with the same lines, icons and
// drawing records, delete. Run under the sanitize preset this also checks the
// modules for memory faults.
#include <gtest/gtest.h>

#include <cmath>

#include "driver.h"
#include "formula/shipped_modules.h"

using shippedtest::Driver;

namespace {

struct Output {
  std::map<std::string, std::vector<double>> lines;
  std::vector<std::tuple<int, int, int, double>> icons;
  std::vector<std::string> records;
};

Output Capture(Driver& d) {
  Output out;
  for (const auto& [name, points] : d.F().time_Value_type_map) out.lines[name] = d.Values(name);
  for (const IconType& i : d.Icons()) out.icons.emplace_back(i.m_IconId, i.m_nValue2, i.m_bFlag, i.m_value);
  for (const auto& r : d.Take()) out.records.push_back(r.text + "@" + std::to_string(r.time));
  return out;
}

bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

class ShippedSweep : public ::testing::TestWithParam<formula::ShippedModule> {};

TEST_P(ShippedSweep, RunsClearsRunsAgainTheSameAndDeletes) {
  const formula::ShippedModule& m = GetParam();
  static const auto bars = shippedtest::WalkBars(2000, 21);
  Driver d(m.className);
  ASSERT_TRUE(d.Loaded()) << d.Error();
  EXPECT_EQ(d.F().m_strCompileEngineVer, "V1.1");
  d.Run(bars, 3);
  const Output first = Capture(d);
  for (const auto& [name, values] : first.lines) EXPECT_LE(values.size(), bars.size()) << name;
  d.Clear();
  d.Run(bars, 3);
  const Output again = Capture(d);
  ASSERT_EQ(again.lines.size(), first.lines.size());
  for (const auto& [name, values] : first.lines) {
    const auto& v = again.lines.at(name);
    ASSERT_EQ(v.size(), values.size()) << name;
    for (size_t i = 0; i < v.size(); ++i) ASSERT_TRUE(Same(v[i], values[i])) << name << " bar " << i;
  }
  EXPECT_EQ(again.icons, first.icons);
  EXPECT_EQ(again.records, first.records);
}

INSTANTIATE_TEST_SUITE_P(All, ShippedSweep, ::testing::ValuesIn(formula::kShippedModules),
                         [](const ::testing::TestParamInfo<formula::ShippedModule>& info) {
                           return std::string(info.param.className);
                         });
