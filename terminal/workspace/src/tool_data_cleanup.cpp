/*
 * Clears a user's folder of drawing files: those whose contract has isPass set or which hold no
 * items are deleted, those that do not parse are renamed, the rest stay. ToolData_CleanFolder
 * first gathers the paths, then judges each file by its content and counts the outcome.
 * CleanToolDataFiles runs it for the current user and logs the counts.
 */
#include "workspace/tool_data_cleanup.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "formula/public.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "workspace/tool_data.h"

namespace fs = std::filesystem;

namespace {

bool ContractTableEmpty() {
  std::map<std::string, ContractRecord> contracts;
  std::vector<ExchangeProducts> exchanges;
  std::map<std::string, StrListMap> properties;
  CFuturesInstrumentInfo::CopyGoodsMaps(contracts, exchanges, properties);
  return contracts.empty();
}

bool NoItems(const ToolDataSet& entry) {
  return entry.arrySignal.empty() && entry.arryTra.empty() && entry.arryLine.empty() && entry.arryPoint.empty();
}

}  // namespace

ToolDataCleanupResult ToolData_CleanFolder(const std::string& userId) {
  ToolDataCleanupResult result;
  if (!plat::IsPlainName(userId)) return result;
  // An empty contract table gives nothing to judge a contract by, so the run ends before a file is
  // touched and bSkipped says why all counts are 0.
  if (ContractTableEmpty()) {
    result.bSkipped = true;
    return result;
  }
  const fs::path folder = fs::path(File_GetInstallDir()) / "user" / userId / "ToolData";
  std::error_code ec;
  // Paths are gathered first because the loop below renames and deletes in the same folder, and
  // whether a running directory iterator sees such changes is unspecified. A missing folder sets
  // ec and leaves the list empty.
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".json" && it->is_regular_file(ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());

  for (const fs::path& file : files) {
    ToolDataSet entry;
    switch (ToolData_ReadFile(file.string(), entry)) {
      case ToolDataFileState::kCannotOpen:
        Log_Default("CleanToolDataFiles", "cannot open %s: kept", file.c_str());
        ++result.nKept;
        continue;
      case ToolDataFileState::kNotParsed: {
        // The added suffix changes the extension from .json, so the next run does not pick the
        // file up again.
        const fs::path aside = file.string() + ".unreadable-" + Time_TimeToString(Time_GetNow(), 3);
        fs::rename(file, aside, ec);
        Log_Default("CleanToolDataFiles", "%s does not parse: %s", file.c_str(),
                    ec ? "kept in place" : ("set aside as " + aside.filename().string()).c_str());
        // The conditional yields one of the two counters itself, and the increment applies to it.
        ++(ec ? result.nKept : result.nSetAside);
        continue;
      }
      case ToolDataFileState::kRead:
        break;
    }
    InstrumentDetailInfo info;
    // The contract is the code stored inside the file, not the one in its name.
    CFuturesInstrumentInfo::GetCodeInfo(entry.code, info);
    if (info.isPass || NoItems(entry)) {
      // A removal that fails falls through to the kept count.
      if (fs::remove(file, ec)) {
        ++result.nDeleted;
        continue;
      }
    }
    ++result.nKept;
  }
  return result;
}

void CleanToolDataFiles() {
  const ToolDataCleanupResult r = ToolData_CleanFolder(CFuturesInstrumentInfo::GetUserId());
  if (r.bSkipped) {
    Log_Default("CleanToolDataFiles", "no contract table yet: the drawings are not cleaned up");
    return;
  }
  Log_Default("CleanToolDataFiles", "%d deleted, %d set aside, %d kept", r.nDeleted, r.nSetAside, r.nKept);
}
