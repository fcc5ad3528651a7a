// Test fixture: strategy packages written entry by entry (hostile names and
// link entries included) and the description line of one strategy.
#pragma once

#include <minizip/zip.h>

#include <string>
#include <vector>

namespace importtest {

struct Entry {
  std::string name;
  std::string content;
  bool link = false;  // a symbolic link entry whose target is `content`
};

inline bool WritePackage(const std::string& path, const std::vector<Entry>& entries) {
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zf) return false;
  bool ok = true;
  for (const Entry& e : entries) {
    zip_fileinfo info{};
    if (e.link) info.external_fa = (0120777u << 16);
    ok = ok && zipOpenNewFileInZip4_64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                       nullptr, 0, 3 << 8, 0, 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zf, e.content.data(), static_cast<unsigned>(e.content.size())) == ZIP_OK;
    zipCloseFileInZip(zf);
  }
  return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// The eleven "/"-joined fields: funcname/type/filename/compiled/para_type/
// para_name/return/displayname/sub_type/isMain/detailInfo.
inline std::string Description(const std::string& formula, const std::string& display) {
  return formula + "/4/" + formula + "/1/2/N/4/" + display + "/5/1/作者|||电话|||说明";
}

}  // namespace importtest
