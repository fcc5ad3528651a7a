// Names, parameters and output names of the system indicators as the tests
// expect them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace shippedtest {

// Table rows fill these fields by position, so a new field belongs at the end. The first three
// share one type: swapping two of them in a row still compiles and only shows up as a failing
// comparison. cls loads the module, while name is compared with the name the module reports. The
// two differ for ma, which reports RuvUz.
struct Frame {
  const char* cls;
  const char* name;
  const char* chName;
  // Compared as an ordered list with what the module reports, so the order here is part of the
  // expectation. Empty for a module without parameters.
  std::vector<std::pair<std::string, double>> params;
  // Looked up by name, so their order is free, but their number must equal the number of lines the
  // module holds. A name listed twice would spoil that count.
  std::vector<std::string> outputs;
};

inline const std::vector<Frame>& Frames() {
  // Built once, on the first call, then shared by reference, so a loop over the rows copies
  // nothing.
  static const std::vector<Frame> frames = {
      {"Long", "Long", "Long 长线指标", {{"N", 10}}, {"LON", "LONGMA", "LONGT", "0轴"}},
      {"MAGroup", "MAGroup", "MA 移动平均线组合", {{"MA1", 5}, {"MA2", 10}, {"MA3", 20}, {"MA4", 30}, {"MA5", 60}},
       {"MA1", "MA2", "MA3", "MA4", "MA5"}},
      {"Expma", "Expma", "Expma 指数移动平均线", {{"N1", 5}, {"N2", 10}, {"N3", 20}, {"N4", 30}, {"N5", 60}},
       {"EMA1", "EMA2", "EMA3", "EMA4", "EMA5"}},
      {"TRMA", "TRMA", "TRMA 三角均线", {{"MA1", 5}, {"MA2", 10}, {"MA3", 20}, {"MA4", 30}, {"MA5", 60}},
       {"TRMA1", "TRMA2", "TRMA3", "TRMA4", "TRMA5"}},
      {"TSMA", "TSMA", "TSMA 时间序列均线", {{"MA1", 5}, {"MA2", 10}, {"MA3", 20}, {"MA4", 30}, {"MA5", 60}},
       {"TSMA1", "TSMA2", "TSMA3", "TSMA4", "TSMA5"}},
      {"PUBU", "PUBU", "PUBU 瀑布线", {{"M1", 4}, {"M2", 6}, {"M3", 9}, {"M4", 13}, {"M5", 18}, {"M6", 24}},
       {"PB1", "PB2", "PB3", "PB4", "PB5", "PB6"}},
      {"HCL", "HCL", "HCL 均线通道", {{"N1", 10}}, {"MAH", "MAL", "MAC"}},
      {"DKX", "DKX", "DKX 多空线", {{"N", 10}}, {"B", "D"}},
      {"TRIX", "TRIX", "TRIX 三重指数平滑移动平均线", {{"Length", 14}, {"SmoothLen", 9}}, {"TRIX", "AvgTRIX", "Ref"}},
      {"MAOBV", "MAOBV", "MAOBV MAOBV指标", {{"M", 30}}, {"OBV", "MAOBV"}},
      {"VOL", "VOL", "Vol 成交量", {{"N1", 5}, {"N2", 10}}, {"Vol", "VolMA1", "VolMA2"}},
      {"MACD", "MACD", "MACD 平滑异同移动平均线", {{"SHORT", 12}, {"LONG", 26}, {"M", 9}}, {"DIFF", "DEA", "MACD", "零轴"}},
      {"Donchian", "Donchian", "Donchian  唐奇安通道", {{"boLength", 20}}, {"上线", "下线"}},
      {"HighLow", "HighLow", "HighLow  多根K线最高最低指标", {{"N", 18}}, {"阶段最高价", "阶段最低价"}},
      {"PreHighLow", "PreHighLow", "PreHighLow  前多根K线最高最低指标", {{"N", 18}}, {"阶段最高价", "阶段最低价"}},
      {"DualTrust", "DualTrust", "DualTrust  策略指标", {{"N", 3}, {"rK1", 10}, {"rK2", 10}}, {"BuyLine", "SellLine"}},
      {"RBreaker", "RBreaker", "RBreaker  策略指标", {{"pn1", 35}, {"pn2", 7}, {"pn3", 25}},
       {"观察卖出", "观察买入", "反转卖出", "反转买入", "突破买入", "突破卖出"}},
      {"FeiAli", "FeiAli", "FeiAli  菲阿里四价", {}, {"昨高", "昨收", "昨低", "今开"}},
      {"Close_W", "Close_W", "Close_W 传统分时线", {}, {"Close"}},
      {"Close_C", "Close_C", "Close_C 变色分时线", {}, {"Close"}},
      {"SP_C", "SP_C", "", {}, {"MA1"}},
      {"ma", "RuvUz", "RuvUz", {{"Length1", 5}}, {"MA1"}},
      {"NineTurn", "NineTurn", "NineTurn  神奇九转", {}, {}},
  };
  return frames;
}

}  // namespace shippedtest
