// The plot points a long run hands over: read back whole, in order, with
// their later changes, from the temporary files or, without them, from memory.
#include "formula/plot_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "testing/suite_test.h"

namespace {

CurveType Point(size_t i) { return CurveType(1709514000 + 60.0 * static_cast<double>(i), 0.5 * static_cast<double>(i), static_cast<int>(i % 7)); }

TEST(PlotFiles, PointsComeBackInOrderWithTheirRewrites) {
  constexpr size_t kPoints = 2 * formula_host::PlotFiles::kPiecePoints + 1808;
  // Without a usable temporary folder the points stay in memory, alike.
  for (const char* folder : {"", "/nonexistent-folder-of-plot-files"}) {
    std::optional<suitetest::ScopedEnv> tmp;
    if (*folder != '\0') tmp.emplace("TMPDIR", folder);
    formula_host::PlotFiles files;
    std::vector<CurveType> points;
    for (size_t i = 0; i < kPoints; ++i) points.push_back(Point(i));
    // Handed over in pieces of uneven size, a second line between them.
    size_t first = 0;
    for (const size_t count : {size_t{1}, size_t{4095}, size_t{3}, size_t{5000}, kPoints - 9099}) {
      files.Take("A", first, points.data() + first, count);
      files.Take("B", first, points.data() + first, 1);
      first += count;
    }
    ASSERT_EQ(first, kPoints);
    const std::pair<size_t, double> rewrites[] = {{0, -1}, {4095, -2}, {4096, -3}, {kPoints - 1, -4}, {4096, -5}};
    for (const auto& [index, value] : rewrites) files.Rewrite("A", index, value, 100 + static_cast<int>(index));
    std::vector<CurveType> expected = points;
    for (const auto& [index, value] : rewrites) {
      expected[index].m_value = value;  // the last rewrite of a point holds
      expected[index].m_color = 100 + static_cast<int>(index);
    }
    std::vector<CurveType> got;
    std::string error;
    ASSERT_TRUE(files.ForEach("A", [&](const CurveType* p, size_t n) { got.insert(got.end(), p, p + n); }, error)) << error;
    ASSERT_EQ(got.size(), kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
      ASSERT_EQ(got[i].m_time, expected[i].m_time) << i;
      ASSERT_EQ(got[i].m_value, expected[i].m_value) << i;
      ASSERT_EQ(got[i].m_color, expected[i].m_color) << i;
    }
    EXPECT_EQ(got[4096].m_value, -5);
    std::vector<double> b;
    ASSERT_TRUE(files.ForEach("B", [&](const CurveType* p, size_t n) { for (size_t i = 0; i < n; ++i) b.push_back(p[i].m_value); }, error));
    EXPECT_EQ(b, (std::vector<double>{0, 0.5, 2048, 2049.5, 4549.5}));
    // The file takes the points once a piece is together (here all but the
    // last 901); without it memory holds every point.
    EXPECT_EQ(files.HeldInMemory("A"), *folder == '\0' ? size_t{901} : kPoints);
    ASSERT_TRUE(files.ForEach("none", [](const CurveType*, size_t) { FAIL(); }, error));
  }
}

}  // namespace
