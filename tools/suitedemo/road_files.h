// Files the roads lay out for a program they start: a temporary folder of the
// road's own, a private file (mode 0600) inside it, and the run's own runtime
// folder.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// A temporary folder of our own ("suitedemo-<what>-XXXXXX"), removed when the road ends.
class TempRoot {
 public:
  explicit TempRoot(const std::string& what) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("suitedemo-" + what + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) m_path = pattern;
  }
  ~TempRoot() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Writes `text` into a file only its owner can read (made so before the text goes in).
inline bool WritePrivate(const std::filesystem::path& path, const std::string& text) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
  }
  ::chmod(path.c_str(), 0600);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// XDG_RUNTIME_DIR set to `folder` (made, mode 0700) while the object lives, put
// back after. The suite's programs keep one instance of each edition per
// computer, their locks and notice sockets in the user's runtime folder: in a
// folder of the run's own a generator, optimiser or editor the user has open
// (or another run of the demo, or a test) neither takes the place of the one a
// road starts nor is reached by its notices.
class RuntimeFolder {
 public:
  explicit RuntimeFolder(const std::filesystem::path& folder) {
    if (const char* before = std::getenv("XDG_RUNTIME_DIR")) m_before = before;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    m_set = !ec && ::chmod(folder.c_str(), 0700) == 0 && ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) == 0;
  }
  ~RuntimeFolder() {
    if (!m_set) return;
    if (m_before)
      ::setenv("XDG_RUNTIME_DIR", m_before->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;
  // False when the folder could not be made the runtime folder.
  bool ok() const { return m_set; }

 private:
  std::optional<std::string> m_before;
  bool m_set = false;
};
