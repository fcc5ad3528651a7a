/*
 * Keeps an INI text as a list of lines, looks values up in it and writes it back. Parse stores
 * each line's text beside its section, key and value, so comments, blank lines and the order of
 * the file survive Text and Save. Section and key names are compared in lower case, while a key's
 * own spelling is kept for output. Set and Remove change the list in memory; the file changes at
 * Save.
 */
#include "platform/ini.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/fileio.h"

namespace plat {
namespace {

// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 names pass through as
// they are.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return s;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string Unquote(std::string v) {
  // The size test keeps a lone quote from counting as both ends of a pair.
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') ||
                        (v.front() == '\'' && v.back() == '\''))) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

}  // namespace

void IniFile::Parse(const std::string& text) {
  m_lines.clear();
  std::istringstream in(text);
  std::string raw;
  std::string section;
  bool first = true;
  while (std::getline(in, raw)) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Left in place, a byte order mark would hide a header on the first line or become part of its
    // key.
    if (first && raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    first = false;
    Line line;
    line.text = raw;
    const std::string t = Trim(raw);
    if (!t.empty() && t.front() == '[' && t.back() == ']') {
      section = Lower(Trim(t.substr(1, t.size() - 2)));
      line.isHeader = true;
      line.section = section;
    } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
      // The first '=' splits the line, so Path = "a=b" gives rawKey Path, key path and value a=b.
      // Without an '=' the key stays empty, and Get and Keys pass the line over.
      const auto eq = t.find('=');
      line.section = section;
      if (eq != std::string::npos) {
        line.rawKey = Trim(t.substr(0, eq));
        line.key = Lower(line.rawKey);
        line.value = Unquote(Trim(t.substr(eq + 1)));
      }
    } else {
      line.section = section;
    }
    m_lines.push_back(std::move(line));
  }
}

bool IniFile::Load(const std::string& path) {
  const auto text = ReadWholeFile(path);
  if (!text) {
    m_lines.clear();
    return false;
  }
  Parse(*text);
  return true;
}

std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
  const std::string s = Lower(section);
  const std::string k = Lower(key);
  // Where a key is repeated the first line wins, the same one Set changes.
  for (const auto& l : m_lines) {
    if (!l.isHeader && !l.key.empty() && l.section == s && l.key == k) return l.value;
  }
  return std::nullopt;
}

std::string IniFile::GetString(const std::string& section, const std::string& key,
                               const std::string& fallback) const {
  auto v = Get(section, key);
  return v ? *v : fallback;
}

long IniFile::GetInt(const std::string& section, const std::string& key, long fallback) const {
  auto v = Get(section, key);
  // An empty value counts as absent here, unlike in GetString. Otherwise leading digits count:
  // "12ms" gives 12 and "off" gives 0.
  if (!v || v->empty()) return fallback;
  return std::strtol(v->c_str(), nullptr, 10);
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
  const std::string s = Lower(section);
  const std::string k = Lower(key);
  size_t lastOfSection = m_lines.size();
  bool haveSection = false;
  for (size_t i = 0; i < m_lines.size(); ++i) {
    auto& l = m_lines[i];
    if (l.section != s) continue;
    if (l.isHeader) haveSection = true;
    if (!l.isHeader && l.key == k) {
      l.value = value;
      // "Key = 1" set to 2 becomes "Key=2".
      l.text = l.rawKey + "=" + value;
      return;
    }
    // Blank lines don't move the mark, so a new key goes above those that part two sections. With
    // [a], x=1, a blank line and [b], the mark stays at 1 and the key goes in at index 2.
    if (haveSection && (l.isHeader || !Trim(l.text).empty())) lastOfSection = i;
  }
  Line nl;
  nl.section = s;
  nl.key = k;
  nl.rawKey = key;
  nl.value = value;
  nl.text = key + "=" + value;
  if (!haveSection) {
    Line header;
    header.isHeader = true;
    header.section = s;
    header.text = "[" + section + "]";
    m_lines.push_back(header);
    m_lines.push_back(nl);
    return;
  }
  m_lines.insert(m_lines.begin() + static_cast<long>(lastOfSection) + 1, nl);
}

void IniFile::Remove(const std::string& section, const std::string& key) {
  const std::string s = Lower(section);
  const std::string k = Lower(key);
  // Repeated lines of the key go too, or a later one would show up in Get. The header stays, even
  // over an empty section.
  std::erase_if(m_lines, [&](const Line& l) { return !l.isHeader && l.section == s && l.key == k; });
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
  std::vector<std::string> keys;
  const std::string s = Lower(section);
  for (const auto& l : m_lines) {
    if (!l.isHeader && !l.key.empty() && l.section == s) keys.push_back(l.rawKey);
  }
  return keys;
}

std::string IniFile::Text() const {
  std::string out;
  for (const auto& l : m_lines) {
    out += l.text;
    out += '\n';
  }
  return out;
}

bool IniFile::Save(const std::string& path) const { return WriteFileAtomic(path, Text()); }

std::string ReadIniValue(const std::string& path, const std::string& section,
                         const std::string& key, const std::string& fallback) {
  IniFile ini;
  if (!ini.Load(path)) return fallback;
  return ini.GetString(section, key, fallback);
}

bool WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
  IniFile ini;
  ini.Load(path);
  ini.Set(section, key, value);
  return ini.Save(path);
}

}  // namespace plat
