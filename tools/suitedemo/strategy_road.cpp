// The strategy road of the demo: run the shipped trading probe over the
// shipped sample bars with the test host and print its trades.
#include "strategy_road.h"

#include <fcntl.h>
#include <json/json.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "platform/installdir.h"
#include "platform/process.h"

void RunStrategyRoad() {
  const std::string dir = plat::ProgramDir();
  const std::string module = "system/formula/sample/probe_trade.so";
  const std::string bars = "system/formula/sample/updown.csv";
  std::printf("strategy road: %s over %s (history run)\n", module.c_str(), bars.c_str());
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    std::printf("  cannot start the test host\n");
    return;
  }
  plat::ProcessOptions options;
  options.stdoutFd = fds[1];
  const auto started = plat::StartProcess(dir + "/formularun",
                                          {dir + "/" + module, dir + "/" + bars, "--mode", "his", "--code", "rb2405"},
                                          options);
  close(fds[1]);
  std::string output;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  const int status = started.ok() ? plat::WaitProcess(started.pid).value_or(-1) : -1;
  if (status != 0) {
    std::printf("  the test host failed (status %d)\n", status);
    return;
  }
  std::istringstream lines(output);
  Json::CharReaderBuilder reader;
  for (std::string line; std::getline(lines, line);) {
    Json::Value v;
    std::istringstream in(line);
    if (!Json::parseFromStream(reader, in, &v, nullptr)) continue;
    const std::string event = v["event"].asString();
    if (event == "trade") {
      std::printf("  trade %s %-10s %d lot(s) %s @ %.2f\n", v["time"].asString().c_str(),
                  v["action"].asString().c_str(), v["vol"].asInt(), v["code"].asString().c_str(),
                  v["price"].asDouble());
    } else if (event == "summary") {
      std::printf("  %d bars, %d trades, position long %d short %d\n", v["bars"].asInt(), v["trades"].asInt(),
                  v["long"].asInt(), v["short"].asInt());
    }
  }
}
