// quotepub: publish the ticks of a tick file as quote texts on the MQTT quote
// topics, at a chosen speed.
//
//   quotepub [--host H] [--port P] [--speed S] [--max-pause SEC] [--qos 0|1]
//            [--retain] [--loop] TICKS.csv
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/timezone.h"
#include "quotepub/quote_publisher.h"
#include "quotepub/tick_csv.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

int Usage() {
  std::fputs(
      "usage: quotepub [--host H] [--port P] [--speed S] [--max-pause SEC] [--qos 0|1]\n"
      "                [--retain] [--loop] TICKS.csv\n"
      "  publishes each tick as a quote text on the topic of its instrument code;\n"
      "  --speed 1 is real time, 10 ten times faster, 0 without pauses (default 1);\n"
      "  --max-pause caps the wait between two ticks (default 5 s); --loop repeats.\n",
      stderr);
  return 2;
}

bool ParseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text;
}

}  // namespace

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  std::string host = "127.0.0.1", file;
  int port = 1883, qos = 0;
  bool retain = false, loop = false;
  quotepub::QuotePublisher::ReplayOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    double v = 0;
    if (arg == "--host" && hasValue) {
      host = argv[++i];
    } else if (arg == "--port" && hasValue && ParseNumber(argv[++i], v) && v > 0 && v < 65536) {
      port = static_cast<int>(v);
    } else if (arg == "--speed" && hasValue && ParseNumber(argv[++i], v)) {
      options.speed = v;
    } else if (arg == "--max-pause" && hasValue && ParseNumber(argv[++i], v) && v >= 0) {
      options.maxPauseSeconds = v;
    } else if (arg == "--qos" && hasValue && ParseNumber(argv[++i], v) && (v == 0 || v == 1)) {
      qos = static_cast<int>(v);
    } else if (arg == "--retain") {
      retain = true;
    } else if (arg == "--loop") {
      loop = true;
    } else if (arg == "-h" || arg == "--help") {
      return Usage();
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      file = arg;
    } else {
      std::fprintf(stderr, "quotepub: bad argument \"%s\"\n", arg.c_str());
      return Usage();
    }
  }
  if (file.empty()) return Usage();

  std::vector<QuoteRecord> ticks;
  try {
    ticks = quotepub::ReadTickCsv(file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quotepub: %s\n", e.what());
    return 1;
  }
  std::set<std::string> codes;
  for (const auto& t : ticks) codes.emplace(quotefeed::InstrumentCode(t));

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  quotepub::QuotePublisher publisher;
  publisher.SetQos(qos);
  publisher.SetRetain(retain);
  std::string error;
  if (!publisher.Connect(host, port, &error)) {
    std::fprintf(stderr, "quotepub: %s\n", error.c_str());
    return 1;
  }
  std::printf("quotepub: %zu ticks of %zu contracts to %s:%d at speed %g\n", ticks.size(),
              codes.size(), host.c_str(), port, options.speed);
  std::fflush(stdout);
  size_t total = 0;
  do {
    total += publisher.Replay(ticks, options, &g_stop, [](size_t done, size_t all) {
      std::printf("quotepub: %zu/%zu\n", done, all);
      std::fflush(stdout);
    });
  } while (loop && !g_stop.load() && !ticks.empty());
  publisher.Disconnect();
  std::printf("quotepub: published %zu quotes\n", total);
  return 0;
}
