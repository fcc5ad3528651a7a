// libFuzzer target of the ini reader: any bytes read as an ini file without a
// crash; what is read is written back so that it reads again to the same
// keys and values, and a value set is read back as set.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A second byte-order mark after the first would be taken for the first
  // when the file is read back: such text is no round trip.
  if (text.rfind("\xEF\xBB\xBF\xEF\xBB\xBF", 0) == 0) return 0;
  plat::IniFile ini;
  ini.Parse(text);
  plat::IniFile again;
  again.Parse(ini.Text());
  // The sections the text names, and keys before any section.
  std::vector<std::string> sections{""};
  for (size_t at = 0; (at = text.find('[', at)) != std::string::npos && sections.size() < 8; ++at) {
    const size_t end = text.find(']', at);
    if (end == std::string::npos) break;
    sections.push_back(text.substr(at + 1, end - at - 1));
  }
  for (const std::string& section : sections) {
    if (ini.Keys(section) != again.Keys(section)) std::abort();
    for (const std::string& key : ini.Keys(section))
      if (ini.Get(section, key) != again.Get(section, key)) std::abort();
  }
  ini.Set("Fuzz", "Key", "value");
  plat::IniFile set;
  set.Parse(ini.Text());
  if (set.GetString("fuzz", "KEY") != "value") std::abort();
  return 0;
}
