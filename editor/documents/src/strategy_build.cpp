// The strategy document's syntax check, compile to C++ and build to a module.
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "buildrunner/build_runner.h"
#include "build_internal.h"
#include "documents/build_steps.h"
#include "documents/formula_store.h"
#include "documents/strategy_document.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/fileio.h"
#include "formula/scriptcc.h"

namespace fs = std::filesystem;

namespace {

// Checks a strategy's script, translates it to C++ and builds it into a module. Each job has two
// halves around a shared CompileRun: the first, handed to the worker, runs the compiler and,
// except in a check, writes the sources; the second updates the document and the store's marks and
// calls done with a BuildReport. RunCompile fills the run and FinishCompile reads it, so they must
// run in that order. Compile2 adds the toolchain run between them, then moves the module and
// writes the log.
constexpr const char* kCheckOk = "编译检查成功";
constexpr const char* kCompileOk = kBuildCompileOk;
// This text and the next become the report's message, while the two above are put into its rows.
constexpr const char* kBuildOk = "编译成功!";
constexpr const char* kBuildFailed = kBuildFailedMessage;

// The marks around a user function's block in the shared user-function sources.
std::string BlockBegin(const std::string& name) { return "// <<< user function " + name + "\n"; }
// The line break belongs to the mark: without it, the search for "MA" would also hit the block of
// "MA2".
std::string BlockEnd(const std::string& name) { return "// >>> user function " + name + "\n"; }

// `file` with the block of `name` replaced by `code` (appended when it has none).
bool PutUserFunctionBlock(const std::string& file, const std::string& name, const std::string& code) {
  // A file that does not exist yet counts as empty, so the first function put into it creates it.
  std::string text = File_ReadWholeFile(file).value_or("");
  const std::string begin = BlockBegin(name), end = BlockEnd(name);
  std::string block = begin + code;
  // Puts the end mark on a line of its own even when the code lacks a final line break.
  if (!block.empty() && block.back() != '\n') block += '\n';
  block += end;
  const auto at = text.find(begin);
  // The search starts at the begin mark, so an end mark further up cannot be paired with it.
  const auto stop = at == std::string::npos ? std::string::npos : text.find(end, at);
  if (stop != std::string::npos) {
    // The replaced length covers both marks, because the new block brings its own. Blocks of other
    // functions keep their place and text.
    text.replace(at, stop + end.size() - at, block);
  } else {
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += block;
  }
  return plat::WriteFileAtomic(file, text);
}

// The phone build's make files in jni/ from the templates "s_a" (the class
// put for "$PolicyName$") and "s_app"; a template that cannot be read gives its
// message and the compile goes on, a make file that cannot be written fails it.
bool WritePhoneMakeFiles(const std::string& className, const std::string& formula, const std::string& jni,
                         std::vector<std::string>& messages) {
  std::string android;
  if (!File_ReadFileToString(android, formula + "include/cvt/s_a")) {
    messages.push_back("MK文件拷贝失败");
  } else {
    // The search resumes behind the inserted name, so a name that contained the mark itself could
    // not make the loop endless.
    for (auto at = android.find("$PolicyName$"); at != std::string::npos;
         at = android.find("$PolicyName$", at + className.size())) {
      // 12 is the length of "$PolicyName$".
      android.replace(at, 12, className);
    }
    if (!plat::WriteFileAtomic(jni + "Android.mk", android)) return false;
  }
  std::string application;
  if (!File_ReadFileToString(application, formula + "include/cvt/s_app") ||
      !plat::WriteFileAtomic(jni + "Application.mk", application)) {
    // Reached when the template cannot be read and also when Application.mk cannot be written; the
    // result is true in both cases.
    messages.push_back("APPMK文件拷贝失败");
  }
  return true;
}

}  // namespace

// The rows of the compiler's errors, top first in the compiler's order.
void Build_ErrorRows(const _QXsyntax_OutParam& out, const std::string& name, int kind, BuildReport& report) {
  for (const SyntaxErrorInfo& e : out.vecError) report.rows.push_back({e.strMsg, e.nLine, name, kind});
}

// The last line of the build's output that holds something.
std::string Build_LastLine(const std::string& text) {
  std::string last;
  std::size_t end = text.size();
  while (end > 0) {
    const auto start = text.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    last = text.substr(from, end - from);
    while (!last.empty() && (last.back() == '\r' || last.back() == ' ')) last.pop_back();
    if (!last.empty() || start == std::string::npos) break;
    end = start;
  }
  return last;
}

// The toolchain said its last word: every step ended with status 0.
bool Build_ToolchainSucceeded(const std::string& text, const std::string& className) {
  const std::string last = Build_LastLine(text);
  return last == "build ok: " + className + ".so" ||
         last == "build ok: " + className + ".so (unchanged, from the module cache)";
}


// Gathers what the worker half needs, so that it does not have to read the document. The shared
// pointer keeps the run alive until both halves have finished with it. Import code is left to the
// callers to set.
std::shared_ptr<StrategyDocument::CompileRun> StrategyDocument::NewCompileRun(
    const FormulaStore& store, const std::string& text, const std::string& className,
    const std::string& displayName, int kind, bool noLogPath) {
  auto run = std::make_shared<CompileRun>();
  run->in.strScript = text;
  run->in.strClassName = run->in.strFormulaName = className;
  run->in.strFormulaChName = displayName;
  run->in.nKind = Build_CompileKind(kind);
  run->in.nReturnType = 4;
  run->in.strEngineVer = "V1.1";
  run->compiler = store.Compiler();
  run->displayName = displayName;
  // The document's own kind, used in report rows; in.nKind holds the value converted for the
  // compiler.
  run->kind = kind;
  run->noLogPath = noLogPath;
  return run;
}

// Runs on the worker and touches only the run and the disk; messages are collected in the run for
// FinishCompile to show.
void StrategyDocument::RunCompile(CompileRun& run) {
  if (run.in.strScript.empty()) return;
  run.errors = run.compiler(run.in, run.out);
  // The class name becomes a folder and file name below, so a name that is not plain must not get
  // any further.
  if (run.errors != 0 || !Script_IsPlainFormulaName(run.in.strClassName)) return;
  const std::string formula = File_GetInstallDir() + "system/formula/";
  const std::string body = Build_PatchBody(run.out.strCppCode);
  // With an error code, create_directories does not throw; a folder that could not be made shows
  // up as a failed write.
  std::error_code ec;
  // Kind 1, a user function, gets no folder of its own: its block goes into the header and source
  // shared by all user functions. The source is touched only after the header was written.
  if (run.in.nKind == 1) {
    fs::create_directories(formula + "functions", ec);
    fs::create_directories(formula + "include", ec);
    run.written = PutUserFunctionBlock(formula + "include/userformula.h", run.in.strClassName, run.out.strHeadCode) &&
                  PutUserFunctionBlock(formula + "functions/userformula.cpp", run.in.strClassName, body);
    return;
  }
  // A phone build uses the one folder jni, other builds a folder named after the class.
  const std::string folder = formula + (run.phone ? std::string("jni") : run.in.strClassName) + "/";
  fs::create_directories(folder, ec);
  if (run.phone && !WritePhoneMakeFiles(run.in.strClassName, formula, folder, run.messages)) return;
  const std::string header = Build_PatchHeader(run.out.strHeadCode, run.noLogPath, run.importCode);
  run.written = plat::WriteFileAtomic(folder + run.in.strClassName + ".h", header) &&
                plat::WriteFileAtomic(folder + run.in.strClassName + ".cpp", body);
}

// The second half of a compile. Empty script: false, with nothing changed. Compile errors: the
// mark is cleared and the errors become rows. Sources not written: only a message, and the mark
// stays as it was. Otherwise the compile is recorded and the result is true.
bool StrategyDocument::FinishCompile(const CompileRun& run, BuildReport& report) {
  if (run.in.strScript.empty()) return false;
  for (const std::string& message : run.messages) m_prompts.ShowMessage(message);
  if (run.errors != 0) {
    m_store.ClearCompiledMark(run.displayName);
    m_compiled = false;
    Build_ErrorRows(run.out, run.displayName, run.kind, report);
    return false;
  }
  if (!run.written) {
    report.message = "源文件无法写入: " + run.in.strClassName;
    return false;
  }
  // A user function is complete at this point, so its success row is added here; for other kinds
  // Compile2 adds one after the build.
  if (run.in.nKind == 1) report.rows.push_back({kCompileOk, 0, run.displayName, run.kind});
  m_compiled = true;
  std::vector<ScriptParamItem> params;
  for (const SyntaxParamInfo& p : run.out.vecParam) params.push_back({p.nType, p.strName});
  m_store.Script_RecordCompile(run.displayName, params, run.out.vecNames1);
  return true;
}

void StrategyDocument::OnCheckSyntax(const DocumentWorker& worker, BuildReportCallback done) {
  SaveScriptFile();
  const std::string text = m_view.GetText();
  if (text.empty()) return;
  CheckSyntax(text, worker, std::move(done));
}

void StrategyDocument::CheckSyntax(const std::string& text, const DocumentWorker& worker, BuildReportCallback done) {
  // Without an open database the check ends at once: done gets a default report and the worker is
  // not used.
  if (!m_store.SystemFormulaDb().IsOpen()) {
    done(BuildReport{});
    return;
  }
  // The class is the strategy's formula name (a C++ name); the title when the
  // catalogues do not know it.
  ScriptFuncInfo row;
  // The lookup must come first, as it fills the row whose funcname is tested next.
  const std::string className =
      m_store.Script_FindFuncInfo(m_title, row) && Script_IsPlainFormulaName(row.funcname) ? row.funcname : m_title;
  auto run = NewCompileRun(m_store, text, className, m_title, m_kind, true);
  // Replaces the kind set by NewCompileRun, because a check and a compile convert the document's
  // kind differently.
  run->in.nKind = Build_CheckKind(m_kind);
  // Calls the compiler directly instead of RunCompile, so a check writes no source files. The
  // second function holds a plain this, so the document must still exist when it runs.
  worker([run] { run->errors = run->compiler(run->in, run->out); },
         [this, run, done = std::move(done)] {
           BuildReport report;
           report.ok = run->errors == 0;
           if (report.ok) {
             report.rows.push_back({kCheckOk, 0, m_title, m_kind});
           } else {
             Build_ErrorRows(run->out, m_title, m_kind, report);
           }
           // Set either way, so a failed check also takes back an earlier mark.
           m_store.Script_SetCompiledMark(m_title, report.ok);
           m_compiled = report.ok;
           done(report);
         });
}

// Ends with the written C++ sources: ok in the report says nothing about a module, as no toolchain
// is started.
void StrategyDocument::CompileToCPP(const std::string& text, const std::string& className,
                                    const std::string& displayName, int kind, bool noLogPath,
                                    const DocumentWorker& worker, BuildReportCallback done) {
  auto run = NewCompileRun(m_store, text, className, displayName, kind, noLogPath);
  // The hook is called here, before the job is handed over, so the worker only sees its result.
  if (m_store.ImportHooks().importCode) run->importCode = m_store.ImportHooks().importCode();
  worker([run] { RunCompile(*run); },
         [this, run, done = std::move(done)] {
           BuildReport report;
           report.ok = FinishCompile(*run, report);
           done(report);
         });
}

void StrategyDocument::OnCompilePolicy(const DocumentWorker& worker, BuildReportCallback done) {
  m_phoneBuild = false;
  Compile2(worker, std::move(done));
}

// On false, done has already been called with the reason and the caller must just return. On true,
// text and row are filled and done is still to be called.
bool StrategyDocument::StartBuild(const char* origin, const BuildReportCallback& done, std::string& text,
                                  ScriptFuncInfo& row) {
  BuildReport report;
  if (m_store.Script_IsSystemFormula(m_title)) {
    report.message = "系统指标不允许编译";
    done(report);
    return false;
  }
  // Saving comes after the test for system formulas, so a refused one is not saved.
  text = SaveScriptFile();
  if (!m_store.Script_FindFuncInfo(m_title, row) || !Script_IsPlainFormulaName(row.funcname)) {
    Log_Default(origin, "公式名称 %s\r\n", m_title.c_str());
    report.message = "公式信息不全!!!";
    done(report);
    return false;
  }
  return true;
}

void StrategyDocument::Compile2(const DocumentWorker& worker, BuildReportCallback done) {
  std::string text;
  ScriptFuncInfo row;
  if (!StartBuild("CScriptEditorDemoDoc::Compile2", done, text, row)) return;
  auto run = NewCompileRun(m_store, text, row.funcname, row.displayname, row.type, false);
  if (m_store.ImportHooks().importCode) run->importCode = m_store.ImportHooks().importCode();
  // The same folder RunCompile writes the sources to when the run is not a phone build.
  const std::string buildFolder = File_GetInstallDir() + "system/formula/" + row.funcname;
  worker(
      [run, buildFolder, runner = m_runner] {
        RunCompile(*run);
        // The toolchain starts only on freshly written sources. When it is skipped, FinishCompile
        // below returns false for the same run, so the unset runner result is not looked at.
        if (run->errors == 0 && run->written) {
          run->runner = runner(FORMULA_BUILD_DLL, run->in.strClassName, buildFolder, run->output);
        }
      },
      [this, run, done = std::move(done), title = m_title] {
        BuildReport report;
        if (!FinishCompile(*run, report)) {
          done(report);
          return;
        }
        const std::string className = run->in.strClassName;
        const std::string text = Formula_BuildOutputText(run->output);
        bool built = false;
        if (run->runner != FORMULA_BUILD_OK) {
          Log_Default("CScriptEditorDemoDoc::Compile2", "Formula_VC_Compile 编译错误 信息=%s\r\n", text.c_str());
          report.rows.push_back({Build_RunnerMessage(run->runner, run->output), 0, title, run->kind});
        } else {
          // Built only when the toolchain's last word is its success and the
          // module is there: "error" in a class or folder name fails nothing.
          const BuildErrors errors = Build_ParseErrors(run->output);
          if (Build_ToolchainSucceeded(text, className)) {
            built = m_store.Script_MoveModuleToUserDir(className, "system/formula/" + className + "/");
            if (built) {
              report.rows.push_back({kCompileOk, 0, title, run->kind});
              // Deleted only once the module has been moved out; after a failed build the folder
              // is left alone.
              m_store.Script_DeleteBuildDir(className, m_debugInfo);
            } else {
              Log_Default("CScriptEditorDemoDoc::Compile2", "模块不存在 %s\r\n", className.c_str());
              report.rows.push_back({"模块不存在: " + className + ".so", 0, title, run->kind});
            }
          } else {
            Log_Default("CScriptEditorDemoDoc::Compile2", "读取记录 strVec=%d  \r\n",
                        static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);
            for (const std::string& message : errors.rows) report.rows.push_back({message, 0, title, run->kind});
            // A build that stopped without a compiler's message (no compiler,
            // no build folder) says why in its own last line.
            if (errors.rows.empty()) {
              const std::string last = Build_LastLine(text);
              if (!last.empty()) report.rows.push_back({last, 0, title, run->kind});
            }
          }
        }
        // The catalogue's mark says "built into a module".
        if (!built) m_store.ClearCompiledMark(run->displayName);
        // Written for failed builds as well, but opened only when debug info is on.
        const std::string log = WriteBuildLog(text, title, className);
        if (m_debugInfo && !log.empty()) m_host.OpenBuildLog(log);
        const std::string json = File_GetInstallDir() + m_store.Script_GetUserDir() + className + ".json";
        ::unlink(json.c_str());
        m_store.Script_SetUpdatePolicyFlag();
        report.ok = built;
        report.message = built ? kBuildOk : kBuildFailed;
        done(report);
      });
}

std::string StrategyDocument::WriteBuildLog(const std::string& output, const std::string& name,
                                            const std::string& className) {
  // The log is named after the strategy; a name that cannot be one file name
  // gives the class name instead.
  const bool plainFile = !name.empty() && name.find('/') == std::string::npos && name[0] != '.';
  const std::string folder = File_GetInstallDir() + "system/formula/log/";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm counts years from 1900 and months from 0, hence the two additions.
  const std::string header =
      Build_LogHeader(name, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  const std::string path = folder + (plainFile ? name : className) + ".log";
  // An empty result means the log could not be written, and Compile2 then opens nothing. Header
  // and output are joined before the conversion, so the whole file is in GBK.
  return plat::WriteFileAtomic(path, File_Utf8ToGbk(header + output)) ? path : std::string();
}
