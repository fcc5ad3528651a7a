#include "settings/alert_engine.h"

bool WarnCodes_Put(WarnCodeMap& map, const std::string& code, const WarnCodeSetting& setting) {
  if (const auto it = map.find(code); it != map.end()) {
    it->second = setting;
    return true;
  }
  if (map.size() >= kMaxWarnCodes) return false;
  map.emplace(code, setting);
  return true;
}

bool KeptAlertSettings::AddWarnCode(const std::string& code, const WarnCodeSetting& setting) {
  std::lock_guard guard(m_lock);
  return WarnCodes_Put(m_mapWarn, code, setting);
}

std::size_t KeptAlertSettings::AddWarnCodes(const WarnCodeMap& alerts) {
  std::lock_guard guard(m_lock);
  std::size_t refused = 0;
  for (const auto& [code, setting] : alerts) {
    if (!WarnCodes_Put(m_mapWarn, code, setting)) ++refused;
  }
  return refused;
}

void KeptAlertSettings::DelWarnCode(const std::string& code) {
  std::lock_guard guard(m_lock);
  m_mapWarn.erase(code);
}

void KeptAlertSettings::CopyWarnCodes(WarnCodeMap& out) {
  std::lock_guard guard(m_lock);
  out = m_mapWarn;
}

void KeptAlertSettings::Radar_SetSetting(const RadarSetting& setting) {
  std::lock_guard guard(m_lock);
  m_radar = setting;
  m_bRadarEnabled = true;
}

void KeptAlertSettings::Radar_GetSetting(RadarSetting& out) {
  std::lock_guard guard(m_lock);
  out = m_radar;
}

bool KeptAlertSettings::IsRadarEnabled() {
  std::lock_guard guard(m_lock);
  return m_bRadarEnabled;
}

void KeptAlertSettings::SetRadarEnabled(bool on) {
  std::lock_guard guard(m_lock);
  m_bRadarEnabled = on;
}

namespace {
std::unique_ptr<AlertEngine>& EngineSlot() {
  static std::unique_ptr<AlertEngine> engine = std::make_unique<KeptAlertSettings>();
  return engine;
}
}  // namespace

AlertEngine& AlertEngine_Instance() { return *EngineSlot(); }

std::unique_ptr<AlertEngine> AlertEngine_Install(std::unique_ptr<AlertEngine> engine) {
  if (!engine) engine = std::make_unique<KeptAlertSettings>();
  std::swap(EngineSlot(), engine);
  return engine;
}
