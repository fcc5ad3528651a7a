// The start-up road of scriptstudio (see editor_app.h).
#include "editor_app.h"

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "documents/formula_store.h"
#include "editor/shell/code_text_message.h"
#include "editor_start.h"
#include "editor_worker.h"
#include "foundation/install.h"
#include "foundation/program_instance.h"
#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "marketdata/contracts.h"
#include "platform/cli.h"
#include "platform/fileio.h"
#include "platform/ipc.h"
#include "platform/process.h"
#include "ui/notice_listener.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace fs = std::filesystem;

namespace {

std::atomic<bool> g_debugInfo{false};

// The catalogues' own messages (their open, their deletes) as message boxes.
class StorePrompts : public DocumentPrompts {
 public:
  void ShowMessage(const std::string& text) override {
    Prompt_MessageBox(QApplication::activeWindow(), text, "", MB_OK | MB_ICONEXCLAMATION);
  }
  Answer AskYesNoCancel(const std::string& text) override {
    switch (Prompt_MessageBox(QApplication::activeWindow(), text, "", MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case IDYES: return Answer::Yes;
      case IDNO: return Answer::No;
      default: return Answer::Cancel;
    }
  }
  std::string AskSavePath(const std::string& defaultName, const std::string& filter) override {
    FileRequest request;
    request.save = true;
    request.fileName = defaultName;
    request.filter = filter;
    return Prompt_ChooseFile(QApplication::activeWindow(), request).value_or("");
  }
};

// A user id as a message may quote it: control characters as \xNN.
std::string Printable(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      static const char* const hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Runs once at start beside the window thread: the editor's data for its
// later windows. Nothing waits for it.
void PreLoaderThread() {
  Log_Default("PreLoaderThread", "脚本编辑器初始化数据\n");
  Log_Default("PreLoaderThread", "脚本编辑器初始化数据结束\n");
}

}  // namespace

CScriptEditorDemoApp::CScriptEditorDemoApp(Hooks hooks) : m_hooks(std::move(hooks)) {}

CScriptEditorDemoApp::~CScriptEditorDemoApp() = default;

bool CScriptEditorDemoApp::DebugInfo() { return g_debugInfo.load(); }

int CScriptEditorDemoApp::Run(const std::string& argument) {
  // Before anything: a layout saved by another version of the toolbar goes.
  App_CheckUpdateMark();

  // The log is emptied by the editor that runs, not by a start that ends at
  // once (a second start, a refused one): the running editor's lines stay.
  File_SetLogFilePath(kEditorLogFile);
  const EditorLaunch launch = Editor_ReadLaunchArgument(argument);
  // The user id names the user's folders: checked before it names one.
  if (!Editor_IsValidUserId(launch.userId)) {
    const std::string text = "启动参数的用户名\"" + Printable(launch.userId) +
                             "\"不是用户名 (只能由字母、数字、\"_\"和\"-\"组成)";
    Log_DefaultText("CScriptEditorDemoApp::InitInstance", text + "\n");
    if (m_hooks.refuse) m_hooks.refuse(text);
    return 2;
  }
  const std::string runtime = Program_RuntimeDir();
  plat::SingleInstanceLock instance(runtime + "/" + kEditorInstanceName + ".lock");
  if (instance.acquired()) File_ResetDebugLog(kEditorLogFile);
  Log_Default("CScriptEditorDemoApp::InitInstance", "====%s\n", argument.c_str());
  if (instance.acquired() && m_hooks.onLogReady) m_hooks.onLogReady();
  g_debugInfo = File_GetConfigValue("ScriptDebug") == "1";
  Log_Default("CScriptEditorDemoApp::InitInstance", "ScriptDebug=%d\n", g_debugInfo.load() ? 1 : 0);

  // The tick-data server is the editor's only server: the quote and the
  // history entries point at it too.
  std::string tickHost = File_GetConfigValue("ScriptTickServer");
  if (tickHost.empty()) tickHost = "127.0.0.1";
  std::string tickPort = File_GetConfigValue("ScriptTickPort");
  if (tickPort.empty()) tickPort = kTickServerPort;
  File_SetTickServer(tickHost, tickPort);
  File_SetMqttAndHisServer(tickHost, tickPort, tickHost, tickPort);

  if (launch.fields.size() == 6) {
    if (!Editor_WritePolicyToOpen(launch.userId, launch.openName))
      Log_Default("CScriptEditorDemoApp::InitInstance", "policy_to_be_open.log 无法写入\n");
    Log_Default("CScriptEditorDemoApp::InitInstance", "g_strOpenFileName=%s\n", launch.openName.c_str());
  }

  if (!instance.acquired()) return OtherInstance(launch.userId, runtime);
  plat::WriteFileAtomic(runtime + "/" + kEditorInstanceName + ".user", launch.userId);
  // The launch argument's user is the contract service's (once this start is the
  // editor that runs: a refused one makes nothing): the files kept per user (the
  // preview's last inputs, the chart's indicator list) are that user's.
  CFuturesInstrumentInfo::SetUserId(launch.userId, "", plat::SuiteVersion(), 0, "");

  std::thread loader(PreLoaderThread);
  struct Joiner {
    std::thread& t;
    ~Joiner() { t.join(); }
  } joinLoader{loader};

  StorePrompts storePrompts;
  FuncInfoCatalog descriptors;
  const std::unique_ptr<FormulaStore> ownStore =
      m_hooks.catalogues ? std::make_unique<FormulaStore>(storePrompts, descriptors, launch.userId, *m_hooks.catalogues)
                         : std::make_unique<FormulaStore>(storePrompts, descriptors, launch.userId);
  FormulaStore& store = *ownStore;
  if (!store.Script_OpenFormulaDbs()) return 1;
  EditorWorker worker;
  {
    CMainFrame frame(store, launch.userId, m_hooks.frameServices ? m_hooks.frameServices(store, worker)
                                                                 : CMainFrame::Services{});
    frame.SetDebugInfo(g_debugInfo.load());
    WindowBus::Instance().Attach(&frame, [&frame](const WindowMessage& m) -> std::intptr_t {
      if (m.message == WND_PROCESS_NOTICE) {
        if (m.code == kNoticeCloseRequest) QMetaObject::invokeMethod(&frame, [&frame] { frame.close(); }, Qt::QueuedConnection);
        if (m.code == kNoticeRaiseWindow) frame.Raise();
        return 0;
      }
      if (m.message == WND_INSERT_CODE_TEXT) return frame.OnInsertCodeText(m);
      return 0;
    });
    WindowBus::Instance().SetNamed("main", &frame);
    // The word lists and the system functions load beside the window thread;
    // the frame hears when they are published (its function pane waits for
    // them). Joined before the frame goes, so nothing is posted to a frame
    // that is being destroyed.
    std::thread dataWorker([&frame] {
      Editor_LoadWordLists();
      QMetaObject::invokeMethod(&frame, [&frame] { frame.OnWordListsPublished(); }, Qt::QueuedConnection);
    });
    struct DataJoiner {
      std::thread& t;
      ~DataJoiner() { t.join(); }
    } joinData{dataWorker};
    std::string error;
    MainWindowNoticeListener listener(kFrameTitlePrefix + launch.userId, &frame, error);
    if (!listener.Listening())
      Log_Default("CScriptEditorDemoApp::InitInstance", "通知无法接收: %s\n", error.c_str());

    // Without a name the open dialog asks, once the frame shows.
    if (launch.openName.empty())
      QTimer::singleShot(0, &frame, [&frame] { frame.OnFileOpen(""); });
    else
      frame.OnFileOpen(launch.openName);
    frame.show();
    if (m_hooks.onShown) m_hooks.onShown(frame);
    QApplication::exec();
    WindowBus::Instance().Detach(&frame);
  }
  Editor_ReleaseWordLists();
  store.Script_CloseFormulaDbs();
  Log_Default("CScriptEditorDemoApp::ExitInstance", "scriptstudio 退出\n");
  return 0;
}

int CScriptEditorDemoApp::OtherInstance(const std::string& userId, const std::string& runtime) {
  // The editor of this user may still be starting: its socket comes soon.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (;;) {
    const std::string owner = plat::ReadWholeFile(runtime + "/" + kEditorInstanceName + ".user").value_or("");
    if (plat::IpcSend(kFrameTitlePrefix + userId, kNoticeRaiseWindow, userId)) {
      Log_Default("CScriptEditorDemoApp::InitInstance", "scriptstudio-old 存在,置顶\n");
      break;
    }
    if ((!owner.empty() && owner != userId) || std::chrono::steady_clock::now() >= until) {
      // One editor on the computer: the other user's stays, this start says so.
      const std::string text = owner.empty() || owner == userId
                                   ? std::string("策略编辑器已在运行,请关闭后再打开")
                                   : "策略编辑器已为用户\"" + owner + "\"打开,请关闭后再为用户\"" + userId + "\"打开";
      Log_DefaultText("CScriptEditorDemoApp::InitInstance", text + "\n");
      Prompt_MessageBox(nullptr, text, "策略编辑器", MB_OK | MB_ICONEXCLAMATION);
      Log_Default("CScriptEditorDemoApp::InitInstance", "scriptstudio-old 存在,请关闭在打开\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  Log_Default("CScriptEditorDemoApp::InitInstance", "scriptstudio-old 存在,请关闭在打开\n");
  return kProgramOtherInstanceStatus;  // the main makes it 0 unless a drive file was to run
}
