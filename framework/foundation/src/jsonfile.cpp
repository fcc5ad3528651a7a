// JSON-bound records and flat JSON value maps.
#include "foundation/jsonfile.h"

#include <json/json.h>

#include <filesystem>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/text.h"
#include "platform/fileio.h"

// Binds a key to a caller's variable. Only the pointer is kept, so the variable must outlive its
// use here. Adding a key again rebinds it without a second entry in m_keys, which keeps each key
// once and present in m_addresses, as the at() calls elsewhere rely on.
void JsonFileClass::Add(const std::string& key, Address address) {
  if (!m_addresses.count(key)) m_keys.push_back(key);
  m_addresses[key] = address;
}

void JsonFileClass::SetFilePath(const std::string& fileName, const std::string& directory) {
  m_fileName = fileName;
  m_directory = Path_ToNative(directory);
  // FullPath joins folder and name directly, so a non-empty folder must end in a separator; an
  // empty one stays empty and adds nothing.
  if (!m_directory.empty() && m_directory.back() != '/') m_directory += '/';
}

void JsonFileClass::SetFileName(const std::string& fileName) {
  m_fileName = fileName;
  m_directory.clear();
}

std::string JsonFileClass::FullPath() const { return File_GetFullPath(m_directory + m_fileName); }

void JsonFileClass::ToJsonValue(Json::Value& object) const {
  for (const std::string& key : m_keys) {
    std::visit([&](auto* p) { object[key] = *p; }, m_addresses.at(key));
  }
}

std::string JsonFileClass::ToJsonString() const {
  Json::Value object(Json::objectValue);
  ToJsonValue(object);
  return Json_ToCompactString(object);
}

void JsonFileClass::Apply(const Json::Value& object) {
  for (const std::string& key : m_keys) {
    // A missing key reads as null, which jsoncpp can convert to all four types, so its variable
    // becomes 0, false or empty. A value that can't be converted, such as "abc" or 3000000000 for
    // an int, leaves the variable as it was.
    const Json::Value& v = object[key];
    std::visit(
        [&](auto* p) {
          using T = std::remove_pointer_t<decltype(p)>;
          if constexpr (std::is_same_v<T, int>) {
            if (v.isConvertibleTo(Json::intValue)) *p = v.asInt();
          } else if constexpr (std::is_same_v<T, double>) {
            if (v.isConvertibleTo(Json::realValue)) *p = v.asDouble();
          } else if constexpr (std::is_same_v<T, bool>) {
            if (v.isConvertibleTo(Json::booleanValue)) *p = v.asBool();
          } else {
            if (v.isConvertibleTo(Json::stringValue)) *p = v.asString();
          }
        },
        m_addresses.at(key));
  }
}

bool JsonFileClass::ParseString(const std::string& text) {
  Json::Value root;
  if (!Json_ParseString(Str_ToInternal(text), root) || !root.isObject()) return false;
  Apply(root);
  return true;
}

// Starts from the current values and lays the text's members over them, so keys absent from the
// text survive. With a=1 and b=2, {"b":5} gives a=1, b=5, where ParseString would give a=0, b=5.
bool JsonFileClass::ParseOver(const std::string& text) {
  Json::Value root;
  if (!Json_ParseString(Str_ToInternal(text), root) || !root.isObject()) return false;
  Json::Value merged(Json::objectValue);
  ToJsonValue(merged);
  for (const std::string& key : root.getMemberNames()) merged[key] = root[key];
  Apply(merged);
  return true;
}

bool JsonFileClass::SaveToFile() const {
  if (m_fileName.empty()) return false;
  Json::Value object(Json::objectValue);
  ToJsonValue(object);
  const std::string path = FullPath();
  std::error_code ec;
  // A failure here is not reported by itself; the result comes from the write that follows.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return Json_WriteFile(path, object);
}

void JsonFileClass::LoadFromFile() {
  if (m_fileName.empty()) return;
  // An unreadable file or one that is not a JSON object leaves the variables untouched, and the
  // caller is not told.
  if (auto text = File_ReadWholeFile(FullPath())) ParseString(*text);
}

void JsonFileClass::CopyFrom(const JsonFileClass& other) {
  for (const std::string& key : other.m_keys) {
    auto mine = m_addresses.find(key);
    if (mine == m_addresses.end()) continue;
    std::visit(
        [&](auto* from) {
          using T = std::remove_pointer_t<decltype(from)>;
          // Copies only when both sides bind the key to the same type; an int is not carried into
          // a double.
          if (auto* to = std::get_if<T*>(&mine->second)) **to = *from;
        },
        other.m_addresses.at(key));
  }
  // The file location is taken over too, so a later SaveToFile writes to the other record's file.
  m_directory = other.m_directory;
  m_fileName = other.m_fileName;
}

std::string Json_AnyValueText(const JsonAnyValue& v) {
  switch (v.kind) {
    case JsonAnyValue::Text: return v.text;
    // Six significant digits at most: 1234567 held as a real becomes "1.23457e+06".
    case JsonAnyValue::Real: return Str_Format("%g", v.real);
    case JsonAnyValue::Integer: return std::to_string(v.integer);
    case JsonAnyValue::Unsigned: return std::to_string(v.uinteger);
    case JsonAnyValue::Flag: return v.flag ? "true" : "false";
  }
  return {};
}

bool Json_ParseValueMap(const std::string& text, JsonAnyMap& map) {
  Json::Value root;
  if (!Json_ParseString(Str_ToInternal(text), root) || !root.isObject()) return false;
  for (const std::string& key : root.getMemberNames()) {
    const Json::Value& v = root[key];
    JsonAnyValue value;
    // The order decides the kind: 5 fits both integer tests and becomes Integer, 3000000000
    // becomes Unsigned, 5000000000 falls through to Real. A whole real such as 2.0 passes isInt
    // and becomes Integer.
    if (v.isString()) {
      value.kind = JsonAnyValue::Text;
      value.text = v.asString();
    } else if (v.isBool()) {
      value.kind = JsonAnyValue::Flag;
      value.flag = v.asBool();
    } else if (v.isInt()) {
      value.kind = JsonAnyValue::Integer;
      value.integer = v.asInt();
    } else if (v.isUInt()) {
      value.kind = JsonAnyValue::Unsigned;
      value.uinteger = v.asUInt();
    } else if (v.isNumeric()) {
      // reals, and integers beyond the 32-bit ranges
      value.kind = JsonAnyValue::Real;
      value.real = v.asDouble();
    } else {
      continue;  // null, array, object
    }
    // The map is not cleared first: entries with the same key are replaced and the others stay.
    map[key] = std::move(value);
  }
  return true;
}

bool JsonValueMap::LoadFile() {
  auto text = File_ReadWholeFile(m_path);
  if (!text || text->empty()) return false;
  return ParseText(*text);
}
