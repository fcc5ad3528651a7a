// The local package import over the one package import.
#include "editor/shell/package_import_command.h"

#include <cctype>
#include <filesystem>

#include "documents/document_prompts.h"
#include "foundation/log.h"
#include "foundation/policypackage.h"

bool PolicyImport_FromLocalFile(const std::string& chosenFile, const std::string& userId, DocumentPrompts& prompts,
                                const ImportedStrategyOpener& open) {
  std::string extension = std::filesystem::path(chosenFile).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".cz") {
    prompts.ShowMessage(kImportChooseCz);
    return false;
  }
  PolicyImportRequest request;
  request.packagePath = chosenFile;
  request.userId = userId;
  request.subType = 5;
  request.askOverwrite = [&prompts] {
    return prompts.AskYesNoCancel(kPolicyOverwriteQuestion) == DocumentPrompts::Answer::Yes;
  };
  request.askTrustModule = [&prompts] {
    return prompts.AskYesNoCancel(kPolicyModuleQuestion) == DocumentPrompts::Answer::Yes;
  };
  const PolicyImportResult result = Policy_ImportEditorPackage(request);
  Log_Default("CMainFrame::OnPolicyImport", "判断文件策略是否存在=%s", result.formulaName.c_str());
  switch (result.status) {
    case PolicyImportStatus::Imported:
      break;
    case PolicyImportStatus::Exists:
    case PolicyImportStatus::Untrusted:
    case PolicyImportStatus::NoStaging:
      return false;  // the user said no, or nothing could start: no message
    default:
      prompts.ShowMessage(kImportFailed);
      return false;
  }
  if (open) open(result.displayName, result.hasSource);
  prompts.ShowMessage(kImportDone);
  return true;
}
