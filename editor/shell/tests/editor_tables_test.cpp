// The editor's constant tables, its service addresses and the start-up objects.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "editor/shell/editor_globals.h"
#include "editor/shell/editor_tables.h"
#include "foundation/log.h"
#include "foundation/ui_events.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(EditorTables, KindsChartPlacesAndTheCategoryColumns) {
  EXPECT_STREQ(PolicyKindNames[4 - 3], "策略模型");
  EXPECT_EQ(EditorTables_KindText(3), "策略指标");
  EXPECT_EQ(EditorTables_KindText(4), "策略模型");
  EXPECT_EQ(EditorTables_KindText(5), "");
  EXPECT_EQ(EditorTables_KindText(2), "");
  // A main-chart flag of 1 shows the main chart; choosing the sub-chart stores
  // 0, which shows the sub-chart again.
  EXPECT_EQ(EditorTables_ChartPlaceText(1), "显示在主图");
  EXPECT_EQ(EditorTables_ChartPlaceFlag("显示在副图"), 0);
  EXPECT_EQ(EditorTables_ChartPlaceText(EditorTables_ChartPlaceFlag("显示在副图")), "显示在副图");
  EXPECT_EQ(EditorTables_ChartPlaceFlag("显示在主图"), 1);
  EXPECT_EQ(EditorTables_ChartPlaceFlag("anything"), 0);
  EXPECT_EQ(PolicyTypeListColumns(), (std::vector<std::string>{"序号", "分类名"}));
  EXPECT_EQ(PolicyTypeListColumnWidths(), (std::vector<int>{50, 350}));
}

TEST(EditorTables, TheDebugMarkerPointsEveryAddressAtThePort8002ForTheWholeRun) {
  suitetest::TempInstallDir install;
  suitetest::TempDir work;
  std::ofstream(fs::path(work.path()) / "mark.editor_server_debug").put('\n');
  std::unique_ptr<EditorGlobals> globals = std::make_unique<EditorGlobals>(work.path());
  fs::remove(fs::path(work.path()) / "mark.editor_server_debug");
  const EditorServiceUrls& urls = globals->Urls();
  EXPECT_TRUE(urls.debugServer);
  EXPECT_EQ(urls.codeLibraryBase, "http://127.0.0.1:8002/api");
  EXPECT_EQ(urls.cloudPolicyBase, "http://127.0.0.1:8002/");
  const std::string debug = "http://127.0.0.1:8002/";
  const std::vector<std::string> expected{
      debug + "api/c",
      debug + "api/u",
      debug + "api/d",
      debug + "api/v2/usercode/serveralive/?format=json",
      debug + "api/v2/usercode/getclientmissedids",
      debug + "api/v2/usercode/getclientmisseddata",
      debug + "api/v2/usercode/getservermissedids",
      debug + "api/v2/usercode/setservermisseddata",
      debug + "api/v1/commoncode/?format=json",
      debug + "api/v1/cloudpolicy/c",
      debug + "api/v1/cloudpolicy/r",
      debug + "api/v1/cloudpolicy/?param=title&&user=",  // the user id follows directly
      debug + "api/v1/cloudpolicy/his",
      debug + "api/v1/cloudpolicy/d",
  };
  std::vector<std::string> built;
  for (const std::string* url : urls.All()) built.push_back(*url);
  EXPECT_EQ(built, expected);
  EXPECT_EQ(urls.CloudPolicyUrl_ListByUser, expected[11]);
  // The switch is logged once, however often the start asks.
  File_SetLogFilePath("system/error/script.txt");
  globals->LogStart();
  globals->LogStart();
  EXPECT_EQ(Occurrences(install.read("system/error/script.txt"), "mark.editor_server_debug"), 1)
      << install.read("system/error/script.txt");
  // Without the marker the next start talks to the code-library server.
  const EditorServiceUrls next = EditorServiceUrls_Build(work.path());
  EXPECT_FALSE(next.debugServer);
  for (const std::string* url : next.All()) EXPECT_EQ(url->find(":8002"), std::string::npos) << *url;
  EXPECT_EQ(next.codeLibraryBase.substr(next.codeLibraryBase.size() - 4), "/api");
  EXPECT_EQ(next.cloudPolicyBase.back(), '/');
  EXPECT_EQ(next.UserCodeUrl_Delete, next.codeLibraryBase + "/d");
  EXPECT_EQ(next.CloudPolicyUrl_Delete, next.cloudPolicyBase + "api/v1/cloudpolicy/d");
}

TEST(EditorTables, AWorkingFolderWithoutWritePermissionIsStillLookedIn) {
  suitetest::TempInstallDir install;
  suitetest::TempDir work;
  std::ofstream(fs::path(work.path()) / "mark.editor_server_debug").put('\n');
  fs::permissions(work.path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_TRUE(EditorServiceUrls_Build(work.path()).debugServer);
  fs::permissions(work.path(), fs::perms::owner_all);
}

TEST(EditorTables, TheStartUpObjectsStartEmptyAndTheCatalogsClosed) {
  suitetest::TempInstallDir install;
  UiEvent_Subscribe("left from before", [] {});
  EditorGlobals globals(install.path());
  EXPECT_TRUE(globals.CrashHandlerInstalled());
  EXPECT_EQ(globals.Events().Count(), 0u);
  EXPECT_FALSE(globals.Catalogues().SystemFormulaDb.IsOpen());
  EXPECT_FALSE(globals.Catalogues().UserFormulaDb.IsOpen());
  EXPECT_TRUE(globals.Catalogues().CurrentScriptInfo.name.empty());
  EXPECT_TRUE(globals.Texts().PendingOpenPolicyName.empty());
  EXPECT_TRUE(globals.Imports().ImportInfo_GetActivePolicyName().empty());
  // The pool's worker runs.
  std::atomic<bool> ran{false};
  ASSERT_TRUE(globals.CodeSync().Pool().add_task([&ran] { ran = true; }));
  EXPECT_TRUE(suitetest::WaitUntil([&ran] { return ran.load(); }));
}

TEST(EditorTables, ACrashLeavesAReportNamedAfterTheEditor) {
  suitetest::TempInstallDir install;
  EXPECT_EXIT(
      {
        EditorGlobals globals(install.path());
        std::raise(SIGSEGV);
        std::_Exit(0);
      },
      [](int status) { return status != 0; }, "");
  bool found = false;
  for (const auto& entry : fs::directory_iterator(install / "system/error")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("SCRIPTEDITOR_", 0) == 0 && entry.path().extension() == ".RPT") found = true;
  }
  EXPECT_TRUE(found);
}

}  // namespace
