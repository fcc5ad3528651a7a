// Test fixture: strategy packages (".cz" zip archives) with entries exactly
// as given, hostile names included, and the description line of a package.
#pragma once

#include <minizip/zip.h>

#include <string>
#include <utility>
#include <vector>

namespace packagetest {

using Entries = std::vector<std::pair<std::string, std::string>>;  // name, content

// Writes a zip archive at `path` holding `entries` in order; true when written.
inline bool WritePackage(const std::string& path, const Entries& entries) {
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zf) return false;
  bool ok = true;
  for (const auto& [name, content] : entries) {
    zip_fileinfo info{};
    ok = ok && zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zf, content.data(), static_cast<unsigned>(content.size())) == ZIP_OK;
    zipCloseFileInZip(zf);
  }
  return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// The eleven "/"-joined fields of a package's description line (type 3: an
// indicator or strategy the lists show): formula
// name, type, file, compiled, parameter types and names, return kind,
// display name, unused, main flag, detail.
inline std::string DescriptionLine(const std::string& formulaName, const std::string& displayName) {
  return formulaName + "/3/" + formulaName + ".so/1/double/N/0/" + displayName + "//1/detail";
}

// A whole package of one strategy: module, property file and description.
inline Entries StrategyEntries(const std::string& formulaName, const std::string& displayName) {
  return {{formulaName + ".so", "module"},
          {formulaName + ".json", "{}"},
          {formulaName + ".txt", DescriptionLine(formulaName, displayName) + "\r\nsecond line\r\n"}};
}

}  // namespace packagetest
