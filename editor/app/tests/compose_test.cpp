// What the program plugs together, and the start-up steps without a window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "compose.h"
#include "library/cloud_client.h"
#include "library/code_segments_host.h"
#include "documents/formula_store.h"
#include "editor_start.h"
#include "editor_worker.h"
#include "foundation/install.h"
#include "foundation/scriptdb.h"
#include "platform/fileio.h"
#include "recording_prompts.h"
#include "testing/suite_test.h"

namespace {

// Composes the globals, the frame's services, the preview's and the application's hooks as the
// program does, and checks that they are set and refer to the same shared objects. The other tests
// call the start-up helpers directly: splitting the launch argument, judging a user id, writing
// the note of the strategy to open and measuring the time since the exec. Where files matter, a
// temporary installation takes them, so the tests can write settings and read results back.
TEST(ScriptStudioCompose, EveryServiceOfTheFrameAndTheStartIsInstalled) {
  RecordingPrompts prompts;
  FuncInfoCatalog descriptors;
  suitetest::TempInstallDir install;
  // Written before anything is composed, because the addresses checked below derive from it: the
  // upload server and the cloud page use host and port 8123, while the two help addresses keep the
  // host and take ports 2100 and 2200.
  install.write("config/config.ini", "[BusinessServer]\nIP=business.example\nPort=8123\n");
  const std::unique_ptr<EditorGlobals> globals = ScriptStudio_ComposeGlobals();
  // The store is given the globals' catalogues, so the globals are made before it and, as locals
  // die in reverse order, outlive it.
  FormulaStore store(prompts, descriptors, "demo", globals->Catalogues());
  EditorWorker worker;
  const CMainFrame::Services s = ScriptStudio_ComposeFrame(store, worker, *globals);
  EXPECT_EQ(s.worker, &worker);
  // The package uploads' server.
  std::string host;
  int port = 0;
  EXPECT_TRUE(File_GetSeverValue(host, port, 1));
  EXPECT_EQ(host + ":" + std::to_string(port), "business.example:8123");
  EXPECT_TRUE(s.startProgram);
  EXPECT_TRUE(s.openProgram);
  EXPECT_TRUE(s.openBuildLog);
  EXPECT_TRUE(s.openFolder);
  EXPECT_TRUE(s.openDialog);
  // The cloud strategies: the client of the start-up objects' addresses and user, their one list.
  ASSERT_TRUE(s.cloud);
  EXPECT_EQ(s.cloud->UserId(), "demo");
  EXPECT_EQ(s.cloud->CloudPolicy_GetServerUrl(), globals->Urls().cloudPolicyBase);
  EXPECT_FALSE(s.cloud->Settings().verbose) << "the transfer trace is off unless the settings say so";
  // Compares addresses, not contents: the frame has to work on the globals' own list, and an equal
  // copy would fail.
  EXPECT_EQ(s.cloudList, &globals->CloudPolicies());
  EXPECT_TRUE(s.addOpenedFile);
  EXPECT_EQ(s.imports, &globals->Imports());
  EXPECT_TRUE(s.pickContract) << "the import page's 添加合约";
  EXPECT_TRUE(s.loadContracts) << "the template browser's chart names its contract";
  // The web windows: the help server beside the business web server, the cloud page over it.
  EXPECT_EQ(s.funcHelpUrl, "http://business.example:2100/");
  EXPECT_EQ(s.tutorialUrl, "http://business.example:2200/");
  ASSERT_TRUE(s.cloudPage);
  const CloudPageServices page = s.cloudPage();
  EXPECT_EQ(page.site, "http://business.example:8123");
  EXPECT_EQ(page.userId, "demo");
  EXPECT_EQ(File_GetFileNameByIndex(0), "update/Instrument.json") << "the picker's contract tables";
  // The multi-period import's code: save, open, build, catalogue mark, the indicators' probe.
  const ImportIndicatorHooks& importHooks = store.ImportHooks();
  EXPECT_TRUE(importHooks.insertBlock && importHooks.extractBlock && importHooks.importCode && importHooks.hasImports);
  EXPECT_TRUE(globals->Imports().m_metaSource);
  ASSERT_TRUE(s.codeSegments);
  EXPECT_EQ(s.codeSegments->CommonCodeCachePath(), install / "system/user/demo/commoncodecache.json");
  EXPECT_EQ(&s.codeSegments->Store(), &CodeSegmentsManager::GetInstance());
  // The manager is one instance for the whole process, so a path inside this temporary
  // installation shows that composing pointed it there.
  EXPECT_EQ(CodeSegmentsManager::GetInstance().Path(), install / "system/user/demo/CodeSegments.db");
  EXPECT_TRUE(globals->CrashHandlerInstalled());
  // A strategy opened goes into the user's opened-file list.
  s.addOpenedFile("双均线");
  EXPECT_NE(install.read("system/user/demo/OpenedFile.json").find("双均线"), std::string::npos);
  // The code views: the evaluation's state (no runner in this process).
  ASSERT_TRUE(s.codeView.evaluationRunning);
  EXPECT_FALSE(s.codeView.evaluationRunning());
  EXPECT_TRUE(s.codeView.openPreview);
  // The preview's own services; the kept indicators read from config/PreviewIndicator.json.
  const PreviewServices preview = ScriptStudio_PreviewServices("双均线");
  EXPECT_TRUE(preview.codeName && preview.pickContract && preview.previewIndicators && preview.catalogue &&
              preview.hasTradeDays && preview.openReportView && preview.moneyCurve);
  // Written after the preview services were made, yet its "MACD" is expected below: the file is
  // read when previewIndicators is called, not when the services are composed.
  install.write("config/PreviewIndicator.json", R"({"array": [{"key": "MACD"}]})");
  EXPECT_EQ(preview.previewIndicators(), std::vector<std::string>{"MACD"});
  bool failed = false;
  const CScriptEditorDemoApp::Hooks hooks = ScriptStudio_ComposeApp("", failed, *globals);
  EXPECT_TRUE(hooks.frameServices);
  EXPECT_EQ(hooks.catalogues, &globals->Catalogues());
  EXPECT_TRUE(hooks.onLogReady);
  EXPECT_TRUE(hooks.onShown);
  EXPECT_TRUE(hooks.refuse);
}

TEST(EditorStart, TheLaunchArgumentsFields) {
  // In the third case "|" gives six fields; the sixth is the strategy's name, where each "&&&"
  // becomes a space: "双均线 交叉 策略". Five fields name no strategy. An empty argument yields user A1
  // with five fields, but a lone "u9" stays at one: missing fields are not filled in.
  const struct {
    std::string argument;
    std::string user;
    std::string open;
    std::size_t fields;
  } cases[] = {
      {"", "A1", "", 5},
      {"u9|h|1|h|2", "u9", "", 5},
      {"u9|h|1|h|2|双均线&&&交叉&&&策略", "u9", "双均线 交叉 策略", 6},
      {"u9|h|1|h|2|a|b", "u9", "", 7},  // seven fields name nothing
      {"u9", "u9", "", 1},
  };
  for (const auto& c : cases) {
    const EditorLaunch launch = Editor_ReadLaunchArgument(c.argument);
    EXPECT_EQ(launch.userId, c.user) << c.argument;
    EXPECT_EQ(launch.openName, c.open) << c.argument;
    EXPECT_EQ(launch.fields.size(), c.fields) << c.argument;
  }
}

TEST(EditorStart, AUserIdIsLettersDigitsUnderscoresAndHyphens) {
  // The last id has 64 characters, the longest accepted; the list below ends with one of 65.
  for (const char* good : {"A1", "demo", "user_7", "a-b", "Z", "0123456789012345678901234567890123456789012345678901234567890123"})
    EXPECT_TRUE(Editor_IsValidUserId(good)) << good;
  // The id becomes a folder name under system/user, so separators and dots, which could lead out
  // of it, are refused along with blanks, control characters and letters outside ASCII.
  for (const char* bad : {"", "a/b", "..", ".", "a b", "a\tb", "a\x01", "用户", "a.b", "a\\b",
                          "01234567890123456789012345678901234567890123456789012345678901234"})
    EXPECT_FALSE(Editor_IsValidUserId(bad)) << bad;
}

TEST(EditorStart, ThePolicyToOpenNoteIsTheNameAndALineEnd) {
  suitetest::TempInstallDir dir;
  ASSERT_TRUE(Editor_WritePolicyToOpen("demo", "双均线 交叉"));
  EXPECT_EQ(dir.read("system/user/demo/policy_to_be_open.log"), "双均线 交叉\n");
  // The second write replaces the first name, so the note holds one line and not a growing list.
  ASSERT_TRUE(Editor_WritePolicyToOpen("demo", "乙"));
  EXPECT_EQ(dir.read("system/user/demo/policy_to_be_open.log"), "乙\n");
  // From system/user, "../x" would resolve to system/x, which is why that path is checked: the id
  // is refused before a folder is made.
  EXPECT_FALSE(Editor_WritePolicyToOpen("../x", "乙"));
  EXPECT_FALSE(dir.exists("system/x"));
}

}  // namespace

// The time since the exec, from the kernel's start time of this process:
// it grows with the clock.
TEST(EditorStart, TheTimeSinceTheExecComesFromTheProcessStart) {
  const long long first = Editor_MsSinceExec();
  ASSERT_GE(first, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  const long long later = Editor_MsSinceExec();
  // The sleep lasts at least 120 ms; asking for 100 leaves room for rounding in the two readings.
  // The upper bound of 2000 tolerates a late wake-up but still catches a wrong unit: in
  // microseconds the difference would be 120000 or more.
  EXPECT_GE(later - first, 100) << "it follows the clock";
  EXPECT_LE(later - first, 2000);
}
