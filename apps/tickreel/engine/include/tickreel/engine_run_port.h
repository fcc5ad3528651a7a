// A run port without a window over the replay engine: the run control's
// engine steps go to the engine, and its start takes `startRecord` (the
// call-back and owner the caller set beforehand) with the controls' codes,
// days and speed. The trading core and the strategies stay the subclass's.
#pragma once

#include <string>
#include <vector>

#include "tickreel/handletick.h"
#include "tickreel/logic/replay_control.h"

class ReplayEngineRunPort : public ReplayWindowlessPort {
 public:
  explicit ReplayEngineRunPort(CHandleTickClass& engine) : m_engine(engine) {}
  PlaybackStartParam startRecord;

  bool EngineRunning() override { return m_engine.IsRunning(); }
  void EngineStart(const std::vector<std::string>& startCodes, const std::string& startDay, const std::string& endDay,
                   int startSpeed) override {
    startRecord.codes = startCodes;
    startRecord.startDay = startDay;
    startRecord.endDay = endDay;
    startRecord.speed = startSpeed;
    m_engine.StartPlayBack(startRecord);
  }
  void EngineTogglePause() override { m_engine.TogglePause(); }
  void EngineStop() override { m_engine.Stop(); }
  void EngineSetSpeed(int value) override { m_engine.SetSpeed(value); }
  void EngineProgress(int& dayCount, int& daysSent) override { m_engine.GetProgress(dayCount, daysSent); }

 private:
  CHandleTickClass& m_engine;
};
