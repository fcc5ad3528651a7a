// The main window's strategy commands without a widget: new (1000), open
// (2028), save (1003), save and compile (1004), delete a strategy or a
// category (2027), the viewing password (2029), preview (1001), the back-test
// evaluation (1002) and the evaluation records (1005). They drive the
// generator object and reach every panel, dialog, message box and program
// through GeneratorStrategyView, so a unit test drives them with a fake.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "stratforge/generator/auto_creat_indicator.h"

inline constexpr const char* kCaptionHint = "温馨提示";
inline constexpr const char* kCaptionPlain = "提示";
inline constexpr const char* kNewWhileOpenQuestion = "正在编辑的策略将会被保存,确定要新建策略吗?";
inline constexpr const char* kStrategySaved = "策略已保存！";
inline constexpr const char* kStrategyNotSaved = "策略保存失败！";
inline constexpr const char* kStrategyExists = "策略已经存在,请确认!";
inline constexpr const char* kSaveWithoutStrategy = "请新建策略或载入策略!";
inline constexpr const char* kNoStrategyOpen = "请新建或打开策略!";
inline constexpr const char* kSameOpenAndClose = "开仓区域和平仓区域的条件单相同,会导致开平仓错误,请确认!";
inline constexpr const char* kNoConditions = "没有开平仓条件数据,请确认!";
inline constexpr const char* kGenerateFailed = "生成策略错误!";
inline constexpr const char* kCompileFailed = "策略编译失败!";
inline constexpr const char* kCompileSucceeded = "策略编译成功!";
inline constexpr const char* kCannotDeleteOpen = "不能删除正在编辑的策略！";
inline constexpr const char* kDeleteFailed = "策略删除失败！";
inline constexpr const char* kDeleteCategoryQuestion = "是否要删除分类？";
inline constexpr const char* kNotCompiledYet = "策略修改后还没有编译,请编译再重试!";
inline constexpr const char* kEvaluationStartFailed = "打开Veltra评测系统失败 !";
inline constexpr const char* kScriptLogFile = "system/error/script.txt";

// "策略\"<name>\"删除成功"; "将打开策略:<name>，是否保存策略:<current>?".
std::string Generator_DeletedText(const std::string& name);
std::string Generator_OpenQuestion(const std::string& name, const std::string& current);
// "重新加载K线图, <date>, <time>\n".
std::string Generator_ReloadLogLine(const std::string& buildDate, const std::string& buildTime);

// After a build, the strategy's property file (its saved test settings) is
// kept; only its parameter list is refreshed when the build changed the
// parameters: a stored "strParamName" other than `names` joined by "/", or
// (without names) a "strParam" of another count, empties "strParam" (the
// module's defaults apply) and stores the new names. 1 refreshed, 0 nothing
// to do (no file, same parameters), -1 a file that is no JSON object (left).
int Generator_RefreshPropertyParams(const std::string& jsonPath, const std::vector<std::string>& names);

// What the commands need of the window, its dialogs and the programs.
class GeneratorStrategyView {
 public:
  virtual ~GeneratorStrategyView() = default;
  // Message boxes ("" caption: the program's).
  virtual void Tell(const std::string& text, const std::string& caption) = 0;
  virtual bool AskOkCancel(const std::string& text, const std::string& caption) = 0;
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  // The information panel read into a fresh record; a record shown in it
  // with the six lists reloaded; the panel's password text.
  virtual AUTO_CREAT_INDICATOR::ModalOptionData ReadOptions() = 0;
  virtual void ShowOptions(const AUTO_CREAT_INDICATOR::ModalOptionData& record) = 0;
  virtual std::string PasswordText() = 0;
  virtual void SetPasswordText(const std::string& text) = 0;
  virtual void SetTitleStrategyName(const std::string& name) = 0;
  virtual std::string TitleStrategyName() = 0;
  // After a strategy was made or opened: the picking panel back to its
  // operands (the formula sub-dialog closed), every strategy panel enabled.
  virtual void OpenStrategyPanels() = 0;
  // 新建策略: false cancelled, else the accepted name and the category shown.
  virtual bool RunNewStrategyDialog(std::string& name, std::string& category) = 0;
  // The password dialog for the current (stored) password: false cancelled,
  // else the new password (empty removes it).
  virtual bool RunPasswordDialog(const std::string& current, std::string& password) = 0;
  // The user's strategy tree.
  virtual void FillStrategyTree(const std::vector<std::string>& entries, const std::string& select) = 0;
  virtual void MarkCompiled(const std::string& name) = 0;
  // The category the tree's menu opened on goes, its strategies under "默认分类" (tree and file).
  virtual int DeleteSelectedCategory() = 0;
  // The preview window for the strategy: reloaded, or only shown again.
  virtual void ShowPreview(const std::string& name, bool reload,
                           const std::map<std::string, std::string>& indicators) = 0;
  virtual void ScriptLog(const std::string& line) = 0;
  // The evaluation program: asks the one running for `userId` to come
  // forward (true when it took the notice); starts the program of the
  // installation folder with the argument vector (true when started); the
  // record browser (false after it told the user what was missing).
  virtual bool RaiseProgram(const std::string& instanceName, const std::string& userId) = 0;
  virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;
  virtual bool ShowEvaluationRecords(const std::string& userId) = 0;
  // The options were stored (the window's unsaved-changes flag).
  virtual void Saved() = 0;
};

class GeneratorStrategyCommands {
 public:
  // `scorecard`: the evaluation program's file name, also its instance
  // name; the build date and time of the reload line ("" the program's own).
  GeneratorStrategyCommands(AUTO_CREAT_INDICATOR::AutoCreatIndicator& generator, GeneratorStrategyView& view,
                            std::string userId, std::string scorecard, std::string buildDate = {},
                            std::string buildTime = {});

  int NewStrategy();
  int OpenStrategy(const std::string& entry);
  int SaveStrategy();
  int SaveAndCompile();
  int DeleteTreeEntry(const std::string& entry);
  int DeleteStrategy(const std::string& name);
  int DeleteCategory(const std::string& text);
  int SetPassword();
  int Preview();
  int Backtest();
  int EvaluationRecords();

  // Stores the panel's record (SaveModalOption); the store's answer.
  bool SaveOptions();
  void ShowStrategy(const AUTO_CREAT_INDICATOR::ModalOptionData& record);
  bool ReloadPreview() const { return m_reloadPreview; }
  const std::string& LastPreviewed() const { return m_lastPreviewed; }

 private:
  void TellSaved(bool saved);
  void RefreshPropertyParams(const std::string& name);

  AUTO_CREAT_INDICATOR::AutoCreatIndicator& m_generator;
  GeneratorStrategyView& m_view;
  std::string m_userId;
  std::string m_scorecard;
  std::string m_buildDate, m_buildTime;
  bool m_reloadPreview = false;
  bool m_previewShown = false;
  std::string m_lastPreviewed;
};
