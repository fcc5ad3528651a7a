#include "tickreel/logic/replay_settings.h"

#include <json/value.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "foundation/jsonconfig.h"
#include "foundation/log.h"

std::vector<std::string> Replay_SplitFields(const std::string& line) {
  std::vector<std::string> out(1);
  for (const char c : line) {
    if (c == '/') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

namespace {

long long Integer(const std::string& text) {
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return errno == ERANGE ? 0 : v;
}

// A time field: a decimal number cut to a whole second (NaN and out of range read 0).
std::int64_t Seconds(const std::string& text) {
  const double v = std::strtod(text.c_str(), nullptr);
  if (!(v > -9.2e18 && v < 9.2e18)) return 0;
  return static_cast<std::int64_t>(v);
}

int Int32(const std::string& text) {
  const long long v = Integer(text);
  return v > 2147483647LL ? 2147483647 : v < -2147483647LL ? -2147483647 : static_cast<int>(v);
}

}  // namespace

ReplaySavedSettings Replay_ParseSettings(const std::string& line, std::int64_t now) {
  ReplaySavedSettings s;
  s.line = line;
  const std::vector<std::string> f = Replay_SplitFields(line);
  if (f.size() != 6) return s;
  s.applied = true;
  s.capital = Integer(f[0]);
  const std::int64_t start = Seconds(f[1]);
  const std::int64_t end = Seconds(f[2]);
  if (start > 0 && start <= end && end <= now) {
    s.start = start;
    s.end = end;
  }
  s.cycleCount = Int32(f[3]);
  s.cycleUnit = Int32(f[4]);
  // The saved speed is kept within the track bar's range.
  const int speed = Int32(f[5]);
  s.speed = speed > 100 ? 100 : speed < 0 ? 0 : speed;
  return s;
}

std::optional<std::string> ReplaySettingsFile::ReadLine() const {
  Json::Value root;
  if (!Json_ReadFile(m_path, root)) {
    // A missing file is a first run; one that does not read is said once.
    if (std::FILE* f = std::fopen(m_path.c_str(), "rb")) {
      std::fclose(f);
      Log_Default("CTickreelDlg::LoadReplaySettings", "%s 无法解析，使用默认设置\n", m_path.c_str());
    }
    return std::nullopt;
  }
  if (!root.isObject() || !root["data"].isString()) {
    Log_Default("CTickreelDlg::LoadReplaySettings", "%s 没有 data，使用默认设置\n", m_path.c_str());
    return std::nullopt;
  }
  return root["data"].asString();
}

bool ReplaySettingsFile::WriteLine(const std::string& line) const {
  Json::Value root(Json::objectValue);
  root["data"] = line;
  // A new user's folder is made with the first file.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ec);
  return Json_WriteFile(m_path, root);
}
