/*
 * Turns a build kind and a module name into a finished run of the build tool and the text it
 * printed. A template is read, its placeholders are replaced with checked values, and the result
 * is written as a shell script that the tool runs. The output comes back over a pipe as records,
 * each a four-byte length followed by that many bytes, until a length of zero. The caller gets a
 * result code for the transport only; the build's exit status is not passed on.
 */
#include "buildrunner/buildrunner.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

#include <fcntl.h>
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

// Indexed directly by FormulaBuildKind, so the order must follow the enum's values 0 to 3.
const KindInfo kKinds[] = {
    {"include/cvt/s_lib", "bin/makeLib"},
    {"include/cvt/s_dll", "bin/makeDll"},
    {"include/cvt/s_obj", "bin/makeObj"},
    {"include/cvt/s_so", "bin/makeSo"},
};

// Tells apart the scripts of one process, also when builds run on several threads; the process id
// in the name tells processes apart.
std::atomic<unsigned> g_scriptSerial{0};

// A record of this length may be continued by the next one. With 254 bytes and no line end nothing
// is added; a following record of 40 bytes without one gets a line end.
constexpr size_t kMaxRecord = 254;

// A value goes into the script as it stands, inside the template's quotes:
// characters that would end or reinterpret the quoted text are refused.
bool SafeScriptValue(const std::string& v) { return v.find_first_of("\"$`\\\n\r") == std::string::npos; }

// A pipe may deliver fewer bytes than asked for, so reading goes on until n have arrived. End of
// file or an error gives false, even when part of the buffer is already filled.
bool ReadExact(int fd, void* buf, size_t n) {
  char* p = static_cast<char*>(buf);
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool ReadLength(int fd, uint32_t& length) {
  unsigned char b[4];
  if (!ReadExact(fd, b, 4)) return false;
  // The lowest byte comes first: 2C 01 00 00 is 44 + 1 * 256 = 300. The last byte is widened to
  // unsigned before the shift, so it can't run into the sign bit of an int.
  length = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

}  // namespace

std::string Formula_GetProgramDir() { return File_GetModuleDir(); }

std::string Formula_GetFormulaDir() { return Formula_GetProgramDir() + "/system/formula"; }

bool Formula_WriteBuildScript(const std::string& buildFolder, const std::string& formulaFolder,
                              std::string& scriptPath, int kind, const std::string& moduleName) {
  // Also keeps the index into the table below within its bounds.
  if (kind < FORMULA_BUILD_LIB || kind > FORMULA_BUILD_SO) return false;
  const KindInfo& info = kKinds[kind];
  const std::string templatePath = formulaFolder + "/" + info.templateName;
  std::string text;
  if (!File_ReadFileToString(text, templatePath)) return false;

  std::error_code ec;
  // With an error code passed in, a failing call yields an empty path instead of throwing.
  const std::string current = fs::current_path(ec).string();
  const std::string makePath = fs::is_directory(buildFolder, ec) ? buildFolder : std::string();
  for (const auto* v : {&current, &makePath, &formulaFolder}) {
    if (!SafeScriptValue(*v)) return false;
  }
  Str_ReplaceAllInPlace(text, "$CompilePath$", current);
  Str_ReplaceAllInPlace(text, "$MakePath$", makePath);
  Str_ReplaceAllInPlace(text, "$currentpath$", formulaFolder);
  switch (kind) {
    case FORMULA_BUILD_LIB:
      Str_ReplaceAllInPlace(text, "$LibName$", "userformula");
      break;
    case FORMULA_BUILD_DLL:
      // The module name must also be a plain file name, beyond the quoting check the other values
      // get.
      if (moduleName.empty() || !SafeScriptValue(moduleName) || !File_IsPlainName(moduleName)) return false;
      Str_ReplaceAllInPlace(text, "$dllName$", moduleName);
      break;
    case FORMULA_BUILD_SO: {
      const std::string program = Formula_GetProgramDir();
      if (!SafeScriptValue(program)) return false;
      // The first character of the template path, which is "/" when the formula folder is
      // absolute.
      Str_ReplaceAllInPlace(text, "$RootPath$", templatePath.substr(0, 1));
      Str_ReplaceAllInPlace(text, "$ProgramPath$", program);
      break;
    }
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

int Formula_VC_Compile(int kind, const std::string& moduleName, const std::string& buildFolder,
                       std::string& output) {
  std::string script;
  if (!Formula_WriteBuildScript(buildFolder, Formula_GetFormulaDir(), script, kind, moduleName)) {
    return FORMULA_BUILD_NO_SCRIPT;
  }
  int pipefd[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; it gets just the copy passed
  // as 3. The read end reports end of file only once no process holds the write end, so the parent
  // closes its own right after the start.
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return FORMULA_BUILD_NO_PIPE;

  // The tool gets the pipe's write end as descriptor 3 and names it on its command line.
  plat::ProcessOptions options;
  options.passFds = {{pipefd[1], 3}};
  const std::string tool = Formula_GetProgramDir() + "/buildpipe";
  const auto child = plat::StartProcess(tool, {"-h", "3", "/bin/sh", script}, options);
  ::close(pipefd[1]);
  // Removes the script on every return from here on. It holds a reference, so the script string
  // has to be declared before it.
  struct RemoveScript {
    const std::string& path;
    ~RemoveScript() { ::unlink(path.c_str()); }
  } removeScript{script};
  if (!child.ok()) {
    ::close(pipefd[0]);
    output = "buildpipe.exe buildpipe不存在,编译错误 COMPILE_THREAD_ERR";
    return FORMULA_BUILD_NO_TOOL;
  }

  uint32_t length = 0;
  if (!ReadLength(pipefd[0], length)) {
    ::close(pipefd[0]);
    plat::WaitProcess(child.pid);
    output = "读管道，并显示buildpipe从管道中返回的输出信息错误 COMPILE_READ_DATA_ERR";
    return FORMULA_BUILD_READ_FAILED;
  }
  std::string collected;
  while (length != 0) {
    std::string chunk(length, '\0');
    if (!ReadExact(pipefd[0], chunk.data(), length)) break;
    // Cuts the record at its first zero byte, so padding or a terminator does not reach the
    // output.
    chunk.resize(std::char_traits<char>::length(chunk.c_str()));
    collected += chunk;
    // A line longer than one record arrives in pieces: only its last piece
    // ends it. A last line without a line end gets one.
    if ((chunk.empty() || chunk.back() != '\n') && length < kMaxRecord) collected += '\n';
    // A pipe that ends without the zero record stops the loop, but what was collected is kept and
    // the result is still OK.
    if (!ReadLength(pipefd[0], length)) break;
  }
  ::close(pipefd[0]);
  // Only whether the tool ended within three seconds counts here; its status is not looked at.
  if (!plat::WaitProcess(child.pid, std::chrono::milliseconds(3000))) {
    // Still running after its end record: reap it later, never block the caller.
    std::thread([pid = child.pid] { plat::WaitProcess(pid); }).detach();
  }
  output = std::move(collected);
  return FORMULA_BUILD_OK;
}
