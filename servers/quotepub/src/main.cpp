// quotepub: publish the ticks of a tick file as quote texts on the MQTT quote
// topics, at a chosen speed.
//
//   quotepub [--host H] [--port P] [--speed S] [--max-pause SEC] [--qos 0|1]
//            [--retain] [--loop] TICKS.csv        (--help for the options)
//
// Exit status: 0 published (or stopped by SIGINT/SIGTERM); 1 the tick file
// cannot be read (the error reads "FILE:LINE: message"), the broker cannot
// be reached, or quotes could not be published because the connection to the
// broker was lost on the way (the replay goes on, and the client reconnects);
// 2 misuse.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/cli.h"
#include "platform/timezone.h"
#include "quotepub/quote_publisher.h"
#include "marketdata/tick_csv.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

}  // namespace

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  CLI::App app{"Publishes each tick of a tick file as a quote text on the MQTT topic of its\n"
               "instrument code, at a chosen speed.",
               "quotepub"};
  plat::SetUpCommandLine(app);
  std::string host = "127.0.0.1", file;
  int port = 1883, qos = 0;
  bool retain = false, loop = false;
  quotepub::QuotePublisher::ReplayOptions options;
  app.add_option("ticks", file, "tick file (CSV)")->required()->type_name("TICKS.csv");
  app.add_option("--host", host, "MQTT broker host")->type_name("HOST");
  app.add_option("--port", port, "MQTT broker port")->check(plat::WholeNumber(1, 65535))->type_name("PORT");
  app.add_option("--speed", options.speed, "1 real time, 10 ten times faster, 0 without pauses")
      ->check(plat::Number(0))
      ->type_name("S");
  app.add_option("--max-pause", options.maxPauseSeconds, "longest wait between two ticks (seconds)")
      ->check(plat::Number(0))
      ->type_name("SEC");
  app.add_option("--qos", qos, "MQTT quality of service")->check(plat::WholeNumber(0, 1))->type_name("0|1");
  app.add_flag("--retain", retain, "publish retained messages");
  app.add_flag("--loop", loop, "start again at the end of the file, the times moved on by whole weeks");
  app.footer("Exit status: 0 published (or stopped by SIGINT/SIGTERM); 1 the tick file cannot be\n"
             "read, the broker cannot be reached, or quotes were lost when the connection to the broker\n"
             "went away on the way; 2 misuse.");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;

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
  uint64_t lostSoFar = 0;
  // Each pass of a loop moves the ticks on by whole weeks: the times never go
  // back; every other pass mirrors the prices: each starts where the one before ended.
  const double shift = quotepub::QuotePublisher::LoopShiftSeconds(ticks);
  const auto mirrors = quotepub::QuotePublisher::LoopPriceMirrors(ticks);
  int pass = 0;
  do {
    options.priceMirror = pass++ % 2 != 0 ? mirrors : decltype(mirrors){};
    total += publisher.Replay(ticks, options, &g_stop, [&](size_t done, size_t all) {
      std::printf("quotepub: %zu/%zu\n", done, all);
      std::fflush(stdout);
      // Said as it happens: a long replay or a loop may run for hours.
      if (const uint64_t lost = publisher.failed(); lost > lostSoFar) {
        std::fprintf(stderr, "quotepub: %ju quotes not published so far: no connection to the broker %s:%d\n",
                     static_cast<std::uintmax_t>(lost), host.c_str(), port);
        lostSoFar = lost;
      }
    });
    options.timeShift += shift;
  } while (loop && !g_stop.load() && !ticks.empty());
  publisher.Disconnect();
  std::printf("quotepub: published %zu quotes\n", total);
  if (const uint64_t lost = publisher.failed()) {
    std::fprintf(stderr, "quotepub: %ju quotes were not published: the connection to the broker %s:%d was lost\n",
                 static_cast<std::uintmax_t>(lost), host.c_str(), port);
    return 1;
  }
  return 0;
}
