// Test helper: writes its arguments, one per line, to "argdump.txt" in the
// folder of its own program file, then exits with the status given by the
// environment variable ARGDUMP_EXIT (0 by default).
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string dir = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(".");
  dir = dir.substr(0, dir.rfind('/'));
  {
    std::ofstream out(dir + "/argdump.tmp", std::ios::binary);
    out << argc - 1 << '\n';
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  }
  std::rename((dir + "/argdump.tmp").c_str(), (dir + "/argdump.txt").c_str());
  const char* code = std::getenv("ARGDUMP_EXIT");
  return code ? std::atoi(code) : 0;
}
