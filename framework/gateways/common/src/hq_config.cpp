// The gateway login file "Hq_Config.ini" beside the running program.
#include "gateways/hq_config.h"

#include <sys/stat.h>

#include "foundation/text.h"
#include "platform/ini.h"
#include "platform/installdir.h"

namespace {

// A value as the fixed-width field holds it: UTF-8, at most width - 1 bytes.
std::string FieldValue(const plat::IniFile& ini, const std::string& section, const char* key,
                       std::size_t width) {
  // Converting comes before cutting, because the limit counts UTF-8 bytes. With width 32, 31 bytes
  // remain: ten three-byte characters (30) fit and an eleventh is dropped whole.
  return Str_Utf8Prefix(Str_ToInternal(ini.GetString(section, key)), width - 1);
}

}  // namespace

void HqLoginConfig::ClearPassword() { Str_SecureClear(Password); }

std::string HqConfig_GetPath() {
  const std::string path = plat::ProgramDir() + "/Hq_Config.ini";
  struct stat st {};
  // A directory of that name counts as missing, while a symbolic link to a regular file passes,
  // since stat follows links.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return path;
}

bool HqConfig_Read(const std::string& section, HqLoginConfig& record) {
  const std::string path = HqConfig_GetPath();
  if (path.empty()) return false;
  plat::IniFile ini;
  ini.Load(path);
  record.User = FieldValue(ini, section, "User", HqLoginConfig::kUserWidth);
  // Wiped before the assignment, which could otherwise release or partly overwrite the old buffer
  // with the earlier password still in memory.
  record.ClearPassword();
  record.Password = FieldValue(ini, section, "Password", HqLoginConfig::kPasswordWidth);
  record.IP = FieldValue(ini, section, "IP", HqLoginConfig::kIPWidth);
  record.Port = FieldValue(ini, section, "Port", HqLoginConfig::kPortWidth);
  record.License = FieldValue(ini, section, "License", HqLoginConfig::kLicenseWidth);
  record.AppId = FieldValue(ini, section, "AppId", HqLoginConfig::kAppIdWidth);
  // False here differs from the early return above: the record has already been overwritten.
  return !record.User.empty();
}
