/*
 * Splits the radar server's JSON reply into event records and turns those that pass a RadarSetting
 * into fired alerts. Radar_ParseReply makes the records; Match drops the ones outside the
 * monitored range and hands the rest to MatchEvent, which runs them through the kSwitches table.
 * m_alerted carries the codes alerted so far from one call to the next, so the same matcher has to
 * live across polls for the once-per-contract option to work.
 */
#include "alerts/radar_matcher.h"

#include <json/json.h>

#include <algorithm>

#include "platform/json.h"

std::vector<RadarEventRecord> Radar_ParseReply(const std::string& text) {
  std::vector<RadarEventRecord> events;
  Json::Value root;
  // root is not const, so looking up a missing data_list creates it as null, which is not an
  // array, and the result is an empty list.
  if (!plat::ParseJsonObject(text, root) || !root["data_list"].isArray()) return events;
  for (const Json::Value& item : root["data_list"]) {
    if (!item.isString()) continue;
    const std::string line = item.asString();
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
      const size_t bar = line.find('|', start);
      pieces.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    // Empty pieces count and pieces past the fourth are ignored: "a||c|d|e" gives a, an empty
    // text, c and d, while "a|b|c" is dropped.
    if (pieces.size() > 3) events.push_back({pieces[0], pieces[1], pieces[2], pieces[3]});
  }
  return events;
}

namespace {

enum class Test { kPrefix, kEquals };

// The switches in the order they are tested: switch slot, test, word (for
// kEquals the percentage from radarData slot `dataSlot` and "%" follow it),
// direction. Switch 8 (turnover) is never tested.
struct SwitchRow {
  int slot;
  Test test;
  const char* word;
  int dataSlot;
  int direction;
};
constexpr SwitchRow kSwitches[] = {
    {0, Test::kPrefix, "创今日新高", -1, 1},  {1, Test::kPrefix, "创今日新低", -1, 2},
    {2, Test::kPrefix, "大买挂单", -1, 1},    {3, Test::kPrefix, "大卖挂单", -1, 2},
    {4, Test::kPrefix, "高开长阴", -1, 2},    {5, Test::kPrefix, "低开长阳", -1, 1},
    {6, Test::kEquals, "涨幅达到", 0, 1},     {7, Test::kEquals, "跌幅达到", 1, 2},
    {9, Test::kEquals, "快速上涨", 3, 1},     {10, Test::kEquals, "快速下跌", 4, 2},
    {11, Test::kPrefix, "封涨停板", -1, 1},   {12, Test::kPrefix, "打开涨停板", -1, 2},
    {13, Test::kPrefix, "封跌停板", -1, 1},   {14, Test::kPrefix, "打开跌停板", -1, 2},
};
constexpr int kLimitUpSeal = 11;

bool Matches(const SwitchRow& row, const std::string& text, const RadarSetting& s) {
  if (row.test == Test::kPrefix) return text.starts_with(row.word);
  // The whole text has to match: with vecData[0] = 3, row 6 takes "涨幅达到3%" but not "涨幅达到3.5%".
  return text == std::string(row.word) + std::to_string(s.vecData[row.dataSlot]) + "%";
}

}  // namespace

void RadarMatcher::Match(const std::vector<RadarEventRecord>& events, const RadarSetting& s,
                         const std::unordered_set<std::string>& watchList, const NameOf& nameOf,
                         std::vector<FiredAlert>& out, bool& sound) {
  // The indexing of the setting's vectors here and in MatchEvent relies on this check.
  if (!s.HasValidSizes()) return;
  std::unordered_set<std::string> own;
  for (const auto& [name, code] : s.vecSelfBreed) own.insert(code);
  const auto& range = s.vecMonitorRange;
  for (const RadarEventRecord& e : events) {
    bool taken = false;
    // The first flag set decides alone: with flags 1 and 3 both on, a code in vecSelfBreed but not
    // in watchList is dropped.
    if (range[0]) taken = true;
    else if (range[1]) taken = watchList.count(e.strCode) > 0;
    else if (range[2]) taken = e.strExchange == s.strMarker;
    else if (range[3]) taken = own.count(e.strCode) > 0;
    if (!taken) continue;
    MatchEvent(e, nameOf ? nameOf(e.strCode) : std::string(), s, out, sound);
  }
}

void RadarMatcher::MatchEvent(const RadarEventRecord& e, const std::string& name, const RadarSetting& s,
                              std::vector<FiredAlert>& out, bool& sound) {
  const int kind = s.vecOtherSet[2] ? 2 : 3;
  for (const SwitchRow& row : kSwitches) {
    if (!s.vecSwitch[row.slot] || !Matches(row, e.strText, s)) continue;
    const FiredAlert alert{e.strCode, name, e.strText, row.direction, kind};
    // This row neither reads nor fills m_alerted and leaves sound alone, so it can repeat for a
    // contract without using up its one alert.
    if (row.slot == kLimitUpSeal) {
      out.push_back(alert);
      continue;
    }
    // The code is recorded even while vecOtherSet[3] is off, so switching that option on later
    // also holds back contracts alerted before.
    const bool first = m_alerted.insert(e.strCode).second;
    if (!first && s.vecOtherSet[3]) continue;
    out.push_back(alert);
    sound = true;
  }
}
