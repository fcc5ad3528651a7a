/*
 * Saves the instrument table as an indented JSON file for each user name, in a subfolder of the
 * program folder. SaveInstruments checks the name, has InstrumentDocument build the tree and
 * passes it to JsonFile_Write. The joined folder path is built by the first GetPath and then kept,
 * so a new folder name takes effect only when Reset comes before SetFolder. The folder name and
 * the kept path are shared under m_lock.
 */
#include "brokerlink/engine/trade_config.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>

#include "foundation/log.h"
#include "platform/fileio.h"

namespace brokerlink {

// The name becomes part of a file name, so a '/' or any byte outside ASCII is refused; 77
// characters pass, 78 do not.
bool IsUsableUserName(const std::string& name) {
  if (name.empty() || name.size() > 77 || name == "." || name == "..") return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool MakeFolder(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  // EEXIST means the path appeared between the stat and the mkdir; the second stat tells a folder
  // from a plain file. A missing parent gives false, as only one level is made.
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool JsonFile_Write(const Json::Value& value, const std::string& path) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "   ";
  builder["emitUTF8"] = true;
  std::ostringstream text;
  std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
  writer->write(value, &text);
  text << '\n';
  if (plat::WriteFileAtomic(path, text.str())) return true;
  // Copied at once, since the logging call may change errno.
  const int error = errno;
  Log_Default("JsonFile_Write", "文件写入失败,原文件保留 文件=%s 原因=%s", path.c_str(), std::strerror(error));
  return false;
}

Json::Value InstrumentDocument(const InstrumentMap& instruments) {
  Json::Value root(Json::objectValue);
  // An empty map gives only "num": 0; the "Instrument" array first exists when an item is
  // appended.
  root["num"] = static_cast<int>(instruments.size());
  for (const auto& [code, r] : instruments) {
    Json::Value item(Json::objectValue);
    item["InstrumentID"] = r.InstrumentID;
    item["ExchangeID"] = r.ExchangeID;
    item["InstrumentName"] = r.InstrumentName;
    item["ProductID"] = r.ProductID;
    item["VolumeMultiple"] = r.VolumeMultiple;
    item["PriceTick"] = r.PriceTick;
    item["CreateDate"] = r.CreateDate;
    item["OpenDate"] = r.OpenDate;
    item["ExpireDate"] = r.ExpireDate;
    item["StartDelivDate"] = r.StartDelivDate;
    item["EndDelivDate"] = r.EndDelivDate;
    item["LongMarginRatio"] = r.LongMarginRatio;
    item["ShortMarginRatio"] = r.ShortMarginRatio;
    root["Instrument"].append(item);
  }
  return root;
}

TradeConfigClass::TradeConfigClass(std::string programFolder) : m_programFolder(std::move(programFolder)) {
  if (!m_programFolder.empty() && m_programFolder.back() != '/') m_programFolder += '/';
}

void TradeConfigClass::SetFolder(const std::string& name) {
  {
    std::lock_guard lock(m_lock);
    // Joined as it stands, so a name needs its own trailing '/', as the default has.
    m_folder = name.empty() ? "FutureConfig/" : name;
  }
  // GetPath takes m_lock itself, so the block above has to release it first.
  MakeFolder(GetPath());
}

std::string TradeConfigClass::GetPath() {
  std::lock_guard lock(m_lock);
  if (m_path.empty()) m_path = m_programFolder + m_folder;
  return m_path;
}

bool TradeConfigClass::SaveInstruments(const InstrumentMap& instruments, const std::string& userName) {
  if (!IsUsableUserName(userName)) return false;
  return JsonFile_Write(InstrumentDocument(instruments), GetPath() + "InstrumentConfig_" + userName + ".json");
}

void TradeConfigClass::Reset() {
  std::lock_guard lock(m_lock);
  m_path.clear();
  m_folder.clear();
}

}  // namespace brokerlink
