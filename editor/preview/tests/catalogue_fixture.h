// A small indicator catalogue: the two strategy groups, then one group of
// two indicators ("MA2" 均线二, "NONE" 无此指标 whose module is nowhere).
#pragma once

#include <vector>

#include "foundation/indicators.h"

namespace previewtest {

inline IndicatorFileInfo Entry(const char* name, const char* displayName) {
  IndicatorFileInfo e;
  e.name = name;
  e.displayName = displayName;
  return e;
}

inline std::vector<IndicatorEntry> Catalogue() {
  std::vector<IndicatorEntry> c(3);
  c[0].name = "下载的策略";
  c[0].list = {Entry("DL", "下载一")};
  c[1].name = "自编的策略";
  c[1].list = {Entry("MY", "自编一")};
  c[2].name = "趋势指标（主图）";
  c[2].list = {Entry("MA2", "均线二"), Entry("NONE", "无此指标")};
  return c;
}

}  // namespace previewtest
