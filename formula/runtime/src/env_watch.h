// An environment variable read once and followed: the order road asks for
// the same two on every order (the trace switch, the application folder),
// and getenv walks the whole environment each time.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include <unistd.h>  // environ

namespace formula_detail {

// The value of one environment variable as the owner last found it, looked
// for again only when the environment has changed since: the environment's
// array moved, the entry found is no longer in its place (setenv gives a
// changed variable a new entry, unsetenv moves the later ones down), or,
// when the variable was missing, the array's end moved (setenv adds at the
// end). A value edited in place, in a string given to putenv, is not seen.
// One thread uses one (thread_local); no lock, as getenv takes none.
class EnvWatch {
 public:
  explicit EnvWatch(const char* name) : m_name(name), m_nameSize(std::strlen(name)) {}

  // The value, or nullptr when the variable is not set.
  const char* Get() {
    char** env = environ;
    if (m_read && env == m_env && Unchanged(env)) return m_value;
    Read(env);
    return m_value;
  }

 private:
  bool Unchanged(char** env) const {
    if (m_slot != nullptr) return *m_slot == m_entry;
    if (env == nullptr) return true;
    return env[m_count] == nullptr && (m_count == 0 || env[m_count - 1] == m_last);
  }

  void Read(char** env) {
    m_env = env;
    m_slot = nullptr;
    m_entry = nullptr;
    m_last = nullptr;
    m_value = nullptr;
    m_count = 0;
    m_read = true;
    if (env == nullptr) return;
    for (char** p = env; *p != nullptr; ++p, ++m_count) {
      m_last = *p;
      if (m_slot == nullptr && std::strncmp(*p, m_name, m_nameSize) == 0 && (*p)[m_nameSize] == '=') {
        m_slot = p;
        m_entry = *p;
        m_value = *p + m_nameSize + 1;
      }
    }
  }

  const char* m_name;
  std::size_t m_nameSize;
  bool m_read = false;
  char** m_env = nullptr;   // the array last read
  char** m_slot = nullptr;  // where the variable's entry was, if found
  char* m_entry = nullptr;  // that entry
  char* m_last = nullptr;   // the array's last entry (for a missing variable)
  std::size_t m_count = 0;  // the array's entries
  const char* m_value = nullptr;
};

// "<the application folder>/system/error/formula.txt", the module's log
// file, as the calling thread last made it: made again when the folder's
// variable or the program's folder changes (Formula_GetAppPath1 names the
// folder). The reference stays good on this thread until its next call.
const std::string& Formula_DefaultLogFile();

}  // namespace formula_detail
