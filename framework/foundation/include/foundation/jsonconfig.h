// Small JSON settings files of the installation folder ("config/sysset.json",
// "DebugSettings.json", per-user lists...): read, parse, format and write
// whole documents.
//
// Nothing is cached: every read opens and parses the file again and every
// write replaces the whole file, so programs and windows sharing a file see
// each other's changes. Writes go to a temporary file that is renamed into
// place: a reader never sees half a file, and a failed write leaves the old
// file whole. Files are written as UTF-8; files that older versions wrote as
// GBK are read as well.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "foundation/install.h"

// One JSON settings file; create it on the stack, make one call, drop it.
class JsonConfigFile {
 public:
  explicit JsonConfigFile(std::string path) : m_path(std::move(path)) {}

  // Sets `out` to the key's value as text; false (out unchanged) when the
  // file is missing or does not parse, or the value is not a plain value.
  bool GetString(const std::string& key, std::string& out);
  // Sets the key to a JSON string, keeping every other member, and writes the
  // file back. A missing file is created; a file that exists but does not
  // parse (or holds no object) is kept as it is and false returned.
  bool SetString(const std::string& key, const std::string& value);

  const Json::Value& Root() const { return m_root; }

 private:
  std::string m_path;
  Json::Value m_root;
};

// Read-only access to one key of a JSON file.
class JsonFileReader {
 public:
  explicit JsonFileReader(std::string path) : m_path(std::move(path)) {}
  bool GetString(std::string& out, const std::string& key);

 private:
  std::string m_path;
  Json::Value m_root;
};

// True when the file exists, reads (File_ReadWholeFile: a regular file of at
// most `maxBytes` bytes) and parses; `value` then holds the document.
bool Json_ReadFile(const std::string& path, Json::Value& value, std::uint64_t maxBytes = kFileReadBytes);
// As Json_ReadFile, but a file that cannot be opened for writing does not load.
bool Json_LoadFile(Json::Value& value, const std::string& path);
// Writes the styled text of the value and one line end; false when the file
// could not be written (the previous file then stays whole).
bool Json_WriteFile(const std::string& path, const Json::Value& value);
// Replaces the file with `text` and one line end; false when it could not be written.
bool File_WriteTextLine(const std::string& path, const std::string& text);
// Writes "{}" and one line end, creating or replacing the file.
bool Json_CreateEmptyFile(const std::string& path);
// Indented text of the value (three blanks per level, UTF-8 kept as it is).
std::string Json_ToStyledString(const Json::Value& value);
// Compact one-line text of the value followed by a line feed.
std::string Json_ToCompactString(const Json::Value& value);
// Parses a JSON text (comments allowed and kept); the parser's success.
bool Json_ParseString(const std::string& text, Json::Value& value);
// Decimal text of root[key] read as an integer; "0" when the text does not
// parse or the key is missing or not a number. Always true.
bool Json_GetIntAsText(const std::string& text, const std::string& key, std::string& out);
