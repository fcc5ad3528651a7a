// brokerlink-serve: the trading API library's receive-only socket server as
// a program. It loads the library, calls CreatServer and prints what the
// clients send until SIGTERM or SIGINT.
//   brokerlink-serve [--addr 127.0.0.1] --port P
// Exit status: 0 stopped by a signal; 1 the server could not be set up (the
// library names the address, the port and the reason); 2 usage.
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compose.h"

namespace {

int Usage(const std::string& why) {
  std::fprintf(stderr, "brokerlink-serve: %s\nusage: brokerlink-serve [--addr 127.0.0.1] --port P\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Loopback unless asked: the server takes any client that reaches it.
  std::string address = "127.0.0.1";
  long port = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return Usage("the library's receive-only socket server");
    if (i + 1 >= args.size()) return Usage(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--addr") {
      address = v;
    } else if (a == "--port") {
      char* end = nullptr;
      port = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || port < 0 || port > 65535) return Usage("--port takes 0-65535, not " + v);
    } else {
      return Usage("unknown option " + a);
    }
  }
  if (port < 0) return Usage("--port is needed");

  // The signals go to the waiting main thread; the server's threads inherit the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  if (!brokerlink_serve::StartServer(address, static_cast<unsigned>(port))) return 1;
  std::fprintf(stderr, "brokerlink-serve: listening on %s:%ld\n", address.c_str(), port);
  int caught = 0;
  sigwait(&stopSignals, &caught);
  return 0;
}
