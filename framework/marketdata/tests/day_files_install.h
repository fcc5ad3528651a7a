// A long history of rb2505's one-minute bars in a throw-away installation, as
// the history service leaves it: one day file a trading day (345 bars: 21:01-
// 23:00 of the evening before, 09:01-10:15, 10:31-11:30, 13:31-15:00), the
// trade-date index and the contract's period file, beside a copy of the
// built installation's "update/" and "config/" (holidays, trading times)
// and rb's fee schedule kept as a run keeps it. A back-test or optimiser run needs no server for it: give the
// programs refusing server addresses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formula/public.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"

namespace mdtest {

inline constexpr std::size_t kBarsPerDay = 345;

// `count` one-minute bars of rb2505 from 1.42e9 on: a price wandering around
// 3,500 in steps of 1, the same series on every call.
inline std::vector<TickValue> WanderingBars(std::size_t count) {
  std::vector<TickValue> bars(count);
  long price = 3500;
  unsigned seed = 2024;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const long open = price;
    price += static_cast<long>((seed >> 16) % 9) - 4 - (price - 3500) / 400;
    TickValue& b = bars[i];
    std::strncpy(b.instrumentCode, "rb2505", sizeof b.instrumentCode - 1);
    b.tradeTime = 1.42e9 + 60.0 * static_cast<double>(i);
    b.open = static_cast<double>(open);
    b.close = static_cast<double>(price);
    b.high = static_cast<double>(std::max(open, price) + 1);
    b.low = static_cast<double>(std::min(open, price) - 1);
    b.volume = 10;
  }
  return bars;
}

struct DayFileHistory {
  std::vector<TickValue> bars;     // as written, oldest first, with their times
  std::vector<std::string> files;  // the day files, relative to the installation, oldest first
  std::string from, to;            // the first and last trading day, YYYYMMDD
  std::string error;               // why the history could not be written; "" when it was
};

namespace detail {

inline std::string DayText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &tm);
  return text;
}

// Midnight of `back` days before 2025-03-07, local time.
inline std::time_t DaysBack(int back) {
  std::tm tm{};
  tm.tm_year = 2025 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 7 - back;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace detail

// The trading days that end on 2025-03-07 (weekdays the installation's
// holiday list leaves), as many as `series` fills with kBarsPerDay bars each
// (its prices; the times are set here). The process's time zone must be the
// exchange's.
inline DayFileHistory WriteDayFileHistory(const suitetest::TempInstallDir& install, const std::vector<TickValue>& series) {
  namespace fs = std::filesystem;
  DayFileHistory history;
  const std::size_t days = series.size() / kBarsPerDay;
  const std::string suite = suitetest::BuiltSuiteDir();
  std::error_code ec;
  std::string why;
  for (const char* folder : {"update", "config"})
    if (why.empty()) why = plat::CopyFolderInUse(suite + "/" + folder, install / folder, true);
  if (!why.empty() || days == 0) {
    history.error = days == 0 ? "no whole day of bars" : "cannot copy the built installation: " + why;
    return history;
  }
  // rb's fee schedule as the sample business server gives it, kept where a
  // run keeps the schedule it fetched: the runs here reach no server, and the
  // built installation's config/ holds a kept schedule only when a program
  // run there fetched one (what it holds is whatever ran there last).
  fs::create_directories(install / "config/fee", ec);
  fs::copy_file(suite + "/serverdata/md/fee/rb.json", install / "config/fee/rb.json",
                fs::copy_options::overwrite_existing, ec);
  if (ec) {
    history.error = "cannot copy the sample fee schedule of rb: " + ec.message();
    return history;
  }
  std::set<std::time_t> holidays;
  const std::string text = install.read("update/holiday.json");
  for (std::size_t at = text.find("\"utime\""); at != std::string::npos; at = text.find("\"utime\"", at + 1))
    holidays.insert(static_cast<std::time_t>(std::atoll(text.c_str() + text.find(':', at) + 1)));
  // days[0] only gives the first trading day its evening before.
  std::vector<std::time_t> dayStarts;
  for (int back = 0; dayStarts.size() < days + 1; ++back) {
    const std::time_t t = detail::DaysBack(back);
    std::tm tm{};
    localtime_r(&t, &tm);
    if (tm.tm_wday == 0 || tm.tm_wday == 6 || holidays.count(t) != 0) continue;
    dayStarts.insert(dayStarts.begin(), t);
  }
  std::string index = R"({"dataCode":[)", indexDates;
  for (std::size_t k = 0; k < days; ++k) {
    const std::time_t day = dayStarts[k + 1], evening = dayStarts[k];
    std::vector<double> times;
    for (int m = 1; m <= 120; ++m) times.push_back(static_cast<double>(evening + 21 * 3600 + 60 * m));
    for (int m = 1; m <= 75; ++m) times.push_back(static_cast<double>(day + 9 * 3600 + 60 * m));
    for (int m = 1; m <= 60; ++m) times.push_back(static_cast<double>(day + 10 * 3600 + 30 * 60 + 60 * m));
    for (int m = 1; m <= 90; ++m) times.push_back(static_cast<double>(day + 13 * 3600 + 30 * 60 + 60 * m));
    std::string bytes;
    for (std::size_t i = 0; i < kBarsPerDay; ++i) {
      TickValue bar = series[k * kBarsPerDay + i];
      bar.tradeTime = times[i];
      bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
      history.bars.push_back(bar);
    }
    const std::string date = detail::DayText(day);
    history.files.push_back("hisdata/f/rb2505-f-" + date + ".dat");
    install.write(history.files.back(), bytes);
    index += std::string(k ? "," : "") + "\"rb2505\"";
    indexDates += std::string(k ? "," : "") + "\"" + date + "\"";
  }
  install.write("hisdata/index/rb2505.json", index + R"(],"dataTime":[)" + indexDates + "]}");
  install.write("update/code/rb2505.json",
                R"({"alldata":[{"data":[{"endtime":1747238400,"hy":"rb2505","starttime":)" +
                    std::to_string(dayStarts.front()) + R"(}],"prefix":"rb2505"}]})");
  history.from = detail::DayText(dayStarts[1]);
  history.to = detail::DayText(dayStarts.back());
  return history;
}

}  // namespace mdtest
