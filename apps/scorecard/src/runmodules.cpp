// A command-line run's strategies and their private folder.
#include "scorecard/runmodules.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "scorecard/backtestargs.h"
#include "strategyhost/host.h"

namespace fs = std::filesystem;

RunModules::~RunModules() {
  for (const std::string& name : m_registered) Pm_RegisterRunModule(name, "");
  if (!m_private.empty()) {
    std::error_code ec;
    fs::remove_all(m_private, ec);
  }
}

void RunModules::UseInstallation(const std::string& dir) {
  const std::string folder = fs::absolute(dir).lexically_normal().string();
  plat::SetProgramDirOverride(folder);
  // ProgramDir's form: no trailing separator.
  Pm_SetModuleAppFolder(plat::ProgramDir());
}

std::string RunModules::Open(const std::string& tag) {
  m_tag = tag;
  std::string pattern = (fs::temp_directory_path() / (tag + ".XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return "cannot make a private folder: " + std::string(std::strerror(errno));
  m_private = pattern;
  const fs::path copies = fs::path(m_private) / "copies";
  std::error_code ec;
  fs::create_directories(copies, ec);
  ::chmod(copies.c_str(), 0700);
  Pm_SetModuleCopyFolder(copies.string());
  return {};
}

std::optional<std::string> RunModules::RefusedStrategyFile(const std::string& strategy) {
  if (SourceOf(strategy) == StrategySource::Formula) return std::nullopt;
  return plat::RefusedDataFile(strategy, plat::kMaxDataFileBytes);
}

std::string RunModules::Prepare(const std::string& strategy, std::string& name, std::string& display) {
  const StrategySource source = SourceOf(strategy);
  if (source == StrategySource::Formula) {
    name = display = strategy;
    if (Pm_ModulePathOfName(name).empty()) return std::string(kTextModuleMissing) + " (" + name + ")";
    return {};
  }
  if (auto refused = RefusedStrategyFile(strategy)) return *refused;
  std::error_code ec;
  if (!fs::is_regular_file(strategy, ec)) return strategy + ": no such file";
  display = fs::path(strategy).stem().string();
  std::string module = fs::absolute(strategy).lexically_normal().string();
  if (source == StrategySource::Script) {
    // Built in a folder of its own inside the private folder; the compiler's
    // messages go to standard error as it gives them.
    const fs::path out = fs::path(m_private) / ("build" + std::to_string(m_registered.size()));
    fs::create_directories(out, ec);
    // The compiler beside this program, whatever installation --dir names.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec).parent_path();
    const auto run = plat::RunProgramCaptured((self / "scriptc").string(),
                                              {module, "--class", display, "--out", out.string(), "--build"});
    if (run.status != 0) {
      std::fputs(run.out.c_str(), stderr);
      std::fputs(run.err.c_str(), stderr);
      return strategy + ": the script does not build";
    }
    module = (out / (display + ".so")).string();
    if (!fs::is_regular_file(module, ec)) return strategy + ": the compiler left no module";
  }
  // Listed under a name of this run only, so two files of one stem differ.
  name = display + "@" + m_tag + std::to_string(m_registered.size());
  Pm_RegisterRunModule(name, module);
  m_registered.push_back(name);
  return {};
}

std::string RunModules::ResolveParams(const std::string& name, const std::string& strategy,
                                      const std::vector<std::pair<std::string, std::string>>& params,
                                      std::vector<double>& values) {
  std::vector<Parameter> known;
  std::vector<std::string> lines;
  Pm_GetFormulaInfoByName(name, known, lines);
  values.clear();
  std::string names;
  for (const Parameter& q : known) {
    values.push_back(q.par);
    names += (names.empty() ? "" : ", ") + std::string(q.name);
  }
  for (const auto& [key, text] : params) {
    auto it = std::find_if(known.begin(), known.end(), [&](const Parameter& q) { return key == q.name; });
    if (it == known.end())
      return "--param " + key + "=" + text + ": " + strategy + " has no parameter " + key +
             (names.empty() ? std::string(" (it has none)") : " (it has " + names + ")");
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v)) return "--param " + key + "=" + text + ": not a number";
    values[static_cast<std::size_t>(it - known.begin())] = v;
  }
  return {};
}
