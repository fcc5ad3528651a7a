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

#include "foundation/indicators.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "scorecard/backtestargs.h"
#include "strategyhost/host.h"

namespace fs = std::filesystem;

namespace {
// scriptc's exit status for misuse (an option or class name it refuses).
constexpr int kScriptcMisuse = 2;
// The program's stop flag, when it has one (WatchStop).
const std::atomic<int>* g_stop = nullptr;
bool StopAsked() { return g_stop != nullptr && g_stop->load() != 0; }
// The first line of a text that is no usage text, without its end of line.
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.rfind("Usage", 0) == 0 || line.empty()) return "no usable class name";
  return line;
}
}  // namespace

RunModules::~RunModules() { Close(); }

void RunModules::Close() {
  for (const std::string& name : m_registered) Pm_RegisterRunModule(name, "");
  m_registered.clear();
  if (!m_private.empty()) {
    std::error_code ec;
    fs::remove_all(m_private, ec);
    m_private.clear();
  }
}

void RunModules::UseInstallation(const std::string& dir) {
  const std::string folder = fs::absolute(dir).lexically_normal().string();
  plat::SetProgramDirOverride(folder);
  // ProgramDir's form: no trailing separator.
  Pm_SetModuleAppFolder(plat::ProgramDir());
}

void RunModules::WatchStop(const std::atomic<int>& signal) { g_stop = &signal; }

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

namespace {
// The code point of the UTF-8 sequence at `at` and its length (0 for bytes
// that are no sequence).
std::size_t Utf8At(const std::string& s, std::size_t at, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[at]);
  const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || at + n > s.size()) return 0;
  cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[at + k]);
    if ((c >> 6) != 0x2) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  return n;
}
// A code point beyond ASCII that a name may hold: not a space, a mark of
// punctuation or a symbol of the blocks scripts' file names meet (Latin-1
// signs, general punctuation, CJK symbols, full-width ASCII signs).
bool NameLetter(char32_t c) {
  if (c < 0xC0 || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0xFF00 && c <= 0xFF0F) return false;
  if ((c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65)) return false;
  return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}
}  // namespace

std::string RunModules::ScriptClassName(const std::string& stem) {
  std::string name;
  for (std::size_t at = 0; at < stem.size();) {
    char32_t cp = 0;
    const std::size_t n = Utf8At(stem, at, cp);
    if (n == 0) {
      name += '_';
      ++at;
      continue;
    }
    const bool ascii = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '_';
    name += ascii || (n > 1 && NameLetter(cp)) ? stem.substr(at, n) : std::string("_");
    at += n;
  }
  if (name.find_first_not_of('_') == std::string::npos) return "Strategy";
  if (name[0] >= '0' && name[0] <= '9') name = "S_" + name;
  // The compiler takes names of at most 64 bytes; a cut never splits a character.
  while (name.size() > 64) {
    std::size_t last = name.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(name[last]) & 0xC0) == 0x80) --last;
    name.resize(last);
  }
  return name;
}

bool RunModules::LoadCatalogue(const std::string& user) {
  std::vector<IndicatorEntry> catalogue;
  return File_GetAllIndicators(catalogue, user);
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
    // A stem the compiler takes no class name of ("ma-cross") is built
    // under one made from it; the strategy keeps the stem as its name.
    std::string cls = ScriptClassName(display);
    auto run = plat::RunProgramCaptured((self / "scriptc").string(),
                                        {module, "--class", cls, "--out", out.string(), "--build"}, g_stop);
    if (run.status == kScriptcMisuse && cls != "Strategy" && !StopAsked()) {
      // A made name the compiler still refuses (one its generated code uses).
      cls = "Strategy";
      run = plat::RunProgramCaptured((self / "scriptc").string(),
                                     {module, "--class", cls, "--out", out.string(), "--build"}, g_stop);
    }
    // The compiler ended its build on the stop: its messages say no more.
    if (StopAsked()) return strategy + ": stopped while it was built";
    if (run.status == kScriptcMisuse) {
      // The compiler's own usage text means nothing to the user of this command.
      return strategy + ": the compiler refused to build it (" + FirstLine(run.err) + ")";
    }
    if (run.status != 0) {
      std::fputs(run.out.c_str(), stderr);
      std::fputs(run.err.c_str(), stderr);
      return strategy + ": the script does not build";
    }
    module = (out / (cls + ".so")).string();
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
