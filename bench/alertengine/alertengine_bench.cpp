// The alert engine's three loads, each beside a plain loop doing the same work
// in the same iteration.
//
// Latency (`AlertPass`, 10 to 2,000 alerts, the most an engine keeps): every alert contract's cached
// quote changes before each pass; one iteration is one tick-poller pass
// (every quote copied from the cache and queued) and the check thread's
// batch (every quote tested, the published map copied once, every alert
// handed on). Each alert fires on every quote (mode 1, volume at least 0),
// so the last alert handed on ends the pass. Plain: the same quotes copied
// from the same cache and tested by AlertConditions directly into a vector.
// Counters: alerts (handed on a pass), pass_ms and plain_ms, x_of_plain,
// of_2s_pass (pass time over the 2 s the poller waits between passes: under
// 1 means the alerts of a pass are out before the next pass).
//
// Radar (`RadarEvents`, 250 to 4,000 events, a watch list of 300): one poll's
// events through monitor range 1 and three switches. Plain: the same events
// looked up in a set of the watch list and compared with the three words.
// Counters: ns_per_event (flat when the matching is linear), x_of_plain.
//
// Load (`AlertLoad`, 500 to 60,000 alerts in the file): the settings file's
// alerts handed to a fresh engine at once (AddWarnCodes). Plain: the same
// alerts put into a map of at most the engine's bound (the rest counted),
// copied once. Counters: kept,
// publishes (copies of the whole published map: 1 for a load of any size),
// ns_per_alert (flat when the load is linear), x_of_plain.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <unordered_set>

#include "alerts/warn_radar.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Code(int i) { return "c" + std::to_string(100000 + i); }

QuoteRecord MakeQuote(const std::string& code, double time) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::strncpy(q.instrumentCode, code.c_str(), sizeof q.instrumentCode - 1);
  q.tradeTime = time;
  q.close = 3500 + static_cast<int>(time) % 7;
  q.volume = 100 + time;
  q.interest = 5000;
  q.preSettlement = 3490;
  q.upperLimit = 3800;
  q.lowerLimit = 3200;
  return q;
}

WarnCodeSetting Firing(const std::string& code) {
  WarnCodeSetting s;
  s.strCode = code;
  s.strRemark = "合约" + code;
  s.nMode = 1;
  s.strVolume = "0";
  s.strUpPrice1 = "99999";
  s.strFallRate = "50";
  s.strFastRise = "90";
  return s;
}

void AlertPass(benchmark::State& state) {
  const int alerts = static_cast<int>(state.range(0));
  std::map<std::string, QuoteRecord> cache;
  std::int64_t clock = 0;
  std::size_t handed = 0;
  WarnRadarServices s;
  s.clockMs = [&] { return clock; };
  s.cacheTick = [&](const std::string& code) { return cache.at(code); };
  s.subscribe = [](const std::string&) {};
  s.unsubscribe = [](const std::string&) {};
  s.addAlert = [&](const FiredAlert&) { ++handed; };
  s.playSound = [] {};
  WarnRadarClass engine(s);
  WarnCodeMap loaded;
  for (int i = 0; i < alerts; ++i) {
    cache[Code(i)] = MakeQuote(Code(i), 1);
    loaded.emplace(Code(i), Firing(Code(i)));
  }
  engine.AddWarnCodes(loaded);
  engine.Warn_PollCacheTicks();  // starts the first pass
  AlertConditions plainConditions;
  std::map<std::string, WarnCodeSetting> plainSettings;
  for (int i = 0; i < alerts; ++i) plainSettings[Code(i)] = Firing(Code(i));
  std::vector<FiredAlert> plainOut;
  double time = 1, passMs = 0, plainMs = 0;
  std::size_t perPass = 0;
  for (auto _ : state) {
    time += 1;
    for (auto& [code, q] : cache) q.tradeTime = time, q.volume += 1;
    clock += 2001;
    const std::size_t before = handed;
    const auto t0 = Clock::now();
    engine.Warn_PollCacheTicks();
    engine.Warn_CheckQueued();
    const auto t1 = Clock::now();
    perPass = handed - before;
    plainOut.clear();
    for (auto& [code, setting] : plainSettings) plainConditions.Test(cache.at(code), setting, plainOut);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(plainOut.data());
    passMs += Ms(t1 - t0);
    plainMs += Ms(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["alerts"] = static_cast<double>(perPass);
  state.counters["pass_ms"] = passMs / n;
  state.counters["plain_ms"] = plainMs / n;
  state.counters["x_of_plain"] = plainMs > 0 ? passMs / plainMs : 0;
  state.counters["of_2s_pass"] = passMs / n / 2000.0;
}
BENCHMARK(AlertPass)->ArgName("alerts")->Arg(10)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void AlertLoad(benchmark::State& state) {
  const int alerts = static_cast<int>(state.range(0));
  WarnCodeMap file;
  for (int i = 0; i < alerts; ++i) file.emplace(Code(i), Firing(Code(i)));
  WarnRadarServices s;
  s.subscribe = [](const std::string&) {};
  s.unsubscribe = [](const std::string&) {};
  double loadMs = 0, plainMs = 0;
  std::size_t kept = 0, publishes = 0;
  for (auto _ : state) {
    WarnRadarClass engine(s);
    const auto t0 = Clock::now();
    kept = file.size() - engine.AddWarnCodes(file);
    const auto t1 = Clock::now();
    WarnCodeMap plain;
    std::size_t over = 0;
    for (const auto& [code, setting] : file) {
      if (plain.count(code) || plain.size() < kMaxWarnCodes) {
        plain[code] = setting;
      } else {
        ++over;
      }
    }
    WarnCodeMap published = plain;
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(published.size() + over);
    publishes = engine.Publishes();
    loadMs += Ms(t1 - t0);
    plainMs += Ms(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["kept"] = static_cast<double>(kept);
  state.counters["publishes"] = static_cast<double>(publishes);
  state.counters["ns_per_alert"] = loadMs * 1e6 / n / alerts;
  state.counters["x_of_plain"] = plainMs > 0 ? loadMs / plainMs : 0;
}
BENCHMARK(AlertLoad)->ArgName("alerts")->Arg(500)->Arg(2000)->Arg(12000)->Arg(60000)->Unit(benchmark::kMillisecond);

void RadarEvents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int watchSize = 300;
  RadarSetting setting;
  setting.vecSwitch.assign(15, 0);
  setting.vecSwitch[0] = setting.vecSwitch[6] = setting.vecSwitch[11] = 1;
  setting.vecData = {3, 3, 3, 5, 5};
  setting.vecOtherSet = {0, 1, 1, 1};
  setting.vecMonitorRange = {0, 1, 0, 0};
  std::unordered_set<std::string> watch;
  for (int i = 0; i < watchSize; ++i) watch.insert(Code(i * 2));
  const char* texts[] = {"创今日新高3520", "涨幅达到3%", "封涨停板", "大买挂单"};
  std::vector<RadarEventRecord> events;
  for (int i = 0; i < count; ++i) events.push_back({"1", Code(i % 1200), "上海商品", texts[i % 4]});
  const RadarMatcher::NameOf name = [](const std::string&) { return std::string(); };
  std::vector<FiredAlert> out;
  double matchMs = 0, plainMs = 0;
  std::size_t plainTaken = 0;
  for (auto _ : state) {
    RadarMatcher matcher;  // a fresh run: every contract may raise once
    out.clear();
    bool sound = false;
    const auto t0 = Clock::now();
    matcher.Match(events, setting, watch, name, out, sound);
    const auto t1 = Clock::now();
    plainTaken = 0;
    for (const RadarEventRecord& e : events)
      if (watch.count(e.strCode) &&
          (e.strText.starts_with("创今日新高") || e.strText == "涨幅达到3%" || e.strText.starts_with("封涨停板")))
        ++plainTaken;
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(plainTaken);
    matchMs += Ms(t1 - t0);
    plainMs += Ms(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["raised"] = static_cast<double>(out.size());
  state.counters["ns_per_event"] = matchMs * 1e6 / n / count;
  state.counters["plain_ns_per_event"] = plainMs * 1e6 / n / count;
  state.counters["x_of_plain"] = plainMs > 0 ? matchMs / plainMs : 0;
}
BENCHMARK(RadarEvents)->ArgName("events")->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
