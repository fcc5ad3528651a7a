// The batch compile of CMainFrame (Ctrl+Shift+M, no menu entry): every formula
// of the user's list, in list order, compiled to C++ and built into its module,
// and each module built in this run exported as a package without source
// ("<output folder>/<display name>.cz"). The output folder is the setting
// "BatchExportDir" of config/sysset.json (absolute, or below the
// installation), default "export/batch/" of the installation; it is emptied
// first without following a link in it and made afresh. A system formula in
// the list ends the batch ("系统指标不允许编译", no final message); a formula
// whose properties or container cannot be read, or whose build fails, is
// named in a message and the batch goes on. After the last one:
// "全部编译成功!" and the folder is opened. Window thread; each build blocks it
// (the build runner waits for its toolchain).
#pragma once

#include <functional>
#include <string>

#include "documents/strategy_document.h"

class DocumentPrompts;
class FormulaStore;

struct BatchCompileHooks {
  ModuleBuildRunner runner;  // the build runner unless a test puts another
  std::function<void(const std::string& folder)> openFolder;  // the desktop's file manager
  bool debugInfo = false;  // keep the build folders
};

// The output folder, absolute, with a trailing '/'.
std::string Batch_OutputFolder();

// Runs the batch; true when it reached its end ("全部编译成功!").
bool Batch_CompileAll(FormulaStore& store, DocumentPrompts& prompts, const BatchCompileHooks& hooks);
