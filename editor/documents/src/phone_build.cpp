// The document's phone build, its packages and their uploads.
#include <unistd.h>

#include <filesystem>

#include "build_internal.h"
#include "buildrunner/build_runner.h"
#include "documents/build_steps.h"
#include "documents/package_export.h"
#include "documents/package_upload.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPhoneBuildFailedRow = "生成手机策略失败";
constexpr const char* kPhoneBuildOk = "编译手机策略成功!";
constexpr const char* kPhoneUploadQuestion = "手机指标策略必须上传到手机端才能执行,现在要上传吗?";
constexpr const char* kModuleCopyFailed = "DLL文件拷贝失败";

// The installation's system/temp/, made when missing.
std::string TempFolder() {
  // The path ends in a slash, so callers append a file name directly.
  const std::string folder = File_GetInstallDir() + "system/temp/";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

// system/temp/<title>.CZ, the package the uploads and the phone build leave.
std::string TempPackagePath(const std::string& title) { return TempFolder() + title + ".CZ"; }

}  // namespace

// Works in two steps given to the worker: the first compiles and runs the toolchain, the second
// builds the report and talks to the user. Both hold run, which carries the results across, so the
// second must not start before the first has ended.
void StrategyDocument::CompilePhone(const DocumentWorker& worker, BuildReportCallback done) {
  m_phoneBuild = true;
  std::string text;
  ScriptFuncInfo row;
  if (!StartBuild("CScriptEditorDemoDoc::CompilePhone", done, text, row)) return;
  auto run = NewCompileRun(m_store, text, row.funcname, row.displayname, row.type, true);
  run->phone = true;
  const std::string formula = File_GetInstallDir() + "system/formula";
  worker(
      [run, formula, runner = m_runner] {
        // This step takes its own copy of m_runner and does not capture the document.
        RunCompile(*run);
        // The toolchain starts only when the formula compiled without errors and its output was
        // written. FinishCompile then decides whether the second step goes on.
        if (run->errors == 0 && run->written) {
          run->runner = runner(FORMULA_BUILD_SO, run->in.strClassName, formula, run->output);
        }
      },
      [this, run, formula, worker, done = std::move(done), title = m_title] {
        // The title was copied when the build started, so the rows and the package keep that name
        // even if the document's title changes meanwhile.
        BuildReport report;
        if (!FinishCompile(*run, report)) {
          done(report);
          return;
        }
        const std::string className = run->in.strClassName;
        const std::string text = Formula_BuildOutputText(run->output);
        bool built = false;
        // Three outcomes are told apart: the runner itself failed, it ran but the output shows no
        // success, or the library was built. Only the last can set built.
        if (run->runner != FORMULA_BUILD_OK) {
          Log_Default("CScriptEditorDemoDoc::CompilePhone", "生成bat路径 错误\r\n");
          report.rows.push_back({Build_RunnerMessage(run->runner, run->output), 0, title, run->kind});
        } else if (!Build_ToolchainSucceeded(text, className)) {
          for (const std::string& message : Build_ParseErrors(run->output).rows)
            report.rows.push_back({message, 0, title, run->kind});
          report.rows.push_back({kPhoneBuildFailedRow, 0, title, run->kind});
        } else {
          report.rows.push_back({kBuildCompileOk, 0, title, run->kind});
          const std::string so = formula + "/libs/armeabi/" + className + ".so";
          // Package_Export looks for the phone module at exactly this path, so the two must stay
          // in step.
          const std::string copy = TempFolder() + className + ".so";
          std::error_code ec;
          fs::copy_file(so, copy, fs::copy_options::overwrite_existing, ec);
          if (ec) {
            // A phone package without its library is of no use: the build failed.
            Log_Default("CScriptEditorDemoDoc::CompilePhone", "strSo = %s strDes=%s\r\n", so.c_str(), copy.c_str());
            m_prompts.ShowMessage(kModuleCopyFailed);
          } else {
            built = true;
            // The library lies under libs, so the folders may go only after the copy has
            // succeeded. Debug builds keep them.
            for (const char* folder : {"jni", "obj", "libs"})
              if (!m_debugInfo) m_store.Script_DeleteFolder(formula + "/" + folder);
          }
        }
        // Covers a failure of the runner, the toolchain or the copy alike.
        if (!built) m_store.ClearCompiledMark(run->displayName);
        const std::string log = WriteBuildLog(text, title, className);
        if (m_debugInfo && !log.empty()) m_host.OpenBuildLog(log);
        // This file is unlinked whether the build succeeded or not, and the result is ignored, so
        // a missing file does no harm.
        const std::string json = File_GetInstallDir() + m_store.Script_GetUserDir() + className + ".json";
        ::unlink(json.c_str());
        m_store.Script_SetUpdatePolicyFlag();
        report.ok = built;
        report.message = built ? kPhoneBuildOk : kBuildFailedMessage;
        // The report goes out before the upload question, so the caller has the result without
        // waiting for the answer.
        done(report);
        if (!built) return;
        // Exporting in phone mode removes the module copy from system/temp, so one build supplies
        // one package. The upload does its own export, hence the return before the export below,
        // which serves No and Cancel.
        if (m_prompts.AskYesNoCancel(kPhoneUploadQuestion) == DocumentPrompts::Answer::Yes) {
          UploadPhonePolicy(worker);
          return;
        }
        ExportPhonePolicy(TempPackagePath(title));
        m_host.OpenFolder(TempFolder());
      });
}

bool StrategyDocument::ExportPolicy(int mode, const std::string& target, bool showResult) {
  return Package_Export(m_store, m_prompts, mode, target, m_title, showResult);
}

bool StrategyDocument::ExportPhonePolicy(const std::string& target) {
  return Package_Export(m_store, m_prompts, kPackagePhone, target, m_title, false);
}

// Runs in three stages: count the user's policies on the worker, export the package, then upload
// it on the worker. Each stage starts from the completion of the one before.
void StrategyDocument::UploadPhonePolicy(const DocumentWorker& worker) {
  // An empty base is only logged here. The count then stays at -1, the export still runs, and
  // Phone_UploadPackage returns false, which leads to the failure message.
  if (Cloud_BusinessServerBase().empty()) {
    Log_Default("File_GetSeverValue", "获取到的服务器数据有误  SERVER_TYPE=%d StrIp=%s Port=%d\r\n", 1, "", 0);
  }
  // The count is shared because one closure writes it and the other reads it later, after this
  // function has returned.
  auto count = std::make_shared<int>(-1);
  const std::string userId = m_store.UserId();
  worker([count, userId] { *count = Phone_CountUserPolicies(userId); },
         [this, count, userId, worker, title = m_title] {
           // An unknown count of -1 does not reach the limit, so a failed query does not block the
           // upload.
           if (*count >= kPhonePolicyLimit) {
             m_prompts.ShowMessage(kPhoneUploadLimit);
             return;
           }
           const std::string package = TempPackagePath(title);
           if (!ExportPhonePolicy(package)) {
             m_prompts.ShowMessage(kUploadFailed);
             return;
           }
           auto ok = std::make_shared<bool>(false);
           worker([ok, package, userId, title] { *ok = Phone_UploadPackage(package, userId, title); },
                  [this, ok] { m_prompts.ShowMessage(*ok ? Phone_UploadOkMessage() : std::string(kUploadFailed)); });
         });
}

void StrategyDocument::OnUploadPolicy(const DocumentWorker& worker) {
  const std::string package = TempPackagePath(m_title);
  // Passing a target and false for showResult avoids both the save prompt and the export's success
  // message. If the export fails, nothing is uploaded.
  if (!ExportPolicy(kPackageWithoutSource, package, false)) return;
  auto ok = std::make_shared<bool>(false);
  // Cloud_PostPolicyPackage shows no message, so it suits the worker step, and the prompt waits
  // for the completion.
  worker([ok, package, userId = m_store.UserId()] { *ok = Cloud_PostPolicyPackage(package, userId); },
         [this, ok] { m_prompts.ShowMessage(*ok ? kUploadOk : kUploadFailed); });
}
