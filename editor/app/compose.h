// What scriptstudio plugs together (compose.cpp), one step a concern:
//
// 1. The main frame's services (ScriptStudio_ComposeFrame):
//    - the build: worker, the check and the build off the window thread;
//      the compiler's line numbers those of the whole script (the view's);
//    - the programs: startProgram (a program of the installation with one
//      argument), openProgram (File_OpenProgram with the launch argument);
//    - the build log: openBuildLog, the desktop's viewer with the path as
//      its one argument (never a shell);
//    - the cloud strategies: cloud, the client of the cloud strategy store,
//      and cloudList, the start-up objects' list of the user's strategies;
//    - the open dialog: openDialog, OpenDlg in open or pick mode over the
//      catalogues, the cloud client and the frame's openers;
//    - the opened-file list: addOpenedFile, the user's "OpenedFile.json";
//    - the imported-indicator registry of the start-up objects, and the
//      import code in the store's save, open and build and in the catalogue
//      mark; the indicators' parameters from a probe of their modules;
//    - the code library: the user's snippet store, its mirror on the
//      code-library server over the start-up objects' pool, the common
//      code's refresh queued once;
//    - the web windows: the help server's function help and tutorial
//      addresses, 云端策略管理 over the business web server;
//    - the preview's 评测详情: the report view over the process's report.
// 2. The application's hooks (ScriptStudio_ComposeApp): the frame services
//    above, the refusal on standard error, the --screenshot picture, the
//    start-up objects' catalogues and their log line.
// 3. The start-up objects (ScriptStudio_ComposeGlobals), made before the
//    application object and destroyed after it: the crash handler
//    "SCRIPTEDITOR", the tables and service addresses, the catalogues, the
//    named events, the task pool, the imported-indicator registry.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "editor/shell/editor_globals.h"
#include "editor_app.h"
#include "preview/dlg_preview_kline.h"

class EditorWorker;

// The help web server's ports: the function help and the tutorial.
inline constexpr int kFuncHelpPort = 2100;
inline constexpr int kTutorialPort = 2200;
class FormulaStore;

// The start-up objects, the debug-server marker looked for in the working folder.
std::unique_ptr<EditorGlobals> ScriptStudio_ComposeGlobals();
// The multi-period import's code in the store's save, open, build and
// catalogue mark, over `imports`; the indicators' probe (a step of the frame's).
void ScriptStudio_ComposeImportCode(FormulaStore& store, ImportIndicatorRegistry& imports);
// 预览评估: the code views open the strategy preview (a step of the frame's).
void ScriptStudio_ComposePreview(CMainFrame::Services& s);
// What the preview of strategy `name` asks of the program (its strategy-information
// rows come with the quick evaluation's runs: not installed yet).
PreviewServices ScriptStudio_PreviewServices(const std::string& name);

CMainFrame::Services ScriptStudio_ComposeFrame(FormulaStore& store, EditorWorker& worker, EditorGlobals& globals);

// `screenshot`: the picture written once the frame is shown ("" none);
// `screenshotFailed` is set when it could not be written. `globals` outlives the hooks.
CScriptEditorDemoApp::Hooks ScriptStudio_ComposeApp(const std::string& screenshot, bool& screenshotFailed,
                                                    EditorGlobals& globals);

// The open dialog as the frame runs it (mode 1 open, 2 indicator pick) over
// the program's catalogues, its cloud client and list, and the frame's
// openers: the name chosen in open mode, else "".
// The import page's 添加合约: the terminal's contract picker over the
// installation's contract tables (read on the first call); the picked code,
// nothing when cancelled or when the pick has no name or code.
std::optional<std::string> ScriptStudio_PickContract(QWidget* parent);

std::string ScriptStudio_RunOpenDialog(CMainFrame& frame, int mode, FormulaStore& store, EditorTexts& texts,
                                       CloudPolicyListCache& cloudList, std::shared_ptr<CloudPolicyClient> cloud);
