// The market radar's reading of a reply of the radar server and its choice
// of the events the user's radar settings keep. Plain logic: the radar
// worker calls it, tests call it directly.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "alerts/alert_conditions.h"
#include "settings/alert_engine.h"

// One event of a radar reply: "<first>|<code>|<exchange>|<event text>".
struct RadarEventRecord {
  std::string strFirst;  // not used
  std::string strCode;
  std::string strExchange;
  std::string strText;
};

// The events of a reply {"data_list": ["a|b|c|d", ...]}: none when the text
// is not JSON or has no "data_list" array; an element that is not a text or
// has fewer than four "|" pieces is skipped. Any thread.
std::vector<RadarEventRecord> Radar_ParseReply(const std::string& text);

class RadarMatcher {
 public:
  // The contract name of a code; empty for a code nobody knows.
  using NameOf = std::function<std::string(const std::string& code)>;

  // Appends the alerts the events raise under `setting`: an event is taken
  // by the first monitor range set (0 every event, 1 a code of `watchList`,
  // 2 an exchange equal to the marker, 3 a code of the own contract list)
  // and matched against each switch that is on, in switch order. List kind 2
  // with other option 2, else 3. With other option 3 a contract raises once
  // a run, except 封涨停板. `sound` is set when an alert other than 封涨停板
  // was raised. Settings without their valid list sizes raise nothing. One
  // caller at a time (the radar worker).
  void Match(const std::vector<RadarEventRecord>& events, const RadarSetting& setting,
             const std::unordered_set<std::string>& watchList, const NameOf& nameOf, std::vector<FiredAlert>& out,
             bool& sound);

 private:
  void MatchEvent(const RadarEventRecord& event, const std::string& name, const RadarSetting& setting,
                  std::vector<FiredAlert>& out, bool& sound);
  std::unordered_set<std::string> m_alerted;  // contracts raised in this run
};
