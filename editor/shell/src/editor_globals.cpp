// The editor's start-up objects (see editor_globals.h).
#include "editor/shell/editor_globals.h"

#include "foundation/crash.h"
#include "foundation/log.h"
#include "foundation/ui_events.h"

// The result is kept so that the destructor releases the handler only if this object installed it.
EditorGlobals::CrashHandler::CrashHandler() : installed(Error_InitCrashHandler(kEditorCrashModule)) {}

EditorGlobals::CrashHandler::~CrashHandler() {
  if (installed) Error_ReleaseCrashHandler();
}

namespace {

// The registry is one object for the whole process, so handlers subscribed before EditorGlobals is
// built are dropped here. Windows must subscribe after that.
UiEventRegistry& EmptyRegistry() {
  UiEventRegistry& events = UiEventRegistry::Instance();
  events.Clear();
  return events;
}

}  // namespace

EditorGlobals::EditorGlobals(const std::string& workingFolder)
    : m_urls(EditorServiceUrls_Build(workingFolder)),
      m_events(EmptyRegistry()),
      m_codeSync(std::make_unique<UserCodeSync>()) {}

EditorGlobals::~EditorGlobals() {
  m_imports.ImportInfo_Reset();
  // ImportInfo_Reset leaves this member alone, so it is cleared separately.
  m_imports.m_generatedKept.clear();
  m_codeSync.reset();  // the pool drains and stops before the registry empties
  m_events.Clear();
}

// Writes the service addresses to the log once; later calls return at the flag.
void EditorGlobals::LogStart() {
  if (m_logged) return;
  m_logged = true;
  if (m_urls.debugServer)
    Log_Default("EditorGlobals", "%s 存在: 云端服务指向调试服务器 %s (代码库 %s, 云端策略 %s)\n",
                kEditorServerDebugMark, kEditorDebugServer, m_urls.codeLibraryBase.c_str(),
                m_urls.cloudPolicyBase.c_str());
  else
    Log_Default("EditorGlobals", "云端服务: 代码库 %s, 云端策略 %s\n", m_urls.codeLibraryBase.c_str(),
                m_urls.cloudPolicyBase.c_str());
}
