// The window side of a strategy document, recorded: the code view, the
// dialogs (answered from fields) and the host.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "documents/strategy_document.h"
#include <gtest/gtest.h>

#include "documents/formula_store.h"
#include "editor_install.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "recording_prompts.h"
#include "testing/suite_test.h"

namespace editortest {

// The view is one string. Tests put the editor's content straight into text and the document reads
// it back through GetText, so sets counts just the changes that came through SetText.
class RecordingView : public StrategyView {
 public:
  void SetText(const std::string& t) override {
    text = t;
    ++sets;
  }
  std::size_t GetLength() override { return text.size(); }
  std::string GetText() override { return text; }
  void EmptyUndoBuffer() override { ++undoEmptied; }
  std::string text;
  int sets = 0, undoEmptied = 0;
};

// Each dialog is answered at once from a field, so a test sets the field before the step that
// asks. The untouched defaults decline: Cancel, no new name and no password.
class Prompts : public StrategyPrompts {
 public:
  void ShowMessage(const std::string& t) override { messages.push_back(t); }
  Answer AskYesNoCancel(const std::string& t) override {
    questions.push_back(t);
    return answer;
  }
  std::string AskSavePath(const std::string&, const std::string&) override { return {}; }
  bool AskNewStrategy(std::string& n, int& k, std::string& chart) override {
    // An empty newName plays the cancelled dialog and leaves the three outputs as the caller
    // passed them.
    if (newName.empty()) return false;
    n = newName;
    k = kind;
    chart = "显示在副图";
    return true;
  }
  bool AskPassword(const std::string&, std::string& typed) override {
    // The count rises before the queue is looked at, so a declined request is counted too. With
    // two queued passwords, three requests give true, true, false and passwordAsked is 3.
    ++passwordAsked;
    if (passwords.empty()) return false;
    typed = passwords.front();
    passwords.pop_front();
    return true;
  }
  // This dialog is accepted even when both fields are empty.
  bool AskChangePassword(std::string& o, std::string& n) override {
    o = oldPassword;
    n = newPassword;
    return true;
  }
  std::vector<std::string> messages, questions;
  Answer answer = Answer::Cancel;
  std::string newName;
  int kind = 3;
  std::deque<std::string> passwords;
  int passwordAsked = 0;
  std::string oldPassword, newPassword;
};

class Host : public StrategyDocumentHost {
 public:
  bool ActivateOpenView(const std::string& name) override {
    activated.push_back(name);
    // The request is recorded whether or not it matches. With openName left empty, no real name
    // matches, so the document is told that the strategy is not open yet.
    return openName == name;
  }
  void AddOpenedFile(const std::string& name) override { opened.push_back(name); }
  bool StartProgram(const std::string& program, const std::string& argument) override {
    // Program and argument are joined by one blank, so an expected entry reads "program argument",
    // and an empty argument leaves a trailing blank.
    started.push_back(program + " " + argument);
    return true;
  }
  int OpenProgram(const std::string& program, const std::string& user, const std::string& extra) override {
    started.push_back(program + " " + user + " " + extra);
    return openResult;
  }
  void OpenBuildLog(const std::string& path) override { logsShown.push_back(path); }
  void OpenFolder(const std::string& path) override { folders.push_back(path); }
  std::string openName;
  std::vector<std::string> activated, opened, started, logsShown, folders;
  int openResult = kOpenProgramStarted;
};

// A throw-away installation with the catalogues open, a formula template,
// and a document over it.
class DocumentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    File_ReleaseIndicators();
    MakeEditorInstallation(dir);
    // A failed ASSERT inside MakeEditorInstallation returns from that helper alone. Without this
    // check the set-up would go on over a half-made installation.
    if (HasFatalFailure()) return;
    dir.write("system/formula/template/formula.tpl", "// 名称: \n// 用户版本\t\nVars\nBegin\nEnd\n");
    ASSERT_TRUE(store.Script_OpenFormulaDbs());
  }
  void TearDown() override { File_ReleaseIndicators(); }
  // A saved user strategy of that name and text.
  void NewStrategy(const std::string& name) {
    // The name stays in prompts afterwards, so a later new-strategy dialog is accepted with it
    // again unless the test empties or replaces newName.
    prompts.newName = name;
    ASSERT_TRUE(doc.OnNewDocument());
  }
  // The declaration order matters: store takes references to storePrompts and descriptors, and doc
  // to store, view, prompts and host. Members are built from top to bottom and destroyed in
  // reverse, so each outlives its users and the folder goes last.
  suitetest::TempInstallDir dir;
  RecordingPrompts storePrompts;
  FuncInfoCatalog descriptors;
  FormulaStore store{storePrompts, descriptors, "u1"};
  RecordingView view;
  Prompts prompts;
  Host host;
  StrategyDocument doc{store, view, prompts, host};
};

// The built suite's toolchain copied into `dir` (the build runner, the
// formula headers and libraries), so F5 builds there as in an installation.
inline void CopyBuiltToolchain(const suitetest::TempInstallDir& dir) {
  namespace fs = std::filesystem;
  const std::string suite = suitetest::BuiltSuiteDir();
  ASSERT_FALSE(suite.empty());
  fs::copy_file(suite + "/buildpipe", dir / "buildpipe");
  // Without the recursive option, headers in nested folders would be left out. The copy creates
  // the include folder but not its parents, so MakeEditorInstallation has to run first. A second
  // call on the same folder would throw, since copy_file refuses an existing target.
  fs::copy(suite + "/system/formula/include", dir / "system/formula/include", fs::copy_options::recursive);
  for (const char* lib : {"libformula_runtime.a", "libplatform.a"})
    fs::copy_file(suite + "/system/formula/lib/" + lib, dir / ("system/formula/lib/" + std::string(lib)));
}

// F5 of `doc` with the job and its completion on this thread; the report.
inline BuildReport BuildNow(StrategyDocument& doc) {
  // The callbacks write to this local by reference, which works because the runner below calls job
  // and then done before it returns. A runner that postponed them would write to a dead variable.
  // If no report arrives, the default one is returned.
  BuildReport got;
  doc.OnCompilePolicy(
      [](std::function<void()> job, std::function<void()> done) {
        job();
        done();
      },
      [&](const BuildReport& r) { got = r; });
  return got;
}

}  // namespace editortest
