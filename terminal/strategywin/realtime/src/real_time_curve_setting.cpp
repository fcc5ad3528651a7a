/*
 * Loads the curve window's shipped settings from one JSON file into a shared record and tells the
 * user when that fails. Init sets the path, loads and keeps the outcome, so that the first Reload
 * returns it without reading again; later ones read the file.
 */
#include "realtime/real_time_curve_setting.h"

#include <json/value.h>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "ui/prompt.h"

RealTimeCurveSetting& RealTimeCurveSetting::GetInstance() {
  static RealTimeCurveSetting instance = [] {
    // No reporter is set yet, so a failure of this first load goes to the message box.
    RealTimeCurveSetting setting;
    setting.Init();
    return setting;
  }();
  return instance;
}

void RealTimeCurveSetting::Init() {
  m_path = File_GetInstallDir() + "config/GenDanMode.json";
  m_freshOk = LoadOrReport();
  m_fresh = true;
}

bool RealTimeCurveSetting::Reload() {
  if (m_fresh) {
    m_fresh = false;
    return m_freshOk;
  }
  return LoadOrReport();
}

bool RealTimeCurveSetting::Load() {
  Json::Value root;
  if (m_path.empty() || !Json_ReadFile(m_path, root) || !root.isObject()) return false;
  auto integer = [&root](const char* key) {
    const Json::Value& v = root[key];
    return v.isNumeric() ? static_cast<int>(v.asDouble()) : 0;  // the cast truncates toward zero
  };
  auto flag = [&root](const char* key) {
    const Json::Value& v = root[key];
    return v.isBool() ? v.asBool() : (v.isNumeric() && v.asDouble() != 0);
  };
  transparency = integer("transparent");
  // A successful load replaces the initial -1 even when the key is missing: it then becomes 0.
  startMode = integer("start_mode");
  topmost = flag("topmost");
  minAutoOpen = flag("min_auto_open");
  defaultTransparency = integer("default_transparent");
  defaultStartMode = integer("default_start_mode");
  defaultTopmost = flag("default_topmost");
  defaultMinAutoOpen = flag("default_min_auto_open");
  return true;
}

bool RealTimeCurveSetting::LoadOrReport() {
  if (Load()) return true;
  if (m_reporter) {
    m_reporter(kLoadFailed);
  } else {
    Prompt_MessageBox(nullptr, kLoadFailed, "");
  }
  return false;
}
