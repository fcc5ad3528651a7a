// Ini files ("private profile" files and the registry's stand-in).
//
// Sections and keys compare without regard to ASCII case; values are trimmed
// and one pair of surrounding quotes is removed. Comment lines (';' or '#')
// and the order of lines survive a write.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat {

class IniFile {
 public:
  IniFile() = default;

  // Read the file; false (and an empty object) when it cannot be read.
  bool Load(const std::string& path);
  void Parse(const std::string& text);

  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  std::string GetString(const std::string& section, const std::string& key,
                        const std::string& fallback = {}) const;
  long GetInt(const std::string& section, const std::string& key, long fallback = 0) const;

  void Set(const std::string& section, const std::string& key, const std::string& value);
  void Remove(const std::string& section, const std::string& key);
  std::vector<std::string> Keys(const std::string& section) const;

  std::string Text() const;
  // Crash-safe write of the whole file.
  bool Save(const std::string& path) const;

 private:
  struct Line {
    std::string text;     // the raw line, for comments and blank lines
    std::string section;  // owning section (lower-cased)
    std::string key;      // lower-cased key, empty for non key lines
    std::string rawKey;
    std::string value;
    bool isHeader = false;
  };
  std::vector<Line> m_lines;
};

// One value of an ini file, as GetPrivateProfileString reads it: `fallback`
// when the file, the section or the key is missing.
std::string ReadIniValue(const std::string& path, const std::string& section,
                         const std::string& key, const std::string& fallback = {});

// Set one value and write the file back (created when missing).
bool WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

}  // namespace plat
