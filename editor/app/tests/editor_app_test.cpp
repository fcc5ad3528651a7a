// scriptstudio's start as the terminal starts it, the program as a child in
// a throw-away installation: the update mark and the saved layout, the launch
// argument (the strategy it names, the open dialog, the default user), the
// debug flag, one editor on the computer, the close request with its save
// questions, and the starts it refuses.
#include <gtest/gtest.h>

#include <json/json.h>

#include <filesystem>
#include <string>

#include "program_install.h"
#include "platform/ipc.h"
#include "platform/json.h"

namespace {

using namespace editortest;
namespace fs = std::filesystem;

const std::string kScreenshots = SCREENSHOT_DIR;

std::string ReadFile(const fs::path& path) { return plat::ReadWholeFile(path.string()).value_or("<missing>"); }

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(EditorApp, FirstStartWritesTheUpdateMarkAndDropsTheSavedLayoutTheSecondKeepsIt) {
  EditorInstall e;
  const fs::path mark = e.install / "update/mark.update_local.json";
  const fs::path sentinel = e.install / "registry/Lumora/sentinel";
  const auto layoutSaved = [&] {
    fs::create_directories(sentinel.parent_path());
    ASSERT_TRUE(plat::WriteFileAtomic(sentinel.string(), "saved"));
  };
  const std::string shot = e.root.path() + "/shot.png";
  fs::remove(mark);
  layoutSaved();
  plat::ProgramRun run = e.Run({"--screenshot", shot, LaunchArgument("demo")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Written with "0" first, which is not the editor's "3": the layout went
  // and the mark says "3", tab indented, one line end after it.
  const std::string text = ReadFile(mark);
  Json::Value root;
  ASSERT_TRUE(plat::ParseJson(text, root)) << text;
  EXPECT_EQ(root["editor"]["toolbar"]["update_count"], Json::Value("3")) << text;
  EXPECT_NE(text.find("\n\t\"editor\""), std::string::npos) << text;
  EXPECT_NE(text.find("\n\t\t\"toolbar\""), std::string::npos) << text;
  EXPECT_NE(text.find("\n\t\t\t\"update_count\" : \"3\""), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "}\n");
  EXPECT_FALSE(fs::exists(sentinel)) << "the saved layout is dropped";
  EXPECT_TRUE(fs::exists(e.install / "registry/Lumora/scriptstudio.ini")) << "the frame saves its layout at close";

  // The second start finds "3": the layout stays.
  layoutSaved();
  run = e.Run({"--screenshot", shot, LaunchArgument("demo")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(sentinel));
  EXPECT_EQ(ReadFile(mark), text);

  // A mark of another count, with members of its own: they stay.
  ASSERT_TRUE(plat::WriteFileAtomic(mark.string(), R"({"editor":{"toolbar":{"update_count":"2"},"x":1},"y":"z"})"));
  run = e.Run({"--screenshot", shot, LaunchArgument("demo")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(sentinel));
  ASSERT_TRUE(plat::ParseJson(ReadFile(mark), root));
  EXPECT_EQ(root["editor"]["toolbar"]["update_count"], Json::Value("3"));
  EXPECT_EQ(root["editor"]["x"], Json::Value(1));
  EXPECT_EQ(root["y"], Json::Value("z"));

  // A mark holding null changes nothing, and neither does one that is no JSON.
  for (const char* kept : {"null", "{not json"}) {
    ASSERT_TRUE(plat::WriteFileAtomic(mark.string(), kept));
    layoutSaved();
    run = e.Run({"--screenshot", shot, LaunchArgument("demo")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(mark), kept);
    EXPECT_TRUE(fs::exists(sentinel)) << kept;
  }
}

// An installation without the system function list: the editor opens all
// the same (the pane says "系统函数读取出错！" when it is filled). One
// without the system catalogue is refused at the start.
TEST(EditorApp, WithoutTheFunctionListTheEditorOpensWithoutTheCatalogueItIsRefused) {
  EditorInstall e;
  const fs::path lib = e.install / "system/formula/lib";
  const fs::path built = fs::read_symlink(lib);
  fs::remove(lib);  // the link to the build's folder, not the folder
  fs::create_directories(lib);
  fs::copy_file(built / "formula.db", lib / "formula.db");
  plat::ProgramRun run = e.Run({"--screenshot", e.root.path() + "/no_functions.png", LaunchArgument("demo")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(e.root.path() + "/no_functions.png"));
  EXPECT_NE(e.Log().find("DataWorker 消耗时间为："), std::string::npos) << e.Log();

  fs::remove(lib / "formula.db");
  run = e.Run({"--screenshot", e.root.path() + "/no_catalogue.png", LaunchArgument("demo")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("系统数据库打开错误!"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(e.root.path() + "/no_catalogue.png"));
}

TEST(EditorApp, SixFieldsOpenTheStrategyTheyNameFiveAskTheOpenDialogNoneIsUserA1) {
  EditorInstall e;
  e.AddStrategy("demo", "双均线 交叉", "ShuangJunXian", SampleScript());
  const fs::path note = e.UserDir("demo") / "policy_to_be_open.log";
  plat::ProgramRun run =
      e.Run({"--screenshot", kScreenshots + "/first_start.png", LaunchArgument("demo", "双均线 交叉")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(note), "双均线 交叉\n");
  std::string log = e.Log();
  EXPECT_NE(log.find("====demo|127.0.0.1|1883|127.0.0.1|9010|双均线&&&交叉"), std::string::npos) << log;
  EXPECT_NE(log.find("g_strOpenFileName=双均线 交叉"), std::string::npos) << log;
  EXPECT_NE(log.find("打开策略 双均线 交叉"), std::string::npos) << log;
  EXPECT_NE(log.find("双均线 交叉 - Lumora-demo"), std::string::npos) << "the caption: the strategy, then the frame";
  EXPECT_NE(log.find("脚本编辑器初始化数据"), std::string::npos) << log;
  EXPECT_NE(log.find("脚本编辑器初始化数据结束"), std::string::npos) << log;
  // The data worker ran beside the window thread: the word lists and the system functions.
  EXPECT_NE(log.find("DataWorker 消耗时间为："), std::string::npos) << log;
  EXPECT_EQ(log.find("打开对话框"), std::string::npos) << "a named strategy needs no dialog";

  // Five fields: the open dialog is asked, the note stays as it was.
  ASSERT_TRUE(plat::WriteFileAtomic(note.string(), "old\n"));
  run = e.Run({"--screenshot", e.root.path() + "/five.png", LaunchArgument("demo")});
  ASSERT_EQ(run.status, 0) << run.err;
  log = e.Log();
  EXPECT_NE(log.find("打开对话框"), std::string::npos) << log;
  EXPECT_EQ(log.find("打开策略 双均线"), std::string::npos) << log;
  EXPECT_EQ(ReadFile(note), "old\n");

  // No argument: the user "A1", whose catalogue the start makes.
  run = e.Run({"--screenshot", e.root.path() + "/none.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(e.Log().find("Lumora-A1"), std::string::npos) << e.Log();
  EXPECT_TRUE(fs::exists(e.UserDir("A1") / "userformula.db"));
}

TEST(EditorApp, ScriptDebugOneTurnsTheDebugInformationOn) {
  const struct {
    const char* settings;
    const char* line;
  } cases[] = {
      {R"({"ScriptDebug":"1"})", "显示调试信息 1"},
      {R"({"ScriptDebug":"0"})", "显示调试信息 0"},
      {R"({"ScriptDebug":"yes"})", "显示调试信息 0"},
      {"{}", "显示调试信息 0"},
  };
  EditorInstall e;
  for (const auto& c : cases) {
    ASSERT_TRUE(plat::WriteFileAtomic((e.install / "config/sysset.json").string(), c.settings));
    const plat::ProgramRun run = e.Run({"--screenshot", e.root.path() + "/debug.png", LaunchArgument("demo")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(e.Log().find(c.line), std::string::npos) << c.settings << "\n" << e.Log();
  }
}

TEST(EditorApp, ASecondStartRaisesTheFirstAndEndsAnotherUsersStartIsTold) {
  EditorInstall e;
  const std::string go = e.root.path() + "/go";
  const EditorInstall::Child first = e.Start(
      {"--drive", e.Drive("first", "wait-window CMainFrame\nwait-file " + go + " 60000\nclose CMainFrame\n"),
       LaunchArgument("demo")},
      "first");
  ASSERT_TRUE(e.WaitForLog("drive: 2 wait-file")) << e.Log();

  const plat::ProgramRun second = e.Run({LaunchArgument("demo")});
  EXPECT_EQ(second.status, 0) << second.err;
  ASSERT_TRUE(e.WaitForLog("<CMainFrame::Raise>")) << e.Log();
  std::string log = e.Log();
  EXPECT_NE(log.find("scriptstudio-old 存在,置顶"), std::string::npos) << log;
  EXPECT_NE(log.find("scriptstudio-old 存在,请关闭在打开"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "<CMainFrame::OnCreate>"), 1) << "the second start opens no window\n" << log;
  EXPECT_NE(log.find("drive: 1 wait-window"), std::string::npos) << "the running editor's log is kept";
  // Driven, the same start fails: its drive never ran.
  const std::string steps = e.Drive("second", "pause 10\n");
  const plat::ProgramRun driven = e.Run({"--drive", steps, LaunchArgument("demo")});
  EXPECT_EQ(driven.status, 4) << driven.err;
  EXPECT_NE(driven.err.find("another editor of this edition runs (it was asked to come forward): the drive " + steps +
                            " did not run"),
            std::string::npos)
      << driven.err;
  EXPECT_EQ(Count(e.Log(), "<CMainFrame::OnCreate>"), 1) << "the driven second start opens no window";

  // Another user's start: one editor on the computer, and this start says so.
  const plat::ProgramRun other = e.Run({LaunchArgument("other7")});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("策略编辑器已为用户\"demo\"打开"), std::string::npos) << other.err;
  EXPECT_FALSE(fs::exists(e.UserDir("other7")));

  ASSERT_TRUE(plat::WriteFileAtomic(go, "go"));
  EXPECT_EQ(EditorInstall::Wait(first), 0) << EditorInstall::Read(first.err);
}

TEST(EditorApp, TheCloseRequestAsksForEveryChangedStrategyCaptionedWithItsNameCancelKeepsItOpen) {
  EditorInstall e;
  const std::string script = SampleScript();
  e.AddStrategy("demo", "双均线 交叉", "ShuangJunXian", script);
  e.AddStrategy("demo", "均线乙", "JunXianYi", script);
  // A strategy model shows in the open dialog where a category lists it.
  ASSERT_TRUE(plat::WriteFileAtomic((e.UserDir("demo") / "PolicyTypeList.json").string(),
                                    R"({"默认分类": ["均线乙"]})"));
  const std::string steps = "wait-window CMainFrame\n"
                            "type codeView // 甲\n"
                            "press toolbar_57601\n"
                            "wait-window OpenDlg\n"
                            "tab pages 自编的策略\n"
                            "double-item userTree 均线乙\n"
                            "wait-log 打开策略 均线乙\n"
                            "type codeView // 乙\n"
                            "answer cancel 是否保存更改?\n"
                            "answer no 是否保存更改?\n"
                            "answer no 是否保存更改?\n"
                            "wait-file " + e.root.path() + "/never 120000\n";
  const EditorInstall::Child editor =
      e.Start({"--drive", e.Drive("close", steps), LaunchArgument("demo", "双均线 交叉")}, "close");
  ASSERT_TRUE(e.WaitForLog("drive: 12 wait-file")) << e.Log() << EditorInstall::Read(editor.err);
  ASSERT_TRUE(plat::IpcSend("Lumora-demo", 1, ""));
  ASSERT_TRUE(e.WaitForLog("prompt answered cancel")) << e.Log();
  EXPECT_FALSE(plat::WaitProcess(editor.pid, std::chrono::milliseconds(500))) << "Cancel keeps the editor open";
  ASSERT_TRUE(plat::IpcSend("Lumora-demo", 1, ""));
  ASSERT_EQ(EditorInstall::Wait(editor), 0) << EditorInstall::Read(editor.err);
  const std::string log = e.Log();
  const auto firstQuestion = log.find("prompt answered no: 双均线 交叉: 是否保存更改?");
  const auto secondQuestion = log.find("prompt answered no: 均线乙: 是否保存更改?");
  EXPECT_NE(firstQuestion, std::string::npos) << log;
  EXPECT_NE(secondQuestion, std::string::npos) << log;
  EXPECT_LT(firstQuestion, secondQuestion) << "in the order the strategies were opened";
  EXPECT_EQ(Count(log, "prompt answered"), 3) << log;
  // No: nothing saved.
  EXPECT_EQ(e.ReadContainer("demo", "ShuangJunXian"), script);
  EXPECT_EQ(e.ReadContainer("demo", "JunXianYi"), script);
}

TEST(EditorApp, StartsThatCannotBeAreRefusedWithTheirReason) {
  EditorInstall e;
  // User ids that cannot name a folder: one message naming the field, status 2, nothing made.
  for (const std::string& user : std::vector<std::string>{"a/b", "..", "a b", "a\x01z", ""}) {
    const plat::ProgramRun run = e.Run({user + "|127.0.0.1|1883|127.0.0.1|9010"});
    EXPECT_EQ(run.status, 2) << user;
    std::string shown = user;
    if (user == std::string("a\x01z")) shown = "a\\x01z";
    EXPECT_NE(run.err.find("启动参数的用户名\"" + shown + "\"不是用户名"), std::string::npos) << run.err;
    EXPECT_EQ(Count(run.err, "\n"), 1) << run.err;
    EXPECT_FALSE(fs::exists(e.install / "system/user" / "a")) << user;
    EXPECT_FALSE(fs::exists(e.install / "system/user/a b")) << user;
    EXPECT_FALSE(fs::exists(e.install / "system/a")) << user;
  }
  EXPECT_FALSE(fs::exists(e.install / "system/user"));

  // A strategy no catalogue holds: said, nothing opens.
  plat::ProgramRun run = e.Run({"--screenshot", e.root.path() + "/x.png", LaunchArgument("demo", "没有的策略")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("策略\"没有的策略\"不存在"), std::string::npos) << run.err;
  EXPECT_EQ(e.Log().find("打开策略 没有的策略"), std::string::npos);

  // A container that cannot be read: its path said, nothing opens.
  e.AddStrategy("demo", "坏的", "HuaiDe", "Begin\nEnd\n");
  ASSERT_TRUE(plat::WriteFileAtomic(e.Container("demo", "HuaiDe").string(), "not a container"));
  run = e.Run({"--screenshot", e.root.path() + "/x.png", LaunchArgument("demo", "坏的")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("策略文件无法读取: " + e.Container("demo", "HuaiDe").string()), std::string::npos)
      << run.err;
  EXPECT_EQ(e.Log().find("打开策略 坏的"), std::string::npos);

  // A drive file others may read: refused with its path.
  const std::string drive = e.Drive("open", "wait-window CMainFrame\n");
  ::chmod(drive.c_str(), 0644);
  run = e.Run({"--drive", drive, LaunchArgument("demo")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(drive), std::string::npos) << run.err;
}

}  // namespace

namespace {

TEST(EditorApp, AHandEditedOpenedFileListAndAReadOnlyWorkingFolderDoNotStopTheStart) {
  EditorInstall e;
  e.AddStrategy("demo", "双均线 交叉", "ShuangJunXian", SampleScript());
  const fs::path list = e.UserDir("demo") / "OpenedFile.json";
  ASSERT_TRUE(plat::WriteFileAtomic(list.string(), "this is { not json"));
  // Started from a folder it cannot write, which holds the debug-server marker.
  const fs::path work = fs::path(e.root.path()) / "work";
  fs::create_directories(work);
  ASSERT_TRUE(plat::WriteFileAtomic((work / "mark.editor_server_debug").string(), "\n"));
  fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec);
  plat::ProcessOptions options;
  options.workingDir = work.string();
  const plat::SpawnResult started = plat::StartProcess(
      e.Program(), {"--screenshot", e.root.path() + "/read_only.png", LaunchArgument("demo", "双均线 交叉")}, options);
  ASSERT_TRUE(started.ok());
  const std::optional<int> status = plat::WaitProcess(started.pid, std::chrono::seconds(60));
  fs::permissions(work, fs::perms::owner_all);
  if (!status) plat::StopProcess(started.pid);
  ASSERT_EQ(status, std::optional<int>(0));
  // The list read as empty and the open wrote it anew.
  Json::Value root;
  ASSERT_TRUE(plat::ParseJson(EditorInstall::Read(list.string()), root)) << e.Log();
  EXPECT_EQ(root["OpenedFileList"].asString(), "双均线 交叉") << e.Log();
  const std::string log = e.Log();
  EXPECT_NE(log.find("mark.editor_server_debug 存在"), std::string::npos) << log;
  EXPECT_NE(log.find("打开策略 双均线 交叉"), std::string::npos) << log;
}

}  // namespace
