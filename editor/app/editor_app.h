// CScriptEditorDemoApp: the start-up road of scriptstudio. Before anything
// the update mark (a stale saved layout is discarded); then the editor's log
// system/error/script.txt, the launch argument the terminal passes (its user
// id checked before it names a folder), the debug flag ("ScriptDebug"), the
// tick-data server, the strategy to open, the single instance (one editor on
// the computer: a second start for the same user raises the first through its
// notice socket and ends; for another user it says so), the loader thread,
// the catalogues, the main frame, the data worker (word lists and system
// functions, beside the window thread) and the first strategy (or the open
// dialog). At exit the published lists go.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "main_frame.h"

class EditorWorker;
class FormulaStore;
struct FormulaCatalogues;

// The notice socket and the single-instance lock are named after this.
inline constexpr const char* kEditorInstanceName = "scriptstudio";

class CScriptEditorDemoApp {
 public:
  struct Hooks {
    // The main frame's services of this build (compose.cpp), made once the
    // catalogues are open.
    std::function<CMainFrame::Services(FormulaStore& store, EditorWorker& worker)> frameServices;
    // Called once the main frame is shown (the --screenshot picture).
    std::function<void(CMainFrame& frame)> onShown;
    // A refusal at start (a user id that cannot be one): on standard error.
    std::function<void(const std::string& text)> refuse;
    // The program's catalogue objects (its start-up objects'); null: the
    // store makes its own.
    FormulaCatalogues* catalogues = nullptr;
    // The editor's log is ready (emptied for this run): the start-up objects' line.
    std::function<void()> onLogReady;
  };

  explicit CScriptEditorDemoApp(Hooks hooks);
  ~CScriptEditorDemoApp();

  // The whole run with the launch argument (may be empty): the exit status.
  // 0 after the frame closed; kProgramOtherInstanceStatus when the user's
  // editor runs already and was asked to come forward (the main makes it 0
  // unless a drive file was to run); 1 when the editor could not start
  // (catalogues, another user's editor); 2 for a launch argument whose user
  // id cannot be one.
  int Run(const std::string& argument);

  // The process-wide debug-information flag.
  static bool DebugInfo();

 private:
  int OtherInstance(const std::string& userId, const std::string& runtimeDir);

  Hooks m_hooks;
};
