// Reading the test host's bar files.
#include "formula_host/bars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "platform/fileio.h"

namespace formula_host {
namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool ParseNumber(const std::string& text, double& out) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  return end == t.c_str() + t.size() && std::isfinite(out);
}

}  // namespace

bool ParseLocalTime(const std::string& text, double& seconds) {
  const std::string t = Trim(text);
  struct tm tmv {};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  const int n = std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
  if (n != 6 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60)
    return false;
  tmv.tm_year = y - 1900;
  tmv.tm_mon = mo - 1;
  tmv.tm_mday = d;
  tmv.tm_hour = h;
  tmv.tm_min = mi;
  tmv.tm_sec = s;
  tmv.tm_isdst = -1;
  const time_t v = mktime(&tmv);
  if (v == static_cast<time_t>(-1)) return false;
  seconds = static_cast<double>(v);
  return true;
}

std::string FormatLocalTime(double seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm tmv {};
  if (localtime_r(&t, &tmv) == nullptr) return {};
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tmv);
  return buf;
}

bool ParseBars(const std::string& text, std::vector<TickValue>& bars, std::string& error) {
  std::vector<TickValue> out;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::string t = Trim(line);
    if (t.empty()) continue;
    if (out.empty() && t.rfind("time", 0) == 0) continue;
    std::vector<std::string> fields;
    std::stringstream ss(t);
    for (std::string f; std::getline(ss, f, ',');) fields.push_back(f);
    if (fields.size() != 7) {
      error = "line " + std::to_string(lineNo) + ": expected 7 fields, found " + std::to_string(fields.size());
      return false;
    }
    TickValue bar;
    double* targets[] = {&bar.open, &bar.high, &bar.low, &bar.close, &bar.volume, &bar.interest};
    if (!ParseLocalTime(fields[0], bar.tradeTime)) {
      error = "line " + std::to_string(lineNo) + ": bad time \"" + Trim(fields[0]) + "\"";
      return false;
    }
    for (size_t i = 0; i < 6; ++i) {
      if (!ParseNumber(fields[i + 1], *targets[i])) {
        error = "line " + std::to_string(lineNo) + ": bad number \"" + Trim(fields[i + 1]) + "\"";
        return false;
      }
    }
    bar.buyPrice = bar.sellPrice = bar.close;
    out.push_back(bar);
  }
  bars = std::move(out);
  return true;
}

bool ReadBarsFile(const std::string& path, std::vector<TickValue>& bars, std::string& error) {
  const auto text = plat::ReadWholeFile(path);
  if (!text) {
    error = "cannot read " + path;
    return false;
  }
  if (!ParseBars(*text, bars, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

std::vector<TickValue> SplitBar(const TickValue& bar, int ticksPerBar) {
  std::vector<TickValue> ticks;
  const int n = std::max(1, ticksPerBar);
  for (int k = 1; k < n; ++k) {
    TickValue t = bar;
    t.close = bar.open + (bar.close - bar.open) * k / n;
    t.high = std::max(bar.open, t.close);
    t.low = std::min(bar.open, t.close);
    t.volume = bar.volume * k / n;
    t.buyPrice = t.sellPrice = t.close;
    ticks.push_back(t);
  }
  ticks.push_back(bar);
  return ticks;
}

}  // namespace formula_host
