// Files the roads lay out for a program they start: a temporary folder of the
// road's own and a private file (mode 0600) inside it.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
