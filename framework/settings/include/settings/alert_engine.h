// The price-alert and market-radar settings and the part of the alert engine
// that the settings files reach: the saved alert of one contract
// (`WarnCodeSetting`), the radar's settings (`RadarSetting`) and the engine's
// operations that take them in and give them out.
//
// The engine is one process-wide object (`AlertEngine_Instance`). Until the
// engine with its workers is installed, the instance is a `KeptAlertSettings`
// that only keeps what it is given, so the settings files read at the main
// window's set-up are written back whole at its close.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// One saved price alert of one contract, the eighteen fields of its
// "Warn_Set.json" text in their order. A condition is the text the user typed,
// empty when the condition is off.
struct WarnCodeSetting {
  static constexpr int kFieldCount = 18;

  std::string strCode;       // 1 contract code, the key of the alert
  std::string strUpPrice1;   // 2 "价格上限1"
  std::string strLowPrice1;  // 3 "价格下限1"
  std::string strUpPrice2;   // 4 "价格上限2"
  std::string strLowPrice2;  // 5 "价格下限2"
  std::string strRiseRate;   // 6 "涨幅阈值", percent
  std::string strFallRate;   // 7 "跌幅阈值", percent
  std::string strCurHand;    // 8 "现手"
  std::string strVolume;     // 9 "成交量"
  std::string strHoldUp;     // 10 "持仓量上限"
  std::string strHoldLow;    // 11 "持仓量下限"
  std::string strFastRise;   // 12 "速涨阈值", percent
  std::string strFastFall;   // 13 "速跌阈值", percent
  bool bLimitUp = false;     // 14 "涨停价"
  bool bLimitDown = false;   // 15 "跌停价"
  int nMode = 0;             // 16 "预警方式": 0 "预警一次", 1 "连续预警"
  std::string strRemark;     // 17 "备注"
  std::string strSetTime;    // 18 when it was saved, "YYYY-MM-DD hh:mm:ss"

  bool operator==(const WarnCodeSetting&) const = default;
};

// The market radar's settings. They are valid only when the four lists hold
// exactly kSwitchCount, kDataCount, kOtherCount and kRangeCount values.
struct RadarSetting {
  static constexpr std::size_t kSwitchCount = 15;
  static constexpr std::size_t kDataCount = 5;
  static constexpr std::size_t kOtherCount = 4;
  static constexpr std::size_t kRangeCount = 4;

  std::vector<int> vecSwitch;        // "radarSwitch", 0 or 1 each
  std::vector<int> vecData;          // "radarData", the thresholds
  std::vector<int> vecOtherSet;      // "otherSet", 0 or 1 each
  std::vector<int> vecMonitorRange;  // "monitorRange", 0 or 1 each
  std::string strMarker;             // "marker", the exchange of monitor range 2
  std::vector<std::pair<std::string, std::string>> vecSelfBreed;  // "selfBreed": (contract name, code)

  // True when the four lists have their valid sizes.
  bool HasValidSizes() const {
    return vecSwitch.size() == kSwitchCount && vecData.size() == kDataCount && vecOtherSet.size() == kOtherCount &&
           vecMonitorRange.size() == kRangeCount;
  }
  bool operator==(const RadarSetting&) const = default;
};

// Contract code -> its alert, in ascending code order.
using WarnCodeMap = std::map<std::string, WarnCodeSetting>;

// The most alerts an engine keeps, one a contract: a contract new to an engine
// that keeps this many is refused.
inline constexpr std::size_t kMaxWarnCodes = 2000;

// Adds the alert of `code` to `map` or replaces the one it has; false, `map`
// unchanged, when `code` is new and `map` already holds kMaxWarnCodes. Under
// the caller's lock.
bool WarnCodes_Put(WarnCodeMap& map, const std::string& code, const WarnCodeSetting& setting);

// What the alert engine offers the settings files and the alert windows. An
// implementation keeps its state under its own locks: every operation may be
// called on the window thread while the engine's workers run.
class AlertEngine {
 public:
  virtual ~AlertEngine() = default;

  // Adds the alert of `code`, or replaces the alert that code already has.
  // False, nothing changed, when `code` has no alert and the engine already
  // keeps kMaxWarnCodes.
  virtual bool AddWarnCode(const std::string& code, const WarnCodeSetting& setting) = 0;
  // Adds or replaces every alert of `alerts` under one hold of the engine's
  // lock, publishing the result once (a load's work grows with the number of
  // alerts, not with its square). A contract new to the engine is taken only
  // while fewer than kMaxWarnCodes are kept. The number of alerts not taken.
  virtual std::size_t AddWarnCodes(const WarnCodeMap& alerts) = 0;
  // Removes the alert of `code` (nothing when it has none).
  virtual void DelWarnCode(const std::string& code) = 0;
  // Replaces `out` with a copy of every alert.
  virtual void CopyWarnCodes(WarnCodeMap& out) = 0;
  // Replaces the radar settings with `setting` and switches the radar on.
  virtual void Radar_SetSetting(const RadarSetting& setting) = 0;
  // Replaces `out` with a copy of the radar settings.
  virtual void Radar_GetSetting(RadarSetting& out) = 0;
  // The radar switch ("radarEnable"): the radar polls only while it is on.
  virtual bool IsRadarEnabled() = 0;
  virtual void SetRadarEnabled(bool on) = 0;
};

// The engine that keeps what it is given and does nothing else; the radar
// starts switched off with no valid settings. Any thread.
class KeptAlertSettings : public AlertEngine {
 public:
  bool AddWarnCode(const std::string& code, const WarnCodeSetting& setting) override;
  std::size_t AddWarnCodes(const WarnCodeMap& alerts) override;
  void DelWarnCode(const std::string& code) override;
  void CopyWarnCodes(WarnCodeMap& out) override;
  void Radar_SetSetting(const RadarSetting& setting) override;
  void Radar_GetSetting(RadarSetting& out) override;
  bool IsRadarEnabled() override;
  void SetRadarEnabled(bool on) override;

 private:
  std::mutex m_lock;
  WarnCodeMap m_mapWarn;
  RadarSetting m_radar;
  bool m_bRadarEnabled = false;
};

// The process-wide alert engine: a KeptAlertSettings until one is installed.
// The reference stays valid until the next AlertEngine_Install.
AlertEngine& AlertEngine_Instance();
// Makes `engine` the process-wide engine and returns the one it replaces (the
// caller keeps it alive while anybody may still use it); null restores a fresh
// KeptAlertSettings. Called by the program's composition at start-up, and by
// tests, before any other thread reaches the engine.
std::unique_ptr<AlertEngine> AlertEngine_Install(std::unique_ptr<AlertEngine> engine);
