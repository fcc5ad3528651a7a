// The test settings of the strategy preview: test contract, dates, K-line
// cycle, initial capital, lock flags and the twelve time texts. They are kept
// per user in "PreviewKlineCfg.json" and can be written into the strategy's
// own settings file ("保存配置"), which the terminal shows, locked, when the
// strategy runs live. Both files are written through a temporary file that is
// renamed into place. Plain logic: the dialog hands in what its fields hold.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "settings/strategysettings.h"

// The twelve time texts of a settings record, in key order (test dates,
// trading period, three filter periods, clear-position period).
using PreviewTimeSettings = std::array<std::string, 12>;

// What the dialog's test-setting fields hold.
struct PreviewFields {
  std::string code;                // 5001
  std::string capital;             // 5004
  std::int64_t startDate = 0;      // 5002
  std::int64_t endDate = 0;        // 5003
  std::string cycle;               // 1032
  int unitIndex = 1;               // 1041: 0 " 秒", 1 " 分钟", 2 " 小时", 3 " 日"; -1 none
  bool lockCode = false;           // 1049
  bool lockCycle = false;          // 1050
  bool showDates = false;          // set the date pickers from startDate, endDate
};

// The spin of the cycle count for a unit.
struct CycleSpin {
  int step = 1;
  int lower = 1;
  int upper = 120;
  int position = 1;
};

class PreviewSettings {
 public:
  // The contract service's name of a code ("" when unknown).
  using CodeName = std::function<std::string(const std::string& code)>;

  // `userFile` and `strategyFile` are relative to the installation folder
  // ("user/<id>/PreviewKlineCfg.json", the strategy module's ".json");
  // `foreignFutures`: the foreign-futures build ("HSIZL" in place of "ruZL").
  PreviewSettings(std::string userFile, std::string strategyFile, std::string strategyName, bool foreignFutures,
                  CodeName codeName);

  // Reads the user's file (it is not created when missing); a file whose
  // "strCode" is empty counts as absent: every setting back to its default.
  void Load();
  // The fields as the settings show them; dates only when start is after
  // 1970, end not before start and end not after `now`.
  PreviewFields Show(std::int64_t now) const;
  // Writes the user's file from the fields; its parameter keys stay.
  bool SaveUser(const PreviewFields& f);
  // Writes the strategy's own file from the fields and the parameters (name,
  // value text); dates only when end >= start and end not after `now`; the
  // time texts stay what the file held.
  bool SaveIntoStrategy(const PreviewFields& f, const std::vector<std::pair<std::string, std::string>>& params,
                        std::int64_t now);
  // "删除配置": true when the strategy's file was there and is gone.
  bool DeleteStrategyConfig();
  // A contract picked: the request's code and name.
  void SetContract(const std::string& code, const std::string& name);

  // The unit list's index for a cycle in seconds (0 for any but 60, 3600, 86400) and back.
  static int UnitIndexOf(int seconds);
  static int SecondsOfIndex(int index, int keep);
  // The spin for a unit text (" 秒", " 分钟", " 小时", anything else days).
  static CycleSpin SpinFor(const std::string& unitText);

  const AutoTradeParam& Request() const { return m_request; }
  AutoTradeParam& Request() { return m_request; }
  int InitMoney() const { return m_nInitMoney; }
  const PreviewTimeSettings& Times() const { return m_times; }
  const std::string& UserFile() const { return m_userFile; }
  const std::string& StrategyFile() const { return m_strategyFile; }

 private:
  void FromFields(const PreviewFields& f, PreviewKlineCfg& cfg) const;

  std::string m_userFile, m_strategyFile, m_strategyName;
  bool m_foreignFutures = false;
  CodeName m_codeName;
  AutoTradeParam m_request;
  int m_nInitMoney = 100000000;
  PreviewTimeSettings m_times;
  int m_nLockCode = 0, m_nLockCycle = 0;
};

// The end-date check of the date picker 5003: a date after today (compared
// as "YYYY-MM-DD" texts) is refused and the last accepted date comes back.
class PreviewEndDate {
 public:
  explicit PreviewEndDate(std::int64_t now) : m_lastAccepted(now) {}
  // True when `picked` is accepted (it becomes the last accepted date).
  bool Check(std::int64_t picked, std::int64_t now);
  std::int64_t LastAccepted() const { return m_lastAccepted; }
  // The picker's notices: a change is checked only while the calendar is closed.
  void DropDown() { m_calendarClosed = false; }
  bool CloseUp(std::int64_t picked, std::int64_t now) {
    m_calendarClosed = true;
    return Check(picked, now);
  }
  // True: check now (the calendar is closed).
  bool ChangeNeedsCheck() const { return m_calendarClosed; }

 private:
  std::int64_t m_lastAccepted;
  bool m_calendarClosed = true;
};
