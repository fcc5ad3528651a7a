// Strategy model parameter files.
#include "trading/par_file.h"

#include <cstdio>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/log.h"
#include "platform/fileio.h"

namespace {

// A name part that can only name something inside the user's folder.
bool SafePart(const std::string& part) {
  return part.find_first_of(std::string("/\\\0", 3)) == std::string::npos && part.find("..") == std::string::npos;
}

}  // namespace

ParameterFile::ParameterFile(const std::string& userId, const AutoTradeParam& param) : m_text(param.strPolicyVar) {
  if (!SafePart(userId) || !SafePart(param.strPolicyModel) || !SafePart(param.strCode)) {
    Log_Default("ParameterFile", "策略参数文件名不可用 策略=%s 合约=%s", param.strPolicyModel.c_str(),
                param.strCode.c_str());
    return;
  }
  char name[1024];
  std::snprintf(name, sizeof name, "%s_%s_%d_%d.par", param.strPolicyModel.c_str(), param.strCode.c_str(),
                param.nCycle, param.emCycleType);
  m_path = "system/user/" + (userId.empty() ? std::string() : userId + "/") + name;
}

std::string ParameterFile::ReadText() {
  m_text.clear();
  if (m_path.empty()) return m_text;
  if (auto content = plat::ReadWholeFile(File_GetInstallDir() + m_path)) m_text = std::move(*content);
  return m_text;
}

bool ParameterFile::Write() const {
  if (m_path.empty()) return false;
  const std::string full = File_GetInstallDir() + m_path;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ec);
  return plat::WriteFileAtomic(full, m_text);
}

bool ParameterFile::Remove() const {
  if (m_path.empty()) return true;
  std::error_code ec;
  std::filesystem::remove(File_GetInstallDir() + m_path, ec);
  return !ec;
}
