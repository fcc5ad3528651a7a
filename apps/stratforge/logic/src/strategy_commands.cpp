/*
 * Runs the strategy commands of the generator: new, open, save, compile, delete, password, preview
 * and backtest. Each command checks its preconditions, asks or tells the user through the view,
 * and leaves the work on strategies to the generator. Options travel from the view through
 * SaveOptions into the generator, and from there CreatPolicyScript makes the script. A successful
 * compile sets m_reloadPreview, which the next completed Preview uses and clears. The category
 * file is kept separately from the strategies, so the commands update it in a step of their own,
 * and a failed write there is only logged.
 */
#include "stratforge/logic/strategy_commands.h"

#include <algorithm>
#include <filesystem>

#include "foundation/jsonconfig.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/policytypes.h"
#include "foundation/scriptdb.h"
#include "foundation/text.h"
#include "stratforge/logic/strategy_trees.h"

using AUTO_CREAT_INDICATOR::ModalOptionData;

namespace {

constexpr const char* kOrigin = "CStratforgeDlg";

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "/" : "") + names[i];
  return out;
}

}  // namespace

std::string Generator_DeletedText(const std::string& name) { return "策略\"" + name + "\"删除成功"; }

std::string Generator_OpenQuestion(const std::string& name, const std::string& current) {
  return "将打开策略:" + name + "，是否保存策略:" + current + "?";
}

std::string Generator_ReloadLogLine(const std::string& buildDate, const std::string& buildTime) {
  return "重新加载K线图, " + buildDate + ", " + buildTime + "\n";
}

// Clears stored parameter values that no longer fit the script's parameters. Returns 1 when the
// file was rewritten, 0 when nothing had to change or no file exists, and -1 when it cannot be
// read or written. Stored names "N/M" against current names N and K are stale, so the values are
// emptied and the names become "N/K".
int Generator_RefreshPropertyParams(const std::string& jsonPath, const std::vector<std::string>& names) {
  std::error_code ec;
  if (jsonPath.empty() || !std::filesystem::exists(jsonPath, ec)) return 0;
  Json::Value root;
  if (!Json_ReadFile(jsonPath, root) || !root.isObject()) return -1;
  const std::string joined = JoinNames(names);
  // Looking up an absent key adds a null member to root. That stays in memory, because the file is
  // written only after both keys have been set.
  const std::string storedNames = root["strParamName"].isString() ? root["strParamName"].asString() : std::string();
  const std::string storedValues = root["strParam"].isString() ? root["strParam"].asString() : std::string();
  bool stale = false;
  if (!storedNames.empty()) {
    stale = storedNames != joined;
  } else if (!storedValues.empty()) {
    std::vector<std::string> values;
    Str_Split("/", storedValues, values);
    // With no names stored only the count can be compared, so three values for three parameters
    // count as current.
    stale = values.size() != names.size();
  }
  if (!stale) return 0;
  // The values are matched to parameters by position, so they cannot be carried over to a
  // different list of names.
  root["strParam"] = "";
  root["strParamName"] = joined;
  return Json_WriteFile(jsonPath, root) ? 1 : -1;
}

GeneratorStrategyCommands::GeneratorStrategyCommands(AUTO_CREAT_INDICATOR::AutoCreatIndicator& generator,
                                                     GeneratorStrategyView& view, std::string userId,
                                                     std::string scorecard, std::string buildDate,
                                                     std::string buildTime)
    : m_generator(generator),
      m_view(view),
      m_userId(std::move(userId)),
      m_scorecard(std::move(scorecard)),
      m_buildDate(buildDate.empty() ? std::string(__DATE__) : std::move(buildDate)),
      m_buildTime(buildTime.empty() ? std::string(__TIME__) : std::move(buildTime)) {}

// Stores what the view holds and returns false, with the generator's options and the view
// untouched by this method, if that fails. The record is read again after SaveModalOption because
// its password may then be in the stored form, which both the generator and the panel must
// receive.
bool GeneratorStrategyCommands::SaveOptions() {
  ModalOptionData record = m_view.ReadOptions();
  if (!m_generator.SaveModalOption(record)) return false;
  // What the script is made from; the panel keeps only the stored form of a password.
  m_generator.Options() = record;
  m_view.SetPasswordText(record.passWord);
  m_view.Saved();
  return true;
}

void GeneratorStrategyCommands::TellSaved(bool saved) { m_view.Tell(saved ? kStrategySaved : kStrategyNotSaved, ""); }

void GeneratorStrategyCommands::ShowStrategy(const ModalOptionData& record) {
  m_view.ShowOptions(record);
  m_view.SetTitleStrategyName(record.modalName);
}

// Returns -1 when the user cancels and 0 otherwise, even if the name is refused. The open strategy
// is saved before the name dialog appears, so cancelling that dialog does not undo the save.
int GeneratorStrategyCommands::NewStrategy() {
  if (m_generator.HasCurrentPolicy()) {
    if (!m_view.AskOkCancel(kNewWhileOpenQuestion, kCaptionHint)) return -1;
    TellSaved(SaveOptions());
  }
  std::string name, category;
  if (!m_view.RunNewStrategyDialog(name, category)) return -1;
  if (!m_generator.CreatNewPolicy(name)) {
    m_view.Tell(kStrategyExists, "");
    return 0;
  }
  // Filed only once the strategy exists: a refused name is not filed at all.
  if (!category.empty()) {
    PolicyTypeMap categories;
    File_ReadPolicyTypeList(categories, m_userId);
    std::vector<std::string>& names = categories[category];
    std::erase(names, std::string());  // a category that lists a name needs no empty one
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    if (File_SavePolicyTypeList(categories, m_userId) != 0)
      Log_Default(kOrigin, "分类文件无法写入 %s\n", category.c_str());
  }
  ModalOptionData record;
  m_generator.GetUserVar(record);
  // Set after GetUserVar has filled the record, so the new name is the one that stays.
  record.modalName = name;
  m_generator.Options() = record;
  m_view.OpenStrategyPanels();
  ShowStrategy(record);
  std::vector<std::string> entries;
  m_generator.GetModalList(entries);
  m_view.FillStrategyTree(entries, name);
  m_view.Saved();
  return 0;
}

// Returns -1 on every path, including a successful opening, so the result does not tell whether a
// strategy was loaded.
int GeneratorStrategyCommands::OpenStrategy(const std::string& entry) {
  const std::string name = Generator_EntryName(entry);
  if (name.empty()) return -1;
  if (name == m_generator.CurrentName()) return -1;
  // Declining the question opens the other strategy without saving. A failed save is told, but the
  // opening goes on.
  if (m_generator.HasCurrentPolicy() &&
      m_view.AskOkCancel(Generator_OpenQuestion(name, m_view.TitleStrategyName()), kCaptionHint) && !SaveOptions())
    m_view.Tell(kStrategyNotSaved, "");
  ModalOptionData record;
  switch (m_generator.OpenPolicy(name, record)) {
    case 1:
      // A record stored without a name takes the one from the tree entry, so the title is not left
      // blank.
      if (record.modalName.empty()) record.modalName = name;
      ShowStrategy(record);
      m_view.OpenStrategyPanels();
      m_view.Saved();
      break;
    case 2: m_view.Tell(name + "已经载入!", ""); break;
    case 3: m_view.Tell(name + "不存在!", ""); break;
    case 4: m_view.Tell(name + "数据库打开有误!", ""); break;
    default: break;
  }
  return -1;
}

int GeneratorStrategyCommands::SaveStrategy() {
  if (!m_generator.HasCurrentPolicy()) {
    m_view.Tell(kSaveWithoutStrategy, "");
    return -1;
  }
  TellSaved(SaveOptions());
  return 0;
}

// Runs save, generate and compile in that order. A failed save is told but does not stop the run;
// a failed generation or compile ends it with -1.
int GeneratorStrategyCommands::SaveAndCompile() {
  if (!m_generator.HasCurrentPolicy()) {
    m_view.Tell(kNoStrategyOpen, "");
    return -1;
  }
  TellSaved(SaveOptions());
  const int generated = m_generator.CreatPolicyScript();
  if (generated != 1) {
    // Result 1 is success; 7 and 5 have messages of their own, and the remaining results share the
    // general one.
    m_view.Tell(generated == 7 ? kSameOpenAndClose : generated == 5 ? kNoConditions : kGenerateFailed, "");
    return -1;
  }
  if (!m_generator.CompilePolicy()) {
    m_view.Tell(kCompileFailed, "");
    return -1;
  }
  // Needed because recompiling leaves the name unchanged, and Preview would otherwise see no
  // reason to reload.
  m_reloadPreview = true;
  m_view.MarkCompiled(m_generator.CurrentName());
  m_view.Tell(kCompileSucceeded, "");
  return 0;
}

int GeneratorStrategyCommands::DeleteTreeEntry(const std::string& entry) {
  if (entry.empty()) return -1;
  // A full-width bracket marks a strategy entry, and text without one is taken as a category.
  // Generator_EntryName cuts at the same bracket, so the two must change together.
  if (entry.find("（") == std::string::npos) return DeleteCategory(entry);
  const std::string name = Generator_EntryName(entry);
  if (name == m_generator.CurrentName()) {
    m_view.Tell(kCannotDeleteOpen, "");
    return -1;
  }
  return DeleteStrategy(name);
}

// The strategy goes first and its category entries second, so a refused deletion leaves the
// category file as it was.
int GeneratorStrategyCommands::DeleteStrategy(const std::string& name) {
  if (!m_generator.DeletePolicy(name)) {
    m_view.Tell(kDeleteFailed, "");
    return -1;
  }
  // The name leaves every category; empty names are not kept either, so the
  // file does not grow with each deletion.
  PolicyTypeMap categories;
  File_ReadPolicyTypeList(categories, m_userId);
  bool changed = false;
  for (auto& [category, names] : categories) {
    if (std::find(names.begin(), names.end(), name) == names.end()) continue;
    changed = true;
    std::erase_if(names, [&name](const std::string& n) { return n == name || n.empty(); });
  }
  if (changed && File_SavePolicyTypeList(categories, m_userId) != 0)
    Log_Default(kOrigin, "分类文件无法写入 %s\n", name.c_str());
  m_view.Tell(Generator_DeletedText(name), kCaptionHint);
  return 0;
}

// Returns -1 for an unknown category, the default one or a refused question; otherwise the result
// is the view's.
int GeneratorStrategyCommands::DeleteCategory(const std::string& text) {
  PolicyTypeMap categories;
  File_ReadPolicyTypeList(categories, m_userId);
  if (categories.find(text) == categories.end()) return -1;
  // The default category stays: its strategies would have nowhere to go.
  if (text == kDefaultPolicyType) return -1;
  if (!m_view.AskYesNo(kDeleteCategoryQuestion, kCaptionPlain)) return -1;
  File_RemovePolicyType(categories, text);
  if (File_SavePolicyTypeList(categories, m_userId) != 0)
    Log_Default(kOrigin, "分类文件无法写入 %s\n", text.c_str());
  return m_view.DeleteSelectedCategory();
}

int GeneratorStrategyCommands::SetPassword() {
  const std::string current = m_view.PasswordText();
  std::string password;
  if (!m_view.RunPasswordDialog(current, password)) return -1;
  // Must come before SaveOptions, which reads the password back from the view.
  m_view.SetPasswordText(password);
  SaveOptions();
  return 0;
}

void GeneratorStrategyCommands::RefreshPropertyParams(const std::string& name) {
  std::string text, json, module;
  if (m_generator.GetPolicyFilePath(name, text, json, module).empty()) return;
  ScriptFuncInfo row;
  if (!m_generator.QryUserPolicyInfo(name, row)) return;
  std::vector<std::string> names;
  for (const ScriptParamItem& p : row.params) names.push_back(p.name);
  if (Generator_RefreshPropertyParams(json, names) < 0)
    Log_Default(kOrigin, "属性文件无法更新 %s\n", json.c_str());
}

// Reloads on the first preview, after a new compile, or when another strategy is open; otherwise
// ShowPreview is called with reload false. The state is updated after that call, so the decision
// still rests on the previous preview.
int GeneratorStrategyCommands::Preview() {
  if (!m_generator.HasCurrentPolicy()) {
    m_view.Tell(kNoStrategyOpen, "");
    return -1;
  }
  if (!m_generator.Compiled()) {
    m_view.Tell(kNotCompiledYet, "");
    return -1;
  }
  const std::string name = m_generator.CurrentName();
  const bool first = !m_previewShown;
  const bool reload = first || m_reloadPreview || name != m_lastPreviewed;
  // Done before the preview is shown, so that it does not start with values from an older
  // parameter list.
  if (reload) RefreshPropertyParams(name);
  if (reload && !first) m_view.ScriptLog(Generator_ReloadLogLine(m_buildDate, m_buildTime));
  m_view.ShowPreview(name, reload, m_generator.IndicatorNameMap());
  m_previewShown = true;
  m_lastPreviewed = name;
  m_reloadPreview = false;
  return 0;
}

// Brings an already running program to the front and starts one only if that fails. The result is
// 0 even when the start fails, which the user is told.
int GeneratorStrategyCommands::Backtest() {
  if (m_view.RaiseProgram(m_scorecard, m_userId)) return 0;
  if (!m_view.StartProgram(m_scorecard, {File_BuildLaunchArgument(m_userId, "")})) {
    Log_Default(kOrigin, "%s 启动失败\n", m_scorecard.c_str());
    m_view.Tell(kEvaluationStartFailed, "");
  }
  return 0;
}

int GeneratorStrategyCommands::EvaluationRecords() {
  m_view.ShowEvaluationRecords(m_userId);
  return 0;
}
