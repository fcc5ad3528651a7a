// A MinuteGraphHost for tests: keeps every call as a line and a minute list
// the calls change.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "chartdialogs/minute_request.h"

// Stands in for the chart behind MinuteGraphHost. The overrides append a text line to calls,
// except MinuteIndicatorNames, which only hands out the list. Creating and releasing indicators
// also edit minuteList, so the code under test sees the effect of its own earlier calls. Tests
// compare the lines literally, so their wording, spacing and argument order must stay as they are.
class RecordingMinuteHost : public MinuteGraphHost {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> minuteList;

  void SetMinuteChart() override { calls.push_back("minute"); }
  void ChangeCycle(int value, int unit) override { calls.push_back("cycle " + std::to_string(value) + " " + std::to_string(unit)); }
  void ChangeContract(const std::string& code) override { calls.push_back("contract " + code); }
  void SetContractCode(const std::string& code) override { calls.push_back("code " + code); }
  void CreateChiefIndicator(const std::string& name, const std::string& code) override {
    calls.push_back("create " + name + " " + code);
    // A repeated create is recorded but does not add the name twice.
    if (std::find(minuteList.begin(), minuteList.end(), name) == minuteList.end()) minuteList.push_back(name);
  }
  std::vector<std::string> MinuteIndicatorNames() override { return minuteList; }
  void ReleaseMinuteIndicator(int index) override {
    // The name has to be read before the erase, which moves later entries down by one. The index
    // is not checked and must lie inside the list.
    calls.push_back("release " + minuteList[static_cast<std::size_t>(index)]);
    minuteList.erase(minuteList.begin() + index);
  }
  void SetChosenRange(std::int64_t start, std::int64_t end) override {
    calls.push_back("range " + std::to_string(start) + " " + std::to_string(end));
  }
  void ClearData() override { calls.push_back("clear"); }
  void RebindMinuteIndicators(std::int64_t time, const std::string& code) override {
    calls.push_back("rebind " + std::to_string(time) + " " + code);
  }
  void TakeContract(const std::string& code) override { calls.push_back("take " + code); }
  void Recompute(std::int64_t until, int bars) override {
    calls.push_back("recompute " + std::to_string(until) + " " + std::to_string(bars));
  }
};

