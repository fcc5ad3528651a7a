#include "buildrunner/build_runner.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "foundation/text.h"
#include "platform/fileio.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

struct KindInfo {
  const char* templateName;
  const char* scriptName;
};

const KindInfo kKinds[] = {
    {"include/cvt/s_lib", "bin/makeLib"},
    {"include/cvt/s_dll", "bin/makeDll"},
    {"include/cvt/s_obj", "bin/makeObj"},
    {"include/cvt/s_so", "bin/makeSo"},
};

std::atomic<unsigned> g_scriptSerial{0};
// Set by Formula_StopBuilds, from a signal handler: never cleared.
std::atomic<bool> g_stopBuilds{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// How long buildpipe has to end its build after a stop before it is killed
// (it kills what is left of the build itself after 5 s).
constexpr auto kStopWait = std::chrono::seconds(15);

// One word for the shell, whatever the value holds: single quotes keep every
// byte as it is, and a single quote of the value is closed, escaped, reopened.
std::string ShellQuote(const std::string& v) {
  std::string out = "'";
  for (const char c : v) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// Replace a placeholder by the quoted value.
void Fill(std::string& text, const std::string& placeholder, const std::string& value) {
  Str_ReplaceAllInPlace(text, placeholder, ShellQuote(value));
}

// A module name names one file of the build folder and never reads as an
// option of a tool ("-Wl,-Map=x").
bool IsModuleName(const std::string& name) { return File_IsPlainName(name) && name.front() != '-'; }

// The records of one buildpipe run. While it waits for them it watches for a
// stop: buildpipe then gets SIGTERM (once) and the records go on to its end.
class RecordReader {
 public:
  RecordReader(int fd, pid_t tool) : m_fd(fd), m_tool(tool) {}

  bool ReadExact(void* buf, size_t n) {
    char* p = static_cast<char*>(buf);
    while (n > 0) {
      WatchStop();
      pollfd ready{m_fd, POLLIN, 0};
      const int polled = ::poll(&ready, 1, 50);
      if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
      const ssize_t r = ::read(m_fd, p, n);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      p += r;
      n -= static_cast<size_t>(r);
    }
    return true;
  }

  bool ReadLength(uint32_t& length) {
    unsigned char b[4];
    if (!ReadExact(b, 4)) return false;
    length = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
  }

  // True once buildpipe was told to stop.
  bool Stopped() {
    WatchStop();
    return m_stopped;
  }

 private:
  void WatchStop() {
    if (m_stopped || !g_stopBuilds.load()) return;
    m_stopped = true;
    ::kill(m_tool, SIGTERM);
  }

  int m_fd;
  pid_t m_tool;
  bool m_stopped = false;
};

}  // namespace

std::string Formula_GetProgramDir() { return File_GetModuleDir(); }

std::string Formula_GetFormulaDir() { return Formula_GetProgramDir() + "/system/formula"; }

bool Formula_WriteBuildScript(const std::string& buildFolder, const std::string& formulaFolder,
                              std::string& scriptPath, int kind, const std::string& moduleName) {
  if (kind < FORMULA_BUILD_LIB || kind > FORMULA_BUILD_SO) return false;
  const KindInfo& info = kKinds[kind];
  const std::string templatePath = formulaFolder + "/" + info.templateName;
  std::string text;
  if (!File_ReadFileToString(text, templatePath)) return false;

  std::error_code ec;
  const std::string current = fs::current_path(ec).string();
  const std::string makePath = fs::is_directory(buildFolder, ec) ? buildFolder : std::string();
  Fill(text, "$CompilePath$", current);
  Fill(text, "$MakePath$", makePath);
  Fill(text, "$currentpath$", formulaFolder);
  switch (kind) {
    case FORMULA_BUILD_LIB:
      Fill(text, "$LibName$", "userformula");
      break;
    case FORMULA_BUILD_DLL:
      // The name also names the module file: one entry of the build folder,
      // and never an option of the compiler.
      if (!IsModuleName(moduleName)) return false;
      Fill(text, "$dllName$", moduleName);
      Fill(text, "$CachePath$", Path_GetUserTempDir() + "/module-cache");
      break;
    case FORMULA_BUILD_SO:
      // The phone library is named after the class as well.
      if (!IsModuleName(moduleName)) return false;
      Fill(text, "$dllName$", moduleName);
      Fill(text, "$RootPath$", templatePath.substr(0, 1));
      Fill(text, "$ProgramPath$", Formula_GetProgramDir());
      break;
    default:
      break;
  }

  // One script per build: two programs building at once (the editor and the
  // strategy generator) never run each other's script.
  const std::string script = Path_GetUserTempDir() + "/" + info.scriptName + "." + std::to_string(::getpid()) +
                             "." + std::to_string(++g_scriptSerial) + ".sh";
  fs::create_directories(fs::path(script).parent_path(), ec);
  if (!plat::WriteFileAtomic(script, text, 0700)) return false;
  scriptPath = script;
  return true;
}

void Formula_StopBuilds() { g_stopBuilds.store(true); }

int Formula_VC_Compile(int kind, const std::string& moduleName, const std::string& buildFolder,
                       std::string& output) {
  if (g_stopBuilds.load()) return FORMULA_BUILD_STOPPED;
  std::string script;
  if (!Formula_WriteBuildScript(buildFolder, Formula_GetFormulaDir(), script, kind, moduleName)) {
    return FORMULA_BUILD_NO_SCRIPT;
  }
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return FORMULA_BUILD_NO_PIPE;

  // The tool gets the pipe's write end as descriptor 3 and names it on its
  // command line; the command line it hands the shell runs the script, whose
  // path is quoted like every value of ours on a command line.
  plat::ProcessOptions options;
  options.passFds = {{pipefd[1], 3}};
  const std::string tool = Formula_GetProgramDir() + "/buildpipe";
  const auto child = plat::StartProcess(tool, {"-h", "3", "/bin/sh", ShellQuote(script)}, options);
  ::close(pipefd[1]);
  struct RemoveScript {
    const std::string& path;
    ~RemoveScript() { ::unlink(path.c_str()); }
  } removeScript{script};
  if (!child.ok()) {
    ::close(pipefd[0]);
    output = "buildpipe.exe buildpipe不存在,编译错误 COMPILE_THREAD_ERR";
    return FORMULA_BUILD_NO_TOOL;
  }

  RecordReader reader(pipefd[0], child.pid);
  uint32_t length = 0;
  if (!reader.ReadLength(length)) {
    ::close(pipefd[0]);
    plat::WaitProcess(child.pid);
    if (reader.Stopped()) return FORMULA_BUILD_STOPPED;
    output = "读管道，并显示buildpipe从管道中返回的输出信息错误 COMPILE_READ_DATA_ERR";
    return FORMULA_BUILD_READ_FAILED;
  }
  std::string collected;
  while (length != 0) {
    std::string chunk(length, '\0');
    if (!reader.ReadExact(chunk.data(), length)) break;
    chunk.resize(std::char_traits<char>::length(chunk.c_str()));
    collected += chunk + "\r\n";
    if (!reader.ReadLength(length)) break;
  }
  ::close(pipefd[0]);
  if (reader.Stopped()) {
    // Its build's processes are gone once it has ended: only then are the
    // script and the build folder removed.
    if (!plat::WaitProcess(child.pid, kStopWait)) plat::StopProcess(child.pid, std::chrono::milliseconds(0));
    output = std::move(collected);
    return FORMULA_BUILD_STOPPED;
  }
  if (!plat::WaitProcess(child.pid, std::chrono::milliseconds(3000))) {
    // Still running after its end record: reap it later, never block the caller.
    std::thread([pid = child.pid] { plat::WaitProcess(pid); }).detach();
  }
  output = std::move(collected);
  return FORMULA_BUILD_OK;
}

std::string Formula_BuildOutputText(const std::string& output) {
  // The tool folds every "\r\n" of the build into "\n", so each "\r\n" of the
  // output is the end of a record.
  return Str_ReplaceAll(output, "\r\n", "");
}

int Formula_BuildModule(const std::string& className, const std::string& header, const std::string& body,
                        const std::string& outDir, std::string& output) {
  if (!IsModuleName(className)) return FORMULA_BUILD_NO_SCRIPT;
  std::error_code ec;
  const fs::path out = fs::absolute(outDir, ec);
  if (ec || !fs::is_directory(out, ec)) return FORMULA_BUILD_NO_FOLDER;

  // A folder of this call alone, made with a name nobody can guess (mode 0700).
  std::string pattern = Path_GetUserTempDir() + "/build-" + className + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) return FORMULA_BUILD_NO_FOLDER;
  const fs::path folder = pattern;
  struct RemoveFolder {
    const fs::path& path;
    ~RemoveFolder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } removeFolder{folder};

  if (!plat::WriteFileAtomic((folder / (className + ".h")).string(), header) ||
      !plat::WriteFileAtomic((folder / (className + ".cpp")).string(), body))
    return FORMULA_BUILD_NO_FOLDER;
  const int code = Formula_VC_Compile(FORMULA_BUILD_DLL, className, folder.string(), output);
  if (code != FORMULA_BUILD_OK) return code;
  // A stop that came as the build ended: the program is ending, the module is not kept.
  if (g_stopBuilds.load()) return FORMULA_BUILD_STOPPED;
  const fs::path built = folder / (className + ".so");
  if (!fs::is_regular_file(built, ec)) return FORMULA_BUILD_NO_MODULE;

  // Into place whole: a rename, or across file systems a crash-safe copy.
  const fs::path target = out / (className + ".so");
  if (::rename(built.c_str(), target.c_str()) != 0) {
    const auto bytes = plat::ReadWholeFile(built.string());
    if (!bytes || !plat::WriteFileAtomic(target.string(), *bytes, 0755)) return FORMULA_BUILD_NO_FOLDER;
  }
  return FORMULA_BUILD_OK;
}
