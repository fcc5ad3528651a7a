// Settings files: each settings group is one flat JSON object of text values,
// read and written through a static key table of key, value kind and default.
//
// A user of a group creates the group's record and a settings object, calls
// LoadFile (the record then holds the file's values, or the table's defaults
// for a new file), edits the record and stores it with SaveData.
#pragma once

#include <map>
#include <string>
#include <string_view>

// Value kinds of a key table row.
enum SET_KEY_TYPE { SET_KEY_END = 0, SET_KEY_INT = 1, SET_KEY_DOUBLE = 2, SET_KEY_TEXT = 3 };

// One row of a key table; a table ends with a row of kind SET_KEY_END.
struct SetKeyItem {
  std::string_view key;
  int type = SET_KEY_END;
  std::string_view defaultValue;
};

// One entry of the key map: the row with the current value text in place of the default.
struct SetKeyValue {
  std::string key;
  int type = SET_KEY_END;
  std::string value;
};

class SetFileToJson {
 public:
  using KeyMap = std::map<std::string, SetKeyValue>;

  SetFileToJson() = default;
  virtual ~SetFileToJson() = default;
  SetFileToJson(const SetFileToJson&) = delete;
  SetFileToJson& operator=(const SetFileToJson&) = delete;

  // Bind the table, the file (relative to the installation folder) and the
  // record, and fill the record. A missing file is created with the table's
  // defaults; a file that is not a JSON object leaves the defaults in the
  // record and is not rewritten; a file that cannot be read gives false. A
  // load never rewrites an existing file.
  bool LoadFile(const SetKeyItem* table, const std::string& path, void* record);
  // Write the key map to the bound file as UTF-8, crash-safe (a temporary file
  // renamed into place; the user's folder is created when missing). False when
  // the file could not be written, and the previous file stays whole.
  bool SaveFile();
  // DataToMap on the bound record, then SaveFile.
  bool SaveData();
  // MapToData on the bound record again (the file is not read again).
  void RefreshData();

  const KeyMap& Map() const { return m_mapKey; }
  const std::string& Path() const { return m_strFilePath; }

  // Map access with insert-on-miss: a key not in the map reads as "".
  static std::string& Value(KeyMap& map, const std::string& key);
  static int IntValue(KeyMap& map, const std::string& key);
  static long long Int64Value(KeyMap& map, const std::string& key);
  static double DoubleValue(KeyMap& map, const std::string& key);
  static void SetInt(KeyMap& map, const std::string& key, long long value);
  static void SetDouble(KeyMap& map, const std::string& key, double value);

 protected:
  virtual bool MapToData(KeyMap& map, void* record) = 0;
  virtual bool DataToMap(KeyMap& map, void* record) = 0;

 private:
  KeyMap m_mapKey;
  const SetKeyItem* m_pKeyTable = nullptr;
  void* m_pRecord = nullptr;
  std::string m_strFilePath;
};

// A settings group bound to one record type.
template <class Record>
class TypedSetFileToJson : public SetFileToJson {
 public:
  bool LoadFile(const SetKeyItem* table, const std::string& path, Record* record) {
    return SetFileToJson::LoadFile(table, path, record);
  }

 protected:
  virtual bool MapToData(KeyMap& map, Record& record) = 0;
  virtual bool DataToMap(KeyMap& map, Record& record) = 0;

 private:
  bool MapToData(KeyMap& map, void* record) final { return MapToData(map, *static_cast<Record*>(record)); }
  bool DataToMap(KeyMap& map, void* record) final { return DataToMap(map, *static_cast<Record*>(record)); }
};

// Per-user settings files, by index (0 "SelectedContract.json" ... 24 "PolicySort.json").
inline constexpr int kUserSettingFileCount = 25;
extern const char* const UserSettingFileTable[kUserSettingFileCount];

// "user/<user id>/<file of the index>" for the logged-in user
// (CFuturesInstrumentInfo::GetUserId); "" for an index outside the table or
// while no user is known.
std::string UI_GetUserSettingFile(int index);
std::string UI_GetUserSettingFileOf(const std::string& userId, int index);
// "system/user/<user id>/AutoTradeGlobalConfig.json".
std::string UI_GetAutoTradeGlobalConfigFile();
std::string UI_GetAutoTradeGlobalConfigFileOf(const std::string& userId);

// True when a user id can name a folder: not empty, no separator, not "." or "..".
bool Settings_IsSafeUserId(const std::string& userId);
