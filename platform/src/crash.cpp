// The crash handler. Everything reached from OnFatalSignal is async-signal-safe:
// no allocation, no stdio, no locks, only open/read/write/close, clock_gettime,
// sigaction and raise on static buffers.
#include "platform/crash.h"
#include "platform/logqueue.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>

namespace plat {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr std::size_t kAltStackSize = 64 * 1024;
constexpr int kMaxFrames = 64;

struct HandlerState {
  char module[256];
  char reportPath[4096];
  char crashLogPath[4096];
  long utcOffset;  // seconds east of UTC at installation (exchange time keeps one offset)
  struct sigaction previous[kSignalCount];
  char account[256];
};

HandlerState g_state;
std::atomic<bool> g_installed{false};
std::atomic<std::size_t> g_accountLength{0};
std::atomic<int> g_handling{0};
alignas(16) char g_mainAltStack[kAltStackSize];

void OnFatalSignal(int signal, siginfo_t* info, void* context);

// ---- output without stdio ----

class Out {
 public:
  explicit Out(int fd) : m_fd(fd) {}
  ~Out() { Flush(); }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  Out& Str(const char* text) { return Bytes(text, std::strlen(text)); }
  Out& Bytes(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) Ch(data[i]);
    return *this;
  }
  Out& Ch(char c) {
    if (m_length == sizeof m_buffer) Flush();
    m_buffer[m_length++] = c;
    return *this;
  }
  // Upper-case hexadecimal, zero-padded to `width` digits.
  Out& Hex(std::uint64_t value, int width) {
    char digits[16];
    int n = 0;
    do {
      digits[n++] = "0123456789ABCDEF"[value & 0xF];
      value >>= 4;
    } while (value && n < 16);
    for (int i = n; i < width; ++i) Ch('0');
    while (n) Ch(digits[--n]);
    return *this;
  }
  // Decimal, zero-padded to `width` digits.
  Out& Dec(long long value, int width = 0) {
    if (value < 0) {
      Ch('-');
      value = -value;
    }
    char digits[24];
    int n = 0;
    unsigned long long v = static_cast<unsigned long long>(value);
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    for (int i = n; i < width; ++i) Ch('0');
    while (n) Ch(digits[--n]);
    return *this;
  }
  void Flush() {
    std::size_t done = 0;
    while (m_fd >= 0 && done < m_length) {
      const ssize_t w = ::write(m_fd, m_buffer + done, m_length - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    m_length = 0;
  }

 private:
  int m_fd;
  char m_buffer[1024];
  std::size_t m_length = 0;
};

// Copies at most size - 1 bytes and a NUL (no std::string: the handler uses it).
void CopyText(char* target, std::size_t size, const char* text, std::size_t length) {
  const std::size_t n = length < size - 1 ? length : size - 1;
  std::memcpy(target, text, n);
  target[n] = '\0';
}

void CopyText(char* target, std::size_t size, const char* text) {
  CopyText(target, size, text, std::strlen(text));
}

// "YYYY-MM-DD hh:mm:ss" of the current local time.
void WriteNow(Out& out) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  long long t = static_cast<long long>(now.tv_sec) + g_state.utcOffset;
  long long days = t / 86400;
  long long secs = t % 86400;
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  // Civil date from the day count (days since 1970-01-01).
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  out.Dec(year, 4).Ch('-').Dec(month, 2).Ch('-').Dec(day, 2).Ch(' ');
  out.Dec(secs / 3600, 2).Ch(':').Dec(secs / 60 % 60, 2).Ch(':').Dec(secs % 60, 2);
}

// ---- the process's mappings, read from /proc/self/maps ----

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  bool readable = false;
  bool writable = false;
  bool module = false;           // a mapping of a file (program or library)
  std::uintptr_t moduleBase = 0; // load address of that file
  int segment = 0;               // 1-based number of the mapping within its file
  char path[1024] = {};
};

std::uintptr_t ParseHex(const char*& p) {
  std::uintptr_t v = 0;
  for (;; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') v = v * 16 + static_cast<std::uintptr_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v = v * 16 + static_cast<std::uintptr_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v = v * 16 + static_cast<std::uintptr_t>(c - 'A' + 10);
    else return v;
  }
}

const char* SkipField(const char* p) {
  while (*p && *p != ' ') ++p;
  while (*p == ' ') ++p;
  return p;
}

// Finds the mapping that holds `address`; false when none does.
bool FindMapping(std::uintptr_t address, Mapping& found) {
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  static char chunk[4096];
  static char line[1536];
  static char previousPath[1024];
  previousPath[0] = '\0';
  std::size_t lineLength = 0;
  std::uintptr_t base = 0;
  int segment = 0;
  bool hit = false;
  auto handleLine = [&]() {
    line[lineLength] = '\0';
    const char* p = line;
    const std::uintptr_t start = ParseHex(p);
    if (*p == '-') ++p;
    const std::uintptr_t end = ParseHex(p);
    while (*p == ' ') ++p;
    const bool readable = p[0] == 'r';
    const bool writable = p[0] && p[1] == 'w';
    p = SkipField(p);  // permissions
    const std::uintptr_t offset = ParseHex(p);
    while (*p == ' ') ++p;
    p = SkipField(p);  // device
    p = SkipField(p);  // inode
    const char* path = p;
    if (std::strcmp(path, previousPath) != 0 || path[0] != '/') {
      base = start - offset;
      segment = 1;
      CopyText(previousPath, sizeof previousPath, path);
    } else {
      ++segment;
    }
    if (address >= start && address < end) {
      found.start = start;
      found.end = end;
      found.readable = readable;
      found.writable = writable;
      found.module = path[0] == '/';
      found.moduleBase = base;
      found.segment = segment;
      CopyText(found.path, sizeof found.path, path);
      hit = true;
    }
  };
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && !hit; ++i) {
      if (chunk[i] == '\n') {
        handleLine();
        lineLength = 0;
      } else if (lineLength < sizeof line - 1) {
        line[lineLength++] = chunk[i];
      }
    }
    if (hit) break;
  }
  if (!hit && lineLength > 0) handleLine();
  ::close(fd);
  return hit;
}

// True when [address, address + size) lies in one readable and writable
// mapping (a stack), so reading it cannot fault.
bool IsWritableRange(std::uintptr_t address, std::size_t size) {
  Mapping m;
  return FindMapping(address, m) && m.readable && m.writable && address + size <= m.end;
}

// Section (mapping number) and offset from the module's load address of a code
// address; 0 and 0 with an empty path when no file mapping holds it.
struct LogicalAddress {
  int segment = 0;
  std::uintptr_t offset = 0;
  const char* path = "";
};

LogicalAddress Logical(std::uintptr_t address, Mapping& scratch) {
  LogicalAddress l;
  if (FindMapping(address, scratch) && scratch.module) {
    l.segment = scratch.segment;
    l.offset = address - scratch.moduleBase;
    l.path = scratch.path;
  }
  return l;
}

// ---- registers ----

struct Registers {
  std::uintptr_t pc = 0;
  std::uintptr_t fp = 0;
  std::uintptr_t sp = 0;
};

Registers ReadRegisters(const ucontext_t* uc) {
  Registers r;
#if defined(__x86_64__)
  r.pc = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
  r.fp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RBP]);
  r.sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#else
  (void)uc;
#endif
  return r;
}

void WriteRegisters(Out& out, const ucontext_t* uc) {
  out.Ch('\n').Str("Registers:\n");
#if defined(__x86_64__)
  const greg_t* g = uc->uc_mcontext.gregs;
  auto reg = [&out, g](const char* name, int index) {
    out.Str(name).Ch(':').Hex(static_cast<std::uint64_t>(g[index]), 16).Ch('\n');
  };
  reg("RAX", REG_RAX);
  reg("RBX", REG_RBX);
  reg("RCX", REG_RCX);
  reg("RDX", REG_RDX);
  reg("RSI", REG_RSI);
  reg("RDI", REG_RDI);
  reg("R8", REG_R8);
  reg("R9", REG_R9);
  reg("R10", REG_R10);
  reg("R11", REG_R11);
  reg("R12", REG_R12);
  reg("R13", REG_R13);
  reg("R14", REG_R14);
  reg("R15", REG_R15);
  // cs, gs, fs and ss are packed into one 64-bit slot, 16 bits each.
  const std::uint64_t segs = static_cast<std::uint64_t>(g[REG_CSGSFS]);
  out.Str("CS:RIP:").Hex(segs & 0xFFFF, 4).Ch(':').Hex(static_cast<std::uint64_t>(g[REG_RIP]), 16).Ch('\n');
  out.Str("SS:RSP:").Hex((segs >> 48) & 0xFFFF, 4).Ch(':').Hex(static_cast<std::uint64_t>(g[REG_RSP]), 16);
  out.Str("  RBP:").Hex(static_cast<std::uint64_t>(g[REG_RBP]), 16).Ch('\n');
  out.Str("FS:").Hex((segs >> 32) & 0xFFFF, 4).Str("  GS:").Hex((segs >> 16) & 0xFFFF, 4).Ch('\n');
  out.Str("Flags:").Hex(static_cast<std::uint64_t>(g[REG_EFL]) & 0xFFFFFFFF, 8).Ch('\n');
#else
  (void)uc;
  out.Str("(not available on this processor)\n");
#endif
}

// ---- the call stack, along the saved frame pointers ----

struct Frame {
  std::uintptr_t pc;
  std::uintptr_t fp;
};

// Frames from the faulting one outwards. The walk stops at a frame address
// that is not 8-aligned, not above the previous one, or not inside a writable
// mapping (so the handler never reads memory that could fault).
int WalkStack(const Registers& r, Frame* frames) {
  int n = 0;
  std::uintptr_t pc = r.pc;
  std::uintptr_t fp = r.fp;
  while (n < kMaxFrames) {
    frames[n++] = Frame{pc, fp};
    if (fp % 8 != 0 || !IsWritableRange(fp, 2 * sizeof(std::uintptr_t))) break;
    const auto* slot = reinterpret_cast<const std::uintptr_t*>(fp);
    const std::uintptr_t nextFp = slot[0];
    const std::uintptr_t nextPc = slot[1];
    if (nextPc == 0 || nextFp <= fp) break;
    pc = nextPc;
    fp = nextFp;
  }
  return n;
}

// ---- the report and the crash log ----

bool LooksLikeStackOverflow(int signal, const siginfo_t* info, const Registers& r) {
  if (signal != SIGSEGV || !info) return false;
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const std::uintptr_t distance = address > r.sp ? address - r.sp : r.sp - address;
  return distance < 64 * 1024;  // the fault lies at the stack pointer: the guard page
}

const char* NameOf(int signal, const siginfo_t* info, const Registers& r) {
  if (LooksLikeStackOverflow(signal, info, r)) return "STACK_OVERFLOW";
  return CrashSignalName(signal, info ? info->si_code : 0);
}

void WriteReport(int signal, const siginfo_t* info, const ucontext_t* uc, const Frame* frames,
                 int frameCount) {
  const int fd = ::open(g_state.reportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  Out out(fd);
  const Registers r = ReadRegisters(uc);
  static Mapping scratch;
  out.Str("//=====================================================\n");
  out.Str("Exception code: ").Hex(static_cast<unsigned>(signal), 8).Ch(' ').Str(NameOf(signal, info, r));
  out.Str(" (signal ").Dec(signal).Str(", code ").Dec(info ? info->si_code : 0).Str(")\n");
  LogicalAddress l = Logical(r.pc, scratch);
  out.Str("Fault address:  ").Hex(r.pc, 16).Ch(' ').Hex(static_cast<unsigned>(l.segment), 2).Ch(':');
  out.Hex(l.offset, 16).Ch(' ').Str(l.path).Ch('\n');
  if (info && (signal == SIGSEGV || signal == SIGBUS))
    out.Str("Data address:   ").Hex(reinterpret_cast<std::uintptr_t>(info->si_addr), 16).Ch('\n');
  WriteRegisters(out, uc);
  out.Ch('\n').Str("Call stack:\n");
  out.Str("Address           Frame             Logical addr          Module\n");
  for (int i = 0; i < frameCount; ++i) {
    l = Logical(frames[i].pc, scratch);
    out.Hex(frames[i].pc, 16).Str("  ").Hex(frames[i].fp, 16).Str("  ");
    out.Hex(static_cast<unsigned>(l.segment), 4).Ch(':').Hex(l.offset, 16).Ch(' ').Str(l.path).Ch('\n');
  }
  out.Ch('\n');
  out.Flush();
  ::close(fd);
}

void WriteCrashLog(int signal, const siginfo_t* info, const Frame* frames, int frameCount) {
  const int fd = ::open(g_state.crashLogPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  Out out(fd);
  WriteNow(out);
  out.Str(" [Error_CrashHandler:283] aaaaaaaaaa strDmpFileName=").Str(g_state.module).Ch('\n');
  WriteNow(out);
  out.Str(" [Error_CrashHandler:295] ").Str(g_state.reportPath).Str(" signal=").Dec(signal);
  out.Str(" code=").Dec(info ? info->si_code : 0).Ch('\n');
  // The call stack, outermost frame first, the faulting frame last.
  static Mapping scratch;
  for (int i = frameCount - 1; i >= 0; --i) {
    const LogicalAddress l = Logical(frames[i].pc, scratch);
    WriteNow(out);
    out.Str(" [Formula_ApplicationCrashHandler1:263] N/A() : [");
    if (l.path[0]) out.Str(l.path).Str("+0x").Hex(l.offset, 1);
    else out.Str("0x").Hex(frames[i].pc, 1);
    out.Str("] (File:N/A @Line  N/A)\n");
  }
  // The hand-off to the message centre: the account followed by ";" and the
  // line's end, so the next crash's first line is a line of its own.
  const std::size_t accountLength = g_accountLength.load(std::memory_order_acquire);
  if (accountLength > 0) out.Bytes(g_state.account, accountLength).Ch(';').Ch('\n');
  out.Flush();
  ::close(fd);
}

void WriteConsole(int signal, const siginfo_t* info, const Registers& r) {
  Out out(STDERR_FILENO);
  out.Str("ErrorCode: ").Hex(static_cast<unsigned>(signal), 8).Ch('\n');
  out.Str("Address: ").Hex(r.pc, 16).Ch('\n');
  out.Str("Flags: ").Hex(static_cast<std::uint32_t>(info ? info->si_code : 0), 8).Ch('\n');
  out.Str("CallStack: see ").Str(g_state.reportPath).Ch('\n');
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  int expected = 0;
  if (!g_handling.compare_exchange_strong(expected, 1)) {
    // Another thread is writing its report; it ends the process when done.
    for (;;) ::pause();
  }
  const int savedErrno = errno;
  const auto* uc = static_cast<const ucontext_t*>(context);
  const Registers r = ReadRegisters(uc);
  static Frame frames[kMaxFrames];
  const int frameCount = WalkStack(r, frames);
  WriteConsole(signal, info, r);
  WriteReport(signal, info, uc, frames, frameCount);
  WriteCrashLog(signal, info, frames, frameCount);
  // The log lines still waiting for the log's thread.
  log_queue_detail::WriteAtCrash();
  // The signal again with its default action: pending while this handler
  // runs, it ends the process as soon as the handler returns.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(signal, &dfl, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

bool IsOurs(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == OnFatalSignal;
}

struct sigaction OurAction() {
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);  // a second fault ends the process
  return action;
}

bool HasAltStack() {
  stack_t current{};
  return ::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
         current.ss_size >= kAltStackSize / 2;
}

// The alternate stack of a thread, released when the thread ends.
struct ThreadAltStack {
  std::unique_ptr<char[]> memory;
  ~ThreadAltStack() {
    if (!memory) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
  }
};

}  // namespace

const char* CrashSignalName(int signal, int code) {
  switch (signal) {
    case SIGSEGV: return "ACCESS_VIOLATION";
    case SIGBUS: return code == BUS_ADRALN ? "DATATYPE_MISALIGNMENT" : "IN_PAGE_ERROR";
    case SIGILL:
      return code == ILL_PRVOPC || code == ILL_PRVREG ? "PRIV_INSTRUCTION" : "ILLEGAL_INSTRUCTION";
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return "INT_DIVIDE_BY_ZERO";
        case FPE_INTOVF: return "INT_OVERFLOW";
        case FPE_FLTDIV: return "FLT_DIVIDE_BY_ZERO";
        case FPE_FLTOVF: return "FLT_OVERFLOW";
        case FPE_FLTUND: return "FLT_UNDERFLOW";
        case FPE_FLTRES: return "FLT_INEXACT_RESULT";
        case FPE_FLTINV: return "FLT_INVALID_OPERATION";
        case FPE_FLTSUB: return "ARRAY_BOUNDS_EXCEEDED";
        default: return "FLOATING_POINT_ERROR";
      }
    case SIGABRT: return "ABORT";
    case SIGTRAP: return code == TRAP_TRACE ? "SINGLE_STEP" : "BREAKPOINT";
    case SIGSYS: return "BAD_SYSTEM_CALL";
    default: return "";
  }
}

bool InstallCrashHandler(const CrashHandlerConfig& config) {
  if (config.reportPath.size() >= sizeof g_state.reportPath ||
      config.crashLogPath.size() >= sizeof g_state.crashLogPath)
    return false;
  CopyText(g_state.module, sizeof g_state.module, config.moduleName.c_str(), config.moduleName.size());
  CopyText(g_state.reportPath, sizeof g_state.reportPath, config.reportPath.c_str(),
           config.reportPath.size());
  CopyText(g_state.crashLogPath, sizeof g_state.crashLogPath, config.crashLogPath.c_str(),
           config.crashLogPath.size());
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  g_state.utcOffset = ::localtime_r(&now, &local) ? local.tm_gmtoff : 0;
  if (g_installed.load()) return true;  // paths renewed; the replaced actions stay as first kept
  if (!HasAltStack()) {
    stack_t stack{};
    stack.ss_sp = g_mainAltStack;
    stack.ss_size = sizeof g_mainAltStack;
    ::sigaltstack(&stack, nullptr);
  }
  const struct sigaction ours = OurAction();
  for (int i = 0; i < kSignalCount; ++i) {
    if (::sigaction(kSignals[i], &ours, &g_state.previous[i]) != 0) {
      for (int j = 0; j < i; ++j) ::sigaction(kSignals[j], &g_state.previous[j], nullptr);
      return false;
    }
  }
  g_installed = true;
  return true;
}

void UninstallCrashHandler() {
  if (!g_installed.exchange(false)) return;
  for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &g_state.previous[i], nullptr);
}

bool CrashHandlerInstalled() { return g_installed.load(); }

bool SetCrashAccount(const std::string& account) {
  if (account.size() >= sizeof g_state.account) return false;
  g_accountLength.store(0, std::memory_order_release);
  std::memcpy(g_state.account, account.data(), account.size());
  g_accountLength.store(account.size(), std::memory_order_release);
  return true;
}

int ReassertCrashHandler() {
  if (!g_installed.load()) return 0;
  const struct sigaction ours = OurAction();
  int taken = 0;
  for (int s : kSignals) {
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) == 0 && !IsOurs(current) &&
        ::sigaction(s, &ours, nullptr) == 0)
      ++taken;
  }
  return taken;
}

bool PrepareCrashStack() {
  if (HasAltStack()) return true;
  thread_local ThreadAltStack holder;
  holder.memory = std::make_unique<char[]>(kAltStackSize);
  stack_t stack{};
  stack.ss_sp = holder.memory.get();
  stack.ss_size = kAltStackSize;
  if (::sigaltstack(&stack, nullptr) != 0) {
    holder.memory.reset();
    return false;
  }
  return true;
}

}  // namespace plat
