// The strategy document: one strategy open in an editor window. It creates
// new strategies from the templates, opens them from their containers (with
// the viewing password), saves the editor text back, changes the password and
// starts the strategy generator and the parameter optimiser. The window side
// reaches it through three interfaces: the code view (the four messages the
// document sends), the prompts (dialogs and message boxes) and the host (the
// open windows and the program launcher). Window thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/document_prompts.h"

class FormulaStore;
struct ScriptFuncInfo;

// The code view of the document: the editing component's text, UTF-8.
class StrategyView {
 public:
  virtual ~StrategyView() = default;
  virtual void SetText(const std::string& text) = 0;  // SCI_SETTEXT
  virtual std::size_t GetLength() = 0;                // SCI_GETLENGTH
  virtual std::string GetText() = 0;                  // SCI_GETTEXT
  virtual void EmptyUndoBuffer() = 0;                 // SCI_EMPTYUNDOBUFFER
};

// The dialogs of the document.
class StrategyPrompts : public DocumentPrompts {
 public:
  // The new-strategy dialog: name, kind (3, 4 or 255) and chart text; false when cancelled.
  virtual bool AskNewStrategy(std::string& name, int& kind, std::string& chartText) = 0;
  // The password dialog for `name`; false when cancelled.
  virtual bool AskPassword(const std::string& name, std::string& typed) = 0;
  // The change-password dialog; false when cancelled.
  virtual bool AskChangePassword(std::string& oldPassword, std::string& newPassword) = 0;
};

// What the document asks of the editor around it.
class StrategyDocumentHost {
 public:
  virtual ~StrategyDocumentHost() = default;
  // True when a window shows the strategy of that name; then it is brought
  // to the top and its tab selected (letter case ignored).
  virtual bool ActivateOpenView(const std::string& name) = 0;
  virtual void AddOpenedFile(const std::string& name) = 0;
  // Starts a program of the installation with one argument; false when it did not start.
  virtual bool StartProgram(const std::string& program, const std::string& argument) = 0;
  // File_OpenProgram's result for a program with the user's launch argument.
  virtual int OpenProgram(const std::string& program, const std::string& userId, const std::string& extra) = 0;
  // Shows a build log in the desktop's text viewer, the path one argument
  // (never through a shell). Asked only with the debug flag on.
  virtual void OpenBuildLog(const std::string& path) = 0;
  // Opens a folder in the desktop's file manager (by argument vector).
  virtual void OpenFolder(const std::string& path) { (void)path; }
};

// One row of the output pane.
struct OutputRow {
  std::string description;
  int line = 0;
  std::string name;
  int kind = 0;  // shown as its text: 3 "策略指标", 4 "策略模型", nothing else
};

// What a check, a compile or a build leaves for the window: the output pane
// emptied and then these rows, top first; then `message` in a message box
// when it is not empty.
struct BuildReport {
  bool ok = false;
  std::vector<OutputRow> rows;
  std::string message;
};

// Runs `job` away from the window thread and then `done` on it. The job
// touches no window and no catalogue; `done` does the rest. The document
// must outlive both.
using DocumentWorker = std::function<void(std::function<void()> job, std::function<void()> done)>;
using BuildReportCallback = std::function<void(const BuildReport&)>;
// The build runner's entry (Formula_VC_Compile unless a test puts another).
using ModuleBuildRunner =
    std::function<int(int kind, const std::string& module, const std::string& buildFolder, std::string& output)>;

class StrategyDocument {
 public:
  StrategyDocument(FormulaStore& store, StrategyView& view, StrategyPrompts& prompts, StrategyDocumentHost& host);
  // The viewing password is cleared from memory.
  ~StrategyDocument();
  StrategyDocument(const StrategyDocument&) = delete;
  StrategyDocument& operator=(const StrategyDocument&) = delete;

  // A new strategy named in the dialog, from its template; false leaves no document.
  bool OnNewDocument();
  bool CreateNewScript2();
  // A new strategy named in the dialog with `text` (a strategy from the cloud list).
  bool CreateNewScript2(const std::string& text);
  // Opens the strategy of that display name; false when it is open already
  // (its window comes to the top), cannot be read, or the password is wrong.
  bool OnOpenDocument(const std::string& name);
  // Opens a strategy downloaded from the cloud (its title and code) as a new
  // user strategy indicator: catalogued under the title (text after the last
  // backslash), saved and listed as opened. False when a window shows that name
  // already (it comes to the top) or a strategy of that name exists.
  bool OnOpenDocument(const std::string& title, const std::string& code);
  // Saves the editor text into the container; the saved text, empty when
  // nothing was saved (a system formula, an unknown name, a failed write).
  std::string SaveScriptFile();
  void OnSetPassword();
  // Asks "是否保存更改?" for a changed document; true when it may close.
  bool OnCloseDocument();
  void OnStrategyGenerator();
  void OnOptimizePolicy();

  // The syntax check: saves, then checks the editor text (nothing for an empty one).
  void OnCheckSyntax(const DocumentWorker& worker, BuildReportCallback done);
  // Checks `text`: the compiler's errors, or the one row "编译检查成功"; the
  // compiled mark of the document and of the strategy's row follow the result.
  void CheckSyntax(const std::string& text, const DocumentWorker& worker, BuildReportCallback done);
  // Compiles `text` to the class `className` (kind: the strategy's kind) and
  // writes its sources: "<class>/<class>.h" and ".cpp" under the formula
  // folder, for a user function its block in include/userformula.h and
  // functions/userformula.cpp (replacing the block of an earlier compile).
  // A clean compile records the compiled mark, the parameters and the call
  // relations. Report ok false: empty text, compiler errors, unwritable sources.
  void CompileToCPP(const std::string& text, const std::string& className, const std::string& displayName, int kind,
                    bool noLogPath, const DocumentWorker& worker, BuildReportCallback done);
  // F5: the build of the strategy into its formula module (Compile2).
  void OnCompilePolicy(const DocumentWorker& worker, BuildReportCallback done);
  void Compile2(const DocumentWorker& worker, BuildReportCallback done);
  // The phone build (kind 3): the sources and make files in system/formula/jni/,
  // the library libs/armeabi/<class>.so copied to system/temp/<class>.so; then
  // "编译手机策略成功!" and the question whether to upload it now: Yes uploads
  // it (UploadPhonePolicy), No writes system/temp/<title>.CZ and opens that
  // folder. A library that was not copied fails the build ("DLL文件拷贝失败").
  // Sets the phone-build flag, which F5 clears.
  void CompilePhone(const DocumentWorker& worker, BuildReportCallback done);
  bool PhoneBuild() const { return m_phoneBuild; }
  // The phone upload: the count of the user's phone strategies (refused at
  // kPhonePolicyLimit or more), the phone package, its upload; each request on
  // the worker, the messages on the window thread.
  void UploadPhonePolicy(const DocumentWorker& worker);
  // The desktop package (mode 1 with, 2 without the source) to `target`
  // (empty: the save dialog asks); true when written.
  bool ExportPolicy(int mode, const std::string& target, bool showResult);
  // The phone package to `target`, no message.
  bool ExportPhonePolicy(const std::string& target);
  // "上传策略到云端": the package without source in system/temp/<title>.CZ, posted
  // to the business web server on the worker; the message after.
  void OnUploadPolicy(const DocumentWorker& worker);
  // Keeps the build folder and its sources after a successful build.
  void SetDebugInfo(bool on) { m_debugInfo = on; }
  void SetBuildRunner(ModuleBuildRunner runner) { m_runner = std::move(runner); }

  const std::string& Title() const { return m_title; }
  int Kind() const { return m_kind; }
  bool Compiled() const { return m_compiled; }
  void SetCompiled(bool compiled) { m_compiled = compiled; }
  bool IsModified() const { return m_modified; }
  void SetModified(bool modified) { m_modified = modified; }
  bool HasPassword() const { return !m_password.empty(); }

  // The template text with the name and the time put after their labels.
  static std::string FillTemplate(std::string text, const std::string& name, const std::string& time);

 private:
  // The first steps of a build (F5 and the phone build): a system formula
  // refused, the text saved, the catalogue row found with a plain name. False
  // once `done` has been told why.
  bool StartBuild(const char* origin, const BuildReportCallback& done, std::string& text, ScriptFuncInfo& row);
  bool NewFromDialog(const std::string* text);
  struct CompileRun;
  // The compiler and the source files (worker side).
  static void RunCompile(CompileRun& run);
  // The rows, marks and catalogue of a finished compile (window side); its result.
  bool FinishCompile(const CompileRun& run, BuildReport& report);
  // system/formula/log/<name>.log: the log's first line, then the build's output (GBK).
  // The build log's path, empty when it could not be written.
  std::string WriteBuildLog(const std::string& output, const std::string& name, const std::string& className);
  static std::shared_ptr<CompileRun> NewCompileRun(const FormulaStore& store, const std::string& text,
                                                   const std::string& className, const std::string& displayName,
                                                   int kind, bool noLogPath);

  FormulaStore& m_store;
  StrategyView& m_view;
  StrategyPrompts& m_prompts;
  StrategyDocumentHost& m_host;
  std::string m_title;
  std::string m_password;
  int m_kind = 0;
  bool m_compiled = false;
  bool m_modified = false;
  bool m_debugInfo = false;
  bool m_phoneBuild = false;
  ModuleBuildRunner m_runner;
};
