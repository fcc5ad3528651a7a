// JsonFileClass binds members of a derived record to the keys of one flat
// JSON object: the record registers each member once in its constructor and
// can then be loaded from and saved to its file, turned into compact JSON
// text and filled from such a text.
//
//   struct SoundSettings : JsonFileClass {
//     bool bSound = true; int nSoundCount = 1; std::string strRecentUser;
//     SoundSettings() {
//       Register("bSound", bSound); Register("nSoundCount", nSoundCount);
//       Register("strRecentUser", strRecentUser);
//       SetFilePath("LocalUserConfig.json", "config");
//     }
//   };
//
// JsonValueMap keeps the members of one flat JSON object as tagged values.
#pragma once

#include <json/value.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

class JsonFileClass {
 public:
  JsonFileClass() = default;
  // The registered addresses belong to this object: records are not copied
  // member-wise (use CopyFrom).
  JsonFileClass(const JsonFileClass&) = delete;
  JsonFileClass& operator=(const JsonFileClass&) = delete;

  // File below the installation folder: directory (a "/" is appended when
  // missing) and file name.
  void SetFilePath(const std::string& fileName, const std::string& directory);
  // File name directly in the installation folder.
  void SetFileName(const std::string& fileName);
  const std::string& Directory() const { return m_directory; }
  const std::string& FileName() const { return m_fileName; }
  std::string FullPath() const;

  // One member per registered key, by its type.
  void ToJsonValue(Json::Value& object) const;
  // Compact JSON text of the record, ending with a line feed.
  std::string ToJsonString() const;
  // True when the text is a JSON object (members assigned), false otherwise
  // (record unchanged). A key the text lacks sets its member to 0, 0.0,
  // false or the empty text; a value of a type that does not convert to
  // the member's type leaves that member as it is.
  bool ParseString(const std::string& text);
  // The same, except that a key the text lacks keeps its member's value (a
  // partial record laid over this one).
  bool ParseOver(const std::string& text);
  // Writes the file (indented, through Json_WriteFile of jsonconfig.h: a
  // temporary file renamed into place); false when no file name is set or the
  // file could not be written, in which case the previous file stays whole.
  bool SaveToFile() const;
  // Reads and applies the file (a GBK file of an older version is read as
  // well); a missing or invalid file changes nothing.
  void LoadFromFile();
  // Copies the members of the other record key by key (keys this record has
  // not registered are skipped), then its directory and file name.
  void CopyFrom(const JsonFileClass& other);

  const std::vector<std::string>& Keys() const { return m_keys; }

 protected:
  void Register(const std::string& key, int& member) { Add(key, &member); }
  void Register(const std::string& key, double& member) { Add(key, &member); }
  void Register(const std::string& key, bool& member) { Add(key, &member); }
  void Register(const std::string& key, std::string& member) { Add(key, &member); }

 private:
  using Address = std::variant<int*, double*, bool*, std::string*>;
  void Add(const std::string& key, Address address);
  void Apply(const Json::Value& object);

  std::vector<std::string> m_keys;
  std::map<std::string, Address> m_addresses;
  std::string m_directory;
  std::string m_fileName;
};

// One JSON member value with its kind.
struct JsonAnyValue {
  enum Kind { Text = 0, Real = 1, Integer = 2, Flag = 3, Unsigned = 4 };
  std::string text;
  double real = 0;
  int integer = 0;
  bool flag = false;
  unsigned uinteger = 0;
  int kind = Text;
};

using JsonAnyMap = std::map<std::string, JsonAnyValue>;

// The value as text: texts as they are, numbers in their shortest form ("%g"
// for reals), flags "true"/"false".
std::string Json_AnyValueText(const JsonAnyValue& value);

// Adds or replaces an entry per plain member of the top-level object (null,
// array and object members are skipped); false when the text is not JSON or
// not an object.
bool Json_ParseValueMap(const std::string& text, JsonAnyMap& map);

class JsonValueMap {
 public:
  JsonValueMap() = default;
  explicit JsonValueMap(std::string path) : m_path(std::move(path)) {}
  void SetPath(std::string path) { m_path = std::move(path); }
  const std::string& Path() const { return m_path; }

  bool ParseText(const std::string& text) { return Json_ParseValueMap(text, m_values); }
  // True when the file exists, is not empty and parses as a JSON object.
  bool LoadFile();

  JsonAnyMap& Values() { return m_values; }
  const JsonAnyMap& Values() const { return m_values; }

 private:
  std::string m_path;
  JsonAnyMap m_values;
};
