// templatepack: makes one strategy template package of the shipped template
// folder from a formula script and its built module. The package holds
// "<name>.qrx" (the script's container) and "<name>.so" (the module).
//   templatepack <package.cz> <script.txt> <module.so> <name>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "documents/strategy_container.h"
#include "foundation/zipdir.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: templatepack <package.cz> <script.txt> <module.so> <name>\n");
    return 2;
  }
  const fs::path package = argv[1], script = argv[2], module = argv[3];
  const std::string name = argv[4];
  std::ifstream in(script, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in || text.str().empty()) {
    std::fprintf(stderr, "templatepack: cannot read %s\n", script.c_str());
    return 1;
  }
  const fs::path staging = package.string() + ".staging";
  std::error_code ec;
  fs::remove_all(staging, ec);
  fs::create_directories(staging, ec);
  int rc = 0;
  if (StrategyContainer::Write((staging / (name + ".qrx")).string(), text.str(), "") != 0 ||
      !fs::copy_file(module, staging / (name + ".so"), fs::copy_options::overwrite_existing, ec)) {
    std::fprintf(stderr, "templatepack: cannot stage %s\n", name.c_str());
    rc = 1;
  } else {
    fs::remove(package, ec);
    if (!File_ZipDir(staging.string(), package.string())) {
      std::fprintf(stderr, "templatepack: cannot write %s\n", package.c_str());
      rc = 1;
    }
  }
  fs::remove_all(staging, ec);
  return rc;
}
