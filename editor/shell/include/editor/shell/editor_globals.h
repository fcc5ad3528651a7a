// EditorGlobals: the editor's process-wide start-up objects, made before the
// application object (compose.cpp) and destroyed after it, in this order:
//
//  1. the crash handler for the module "SCRIPTEDITOR" (a crash from here on
//     leaves "system/error/SCRIPTEDITOR_<time>.RPT");
//  2. the constant tables (editor_tables.h: constants, nothing to make);
//  3. the cloud service addresses, built once;
//  4. the texts that later work fills, all empty;
//  5. the two catalogue objects, closed, and the record of the strategy under
//     edit, empty (the formula store opens and fills them);
//  6. the named-event registry, empty (the program's UiEventRegistry; emptied
//     again at exit);
//  7. the code library's synchronisation object with its task pool, whose
//     worker starts here;
//  8. the imported-indicator registry, empty;
//  9. the list of the user's cloud strategies (CloudPolicyListCache), empty.
//
// Destruction runs in reverse: the pool drains (at most 5 s) before anything
// its tasks might use goes, and the crash handler is the last to go. One per
// program; window thread, but for the pool.
#pragma once

#include <memory>
#include <string>

#include "documents/formula_store.h"
#include "editor/shell/cloud_policy_cache.h"
#include "editor/shell/editor_tables.h"
#include "editor/shell/import_registry.h"
#include "editor/shell/worker_pool.h"

class UiEventRegistry;

inline constexpr const char* kEditorCrashModule = "SCRIPTEDITOR";

// The code library's cloud synchronisation: its task pool (its lists come with
// the code library). The pool is its last member, so it stops first.
class UserCodeSync {
 public:
  worker_pool_t& Pool() { return m_pool; }

 private:
  worker_pool_t m_pool;
};

// Texts that start empty and are filled by the start-up, the formula store
// and the report views.
struct EditorTexts {
  std::string g_strOpenFileName;       // the strategy the launch argument names
  std::string PendingOpenPolicyName;   // set just before the open command, emptied after it
  std::string UserFormulaDir;          // "system/user/<user>/"
  std::string ProgramDirCache;         // computed on first use
  std::string FormulaDirCache;
  std::string ScriptDirCache;
  std::string ReportReplyText[2];      // one per report view
};

class EditorGlobals {
 public:
  // `workingFolder`: where the debug-server marker is looked for (the current
  // working folder when empty).
  explicit EditorGlobals(const std::string& workingFolder = {});
  ~EditorGlobals();
  EditorGlobals(const EditorGlobals&) = delete;
  EditorGlobals& operator=(const EditorGlobals&) = delete;

  // Writes the start's one line about the addresses into the editor's log
  // (once; later calls write nothing): called once the log is ready.
  void LogStart();

  bool CrashHandlerInstalled() const { return m_crash.installed; }
  const EditorServiceUrls& Urls() const { return m_urls; }
  EditorTexts& Texts() { return m_texts; }
  FormulaCatalogues& Catalogues() { return m_catalogues; }
  UiEventRegistry& Events() { return m_events; }
  UserCodeSync& CodeSync() { return *m_codeSync; }
  ImportIndicatorRegistry& Imports() { return m_imports; }
  CloudPolicyListCache& CloudPolicies() { return m_cloudPolicies; }

 private:
  struct CrashHandler {
    CrashHandler();
    ~CrashHandler();
    bool installed = false;
  };

  CrashHandler m_crash;
  const EditorServiceUrls m_urls;
  EditorTexts m_texts;
  FormulaCatalogues m_catalogues;
  UiEventRegistry& m_events;
  std::unique_ptr<UserCodeSync> m_codeSync;
  ImportIndicatorRegistry m_imports;
  CloudPolicyListCache m_cloudPolicies;
  bool m_logged = false;
};
