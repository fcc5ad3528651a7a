// What the market radar settings window ("市场雷达设置") holds and decides,
// without widgets: the fifteen switches, the five percentage combos, the
// other options, the monitor range with its exchange (the marker), the own
// contract list, 系统缺省设置 and 确认. CMarketRadarSetDlg shows it. Window
// thread only.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "settings/alert_engine.h"

// The notification code of a contract chosen in the picker (message 15001,
// payload: the pair {contract name, code}).
inline constexpr int kRadarContractPicked = 22;

class RadarSettingForm {
 public:
  static constexpr std::size_t kSwitches = RadarSetting::kSwitchCount;
  static constexpr std::size_t kNumbers = RadarSetting::kDataCount;
  // The blanks between a contract's name and code in a line of the own list.
  static constexpr const char* kLineGap = "        ";

  // The exchange groups in the contract file's order (those named "指数"
  // are left out of the marker combo). Opens as the window does: the system
  // defaults, then the engine's settings when any were ever made. `engine`
  // outlives the form.
  explicit RadarSettingForm(std::vector<std::string> exchanges, AlertEngine& engine = AlertEngine_Instance());

  // The label of switch slot `i` ("创今日新高" ..).
  static const char* SwitchLabel(std::size_t i);
  // The items of the combo of number `i` (0..4): "1".."9", for number 2 "3",
  // "7", "3".
  static std::vector<std::string> ComboItems(std::size_t i);

  // 系统缺省设置: 创今日新高, 创今日新低, 有声音, 弹出列表对话框 and
  // 所有市场的合约品种, every combo on its first item, no own contract; the
  // marker keeps its selection.
  void ApplyDefaults();
  // A contract chosen in the picker: appended unless one of the same name is
  // listed; false when it was already there.
  bool AddContract(const std::string& name, const std::string& code);
  // 删除 of line `line`: false (nothing) without a valid line.
  bool RemoveLine(int line);
  // 清空.
  void ClearContracts() { m_own.clear(); }
  std::vector<std::string> Lines() const;
  const std::vector<std::pair<std::string, std::string>>& Contracts() const { return m_own; }

  // The record the controls make (a combo without a selection gives 0).
  RadarSetting Build() const;
  // 确认: hands the record to the engine, which switches the radar on.
  void Confirm();

  const std::vector<std::string>& Markers() const { return m_markers; }

  std::array<bool, kSwitches> m_switch{};
  std::array<int, kNumbers> m_comboIndex{};  // selected item of each number's combo, -1 none
  int m_nSound = 1;                          // 0 "无声音", 1 "有声音"
  bool m_bPopList = true;                    // "弹出列表对话框"
  bool m_bOncePerContract = false;           // "每个品种只预警一次"
  int m_nRange = 0;                          // 0..3, "所有市场的合约品种" .. "自设监控品种"
  int m_nMarker = 0;                         // selected item of the marker combo, -1 none

 private:
  void Load(const RadarSetting& setting);

  AlertEngine& m_engine;
  std::vector<std::string> m_markers;
  std::vector<std::pair<std::string, std::string>> m_own;
};
