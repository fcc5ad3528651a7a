/*
 * Keeps the state of the radar settings form and converts it to and from a RadarSetting. The
 * constructor sets defaults and then overlays the engine's current setting through Load; Confirm
 * sends what Build makes of the state back to the engine. Load and Build have to agree on the slot
 * order of the vectors, because RadarMatcher reads them by the same positions.
 */
#include "alerts/radar_setting_form.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A label's position is its slot in vecSwitch, so the order has to stay in step with the slot
// numbers in the matcher's table.
constexpr std::array<const char*, RadarSettingForm::kSwitches> kSwitchLabels{
    "创今日新高", "创今日新低", "出现大买挂盘", "出现大卖挂盘", "高开长阴", "低开长阳", "涨幅", "跌幅",
    "换手率",     "快速上涨",   "快速下跌",     "封涨停板",     "打开涨停", "封跌停板", "打开跌停"};

}  // namespace

RadarSettingForm::RadarSettingForm(std::vector<std::string> exchanges, AlertEngine& engine) : m_engine(engine) {
  for (auto& name : exchanges)
    if (name != "指数") m_markers.push_back(std::move(name));
  // -1 stands for no market to choose; Build then leaves strMarker at its default.
  m_nMarker = m_markers.empty() ? -1 : 0;
  ApplyDefaults();
  RadarSetting live;
  m_engine.Radar_GetSetting(live);
  // Load only overlays, so it has to follow ApplyDefaults. A setting without a marker or with
  // wrong vector sizes leaves the defaults in place.
  if (!live.strMarker.empty() && live.HasValidSizes()) Load(live);
}

const char* RadarSettingForm::SwitchLabel(std::size_t i) { return kSwitchLabels[i]; }

std::vector<std::string> RadarSettingForm::ComboItems(std::size_t i) {
  if (i == 2) return {"3", "7", "3"};
  std::vector<std::string> items;
  for (int n = 1; n <= 9; ++n) items.push_back(std::to_string(n));
  return items;
}

void RadarSettingForm::ApplyDefaults() {
  m_switch.fill(false);
  m_switch[0] = m_switch[1] = true;
  m_comboIndex.fill(0);
  m_nSound = 1;
  m_bPopList = true;
  m_bOncePerContract = false;
  m_nRange = 0;
  m_own.clear();
}

void RadarSettingForm::Load(const RadarSetting& setting) {
  for (std::size_t i = 0; i < kSwitches; ++i) m_switch[i] = setting.vecSwitch[i] != 0;
  for (std::size_t i = 0; i < kNumbers; ++i) {
    // Outside slot 2 the index is the number minus one: 4 gives index 3, which Build turns back
    // into 4. A 12 gives -1, no selection, which Build writes as 0.
    const int number = setting.vecData[i];
    if (i == 2)
      m_comboIndex[i] = number == 3 ? 0 : number == 7 ? 1 : 2;
    else
      m_comboIndex[i] = number >= 1 && number <= 9 ? number - 1 : -1;
  }
  m_nSound = setting.vecOtherSet[0] != 0 ? 0 : 1;
  m_bPopList = setting.vecOtherSet[2] != 0;
  m_bOncePerContract = setting.vecOtherSet[3] != 0;
  m_nRange = 0;
  // The last flag set wins; Build sets at most one, so its settings leave no choice to make.
  for (int i = 0; i < static_cast<int>(RadarSetting::kRangeCount); ++i)
    if (setting.vecMonitorRange[i] != 0) m_nRange = i;
  // The marker is found by the exchange's name, whatever the file's order.
  auto found = std::find(m_markers.begin(), m_markers.end(), setting.strMarker);
  // A marker that is not in the list keeps the market selected before.
  if (found != m_markers.end()) m_nMarker = static_cast<int>(found - m_markers.begin());
  for (const auto& [name, code] : setting.vecSelfBreed) AddContract(name, code);
}

bool RadarSettingForm::AddContract(const std::string& name, const std::string& code) {
  // Only the name identifies an entry: a second code under the same name is refused, while one
  // code under two names is kept twice.
  auto same = [&](const auto& pair) { return pair.first == name; };
  if (std::any_of(m_own.begin(), m_own.end(), same)) return false;
  m_own.emplace_back(name, code);
  return true;
}

bool RadarSettingForm::RemoveLine(int line) {
  if (line < 0 || line >= static_cast<int>(m_own.size())) return false;
  m_own.erase(m_own.begin() + line);
  return true;
}

std::vector<std::string> RadarSettingForm::Lines() const {
  std::vector<std::string> lines;
  for (const auto& [name, code] : m_own) lines.push_back(name + kLineGap + code);
  return lines;
}

RadarSetting RadarSettingForm::Build() const {
  RadarSetting setting;
  for (bool on : m_switch) setting.vecSwitch.push_back(on ? 1 : 0);
  for (std::size_t i = 0; i < kNumbers; ++i) {
    const auto items = ComboItems(i);
    const int index = m_comboIndex[i];
    setting.vecData.push_back(index >= 0 && index < static_cast<int>(items.size()) ? std::atoi(items[index].c_str())
                                                                                   : 0);
  }
  // Slots 0 and 1 exclude each other. Radar_PollOnce plays its sound only when slot 1 is set,
  // which is m_nSound == 1, the default.
  setting.vecOtherSet = {m_nSound == 0 ? 1 : 0, m_nSound == 1 ? 1 : 0, m_bPopList ? 1 : 0, m_bOncePerContract ? 1 : 0};
  setting.vecMonitorRange.assign(RadarSetting::kRangeCount, 0);
  if (m_nRange >= 0 && m_nRange < static_cast<int>(RadarSetting::kRangeCount)) setting.vecMonitorRange[m_nRange] = 1;
  if (m_nMarker >= 0 && m_nMarker < static_cast<int>(m_markers.size())) setting.strMarker = m_markers[m_nMarker];
  setting.vecSelfBreed = m_own;
  return setting;
}

void RadarSettingForm::Confirm() {
  const RadarSetting setting = Build();
  // WarnRadarClass::Radar_SetSetting also switches the radar on, so confirming the form starts
  // polling if it was off.
  if (setting.HasValidSizes()) m_engine.Radar_SetSetting(setting);
}
