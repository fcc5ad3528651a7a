// libFuzzer target of the settings readers: any bytes as a settings file
// (a record of registered members, a flat map of values) are taken or
// refused whole, never with a crash; a refused text leaves the record as it
// was, and a record taken is written back to text that reads to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/jsonfile.h"

namespace {

struct Record : JsonFileClass {
  bool flag = true;
  int count = 7;
  double ratio = 0.5;
  std::string name = "kept";
  Record() {
    Register("bFlag", flag);
    Register("nCount", count);
    Register("dRatio", ratio);
    Register("strName", name);
  }
  bool operator==(const Record& o) const {
    return flag == o.flag && count == o.count && ratio == o.ratio && name == o.name;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Record record;
  const Record before;
  if (!record.ParseString(text)) {
    if (!(record == before)) std::abort();
  } else {
    Record back;
    if (!back.ParseString(record.ToJsonString())) std::abort();
    if (!(back == record) && record.ratio == record.ratio) std::abort();  // NaN never equals itself
  }
  JsonAnyMap map;
  Json_ParseValueMap(text, map);
  return 0;
}
