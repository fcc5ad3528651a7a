// Test helper: installs the crash handler for an installation folder, then
// fails as asked.
//   crashchild <installation folder> <segv|abort|fpe|stack|malloc> [account]
// segv writes through a null pointer with RAX = 0x1122334455667788 and RBX = 0;
// malloc faults inside malloc, and any later use of malloc (by the crash
// handler) ends the program with status 77 instead of the signal.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/crash.h"
#include "platform/installdir.h"

namespace {

volatile bool g_faultInMalloc = false;
volatile bool g_insideMalloc = false;

void RefuseWhileCrashing() {
  if (!g_insideMalloc) return;
  static const char text[] = "crashchild: malloc called while crashing\n";
  [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
  ::_exit(77);
}

__attribute__((noinline)) void FaultWithKnownRegisters() {
#if defined(__x86_64__)
  asm volatile(
      "movabs $0x1122334455667788, %%rax\n\t"
      "xor %%ebx, %%ebx\n\t"
      "movq %%rax, (%%rbx)\n\t" ::
          : "rax", "rbx", "memory");
#else
  *static_cast<volatile int*>(nullptr) = 1;
#endif
}

__attribute__((noinline)) void DivideByZero() {
#if defined(__x86_64__)
  asm volatile(
      "xor %%edx, %%edx\n\t"
      "mov $7, %%eax\n\t"
      "xor %%ecx, %%ecx\n\t"
      "idivl %%ecx\n\t" ::
          : "rax", "rcx", "rdx");
#endif
}

volatile bool g_keepGoing = true;

__attribute__((noinline)) int Recurse(int depth) {
  volatile char pad[4096];
  pad[0] = static_cast<char>(depth);
  if (!g_keepGoing) return pad[0];
  return Recurse(depth + 1) + pad[0];
}

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// The program's own allocator entry points over the C library's: the fault
// happens inside malloc, as a heap fault would.
extern "C" {
void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t size) {
  RefuseWhileCrashing();
  if (g_faultInMalloc) {
    g_insideMalloc = true;
    *static_cast<volatile int*>(nullptr) = 1;
  }
  return __libc_malloc(size);
}
void free(void* p) {
  RefuseWhileCrashing();
  __libc_free(p);
}
void* calloc(std::size_t n, std::size_t size) {
  RefuseWhileCrashing();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  RefuseWhileCrashing();
  return __libc_realloc(p, size);
}
}
#endif

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  plat::SetProgramDirOverride(argv[1]);
  if (!Error_InitCrashHandler("RIVEZAD")) return 3;
  if (argc > 3) Error_SetCrashAccount(argv[3]);
  const std::string mode = argv[2];
  if (mode == "segv") FaultWithKnownRegisters();
  if (mode == "abort") std::abort();
  if (mode == "fpe") DivideByZero();
  if (mode == "stack") return Recurse(0);
#if !defined(__SANITIZE_ADDRESS__)
  if (mode == "malloc") {
    g_faultInMalloc = true;
    void* volatile p = std::malloc(16);
    std::free(p);
  }
#endif
  return 4;
}
