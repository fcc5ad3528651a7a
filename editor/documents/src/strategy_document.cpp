// The strategy document: new, open, save, password, the two launched programs.
#include "documents/strategy_document.h"

#include "buildrunner/build_runner.h"
#include "documents/formula_store.h"
#include "documents/strategy_container.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/programs.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "platform/fileio.h"

namespace {

constexpr std::size_t kTemplateBytes = 4999;

// Puts `value` right after the first of the two labels found in `text`.
void InsertAfterLabel(std::string& text, const char* label, const char* other, const std::string& value) {
  for (const char* l : {label, other}) {
    const auto at = text.find(l);
    if (at != std::string::npos) {
      text.insert(at + std::char_traits<char>::length(l), value);
      return;
    }
  }
}

}  // namespace

StrategyDocument::StrategyDocument(FormulaStore& store, StrategyView& view, StrategyPrompts& prompts,
                                   StrategyDocumentHost& host)
    : m_store(store), m_view(view), m_prompts(prompts), m_host(host), m_runner(Formula_VC_Compile) {}

StrategyDocument::~StrategyDocument() { Str_SecureClear(m_password); }

std::string StrategyDocument::FillTemplate(std::string text, const std::string& name, const std::string& time) {
  InsertAfterLabel(text, "名称: ", "Name: ", name);
  InsertAfterLabel(text, "用户版本\t", "Datetime", time);
  return text;
}

bool StrategyDocument::OnNewDocument() {
  if (!CreateNewScript2()) return false;
  m_view.EmptyUndoBuffer();
  return true;
}

bool StrategyDocument::CreateNewScript2() { return NewFromDialog(nullptr); }

bool StrategyDocument::CreateNewScript2(const std::string& text) { return NewFromDialog(&text); }

bool StrategyDocument::NewFromDialog(const std::string* given) {
  std::string name, chart = kPolicyChartPlaceNames[0];
  int kind = 3;
  if (!m_prompts.AskNewStrategy(name, kind, chart) || name.empty()) return false;
  // Every catalogue is asked, with a text too: a name taken would overwrite
  // another strategy's container.
  ScriptFuncInfo known;
  if (m_store.Script_FindFuncInfo(name, known)) {
    m_prompts.ShowMessage("策略指标已经存在!");
    return false;
  }
  std::string text;
  if (given) {
    text = *given;
  } else {
    const std::string path = File_GetInstallDir() + m_store.Script_GetFormulaDir() + "template/" +
                             (kind == 3 ? "formula.tpl" : "strategy.tpl");
    bool cut = false;
    std::string why;
    auto raw = plat::ReadDataFileHead(path, kTemplateBytes, cut, why);
    if (!raw) {
      m_prompts.ShowMessage("模板文件无法打开: " + path);
      return false;
    }
    text = FillTemplate(Str_ToInternal(*raw), name, Time_NowToString(6));
  }
  m_title = name;
  m_kind = kind;
  m_host.AddOpenedFile(name);
  m_view.SetText(text);
  ScriptInfo info;
  info.name = name;
  info.kind = kind;
  info.kindText = kind == 3 ? kPolicyKindNames[0] : kPolicyKindNames[1];
  info.chartText = chart;
  m_store.Script_SaveIndicatorInfo(info);
  SaveScriptFile();
  return true;
}

bool StrategyDocument::OnOpenDocument(const std::string& name) {
  if (name.empty()) return false;
  if (m_host.ActivateOpenView(name)) return false;
  const std::string path = m_store.Script_GetScriptFilePath(name);
  std::string text, password;
  if (path.empty() || !StrategyContainer::Read(path, text, password)) {
    // Nothing opens: an empty text saved later would overwrite the file.
    m_prompts.ShowMessage("策略文件无法读取: " + (path.empty() ? name : path));
    return false;
  }
  if (!password.empty()) {
    std::string typed;
    const bool asked = m_prompts.AskPassword(name, typed);
    const bool right = asked && typed == password;
    Str_SecureClear(typed);
    if (!right) {
      Str_SecureClear(password);
      if (asked) m_prompts.ShowMessage("密码错误。");
      return false;
    }
  }
  Str_SecureClear(m_password);
  m_password = password;
  Str_SecureClear(password);
  m_title = name;
  if (m_store.ImportHooks().extractBlock) m_store.ImportHooks().extractBlock(name, text);
  m_view.SetText(text);
  m_view.EmptyUndoBuffer();
  m_modified = false;
  return true;
}

bool StrategyDocument::OnOpenDocument(const std::string& title, const std::string& code) {
  const std::size_t slash = title.rfind('\\');
  const std::string name = slash == std::string::npos ? title : title.substr(slash + 1);
  if (name.empty()) return false;
  m_host.AddOpenedFile(name);
  if (m_host.ActivateOpenView(name)) return false;
  // A local strategy of that name keeps its container: the cloud one opens
  // only under a name of its own (the open dialog asks for one).
  ScriptFuncInfo known;
  if (m_store.Script_FindFuncInfo(name, known)) {
    m_prompts.ShowMessage("策略指标已经存在!");
    return false;
  }
  m_title = name;
  m_kind = 3;
  m_view.SetText(code);
  m_view.EmptyUndoBuffer();
  m_modified = false;
  ScriptInfo info;
  info.name = name;
  info.kind = 3;
  info.kindText = kPolicyKindNames[0];
  info.chartText = kPolicyChartPlaceNames[0];
  m_store.Script_SaveIndicatorInfo(info);
  SaveScriptFile();
  m_host.AddOpenedFile(name);
  return true;
}

std::string StrategyDocument::SaveScriptFile() {
  if (m_store.Script_IsSystemFormula(m_title)) return {};
  std::string text = m_view.GetText();
  const std::string path = m_store.Script_GetScriptFilePath(m_title);
  if (path.empty()) return {};
  Log_Default("CScriptEditorDemoDoc::SaveScriptFile", "加密文件:%s 长度:%d\r\n", path.c_str(),
              static_cast<int>(path.size()));
  if (m_store.ImportHooks().insertBlock) m_store.ImportHooks().insertBlock(m_title, text);
  if (StrategyContainer::Write(path, text, m_password) != kContainerOk) {
    // The document stays changed: its close asks again.
    m_prompts.ShowMessage("保存失败");
    return {};
  }
  m_modified = false;
  return text;
}

void StrategyDocument::OnSetPassword() {
  if (!m_password.empty()) {
    std::string oldPassword, newPassword;
    const bool asked = m_prompts.AskChangePassword(oldPassword, newPassword);
    const bool right = asked && oldPassword == m_password;
    Str_SecureClear(oldPassword);
    if (!right) {
      Str_SecureClear(newPassword);
      if (asked) m_prompts.ShowMessage("密码错误");
      return;
    }
    Str_SecureClear(m_password);
    m_password = newPassword;
    Str_SecureClear(newPassword);
  } else {
    std::string typed;
    if (!m_prompts.AskPassword(m_title, typed)) return;
    m_password = typed;
    Str_SecureClear(typed);
  }
  m_modified = true;
  SaveScriptFile();
}

bool StrategyDocument::OnCloseDocument() {
  if (!m_modified) return true;
  switch (m_prompts.AskYesNoCancel("是否保存更改?")) {
    case DocumentPrompts::Answer::Yes: SaveScriptFile(); return !m_modified;
    case DocumentPrompts::Answer::No: return true;
    case DocumentPrompts::Answer::Cancel: break;
  }
  return false;
}

void StrategyDocument::OnStrategyGenerator() {
  std::string address = File_GetConfigValue("StrategyGeneratorServer");
  if (address.empty()) address = "127.0.0.1";
  m_host.StartProgram("stratforge", m_store.UserId() + "|" + address + "|9010|" + address + "|9010");
}

void StrategyDocument::OnOptimizePolicy() {
  const char* program = Sys_IsSpProgram() ? "paramtuner_Sp" : "paramtuner";
  if (m_host.OpenProgram(program, m_store.UserId(), m_title) <= 32) {
    m_prompts.ShowMessage("打开策略优化失败 !");
  }
}
