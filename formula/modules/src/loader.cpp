// Loading formula modules: private copies, export resolution, layout and version checks.
#include "formula/loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <random>

#include "platform/fileio.h"
#include "platform/library.h"

namespace formula {
namespace {

// Reads errno, so it must be called right after the call that failed, before anything else can
// overwrite the value.
std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// A folder that is ours alone: a real folder (no link), owned by us, 0700.
bool EnsurePrivateFolder(const std::string& dir, std::string& error) {
  // EEXIST is no failure: the folder may stem from an earlier run, and the checks below decide
  // whether it can be used.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = ErrnoText("cannot create " + dir);
    return false;
  }
  struct stat st {};
  // lstat reports a symbolic link as itself, so a link to a folder fails the S_ISDIR test below
  // instead of being followed.
  if (lstat(dir.c_str(), &st) != 0) {
    error = ErrnoText("cannot inspect " + dir);
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    error = dir + " is not a folder of this user";
    return false;
  }
  // Mask 077 picks the rights of group and others: 0755 leaves 055 and is tightened to 0700, while
  // 0700 leaves 0 and skips the chmod. The owner test comes first because chmod needs ownership.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
    error = ErrnoText("cannot restrict " + dir);
    return false;
  }
  return true;
}

// Turns a path into a plain file name part: the folder and a final ".so" go, and each character
// other than a letter, digit, '_' or '-' becomes '_'. "/x/my ma.so" gives "my_ma"; a name with
// nothing left gives "module". The cut at 64 characters leaves room for the salt and suffix that
// MakePrivateCopy adds.
std::string BaseStem(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const auto dot = name.rfind(".so");
  if (dot != std::string::npos && dot + 3 == name.size()) name.resize(dot);
  std::string safe;
  for (char c : name) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
  return safe.empty() ? "module" : safe.substr(0, 64);
}

// Copy `src` to a new file with a random name in `dir`; returns its path.
std::string MakePrivateCopy(const std::string& src, const std::string& dir, std::string& error) {
  // mkstemps fills six characters; a random prefix makes the name unguessable.
  std::random_device rd;
  // Two 32-bit values as eight hex digits each, plus the terminating zero: 17 characters.
  char salt[17];
  std::snprintf(salt, sizeof salt, "%08x%08x", rd(), rd());
  std::string templ = dir + "/" + BaseStem(src) + "-" + salt + "XXXXXX.so";
  // mkstemps writes the chosen characters into its argument, so it gets a writable,
  // zero-terminated buffer. Its 3 is the length of ".so", which must stay behind the six X
  // characters.
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  const int out = mkstemps(name.data(), 3);
  if (out < 0) {
    error = ErrnoText("cannot create a private module copy in " + dir);
    return {};
  }
  const std::string copyPath(name.data());
  // Only a regular file is copied: a FIFO would block the open, a device never end.
  std::string why;
  plat::FileDescriptor source = plat::OpenDataFile(src, plat::kMaxDataFileBytes, why);
  const int in = source.get();
  // From here on errors only clear ok, so that every path reaches the close and the unlink below.
  bool ok = in >= 0;
  if (!ok) error = why;
  char buf[1 << 16];
  while (ok) {
    const ssize_t n = read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText("cannot read " + src);
      ok = false;
      break;
    }
    // write may take fewer bytes than asked: with n = 65536 and a first write of 40000, the next
    // round sends the remaining 25536 from buf + 40000.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        error = ErrnoText("cannot write " + copyPath);
        ok = false;
        break;
      }
      done += w;
    }
  }
  // close can report a write error that came late, so it counts as a failed copy. It runs in every
  // case, but an earlier error text is kept.
  if (close(out) != 0 && ok) {
    error = ErrnoText("cannot write " + copyPath);
    ok = false;
  }
  // A partial copy is never left behind or handed to the caller.
  if (!ok) {
    unlink(copyPath.c_str());
    return {};
  }
  return copyPath;
}

// Looks up one export and stores it in out. A missing optional export still returns true and
// leaves out null, so callers must test the pointer before calling it; a missing required one sets
// error and returns false. The hook runs only for exports that were found.
template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& out, bool required, std::string& error) {
  out = reinterpret_cast<Fn>(dlsym(handle, name));
  if (out != nullptr) plat::RunLoadHooks(plat::LoadFunction::kLookUp);
  if (out == nullptr && required) {
    error = std::string("module lacks the export ") + name;
    return false;
  }
  return true;
}

// Always 16 hex digits, with leading zeros, so two marks can be compared by eye: 255 gives
// "00000000000000ff".
std::string MarkText(uint64_t mark) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mark));
  return text;
}

}  // namespace

// Picks the folder for private copies and creates it if needed; an empty result means failure,
// with error set. XDG_RUNTIME_DIR is used only if it is an absolute path to a real folder of this
// user. Otherwise an absolute TMPDIR, or else /tmp, serves as the base.
std::string PrivateCopyFolder(std::string& error) {
  std::string base;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    base = runtime;
    struct stat st {};
    if (lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) base.clear();
  }
  std::string dir;
  if (!base.empty()) {
    dir = base + "/fsuite-modules";
  } else {
    const char* tmp = std::getenv("TMPDIR");
    base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    // The fallback base may be shared between users, so the user id keeps their folders apart:
    // user 1000 gets "/tmp/fsuite-modules-1000".
    dir = base + "/fsuite-modules-" + std::to_string(geteuid());
  }
  if (!EnsurePrivateFolder(dir, error)) return {};
  return dir;
}

std::unique_ptr<FormulaModule> FormulaModule::Load(const std::string& path, const Options& options,
                                                   std::string& error) {
  LoadFailure failure = LoadFailure::kNone;
  return Load(path, options, error, failure);
}

std::unique_ptr<FormulaModule> FormulaModule::Load(const std::string& path, const Options& options,
                                                   std::string& error, LoadFailure& failure) {
  // Set up front so that the early returns below need not set it; only the layout checks and the
  // final success change it.
  failure = LoadFailure::kNotLoaded;
  // A module is a regular file: anything else is refused before it is opened.
  if (auto refused = plat::RefusedDataFile(path)) {
    error = std::move(*refused);
    return nullptr;
  }
  // The module object owns the handle as soon as dlopen returns, so each later return of nullptr
  // also closes the library through the destructor.
  std::unique_ptr<FormulaModule> module(new FormulaModule());
  module->m_path = path;
  std::string loadPath = path;
  if (options.privateCopy) {
    std::string dir = options.copyFolder;
    if (dir.empty()) {
      dir = PrivateCopyFolder(error);
      if (dir.empty()) return nullptr;
    } else if (!EnsurePrivateFolder(dir, error)) {
      return nullptr;
    }
    loadPath = MakePrivateCopy(path, dir, error);
    if (loadPath.empty()) return nullptr;
  }
  // Drops any older loader message, so that the text read after a failed dlopen belongs to that
  // call.
  dlerror();
  // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a calculation.
  // RTLD_LOCAL keeps the module's symbols away from libraries loaded later, which matters because
  // modules export the same names.
  module->m_handle = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  // Done before the handle is tested, so the copy also disappears when loading failed.
  if (options.privateCopy) unlink(loadPath.c_str());  // mapped now; nothing left behind
  if (module->m_handle == nullptr) {
    const char* said = dlerror();
    std::string why = said != nullptr ? said : "unknown error";
    // The loader names the file it opened first: said once here, and never
    // as the private copy, which the user did not give and which is gone now.
    if (why.rfind(loadPath + ": ", 0) == 0) why.erase(0, loadPath.size() + 2);
    // The search resumes behind the inserted path, so text just put in is not searched again.
    if (loadPath != path)
      for (size_t at = why.find(loadPath); at != std::string::npos; at = why.find(loadPath, at + path.size()))
        why.replace(at, loadPath.size(), path);
    error = "cannot load " + path + ": " + why;
    return nullptr;
  }
  // The module's start-up code has run: what the program hooks on loads runs now.
  plat::RunLoadHooks(plat::LoadFunction::kOpen);
  ModuleExports& e = module->m_exports;
  void* h = module->m_handle;
  // The chain stops at the first missing required export, and that one is named in error.
  // HasFutureData is optional and stays null when absent.
  if (!Resolve(h, "CreateFormula", e.CreateFormula, true, error) ||
      !Resolve(h, "DeleteFormula", e.DeleteFormula, true, error) ||
      !Resolve(h, "BindData", e.BindData, true, error) ||
      !Resolve(h, "HasFutureData", e.HasFutureData, false, error) ||
      !Resolve(h, "Execute", e.Execute, true, error) || !Resolve(h, "UnBindData", e.UnBindData, true, error) ||
      !Resolve(h, "FormulaClear", e.FormulaClear, true, error) ||
      !Resolve(h, "SetFormlaVar", e.SetFormlaVar, true, error)) {
    error = path + ": " + error;
    return nullptr;
  }
  // The objects the host and the module share must be laid out alike: a
  // module of another layout is refused before anything of it runs.
  FormulaLayoutMarkFn mark = nullptr;
  // The result can be ignored because an optional lookup always returns true; the null test below
  // tells whether the mark exists.
  Resolve(h, "FormulaLayoutMark", mark, false, error);
  if (mark == nullptr) {
    failure = LoadFailure::kOtherLayout;
    error = path + ": the module was built before formula modules carried a layout mark, so it cannot be run; rebuild it";
    return nullptr;
  }
  // The marks must be equal in every bit: a module built with kFormulaLayoutMark ^ 1 is refused
  // although only the lowest bit differs.
  if (const uint64_t its = mark(); its != kFormulaLayoutMark) {
    failure = LoadFailure::kOtherLayout;
    error = path + ": the module was built for another layout of the formula run-time (mark " + MarkText(its) +
            ", this program's " + MarkText(kFormulaLayoutMark) + "), so it cannot be run; rebuild it";
    return nullptr;
  }
  failure = LoadFailure::kNone;
  return module;
}

FormulaModule::~FormulaModule() {
  if (m_handle != nullptr) dlclose(m_handle);
}

FormulaBase* FormulaModule::Create(SysFunction* sys, std::string& error) {
  CreateFailure failure = CreateFailure::kNone;
  std::string engine;
  return Create(sys, error, failure, engine);
}

// The caller owns the returned formula and must give it back through Destroy of the same module.
// engine is filled only for kOtherEngine.
FormulaBase* FormulaModule::Create(SysFunction* sys, std::string& error, CreateFailure& failure,
                                   std::string& engine) {
  failure = CreateFailure::kNone;
  FormulaBase* formula = m_exports.CreateFormula(sys);
  if (formula == nullptr) {
    failure = CreateFailure::kNoFormula;
    error = m_path + ": the module could not create its formula";
    return nullptr;
  }
  if (formula->m_strCompileEngineVer != kFormulaEngineVersion) {
    failure = CreateFailure::kOtherEngine;
    // Copied before DeleteFormula, which ends the life of the formula holding the string.
    engine = formula->m_strCompileEngineVer;
    error = m_path + ": formula engine version \"" + engine + "\" is not \"" + kFormulaEngineVersion + "\"";
    m_exports.DeleteFormula(formula);
    return nullptr;
  }
  return formula;
}

bool FormulaModule::Destroy(FormulaBase* formula) { return m_exports.DeleteFormula(formula); }

// The instance shares ownership of the module, so the library stays loaded while its formula
// exists.
std::unique_ptr<FormulaInstance> FormulaInstance::Create(std::shared_ptr<FormulaModule> module, SysFunction* sys,
                                                         std::string& error) {
  FormulaBase* formula = module->Create(sys, error);
  if (formula == nullptr) return nullptr;
  return std::make_unique<FormulaInstance>(std::move(module), formula);
}

FormulaInstance::~FormulaInstance() {
  // Members are destroyed after this body, so m_module still keeps the library loaded while its
  // DeleteFormula runs.
  if (m_formula != nullptr) m_module->Destroy(m_formula);
}

// Passes the values in parameter order, since each module assigns them by position: {5, 2} gives
// the probe Length 5 and Weight 2. Emptying m_VarVec first makes a repeated call start again at
// position 0.
void FormulaInstance::SetParams(const std::vector<double>& values) {
  m_formula->m_VarVec.clear();
  for (double v : values) m_module->Exports().SetFormlaVar(m_formula, v);
}

// Hands the module a temporary that ends with this call, so only the returned handle may be kept;
// pass it to Unbind of the same instance.
FormulaDataFunClass* FormulaInstance::Bind(const FormulaDataFunClass& descriptor) {
  FormulaDataFunClass copy;
  copy = descriptor;
  return m_module->Exports().BindData(&copy, m_formula);
}

void FormulaInstance::Unbind(FormulaDataFunClass* handle) { m_module->Exports().UnBindData(handle, m_formula); }

void FormulaInstance::Execute() { m_module->Exports().Execute(m_formula); }

void FormulaInstance::Clear() { m_module->Exports().FormulaClear(m_formula); }

}  // namespace formula
