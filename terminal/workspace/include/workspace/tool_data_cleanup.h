// The start's clean-up of the chart tool-data files (user/<id>/ToolData/*.json,
// workspace/tool_data.h): a file of a contract that is no longer listed, or
// whose four stored lists are all empty, is deleted.
//
// Drawings are the trader's own work, so the clean-up deletes nothing it
// cannot judge: while the contract table is empty (an offline start) it does
// nothing at all, a file that does not parse is set aside as
// "<name>.unreadable-YYYYMMDDhhmmss" beside it (out of the "*.json" files, kept
// for the trader), and a file that cannot be opened stays. Window thread.
#pragma once

#include <string>

// What one clean-up did (for the log line and tests).
struct ToolDataCleanupResult {
  bool bSkipped = false;  // the contract table was empty: nothing looked at
  int nDeleted = 0;
  int nSetAside = 0;
  int nKept = 0;
};

// The clean-up of the tool-data folder of `userId` (a plain folder name, else
// nothing happens). Files are taken in name order.
ToolDataCleanupResult ToolData_CleanFolder(const std::string& userId);
// The main window's step: the clean-up for the logged-in user, with one log
// line of what it did.
void CleanToolDataFiles();
