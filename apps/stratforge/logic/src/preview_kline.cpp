/*
 * Computes what a K-line preview window shows and stores, without touching the window: the profit
 * curve, the positions of the top row and the panes, the saved configuration, and the links
 * between strategy parameters and indicator instances. The functions hold no state between calls,
 * so results travel through the caller. Preview_TopLayout yields a shift that Preview_PaneLayout
 * can take to move the panes below a wrapped row. Preview_ParamLinks builds the table that
 * Preview_EditTarget later consults for an edited row, and both cut names with
 * Preview_ParamPrefix, so their grouping agrees.
 */
#include "stratforge/logic/preview_kline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "settings/strategysettings.h"

namespace {

// One opening trade waiting to be closed; remaining is the volume that later closes have not yet
// used up.
struct OpenPosition {
  double price = 0;
  int remaining = 0;
};

// Red goes in the lowest byte, so Rgb(220, 220, 10) is 0x0ADCDC.
constexpr long Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

}  // namespace

// Matches closes to openings first in, first out, and adds one cumulative point per priced close.
// Buying 2 at 100 and 3 at 110, then selling 4 at 120, gives 2 * 20 + 2 * 10 = 60 before the money
// factor and leaves 1 open at 110. Volume closed beyond the openings earns nothing, but the close
// still gets its point. New points continue from the last value already in the vector, so a caller
// that wants a fresh curve passes it empty.
void CalcProfitCurve(const std::vector<TradeType>& trades, const OnePriceMoney& money, std::vector<ProfitPoint>& points,
                     std::vector<std::string>* unpriced) {
  // One queue per direction: a close never walks past the other direction's openings.
  std::deque<OpenPosition> longs, shorts;
  for (const TradeType& t : trades) {
    switch (t.direction) {
      case LONG_BUY: longs.push_back({t.price, t.vol}); continue;
      case SHORT_BUY: shorts.push_back({t.price, t.vol}); continue;
      case LONG_SELL:
      case SHORT_SELL: break;
      default: continue;
    }
    std::deque<OpenPosition>& queue = t.direction == LONG_SELL ? longs : shorts;
    long long remaining = t.vol;
    double profit = 0;
    while (remaining > 0 && !queue.empty()) {
      OpenPosition& open = queue.front();
      const double d = t.price - open.price;
      // Strictly greater: an opening used up exactly takes the other branch and is popped, so no
      // spent entry stays at the front.
      if (open.remaining > remaining) {
        profit += d * static_cast<double>(remaining);
        open.remaining -= static_cast<int>(remaining);
        remaining = 0;
      } else {
        profit += d * open.remaining;
        remaining -= open.remaining;
        queue.pop_front();
      }
    }
    // The price is asked for only after the queues were consumed. An unpriced close therefore
    // still uses up its openings, and later closes match the right ones; it just adds no point.
    const std::optional<double> perUnit = money ? money(t.strCode) : std::nullopt;
    if (!perUnit || !std::isfinite(*perUnit)) {
      // Each code is reported once, however many of its closes lack a price.
      if (unpriced && std::find(unpriced->begin(), unpriced->end(), t.strCode) == unpriced->end())
        unpriced->push_back(t.strCode);
      continue;
    }
    double value = profit * *perUnit;
    // The difference was taken as close minus open, which is a loss for a short when positive:
    // opened at 100 and closed at 90, one unit gives -10 and becomes +10.
    if (t.direction == SHORT_SELL) value = -value;
    if (!points.empty()) value += points.back().value;
    points.push_back({value, static_cast<std::int64_t>(t.tradeTime)});
  }
}

std::optional<double> Preview_ContractOnePriceMoney(const std::string& code) {
  InstrumentDetailInfo detail;
  if (!CFuturesInstrumentInfo::GetCodeInfo(code, detail)) return std::nullopt;
  // Written as a negated comparison so that NaN is refused along with zero and negative steps.
  if (!(detail.dMinChange > 0) || !std::isfinite(detail.dOnePriceMoney)) return std::nullopt;
  return detail.dOnePriceMoney;
}

const std::array<PreviewPeriodButton, 9>& Preview_PeriodButtons() {
  // The ids do not follow the order of the periods, and 13110 is absent, so a button has to be
  // looked up in this table, not computed from its position. Each entry is id, count and unit in
  // seconds: {13103, 2, 3600} is two hours.
  static constexpr std::array<PreviewPeriodButton, 9> kButtons = {{{13105, 1, 60},
                                                                  {13106, 3, 60},
                                                                  {13107, 5, 60},
                                                                  {13108, 10, 60},
                                                                  {13109, 15, 60},
                                                                  {13111, 30, 60},
                                                                  {13102, 1, 3600},
                                                                  {13103, 2, 3600},
                                                                  {13104, 3, 3600}}};
  return kButtons;
}

std::optional<std::pair<int, int>> Preview_PeriodOfButton(int id) {
  for (const PreviewPeriodButton& b : Preview_PeriodButtons())
    if (b.id == id) return std::make_pair(b.count, b.unit);
  return std::nullopt;
}

PreviewRect Preview_PeriodButtonRect(int i) { return {480 + 40 * i, 7, 30, 30}; }

// Lays the row out as four groups and moves a whole group to the next row when its right end would
// pass the margin. In a window 800 wide, provided kPreviewMinWidth is no larger, right is 790: the
// period buttons would end at 830, so they go to row 1 at x 10 and end at 360. Save and delete
// follow at 380 to 526, and the status starts at 540.
PreviewTopLayout Preview_TopLayout(int windowWidth) {
  // The row as it stands in a wide window, in groups that wrap together.
  std::array<PreviewRect, kPreviewTopCount> wide{};
  wide[kPreviewTopTimeSet] = {10, 10, 70, 26};
  wide[kPreviewTopCodeLabel] = {88, 12, 52, 22};
  wide[kPreviewTopCode] = {140, 12, 70, 22};
  wide[kPreviewTopPick] = {212, 12, 26, 22};
  wide[kPreviewTopEndLabel] = {246, 12, 52, 22};
  wide[kPreviewTopEnd] = {298, 12, 100, 22};
  for (int i = 0; i < 9; ++i) wide[kPreviewTopPeriodFirst + i] = Preview_PeriodButtonRect(i);
  wide[kPreviewTopSave] = {850, 10, 70, 26};
  wide[kPreviewTopDelete] = {926, 10, 70, 26};
  constexpr int kStatusMinWidth = 160;
  wide[kPreviewTopStatus] = {1010, 12, kStatusMinWidth, 22};
  // Half-open index ranges. They rely on the index constants running in the same order as the row
  // from left to right, since a group's width is taken from its first and last members.
  const std::array<std::pair<std::size_t, std::size_t>, 4> groups = {{
      {kPreviewTopTimeSet, kPreviewTopPeriodFirst},
      {kPreviewTopPeriodFirst, kPreviewTopSave},
      {kPreviewTopSave, kPreviewTopStatus},
      {kPreviewTopStatus, kPreviewTopCount},
  }};
  constexpr int kMargin = 10;
  const int right = std::max(windowWidth, kPreviewMinWidth) - kMargin;
  PreviewTopLayout out;
  int row = 0, lastRight = 0;  // the right edge of the group before, in the wide row
  int cursor = kMargin;        // where the row placed so far ends
  for (const auto& [first, end] : groups) {
    const int left = wide[first].x, width = wide[end - 1].x + wide[end - 1].width - left;
    // Keeps the gap the wide row has before this group, for example 480 - 398 = 82 ahead of the
    // period buttons.
    int x = first == 0 ? left : cursor + (left - lastRight);
    if (first != 0 && x + width > right) ++row, x = kMargin;
    for (std::size_t i = first; i < end; ++i) {
      out.rects[i] = wide[i];
      out.rects[i].x += x - left;
      out.rects[i].y += row * kPreviewRowStep;
    }
    cursor = x + width;
    lastRight = left + width;
  }
  PreviewRect& status = out.rects[kPreviewTopStatus];
  // The fixed minimum width only decided whether the status wraps; here it is stretched to the
  // right margin.
  status.width = right - status.x;
  out.shift = row * kPreviewRowStep;
  return out;
}

// Places the chart on the right and, in the left column, the parameter box above the curve with 5
// between them. A window lower than Preview_MinHeight is laid out as if it had that height, so the
// panes may then reach below its edge.
PreviewPanes Preview_PaneLayout(int width, int height, int shift) {
  height = std::max(height, Preview_MinHeight(shift));
  const int top = 45 + shift, bottom = height - 10;
  PreviewPanes out;
  out.chart = {230, 50 + shift, std::max(width - 240, 0), bottom - 50 - shift};
  int box = kPreviewParamBoxHeight;
  if (bottom - (top + box + 5) < kPreviewTallCurve) {
    // The column's height shared as the tall window shares it, 640 to 200.
    const int room = bottom - top - 5;
    // With the shares 640 and 200, a room of 600 gives the box 600 * 640 / 840 = 457 and leaves
    // 143 for the curve.
    box = room * kPreviewParamBoxHeight / (kPreviewParamBoxHeight + kPreviewTallCurve);
    // std::clamp needs its lower bound to be no greater than its upper one, so room must hold both
    // minimum heights; the height raised at the top has to guarantee that.
    box = std::clamp(box, kPreviewMinParamBox, room - kPreviewMinCurve);
  }
  out.params = {5, top, 220, box};
  out.curve = {0, top + box + 5, 230, bottom - (top + box + 5)};
  return out;
}

// Each value is rounded to a whole number: {5, 10, 2.6} becomes "5/10/3", and no values give an
// empty text.
std::string Preview_ParamText(const std::vector<double>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += "/";
    out += Str_Format("%.0f", values[i]);
  }
  return out;
}

// Loads the stored record first, so fields that the state does not cover keep their values. The
// changes have to be made between LoadFile and SaveData, and a failed load returns before anything
// is overwritten.
bool Preview_SaveConfig(const std::string& file, const PreviewSaveState& state) {
  if (file.empty()) return false;
  PreviewKlineCfg cfg;
  CPreviewKlineFileToJson json;
  if (!json.LoadFile(PreviewKlineKeyTable, file, &cfg)) return false;
  cfg.ttEndTime = state.pickerTime;
  cfg.strCode = state.testCode;
  cfg.strCodeName = state.testName;
  cfg.nCycle = state.cycleCount;
  // A unit outside these four leaves the stored one in place.
  if (state.cycleUnit == 1 || state.cycleUnit == 60 || state.cycleUnit == 3600 || state.cycleUnit == 86400)
    cfg.emCycleType = state.cycleUnit;
  cfg.strParam = Preview_ParamText(state.params);
  return json.SaveData();
}

int Preview_SavedUnit(int emCycleType) {
  return emCycleType == 60 || emCycleType == 3600 || emCycleType == 86400 ? emCycleType : 1;
}

PreviewAppliedConfig Preview_ReadConfig(const std::string& file) {
  PreviewKlineCfg cfg;
  // Reading never makes the file: a missing one reads as the defaults.
  if (!file.empty() && File_IsExist(file)) {
    CPreviewKlineFileToJson json;
    // A failed load may have filled some fields, so the record is set back to its defaults.
    if (!json.LoadFile(PreviewKlineKeyTable, file, &cfg)) cfg = PreviewKlineCfg{};
  }
  PreviewAppliedConfig out;
  out.code = cfg.strCode;
  // Without a stored code the saved period is not reported either, and hasPeriod keeps its
  // default.
  if (!cfg.strCode.empty()) {
    out.hasPeriod = true;
    out.cycleCount = cfg.nCycle;
    out.cycleUnit = Preview_SavedUnit(cfg.emCycleType);
  }
  out.endNow = cfg.ttEndTime == 0;
  out.endTime = cfg.ttEndTime;
  return out;
}

// The error_code overload reports a failed removal as false and does not throw for it.
bool Preview_DeleteConfig(const std::string& file) {
  if (file.empty() || !File_IsExist(file)) return false;
  std::error_code ec;
  return std::filesystem::remove(File_GetFullPath(file), ec);
}

// Cuts at the first slash only: "a/b/c" gives "a" and "b/c". Without a slash the text serves as
// both halves.
std::pair<std::string, std::string> Preview_DefaultContract(const std::string& scriptDefCode) {
  const std::size_t slash = scriptDefCode.find('/');
  if (slash == std::string::npos) return {scriptDefCode, scriptDefCode};
  return {scriptDefCode.substr(0, slash), scriptDefCode.substr(slash + 1)};
}

std::vector<PreviewParamRow> Preview_ParamRows(const IndicatorInfo& strategy) {
  std::vector<PreviewParamRow> rows;
  const int n = std::min({strategy.nArryParSize, kPreviewParamRows, IndicatorInfo::kMaxParams});
  for (int i = 0; i < n; ++i) {
    const Parameter& p = strategy.arryPar[i];
    // strnlen bounds the read, because a name that fills its array has no terminating zero.
    rows.push_back({std::string(p.name, strnlen(p.name, sizeof p.name)), Str_Format("%.0f", p.par)});
  }
  return rows;
}

// Parsing stops at the first character that is not part of the number, so "12x" is 12, and text
// without digits counts as 0. An overflowing number saturates at the long long limit and is then
// left to the range check.
std::optional<int> Preview_ParamValue(const std::string& text) {
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v < kPreviewParamMin || v > kPreviewParamMax) return std::nullopt;
  return static_cast<int>(v);
}

std::string Preview_ParamPrefix(const std::string& name) { return name.substr(0, name.find('_')); }

std::pair<std::string, std::string> Preview_SplitMapValue(const std::string& value) {
  const std::size_t bar = value.find('|');
  if (bar == std::string::npos) return {value, std::string()};
  return {value.substr(0, bar), value.substr(bar + 1)};
}

std::vector<int> Preview_MapParams(const std::string& text) {
  std::vector<int> out;
  if (text.empty()) return out;
  std::vector<std::string> parts;
  Str_Split(",", text, parts);
  for (const std::string& p : parts) out.push_back(static_cast<int>(std::strtol(p.c_str(), nullptr, 10)));
  return out;
}

// Joins the values of parameters that share a prefix and looks for a map value whose part after
// the bar is the same text. Parameters MA_1 = 5 and MA_2 = 10 give "5,10", which matches "x|5,10".
// If several entries match, the last one in key order is kept; an empty created function accepts
// them all.
PreviewParamLinks Preview_ParamLinks(const std::vector<Parameter>& strategyParams,
                                     const std::map<std::string, std::string>& indicatorMap,
                                     const std::function<bool(const std::string& valueText)>& created) {
  std::map<std::string, std::string> groups;
  std::map<std::string, int> firsts;
  std::string last;
  bool any = false;
  for (std::size_t i = 0; i < strategyParams.size(); ++i) {
    const Parameter& p = strategyParams[i];
    const std::string prefix = Preview_ParamPrefix(std::string(p.name, strnlen(p.name, sizeof p.name)));
    groups[prefix] += Str_Format("%d,", static_cast<int>(p.par));
    // The any flag lets the first parameter start a run even when its prefix is empty and so
    // equals the initial last.
    if (!any || prefix != last) firsts[prefix] = static_cast<int>(i);
    last = prefix;
    any = true;
  }
  PreviewParamLinks links;
  for (auto& [prefix, text] : groups) {
    if (!text.empty()) text.pop_back();
    for (const auto& [call, value] : indicatorMap) {
      if (Preview_SplitMapValue(value).second != text) continue;
      if (created && !created(value)) continue;
      links[prefix] = {value, firsts[prefix]};
    }
  }
  return links;
}

// Turns a strategy row into a position within the linked instance: with a link that starts at row
// 3, row 4 is index 1. Where no link applies, the default edit is returned, and a missing count
// function has the same effect because the count is then 0.
PreviewParamEdit Preview_EditTarget(const std::vector<Parameter>& strategyParams, int row, const PreviewParamLinks& links,
                                    const std::function<int(const std::string& valueText)>& linkedParamCount) {
  PreviewParamEdit edit;
  if (row < 0 || row >= static_cast<int>(strategyParams.size())) return edit;
  const Parameter& p = strategyParams[static_cast<std::size_t>(row)];
  const auto it = links.find(Preview_ParamPrefix(std::string(p.name, strnlen(p.name, sizeof p.name))));
  if (it == links.end()) return edit;
  const int at = row - it->second.first;
  const int count = linkedParamCount ? linkedParamCount(it->second.valueText) : 0;
  // A position outside the linked instance's parameters changes only the strategy.
  if (at < 0 || at >= count) return edit;
  edit.linkedValueText = it->second.valueText;
  edit.linkedIndex = at;
  return edit;
}

// The two fixed names are tried before the catalogue. An entry with an empty module path is passed
// over, so a later one of the same name can still be found.
std::optional<PreviewModule> Preview_FindModule(const std::string& name, const std::vector<IndicatorEntry>& catalogue) {
  if (name == "RuvUz") return PreviewModule{kPreviewRuvUzPath, false, ""};
  if (name == kKlinePseudoIndicator) return PreviewModule{kKlinePseudoIndicator, true, kKlinePseudoIndicator};
  for (const IndicatorEntry& group : catalogue)
    for (const IndicatorFileInfo& e : group.list)
      if ((e.name == name || e.displayName == name) && !e.modulePath.empty()) return PreviewModule{e.modulePath, e.isMain, e.displayName};
  return std::nullopt;
}

// Returns 0 for the main chart and 1, 2, 3 and so on for sub-windows. The caller owns the counter
// and has to reset it before numbering a new set.
unsigned Preview_ShowRect(bool isMain, int& subWindowCount) {
  if (isMain) return 0;
  return static_cast<unsigned>(++subWindowCount);
}

// The general colours go first and the per-indicator styles after them, since those replace some
// of the colours. Targets beyond the fifth keep the colour they came with.
void Preview_ApplyLineStyles(IndicatorInfo& info) {
  static constexpr long kColours[5] = {Rgb(231, 231, 231), Rgb(220, 220, 10), Rgb(255, 0, 255), Rgb(0, 240, 0),
                                       Rgb(120, 120, 120)};
  const int n = std::min(info.nArryTargetSize, IndicatorInfo::kMaxTargets);
  for (int i = 0; i < n && i < 5; ++i) info.arryTarget[i].lcolor = kColours[i];
  const std::string name(info.chName, strnlen(info.chName, sizeof info.chName));
  if (name == "MACD 平滑异同移动平均线") {
    if (n > 2) {
      info.arryTarget[2].lcolor = -1;
      info.arryTarget[2].targetStyle = DRAW_CURVE;
      info.arryTarget[2].lstyle = LINE_TYPE_THIN_COLUMN;
    }
    if (n > 3) info.arryTarget[3].lcolor = Rgb(100, 100, 100);
  } else if (name == "Vol") {
    if (n > 0) info.arryTarget[0].lstyle = LINE_TYPE_COARSE_COLUMN1;
  }
}

std::string Preview_ParamLogLine(const std::string& buildDate, const std::string& buildTime, const std::string& name,
                                 double value) {
  return Str_Format("指标参数, %s, %s, %s = %lf\n", buildDate.c_str(), buildTime.c_str(), name.c_str(), value);
}
