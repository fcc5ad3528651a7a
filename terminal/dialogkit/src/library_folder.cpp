#include "dialogkit/library_folder.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/installdir.h"

void DialogKit_UseLibraryFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&DialogKit_UseLibraryFolder), &info) || !info.dli_fname || !*info.dli_fname)
    return;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = info.dli_fname;
  // Linked into the program itself: its folder is the one it already has.
  if (fs::equivalent(self, "/proc/self/exe", ec) || ec) return;
  // The name the host loaded it by, not where a link points: the installation's.
  const std::string folder = fs::absolute(self, ec).parent_path().lexically_normal().string();
  if (ec || folder.empty()) return;
  if (folder != plat::ProgramDir()) plat::SetProgramDirOverride(folder);
}
