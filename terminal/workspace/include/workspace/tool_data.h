// The drawing-tool data store: the drawn items of every (contract, cycle)
// pair shown, kept for the life of the process and stored one file a pair as
// user/<id>/ToolData/<code>_<cycle>.json under the installation folder.
//
// The records are the chart engine's `ToolDataSet`s (its text remarks are the
// list kept in memory only). Window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/tool_items.h"

class CToolDataMng {
 public:
  CToolDataMng() = default;
  virtual ~CToolDataMng() = default;
  CToolDataMng(const CToolDataMng&) = delete;
  CToolDataMng& operator=(const CToolDataMng&) = delete;

  // The first entry of `code` whose nCycleVal × nCycleUnit is `cycle`; null when none.
  ToolDataSet* FindToolData(const std::string& code, long long cycle);
  // The entry found by FindToolData, else a new empty one (code, nCycleVal 1,
  // nCycleUnit `cycle`) added to the store. Never null.
  ToolDataSet* GetToolData(const std::string& code, long long cycle);
  // Appends the entry unless one of its code and cycle is already stored
  // (false, nothing added).
  bool AddToolData(std::unique_ptr<ToolDataSet> entry);

 private:
  std::vector<std::unique_ptr<ToolDataSet>> m_entries;
};

// The process's store (destroyed at program exit).
CToolDataMng& ToolData_Store();

// The file of (code, cycle) relative to the installation folder, "" when the
// user id or the code is not a plain name (plat::IsPlainName: no separator, not "..").
std::string ToolData_RelativePath(const std::string& userId, const std::string& code, long long cycle);

// What reading one tool-data file found (ToolData_ReadFile).
enum class ToolDataFileState { kRead, kCannotOpen, kNotParsed };
// Fills `entry` with the code, the cycle and the four stored lists of the
// tool-data file at `path` (a full path), as ToolData_Load reads it: kRead
// when the file is a JSON object; kCannotOpen (a missing file too) and
// kNotParsed leave `entry` as it was. Any thread.
ToolDataFileState ToolData_ReadFile(const std::string& path, ToolDataSet& entry);

// The entry of (code, cycle): a stored one as it is (the file is not read
// again), else a new entry filled from its file when that parses (missing
// keys read 0; tools get colour 0xFFFFFF, width 1, style 0). The entry keeps
// `code` and `cycle` whatever the file's "code" and cycle keys say (its
// cycle value and unit when they multiply to `cycle`, else 1 × `cycle`). A
// missing or bad file, or a name that is not a safe file name, leaves it
// empty. Never null.
ToolDataSet* ToolData_Load(CToolDataMng& store, const std::string& userId, const std::string& code,
                           long long cycle);

// Stores `entry` in its file (named from its own code and cycle): written
// through a temporary file when one of its four stored lists has an item,
// deleted otherwise. True only when a file was written; a failed write (or an
// unsafe name) leaves the old file whole and is logged to the default log.
bool ToolData_Save(const ToolDataSet* entry, const std::string& userId);
