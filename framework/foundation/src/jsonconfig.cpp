// Whole-document JSON file helpers over jsoncpp.
#include "foundation/jsonconfig.h"

#include <json/json.h>
#include <unistd.h>

#include <memory>

#include "foundation/text.h"
#include "platform/fileio.h"
#include "platform/json.h"

namespace {

bool Parse(const std::string& text, Json::Value& value, bool collectComments) {
  plat::JsonReadOptions options;
  options.collectComments = collectComments;
  return plat::ParseJson(text, value, nullptr, options);
}

std::string Write(const Json::Value& value, const char* indentation) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = indentation;
  builder["emitUTF8"] = true;
  // Comments that Json_ParseString collected are dropped here, so parsing a text and writing it
  // back loses them.
  builder["commentStyle"] = "None";
  return Json::writeString(builder, value);
}

// A plain member value as text; false for arrays and objects.
bool ValueText(const Json::Value& v, std::string& out) {
  if (v.isArray() || v.isObject()) return false;
  // A null gives an empty string and counts as success; numbers and booleans become their text.
  out = v.asString();
  return true;
}

bool ReadRoot(const std::string& path, Json::Value& root) {
  // A file may parse as an array or a bare value, and looking up a member by name in those is an
  // error in jsoncpp.
  return Json_ReadFile(path, root) && root.isObject();
}

}  // namespace

bool Json_ParseString(const std::string& text, Json::Value& value) {
  return Parse(text, value, true);
}

std::string Json_ToStyledString(const Json::Value& value) { return Write(value, "   "); }

std::string Json_ToCompactString(const Json::Value& value) {
  // With no indentation jsoncpp writes everything on one line. The line end is added here, while
  // the styled form gets its own from File_WriteTextLine.
  std::string text = Write(value, "");
  text += '\n';
  return text;
}

bool Json_ReadFile(const std::string& path, Json::Value& value, std::uint64_t maxBytes) {
  auto text = File_ReadWholeFile(path, maxBytes);
  if (!text) return false;
  return Parse(Str_ToInternal(*text), value, false);
}

bool Json_LoadFile(Json::Value& value, const std::string& path) {
  // Asks for write access too, so a read-only file fails here although Json_ReadFile could read
  // it.
  if (::access(path.c_str(), R_OK | W_OK) != 0) return false;
  return Json_ReadFile(path, value);
}

bool File_WriteTextLine(const std::string& path, const std::string& text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text).push_back('\n');
  return plat::WriteFileAtomic(path, line);
}

bool Json_WriteFile(const std::string& path, const Json::Value& value) {
  return File_WriteTextLine(path, Json_ToStyledString(value));
}

bool Json_CreateEmptyFile(const std::string& path) { return File_WriteTextLine(path, "{}"); }

bool Json_GetIntAsText(const std::string& text, const std::string& key, std::string& out) {
  Json::Value root;
  // "0" is the answer for bad JSON, a missing key, a string or a number outside the int range, and
  // the result is true in all these cases. 2.7 passes the second test below and is cut to "2";
  // 3000000000 passes neither and stays "0".
  out.assign(1, '0');
  if (!Json_ParseString(text, root) || !root.isObject()) return true;
  const Json::Value& v = root[key];
  if (v.isInt()) {
    out = std::to_string(v.asInt());
  } else if (v.isNumeric() && v.isConvertibleTo(Json::intValue)) {
    out = std::to_string(v.asInt());
  }
  return true;
}

bool JsonConfigFile::GetString(const std::string& key, std::string& out) {
  Json::Value root;
  if (!ReadRoot(m_path, root)) return false;
  // Replaced only after a good read, so a failed one keeps the former document. Looking up a
  // missing key adds a null member to this copy, not to the file, and yields an empty string with
  // true.
  m_root = root;
  return ValueText(m_root[key], out);
}

bool JsonConfigFile::SetString(const std::string& key, const std::string& value) {
  Json::Value root;
  if (!ReadRoot(m_path, root)) {
    // Never write over a file that exists but cannot be read as an object:
    // the user's other settings in it would be lost.
    if (::access(m_path.c_str(), F_OK) == 0) return false;
    root = Json::Value(Json::objectValue);
  }
  // The document was just read from disk, so members other than this key are written back with
  // their current values.
  root[key] = value;
  m_root = root;
  return Json_WriteFile(m_path, m_root);
}

bool JsonFileReader::GetString(std::string& out, const std::string& key) {
  Json::Value root;
  // Read access is all a reader needs (an installed read-only file still reads).
  if (!Json_ReadFile(m_path, root) || !root.isObject()) return false;
  m_root = root;
  return ValueText(m_root[key], out);
}
