// The strategy document's check, compile and build, over a compiler and a
// build runner the tests put in (the real toolchain: compile_and_build_test).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "document_fixture.h"
#include "buildrunner/build_runner.h"
#include "documents/strategy_container.h"
#include "documents/strategy_document.h"
#include "foundation/text.h"
#include "platform/fileio.h"
#include "formula/scriptcc.h"

namespace fs = std::filesystem;

namespace {

using namespace editortest;

// Runs the job and then the completion at once, counting the jobs.
struct InlineWorker {
  int jobs = 0;
  DocumentWorker worker() {
    // The returned worker points back to this object for its count, so the InlineWorker must
    // outlive it. Because job and completion run in turn before it returns, reports can be read
    // directly after the document's call.
    return [this](std::function<void()> job, std::function<void()> done) {
      ++jobs;
      job();
      done();
    };
  }
};

std::vector<std::string> Descriptions(const BuildReport& r) {
  std::vector<std::string> out;
  for (const OutputRow& row : r.rows) out.push_back(row.description);
  return out;
}

// The CallRelation rows of the user catalogue, "caller>called".
std::set<std::string> CallRelations(ScriptDB& db) {
  // A set is used because neither the order of the rows nor a repeated row matters to the tests.
  std::set<std::string> out;
  db.ExcuteQuery("select * from CallRelation");
  // The database keeps the current record itself; without the NextRecord at the end the loop would
  // read the first row forever.
  while (db.HasRecord()) {
    std::string a, b;
    db.GetFieldString(0, a);
    db.GetFieldString(1, b);
    out.insert(a + ">" + b);
    db.NextRecord();
  }
  return out;
}

// The fixture holds one strategy and replaces the two slow parts, the compiler and the build
// runner, by lambdas. The helpers Check, Compile and Build start the three entry points of the
// document and return the report its callback received.
class StrategyBuildTest : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    if (HasFatalFailure()) return;
    NewStrategy("双均线");
    ScriptFuncInfo row;
    ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("双均线", row));
    // The catalogue chooses the class name. Sources, folders and modules are named by it, while
    // logs and messages use the display name.
    className = row.funcname;
  }
  // The row is read anew on each call, so it shows what the catalogue has stored and not what the
  // document believes.
  ScriptFuncInfo Row(const std::string& name = "双均线") {
    ScriptFuncInfo row;
    EXPECT_TRUE(store.UserFormulaDb().GetFuncInfoByName(name, row));
    return row;
  }
  // A compiler that records its input and answers with `answer`.
  void FakeCompiler(_QXsyntax_OutParam answer) {
    // The answer is captured by value because the store keeps the lambda after this call returns.
    // A test that changes its answer afterwards has to install the compiler again.
    store.SetCompiler([this, answer](const _QXsyntax_InParam& in, _QXsyntax_OutParam& out) {
      seen.push_back(in);
      out = answer;
      // The return value is the number of errors, as the document's code expects of a compiler:
      // zero means success.
      return static_cast<int>(answer.vecError.size());
    });
  }
  BuildReport Check() {
    BuildReport got;
    doc.CheckSyntax(view.text, inline_.worker(), [&](const BuildReport& r) { got = r; });
    return got;
  }
  BuildReport Compile(const std::string& name, int kind, bool noLogPath = false) {
    BuildReport got;
    // Script text and display name are fixed, since the fake compiler's answer decides the
    // outcome. The tests vary class name, kind and the flag for the log path.
    doc.CompileToCPP("Vars\nBegin\nEnd\n", name, "双均线", kind, noLogPath, inline_.worker(),
                     [&](const BuildReport& r) { got = r; });
    return got;
  }
  BuildReport Build() {
    BuildReport got;
    // The text marks a report that never came; without it a missing callback would look like a
    // build with an empty message.
    got.message = "not reported";
    doc.OnCompilePolicy(inline_.worker(), [&](const BuildReport& r) { got = r; });
    return got;
  }
  std::string className;
  std::vector<_QXsyntax_InParam> seen;
  InlineWorker inline_;
};

TEST_F(StrategyBuildTest, CheckListsTheCompilersErrorsInItsOrderAndClearsTheMarks) {
  // Catalogue row and document are both set to built first, so that clearing the two marks can be
  // seen.
  ASSERT_EQ(store.UserFormulaDb().ExecuteDML("update Function set compiled=1"), 1);
  _QXsyntax_OutParam answer;
  answer.vecError = {{7, "first", 3}, {12, "second", 5}};
  FakeCompiler(answer);
  doc.SetCompiled(true);
  const BuildReport r = Check();
  EXPECT_EQ(inline_.jobs, 1) << "the compiler runs on the worker";
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0].description, "first");
  EXPECT_EQ(r.rows[0].line, 3);
  EXPECT_EQ(r.rows[1].description, "second");
  // The compiler's answer has neither name nor kind; the document adds its own to each row so a
  // reader can tell which strategy is meant.
  EXPECT_EQ(r.rows[1].name, "双均线");
  EXPECT_EQ(r.rows[1].kind, 3);
  EXPECT_FALSE(doc.Compiled());
  EXPECT_EQ(Row().compiled, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].nKind, 0) << "a strategy indicator is checked as an indicator";
  EXPECT_EQ(seen[0].strClassName, className);
  EXPECT_EQ(seen[0].strFormulaChName, "双均线");
  EXPECT_EQ(seen[0].strEngineVer, "V1.1");
  EXPECT_EQ(seen[0].nReturnType, 4);

  // A kind the compile takes for a user function is checked as an indicator.
  dir.write("system/formula/template/strategy.tpl", "Vars\nBegin\nEnd\n");
  prompts.newName = "函数的";
  // Kind 255 goes to the compiler as 1 when a user function is compiled, as a later test shows,
  // but a mere syntax check passes 0.
  prompts.kind = 255;
  StrategyDocument function{store, view, prompts, host};
  ASSERT_TRUE(function.OnNewDocument());
  function.CheckSyntax("Vars\nBegin\nEnd\n", inline_.worker(), [](const BuildReport&) {});
  EXPECT_EQ(seen.back().nKind, 0);
}

TEST_F(StrategyBuildTest, ACleanCheckShowsOneRowAndSetsTheMarks) {
  // No compiler is put in here, so the real one runs and needs its library folder. It is reset
  // right after the check because it is process-wide.
  scriptcc::SetLibraryDir(FORMULA_LIB_DIR);
  view.text = "Vars\n  Numeric a;\nBegin\n  a = Close;\nEnd\n";
  BuildReport r;
  doc.OnCheckSyntax(inline_.worker(), [&](const BuildReport& got) { r = got; });
  scriptcc::SetLibraryDir("");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(Descriptions(r), std::vector<std::string>{"编译检查成功"});
  EXPECT_EQ(r.rows[0].line, 0);
  EXPECT_TRUE(doc.Compiled());
  EXPECT_EQ(Row().compiled, 1);
  std::string text, password;
  // The file is read back from disk, since the check of the view's text alone would not show
  // whether it was saved.
  ASSERT_TRUE(StrategyContainer::Read(store.Script_GetScriptFilePath("双均线"), text, password));
  EXPECT_EQ(text, view.text) << "saved first";

  // An empty text is not checked.
  view.text.clear();
  bool called = false;
  // With an empty text the callback is not called at all, so a caller must not wait for a report.
  doc.OnCheckSyntax(inline_.worker(), [&](const BuildReport&) { called = true; });
  EXPECT_FALSE(called);
}

TEST_F(StrategyBuildTest, CompileWritesThePatchedSourcesAndRecordsParametersAndCalls) {
  // One old relation belongs to this strategy and one to another. The compile has to replace the
  // first and leave the second.
  ASSERT_EQ(store.UserFormulaDb().InsertCallRelation("OLD", "双均线"), 1);
  ASSERT_EQ(store.UserFormulaDb().InsertCallRelation("KEEP", "其他"), 1);
  _QXsyntax_OutParam answer;
  // The header holds the two places the patch looks for, void InitVar() and FORMULA_INIT. The
  // class is otherwise as small as possible.
  answer.strHeadCode = "class C {\nvoid InitVar() {}\nC() { FORMULA_INIT }\n};";
  answer.strCppCode = "x = m_SysFunPtr->CalXma(1);\n";
  answer.vecParam = {{2, "fast", "5"}, {1, "slow", "20"}};
  answer.vecNames1 = {"MA", "EMA"};
  FakeCompiler(answer);
  // Kind 3 reaches the compiler as 0; further down kind 4 arrives as 2, and kind 255 as 1 in the
  // user function test.
  const BuildReport r = Compile(className, 3);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.rows.empty()) << "only a user function gets a row";
  EXPECT_EQ(seen.at(0).nKind, 0);
  const std::string base = "system/formula/" + className + "/" + className;
  const std::string header = dir.read(base + ".h");
  // The member is declared just before InitVar and given its value just after FORMULA_INIT, so
  // both insertions are checked with their surroundings.
  EXPECT_NE(header.find("\nstd::string m_policyLogPath;\r\nvoid InitVar()"), std::string::npos) << header;
  EXPECT_NE(header.find("FORMULA_INIT\r\nm_policyLogPath=Formula_GetAppPath1()"), std::string::npos) << header;
  const std::string body = dir.read(base + ".cpp");
  // The compiler's text stays untouched and the exported function is appended. The whole file is
  // compared, so nothing else may be added.
  EXPECT_EQ(body, "x = m_SysFunPtr->CalXma(1);\nbool  DLLEXPORT HasFutureData(){return true;}");
  EXPECT_TRUE(doc.Compiled());
  const ScriptFuncInfo row = Row();
  EXPECT_EQ(row.compiled, 1);
  // The parameters keep the compiler's order, fast before slow, although their types are 2 and 1.
  // The third value of each entry is not part of the row.
  EXPECT_EQ(row.params, (std::vector<ScriptParamItem>{{2, "fast"}, {1, "slow"}}));
  // OLD is gone, the two names from the compiler have taken its place, and the other strategy's
  // row is still there.
  EXPECT_EQ(CallRelations(store.UserFormulaDb()), (std::set<std::string>{"MA>双均线", "EMA>双均线", "KEEP>其他"}));

  // The phone build's flag leaves the header as the compiler wrote it.
  Compile(className, 3, true);
  // The second compile overwrites the patched header, so equality also shows that no earlier
  // insertion remains in the file.
  EXPECT_EQ(dir.read(base + ".h"), answer.strHeadCode);

  // Errors: rows, the marks cleared, no parameters changed.
  _QXsyntax_OutParam bad;
  bad.vecError = {{9, "缺少符号->(", 4}};
  FakeCompiler(bad);
  const BuildReport failed = Compile(className, 4);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(Descriptions(failed), std::vector<std::string>{"缺少符号->("});
  EXPECT_EQ(failed.rows[0].kind, 4);
  EXPECT_EQ(seen.back().nKind, 2);
  EXPECT_FALSE(doc.Compiled());
  EXPECT_EQ(Row().compiled, 0);
  // The two parameters of the last good compile stay, so an error in the script does not lose
  // them.
  EXPECT_EQ(Row().params.size(), 2u);
}

// A strategy of the descriptor list is recorded there, without call relations.
TEST_F(StrategyBuildTest, ACompileOfADescriptorEntryRecordsItThere) {
  FuncInfoRecord entry;
  // Desc1 is in the descriptor list and not in the user catalogue, so the compile has to find out
  // where its result belongs.
  entry.funcname = "Desc1";
  entry.displayname = "描述的";
  entry.type = "3";
  entry.compiled = "0";
  entry.sub_type = "5";
  // The compiler's answer has no value for this field. The marker shows that recording a result
  // changes the stored record and does not replace it with a new one.
  entry.ret_str = "kept";
  ASSERT_TRUE(descriptors.Put(entry, "Desc1"));
  _QXsyntax_OutParam answer;
  answer.vecParam = {{2, "n", "1"}};
  answer.vecNames1 = {"MA"};
  FakeCompiler(answer);
  BuildReport r;
  doc.CompileToCPP("Vars\nBegin\nEnd\n", "Desc1", "描述的", 3, false, inline_.worker(),
                   [&](const BuildReport& got) { r = got; });
  EXPECT_TRUE(r.ok);
  FuncInfoRecord stored;
  ASSERT_TRUE(descriptors.Find("Desc1", stored));
  EXPECT_EQ(stored.compiled, "1");
  EXPECT_EQ(stored.para_type, "2");
  EXPECT_EQ(stored.para_name, "n");
  EXPECT_EQ(stored.ret_str, "kept");
  // The compiler did report a called name, MA, so the empty table shows that relations are kept
  // for catalogue strategies and not for descriptor entries.
  EXPECT_TRUE(CallRelations(store.UserFormulaDb()).empty());
  // Its errors clear the mark there.
  _QXsyntax_OutParam bad;
  bad.vecError = {{1, "x", 1}};
  FakeCompiler(bad);
  doc.CompileToCPP("x", "Desc1", "描述的", 3, false, inline_.worker(), [](const BuildReport&) {});
  ASSERT_TRUE(descriptors.Find("Desc1", stored));
  EXPECT_EQ(stored.compiled, "0");
}

TEST_F(StrategyBuildTest, AUserFunctionCompiledAgainReplacesItsBlock) {
  // The file exists before the first function is added, so the test can see that foreign text in
  // it survives.
  dir.write("system/formula/include/userformula.h", "// shared header\n");
  _QXsyntax_OutParam answer;
  answer.strHeadCode = "double F1(double);";
  answer.strCppCode = "double F1(double x) { return x; }";
  FakeCompiler(answer);
  EXPECT_EQ(Descriptions(Compile("F1", 255)), std::vector<std::string>{"编译成功"});
  // A user function has kind 255 in the catalogue and 1 for the compiler.
  EXPECT_EQ(seen.at(0).nKind, 1);
  answer.strHeadCode = "double F1(double, double);";
  // The same function gets another signature, so the old and the new block can be told apart in
  // the shared header.
  FakeCompiler(answer);
  Compile("F1", 255);
  answer.strHeadCode = "double F2();";
  answer.strCppCode = "double F2() { return 2; }";
  FakeCompiler(answer);
  Compile("F2", 255);
  const std::string header = dir.read("system/formula/include/userformula.h");
  EXPECT_EQ(header.find("double F1(double);"), std::string::npos) << header;
  // First and last position are equal when the text stands once or not at all; the next check
  // rules out the second case.
  EXPECT_EQ(header.find("double F1(double, double);"), header.rfind("double F1(double, double);"));
  EXPECT_NE(header.find("double F1(double, double);"), std::string::npos);
  EXPECT_NE(header.find("double F2();"), std::string::npos);
  // Searching backwards from position 0 can match at the start alone, so this asks whether the
  // file begins with the text.
  EXPECT_EQ(header.rfind("// shared header\n", 0), 0u) << "what was there stays";
  const std::string body = dir.read("system/formula/functions/userformula.cpp");
  EXPECT_EQ(body.find("return x;"), body.rfind("return x;")) << body;
  // User functions share one header and one source file and get no build folder of their own,
  // unlike strategies.
  EXPECT_FALSE(dir.exists("system/formula/F1"));
}

TEST_F(StrategyBuildTest, ASystemFormulaOrAnIncompleteEntryIsNotBuilt) {
  const std::string container = store.Script_GetScriptFilePath("MA");
  // The container gets known content, so that a save by the refused build could be noticed.
  ASSERT_EQ(StrategyContainer::Write(container, "system text", ""), kContainerOk);
  StrategyDocument system{store, view, prompts, host};
  ASSERT_TRUE(system.OnOpenDocument("MA"));
  // The view now differs from the file. A build normally saves first, so the refusal has to come
  // before that step.
  view.text = "changed";
  BuildReport r;
  system.OnCompilePolicy(inline_.worker(), [&](const BuildReport& got) { r = got; });
  EXPECT_EQ(r.message, "系统指标不允许编译");
  EXPECT_TRUE(r.rows.empty());
  // The refusal comes before any work is handed to the worker, and the report is still delivered.
  EXPECT_EQ(inline_.jobs, 0);
  std::string text, password;
  ASSERT_TRUE(StrategyContainer::Read(container, text, password));
  EXPECT_EQ(text, "system text") << "nothing saved";
  EXPECT_FALSE(dir.exists("system/user/u1/UpdatePolicy"));

  // A user row whose formula name cannot be a file name.
  ASSERT_EQ(store.UserFormulaDb().ExecuteDML("update Function set funcname='../x'"), 1);
  r = Build();
  EXPECT_EQ(r.message, "公式信息不全!!!");
  EXPECT_EQ(inline_.jobs, 0);
  EXPECT_FALSE(dir.exists("system/user/u1/UpdatePolicy"));
}

// The build over a runner the test plays: what the runner and the toolchain
// answer decides the rows, the message and where the module goes.
TEST_F(StrategyBuildTest, TheBuildSucceedsOnlyWithACleanRunAndTheModule) {
  _QXsyntax_OutParam answer;
  answer.strHeadCode = "class C {};";
  answer.strCppCode = "int c;";
  FakeCompiler(answer);
  // The line has the runner's own line ending, a line feed followed by carriage return and line
  // feed, which the document has to split correctly.
  const std::string ok = "build ok: " + className + ".so\n\r\n";
  // result and output are what the runner answers, and module says whether it leaves a library in
  // the folder. built and rows are what the document must make of the three together.
  struct Case {
    const char* label;
    int result;
    std::string output;
    bool module;
    bool built;
    std::vector<std::string> rows;
  } cases[] = {
      {"clean", 0, "g++ -c\n\r\n" + ok, true, true, {"编译成功"}},
      {"from the cache", 0, "build ok: " + className + ".so (unchanged, from the module cache)\n\r\n", true, true,
       {"编译成功"}},
      {"clean but no module", 0, ok, false, false, {"模块不存在: " + className + ".so"}},
      {"a failed build without a compiler's message: its last line", 0, "g++ -c\n\r\nsh: 1: c++: not found\n\r\n",
       true, false, {"sh: 1: c++: not found"}},
      {"compiler errors", 0,
       "first\n\r\n./" + className + ".cpp:3:1: error: 'class SysFunction' has no member named 'Foo'\n\r\n", false,
       false, {"'Foo' 没有定义!"}},
      {"no tool", 4, "buildpipe.exe buildpipe不存在,编译错误 COMPILE_THREAD_ERR", false, false,
       {"buildpipe.exe buildpipe不存在,编译错误 COMPILE_THREAD_ERR"}},
      {"unreadable", 5, "", false, false, {"读管道，并显示buildpipe从管道中返回的输出信息错误 COMPILE_READ_DATA_ERR"}},
      {"no script", 1, "", false, false, {""}},
      {"no pipe", 3, "", false, false, {""}},
  };
  const std::string user = "system/user/u1/" + className;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A successful round leaves its module in the user folder. Each round therefore starts without
    // it, with a fresh .json, an empty UpdatePolicy and the row marked as built, so that each
    // change can be seen.
    fs::remove(dir / (user + ".so"));
    dir.write(user + ".json", "{}");
    dir.write("system/user/u1/UpdatePolicy", "");
    ASSERT_EQ(store.UserFormulaDb().ExecuteDML("update Function set compiled=1"), 1);
    std::string folderSeen;
    doc.SetBuildRunner([&](int kind, const std::string& module, const std::string& folder, std::string& output) {
      EXPECT_EQ(kind, 1);
      EXPECT_EQ(module, className);
      folderSeen = folder;
      // The module alone proves nothing: in the round with "c++: not found" it exists and the
      // result is 0, yet the build must fail because of the output.
      if (c.module) File_WriteStringToFile("module", folder + "/" + module + ".so");
      output = c.output;
      return c.result;
    });
    const BuildReport r = Build();
    // The runner gets the folder with its full path, not relative to the installation.
    EXPECT_EQ(folderSeen, dir / ("system/formula/" + className));
    EXPECT_EQ(Descriptions(r), c.rows);
    EXPECT_EQ(r.ok, c.built);
    EXPECT_EQ(r.message, c.built ? "编译成功!" : "编译失败,请检查相应的语法错误!");
    // The module reaches the user folder on success alone; a failed round must not install the
    // library the runner left.
    EXPECT_EQ(dir.exists(user + ".so"), c.built);
    // After a failure the folder stays, so the generated sources can be looked at.
    EXPECT_EQ(dir.exists("system/formula/" + className), !c.built) << "the build folder goes with a success";
    EXPECT_EQ(Row().compiled, c.built ? 1 : 0);
    // The .json goes in failed rounds too, so settings made for an older build are not used with a
    // new one.
    EXPECT_FALSE(dir.exists(user + ".json"));
    // The mark is written whatever the outcome, in contrast to the refusals of the test before,
    // which leave no file.
    EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy"), "1");
    const std::string log = Str_GbkToUtf8(dir.read("system/formula/log/双均线.log"));
    EXPECT_EQ(log.rfind("-----type:Dll----name:双均线--time:", 0), 0u) << log;
    // Under the header line the log holds the runner's output in the form Formula_BuildOutputText
    // gives it, also when the build failed.
    EXPECT_NE(log.find("-----\n" + Formula_BuildOutputText(c.output)), std::string::npos) << log;
  }
  EXPECT_TRUE(host.logsShown.empty()) << "the log is shown only with the debug flag";

  // With the debug flag the build folder stays and the log is shown.
  doc.SetDebugInfo(true);
  doc.SetBuildRunner([&](int, const std::string& module, const std::string& folder, std::string& output) {
    File_WriteStringToFile("module", folder + "/" + module + ".so");
    output = ok;
    return 0;
  });
  EXPECT_TRUE(Build().ok);
  // The debug flag changes what happens after a success: without it this folder would have been
  // removed.
  EXPECT_TRUE(dir.exists("system/formula/" + className + "/" + className + ".cpp"));
  EXPECT_EQ(host.logsShown, std::vector<std::string>{dir / "system/formula/log/双均线.log"});
}

// A class whose name holds "error" builds like any other.
TEST_F(StrategyBuildTest, ErrorInAClassNameFailsNothing) {
  _QXsyntax_OutParam answer;
  answer.strHeadCode = "class C {};";
  FakeCompiler(answer);
  // The name is changed in the catalogue after the document was made. The build reads it from
  // there, as the module's name at the end shows.
  ASSERT_EQ(store.UserFormulaDb().ExecuteDML("update Function set funcname='errorProne'"), 1);
  doc.SetBuildRunner([&](int, const std::string& module, const std::string& folder, std::string& output) {
    File_WriteStringToFile("module", folder + "/" + module + ".so");
    // The word error stands in the file names of a successful run. Looking for the bare word would
    // fail this build, so it takes more than that to count as a compiler's error.
    output = "g++ ./errorProne.cpp\n\r\nbuild ok: errorProne.so\n\r\n";
    return 0;
  });
  const BuildReport r = Build();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.message, "编译成功!");
  EXPECT_TRUE(dir.exists("system/user/u1/errorProne.so"));
}

}  // namespace
