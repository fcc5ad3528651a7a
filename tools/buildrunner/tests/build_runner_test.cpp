#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "buildrunner/build_runner.h"
#include "foundation/install.h"
#include "foundation/pathutil.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

struct BuildRunnerTest : ::testing::Test {
  suitetest::TempInstallDir dir;
  std::string formula = dir / "system/formula";
  void SetUp() override { fs::copy_file(BUILDPIPE_PATH, dir / "buildpipe"); }
  void Template(const std::string& name, const std::string& text) { dir.write("system/formula/include/cvt/" + name, text); }
};

// What the built suite's formularun prints for `module` over the sample bars.
std::string RunOnSampleBars(const std::string& suite, const std::string& module) {
  std::string text;
  EXPECT_EQ(plat::RunProgram(suite + "/formularun", {module, suite + "/system/formula/sample/updown.csv"}, text), 0);
  return text;
}

}  // namespace

TEST_F(BuildRunnerTest, ScriptsAreFilledFromTheTemplates) {
  fs::create_directories(dir / "build");
  Template("s_dll", "cd $MakePath$ && g++ -o $dllName$.so # $MakePath$ $MakePath$ in $currentpath$\n");
  Template("s_obj", "plain text, nothing to fill\n");
  Template("s_lib", "ar rcs lib$LibName$.a\n");
  Template("s_so", "root=$RootPath$ program=$ProgramPath$ module=$dllName$\n");
  struct Case {
    int kind;
    std::string module;
    std::string buildFolder;
    bool ok;
    std::string text;
  };
  const std::string b = dir / "build";
  const Case cases[] = {
      {FORMULA_BUILD_DLL, "MaCross", b, true,
       "cd '" + b + "' && g++ -o 'MaCross'.so # '" + b + "' '" + b + "' in '" + formula + "'\n"},
      {FORMULA_BUILD_DLL, "均线交叉", dir / "missing", true,
       "cd '' && g++ -o '均线交叉'.so # '' '' in '" + formula + "'\n"},
      {FORMULA_BUILD_DLL, "it's", b, true,
       "cd '" + b + "' && g++ -o 'it'\\''s'.so # '" + b + "' '" + b + "' in '" + formula + "'\n"},
      {FORMULA_BUILD_DLL, "", b, false, ""},                    // a module needs its name
      {FORMULA_BUILD_DLL, "../up", b, false, ""},               // and the name names one file
      {FORMULA_BUILD_OBJ, "", b, true, "plain text, nothing to fill\n"},
      {FORMULA_BUILD_LIB, "", b, true, "ar rcs lib'userformula'.a\n"},
      {FORMULA_BUILD_SO, "MaCross", b, true, "root='/' program='" + dir.path() + "' module='MaCross'\n"},
      {FORMULA_BUILD_SO, "", b, false, ""},                     // the phone library is named too
      {7, "x", b, false, ""},
  };
  for (const auto& c : cases) {
    std::string script = "unchanged";
    EXPECT_EQ(Formula_WriteBuildScript(c.buildFolder, formula, script, c.kind, c.module), c.ok) << c.module;
    if (!c.ok) {
      EXPECT_EQ(script, "unchanged");
      continue;
    }
    std::string text;
    ASSERT_TRUE(File_ReadFileToString(text, script));
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(fs::status(fs::path(script).parent_path().parent_path()).permissions() & fs::perms::others_all,
              fs::perms::none);
    fs::remove(script);
  }
  fs::remove(dir / "system/formula/include/cvt/s_obj");
  std::string script;
  EXPECT_FALSE(Formula_WriteBuildScript(b, formula, script, FORMULA_BUILD_OBJ, ""));
}

// Values reach the script as single words: quotes, '$', blanks and line breaks
// in a folder or a module name change nothing of what the script does.
TEST_F(BuildRunnerTest, ValuesAreWordsOfTheScript) {
  const std::string folder = dir / "a b'c\"$(touch pwned)`x`\nd";
  fs::create_directories(folder);
  Template("s_dll", "cd $MakePath$ || exit 1\nprintf '[%s]\\n' \"$(basename \"$PWD\")\" $dllName$\n");
  std::string output;
  ASSERT_EQ(Formula_VC_Compile(FORMULA_BUILD_DLL, "$(id);x", folder, output), FORMULA_BUILD_OK);
  EXPECT_EQ(Formula_BuildOutputText(output), "[a b'c\"$(touch pwned)`x`\nd]\n[$(id);x]\n");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(folder + "/pwned"));
}

TEST_F(BuildRunnerTest, BuildsCollectWhatTheyPrint) {
  struct Case {
    std::string templ;
    std::string output;
  };
  const Case cases[] = {
      // Every record followed by "\r\n"; standard error is not the build's output ...
      {"echo compiling $dllName$\necho 'x.cpp:3: error: boom' >&2\nexit 1\n", "compiling Probe\n\r\n"},
      // ... unless the template sends it there.
      {"exec 2>&1\necho 'x.cpp:3: error: boom' >&2\n", "x.cpp:3: error: boom\n\r\n"},
      {"true\n", ""},
      {"printf '%0300d\\n' 0\nprintf 'no end'\n",
       std::string(254, '0') + "\r\n" + std::string(46, '0') + "\n\r\nno end\r\n"},
  };
  for (const auto& c : cases) {
    Template("s_dll", c.templ);
    std::string output = "old";
    EXPECT_EQ(Formula_VC_Compile(FORMULA_BUILD_DLL, "Probe", dir / "build", output), FORMULA_BUILD_OK);
    EXPECT_EQ(output, c.output);
  }
  EXPECT_EQ(Formula_BuildOutputText(cases[3].output), std::string(300, '0') + "\nno end");
  // The scripts are gone after their builds.
  std::string script;
  ASSERT_TRUE(Formula_WriteBuildScript("", formula, script, FORMULA_BUILD_DLL, "Probe"));
  const auto bin = fs::path(script).parent_path();
  fs::remove(script);
  for (const auto& e : fs::directory_iterator(bin)) {
    EXPECT_EQ(e.path().filename().string().find(".Probe"), std::string::npos);
    EXPECT_EQ(e.path().filename().string().find("." + std::to_string(::getpid()) + "."), std::string::npos)
        << e.path();
  }
}

// Each build of a class gets a folder of its own: it compiles the sources it
// was given and nothing else of the output folder, and two builds at once
// never see each other's files.
TEST_F(BuildRunnerTest, ModulesAreBuiltInAFolderOfTheirOwn) {
  // The "compiler" joins the folder's sources into the module; a build waits
  // until a second build has started too, so the two surely overlap.
  const std::string started = dir / "started";
  fs::create_directories(started);
  suitetest::TempDir runtime;  // a user temporary folder no other run sees
  const char* previousRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string keptRuntime = previousRuntime ? previousRuntime : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  struct RestoreRuntime {
    std::string value;
    bool had;
    ~RestoreRuntime() { had ? ::setenv("XDG_RUNTIME_DIR", value.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR"); }
  } restore{keptRuntime, previousRuntime != nullptr};
  Template("s_dll", "cd $MakePath$ || exit 1\n"
                    "touch " + started + "/$$\n"
                    "n=0; while [ $(ls " + started + " | wc -l) -lt 2 ] && [ $n -lt 6000 ]; do sleep 0.01; n=$((n+1)); done\n"
                    "cat *.cpp > $dllName$.so\n");
  const std::string out = dir / "out";
  fs::create_directories(out);
  dir.write("out/Other.cpp", "stale sources of another class\n");

  std::string outputA, outputB;
  int codeA = -1, codeB = -1;
  std::thread a([&] { codeA = Formula_BuildModule("Twin", "// h\n", "body one\n", out, outputA); });
  std::thread b([&] { codeB = Formula_BuildModule("Twin", "// h\n", "body one\n", out, outputB); });
  a.join();
  b.join();
  EXPECT_EQ(codeA, FORMULA_BUILD_OK) << outputA;
  EXPECT_EQ(codeB, FORMULA_BUILD_OK) << outputB;
  EXPECT_EQ(dir.read("out/Twin.so"), "body one\n");

  Template("s_dll", "cd $MakePath$ || exit 1\ncat *.cpp > $dllName$.so\n");
  std::string output;
  EXPECT_EQ(Formula_BuildModule("Second", "// h\n", "body two\n", out, output), FORMULA_BUILD_OK);
  EXPECT_EQ(dir.read("out/Second.so"), "body two\n");
  EXPECT_EQ(dir.read("out/Twin.so"), "body one\n");

  // Nothing of the private folders is left. (Other test runs of this user
  // share the temporary folder, so this test's builds ran below one of its own.)
  const std::string temp = Path_GetUserTempDir();
  ASSERT_EQ(temp.rfind(runtime.path(), 0), 0u) << temp;
  for (const auto& e : fs::directory_iterator(temp))
    EXPECT_NE(e.path().filename().string().rfind("build-Twin-", 0), 0u) << e.path();

  // A build that leaves no module, a name that is no file name, a missing folder.
  Template("s_dll", "echo nothing built\n");
  EXPECT_EQ(Formula_BuildModule("Third", "", "", out, output), FORMULA_BUILD_NO_MODULE);
  EXPECT_EQ(Formula_BuildOutputText(output), "nothing built\n");
  EXPECT_FALSE(fs::exists(out + "/Third.so"));
  EXPECT_EQ(Formula_BuildModule("../Third", "", "", out, output), FORMULA_BUILD_NO_SCRIPT);
  // A name that a tool would read as an option never reaches one.
  EXPECT_EQ(Formula_BuildModule("-Wl,-Map=x", "", "", out, output), FORMULA_BUILD_NO_SCRIPT);
  EXPECT_EQ(Formula_VC_Compile(FORMULA_BUILD_DLL, "-shared", dir / "build", output), FORMULA_BUILD_NO_SCRIPT);
  EXPECT_EQ(Formula_BuildModule("Third", "", "", dir / "no-such-folder", output), FORMULA_BUILD_NO_FOLDER);
}

TEST_F(BuildRunnerTest, FailuresBeforeTheBuild) {
  std::string output = "kept";
  EXPECT_EQ(Formula_VC_Compile(FORMULA_BUILD_DLL, "Probe", dir / "build", output), FORMULA_BUILD_NO_SCRIPT);
  EXPECT_EQ(output, "kept");
  Template("s_dll", "echo hi\n");
  EXPECT_EQ(Formula_VC_Compile(FORMULA_BUILD_DLL, "", dir / "build", output), FORMULA_BUILD_NO_SCRIPT);
  fs::remove(dir / "buildpipe");
  EXPECT_EQ(Formula_VC_Compile(FORMULA_BUILD_DLL, "Probe", dir / "build", output), FORMULA_BUILD_NO_TOOL);
  EXPECT_EQ(output, "buildpipe.exe buildpipe不存在,编译错误 COMPILE_THREAD_ERR");
}

// The installation's own toolchain builds a generated class into a module that
// runs exactly like the same class built by the project's build.
TEST(BuildRunnerToolchain, GeneratedClassBuildsIntoAWorkingModule) {
  const std::string suite = suitetest::BuiltSuiteDir();
  ASSERT_FALSE(suite.empty());
  plat::SetProgramDirOverride(suite);
  suitetest::TempDir build;
  for (const char* f : {"probe_breakout.h", "probe_breakout.cpp"}) {
    fs::copy_file(std::string(GENERATED_SOURCES) + "/" + f, build.path() + "/" + f);
  }
  // Sources planted beside the class are not built: a constructor that would
  // run at load, text that is no C++, a name that reads as a linker option.
  const std::set<std::string> planted = {"planted.cpp", "broken.cpp", "-Wl,-Map=linkmap.cpp"};
  File_WriteStringToFile("#include <cstdlib>\n__attribute__((constructor)) static void Run() { std::abort(); }\n",
                         build.path() + "/planted.cpp");
  File_WriteStringToFile("this is not C++;\n", build.path() + "/broken.cpp");
  File_WriteStringToFile("int x;\n", build.path() + "/-Wl,-Map=linkmap.cpp");
  std::string output;
  EXPECT_EQ(Formula_VC_Compile(FORMULA_BUILD_DLL, "probe_breakout", build.path(), output), FORMULA_BUILD_OK);
  EXPECT_NE(output.find("build ok: probe_breakout.so"), std::string::npos) << output;
  const std::string built = build.path() + "/probe_breakout.so";
  ASSERT_TRUE(fs::exists(built)) << output;

  auto run = [&](const std::string& module) { return RunOnSampleBars(suite, module); };
  const std::string mine = run(built);
  EXPECT_NE(mine.find("\"HH\""), std::string::npos) << mine;
  EXPECT_EQ(mine, run(PROBE_BREAKOUT_MODULE));
  // Compiled and linked apart, but only the sources and the module stay.
  auto entries = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(build.path())) names.insert(e.path().filename().string());
    return names;
  };
  std::set<std::string> expected = planted;
  expected.insert({"probe_breakout.cpp", "probe_breakout.h", "probe_breakout.so"});
  EXPECT_EQ(entries(), expected) << "no link map was written";

  // A build whose compiler step fails says so and leaves no module.
  std::string broken;
  File_ReadFileToString(broken, build.path() + "/probe_breakout.cpp");
  File_WriteStringToFile(broken + "\nthis is not C++;\n", build.path() + "/probe_breakout.cpp");
  EXPECT_EQ(Formula_VC_Compile(FORMULA_BUILD_DLL, "probe_breakout", build.path(), output), FORMULA_BUILD_OK);
  EXPECT_NE(output.find("error"), std::string::npos) << output;
  EXPECT_EQ(output.find("build ok"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(built));
  expected.erase("probe_breakout.so");
  EXPECT_EQ(entries(), expected);
  plat::SetProgramDirOverride("");
}

// The module build takes the run-time's headers precompiled: the header was
// made with the template's own flags, so the compiler never names it as one
// it cannot use (which would read every header as text, several times slower).
TEST(BuildRunnerToolchain, TheRunTimeHeadersComePrecompiled) {
  const std::string suite = suitetest::BuiltSuiteDir();
  ASSERT_FALSE(suite.empty());
  ASSERT_TRUE(fs::exists(suite + "/system/formula/include/cvt/pch/formula_pch.h.gch"));
  plat::SetProgramDirOverride(suite);
  suitetest::TempDir build;
  for (const char* f : {"probe_breakout.h", "probe_breakout.cpp"}) {
    fs::copy_file(std::string(GENERATED_SOURCES) + "/" + f, build.path() + "/" + f);
  }
  // A source of its own, so that no cache answers for the compiler.
  std::string source;
  File_ReadFileToString(source, build.path() + "/probe_breakout.cpp");
  File_WriteStringToFile(source + "\nint probe_breakout_nonce_" + std::to_string(std::random_device{}()) + " = 0;\n",
                         build.path() + "/probe_breakout.cpp");
  std::string output;
  EXPECT_EQ(Formula_VC_Compile(FORMULA_BUILD_DLL, "probe_breakout", build.path(), output), FORMULA_BUILD_OK);
  EXPECT_NE(output.find("build ok: probe_breakout.so"), std::string::npos) << output;
  EXPECT_EQ(output.find("Winvalid-pch"), std::string::npos) << output;
  EXPECT_EQ(output.find("formula_pch.h.gch"), std::string::npos) << output;
  plat::SetProgramDirOverride("");
}

// A module built without a message is kept in the user's module cache: the
// same sources build again by a copy of it, while a changed source, a new file
// beside the class, a changed run-time header or library, and any build with
// the compiler's messages run the compiler. The installation is a copy of the
// built toolchain, so changing it touches no other test.
TEST(BuildRunnerToolchain, CleanModulesAreKeptUntilASourceOrTheToolchainChanges) {
  const std::string suite = suitetest::BuiltSuiteDir();
  ASSERT_FALSE(suite.empty());
  suitetest::TempInstallDir install;
  fs::copy_file(suite + "/buildpipe", install / "buildpipe");
  for (const char* part : {"system/formula/include", "system/formula/lib"}) {
    fs::create_directories(install / part);
    fs::copy(suite + "/" + part, install / part, fs::copy_options::recursive);
  }
  suitetest::TempDir runtime;  // a cache no other run sees
  const suitetest::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path().c_str());
  suitetest::TempDir build;
  for (const char* f : {"probe_breakout.h", "probe_breakout.cpp"}) {
    fs::copy_file(std::string(GENERATED_SOURCES) + "/" + f, build.path() + "/" + f);
  }
  const std::string source = build.path() + "/probe_breakout.cpp";
  auto append = [](const std::string& path, const std::string& text) {
    std::string was;
    ASSERT_TRUE(File_ReadFileToString(was, path)) << path;
    ASSERT_TRUE(File_WriteStringToFile(was + text, path)) << path;
  };
  auto run = [&](const std::string& module) { return RunOnSampleBars(suite, module); };
  const std::string expected = run(PROBE_BREAKOUT_MODULE);
  const std::string built = "build ok: probe_breakout.so\n";
  const std::string copied = "build ok: probe_breakout.so (unchanged, from the module cache)\n";
  struct Step {
    const char* what;
    std::function<void()> change;
    std::string output;  // the build's whole output, or "" for a build with messages
  };
  const std::string warning = "#warning probe_breakout checked\n";
  const Step steps[] = {
      {"a first build", [] {}, built},
      {"the same sources", [] {}, copied},
      {"again", [] {}, copied},
      {"a source changed", [&] { append(source, "\n// changed\n"); }, built},
      {"that source again", [] {}, copied},
      {"a file beside the class", [&] { File_WriteStringToFile("// h\n", build.path() + "/extra.h"); }, built},
      {"a run-time header changed", [&] { append(install / "system/formula/include/formula/codegen.h", "\n"); }, built},
      {"the run-time library made again",
       [&] {
         const std::string lib = install / "system/formula/lib/libformula_runtime.a";
         fs::copy_file(lib, lib + ".new");
         fs::rename(lib + ".new", lib);
       },
       built},
      {"unchanged since", [] {}, copied},
      {"a build with a warning", [&] { append(source, warning); }, ""},
      {"the same warning", [] {}, ""},
  };
  for (const auto& step : steps) {
    step.change();
    std::string output;
    ASSERT_EQ(Formula_VC_Compile(FORMULA_BUILD_DLL, "probe_breakout", build.path(), output), FORMULA_BUILD_OK)
        << step.what;
    const std::string text = Formula_BuildOutputText(output);
    if (step.output.empty()) {
      EXPECT_NE(text.find("probe_breakout checked"), std::string::npos) << step.what << ": " << text;
      EXPECT_EQ(text.find("from the module cache"), std::string::npos) << step.what << ": " << text;
    } else {
      EXPECT_EQ(text, step.output) << step.what;
    }
    EXPECT_EQ(run(build.path() + "/probe_breakout.so"), expected) << step.what;
  }
}
