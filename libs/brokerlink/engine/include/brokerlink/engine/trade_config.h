// The library's folders and the instrument file: the work folder that
// InitTradeApi makes (with its "temp"), the configuration object that names
// the folder of the user folders and instrument files, and the file
// "InstrumentConfig_<user>.json".
#pragma once

#include <json/json.h>

#include <map>
#include <mutex>
#include <string>

#include "marketdata/instrumentconfig.h"

namespace brokerlink {

// One instrument of the broker's list, as the engine keeps it: the gateways' record.
using InstrumentInfoRecord = BrokerInstrumentInfo;
using InstrumentMap = std::map<std::string, InstrumentInfoRecord>;

// True for a user name that may name a folder and a file: 1-77 characters of
// letters, digits, "_", "-" and ".", and not "." or "..".
bool IsUsableUserName(const std::string& name);

// Writes `value` with jsoncpp's styled writer (3 blanks, right margin 74)
// through a temporary file renamed into place: false, the old file whole and
// one log line, when it cannot be written.
bool JsonFile_Write(const Json::Value& value, const std::string& path);
// The instrument file's document: "Instrument" (ascending InstrumentID, 13
// members each) and "num"; an empty map gives "num" 0 alone.
Json::Value InstrumentDocument(const InstrumentMap& instruments);

// The folder of the user folders and instrument files: the program folder
// + the folder name, fixed by its first GetPath until Reset.
class TradeConfigClass {
 public:
  explicit TradeConfigClass(std::string programFolder);
  // The folder name ("FutureConfig/" for an empty one), then GetPath; the
  // folder is made when missing (one level; a failure is not reported).
  void SetFolder(const std::string& name);
  std::string GetPath();
  // Writes "InstrumentConfig_<user>.json" into GetPath(); false when the
  // name is unusable or the file could not be written.
  bool SaveInstruments(const InstrumentMap& instruments, const std::string& userName);
  // Back to the state at load: no folder name, no cached path.
  void Reset();
  const std::string& ProgramFolder() const { return m_programFolder; }

 private:
  std::mutex m_lock;
  std::string m_programFolder;
  std::string m_path;
  std::string m_folder;
};

// Makes one folder level when it is missing; true when it exists afterwards.
bool MakeFolder(const std::string& path);

}  // namespace brokerlink
