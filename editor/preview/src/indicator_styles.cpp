/*
 * Gives an indicator's first five lines default colours by position, then adjusts colour or line
 * style for a few indicators recognised by exact name. The named cases run last, so they win over
 * the defaults.
 */
#include "preview/indicator_styles.h"

#include <string>

namespace {

// Red sits in the low byte and blue in the third, so Rgb(0, 240, 0) gives 0xF000.
constexpr long Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

}  // namespace

void Preview_ApplyIndicatorStyles(IndicatorInfo& ind) {
  static constexpr long kColours[5] = {Rgb(231, 231, 231), Rgb(220, 220, 10), Rgb(255, 0, 255), Rgb(0, 240, 0),
                                       Rgb(120, 120, 120)};
  const int n = ind.nArryTargetSize;
  // Targets past the fifth keep the colour they arrived with.
  for (int i = 0; i < n && i < 5; ++i) ind.arryTarget[i].lcolor = kColours[i];
  const std::string name = ind.chName;
  if (name == "MACD 平滑异同移动平均线") {
    if (n > 2) {
      ind.arryTarget[2].lcolor = -1;
      ind.arryTarget[2].targetStyle = DRAW_CURVE;
      ind.arryTarget[2].lstyle = LINE_TYPE_THIN_COLUMN;
    }
    if (n > 3) ind.arryTarget[3].lcolor = Rgb(100, 100, 100);
  } else if (name == "Vol 成交量") {
    if (n > 0) ind.arryTarget[0].lstyle = LINE_TYPE_COARSE_COLUMN1;
  } else if (name == "DDI 方向标准离差指数" || name == "MV 均量线") {
    if (n >= 3) {
      ind.arryTarget[2].lcolor = -1;
      ind.arryTarget[2].lstyle = name == "MV 均量线" ? LINE_TYPE_COARSE_COLUMN1 : LINE_TYPE_THIN_COLUMN;
    }
  } else if (name == "OPI 持仓量指标") {
    if (n > 0) {
      ind.arryTarget[0].lcolor = Rgb(255, 0, 0);
      ind.arryTarget[0].lstyle = LINE_TYPE_COARSE_COLUMN1;
    }
  }
}
