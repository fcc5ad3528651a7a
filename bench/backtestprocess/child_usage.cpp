// Runs a program and writes what it used to a file: its peak resident memory
// (KiB), user and system CPU (ms), one line "KIB USER_MS SYSTEM_MS". A child
// of a large process (a benchmark holding its bars) would report that
// process's peak as its own (the kernel keeps the largest resident size a
// process ever had, its parent's at the start included); started from this
// small program it reports its own.
//
//   child_usage OUTFILE PROGRAM [ARGS...]
//
// Exit status: the program's (128 + signal when a signal ended it); 127 it
// could not be started; 2 misuse.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: child_usage OUTFILE PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  const pid_t child = ::fork();
  if (child < 0) return 127;
  if (child == 0) {
    ::execv(argv[2], argv + 2);
    std::perror(argv[2]);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (::wait4(child, &status, 0, &usage) < 0)
    if (errno != EINTR) return 127;
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  if (std::FILE* out = std::fopen(argv[1], "w")) {
    std::fprintf(out, "%ld %.3f %.3f\n", usage.ru_maxrss, ms(usage.ru_utime), ms(usage.ru_stime));
    std::fclose(out);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
