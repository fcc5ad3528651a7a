// The automatic-trading set-up ("智能全自动—启动设置"), without widgets: the
// form's values, the cycle's up-down and check, the strategy's preset with
// its locks, the parameter text of the parameter panel, the remembered
// settings ("AutoTradeGlobalConfig.json" of the user) and the start, which
// creates, starts and stores a model through a strategy-host port (or, in
// modify mode, changes the running model's record).
//
// The build value says which program's dialog this is; the terminal's is
// the one built here. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/strategysettings.h"

// What the strategy host and the trade database do for the start (Live, which
// the program's composition hands in: Modal_CreatModal, Modal_StartModal,
// TradeDbClass's model row, Modal_ModifyAutoTradeParam).
class AutoTradeHostPort {
 public:
  virtual ~AutoTradeHostPort() = default;
  virtual int CreatModal(AutoTradeParam& param) = 0;
  virtual void StartModal(int index) = 0;
  virtual bool SaveModalOption(const AutoTradeParam& param) = 0;
  virtual void ModifyAutoTradeParam(int index, const AutoTradeParam& param) = 0;
  static std::shared_ptr<AutoTradeHostPort> Live();
};

// The user's remembered automatic-trading settings ("AutoTradeGlobalConfig.json",
// or `path` below the installation folder): read (a missing file is made
// with the key table's defaults, which read 0), and written with every key
// replaced by the record's, the user's configuration marked changed. Both
// set-ups share them. Window thread.
AutoTradeParam UI_LoadAutoTradeGlobalConfig(const std::string& path = {});
bool UI_SaveAutoTradeGlobalConfig(const AutoTradeParam& record, const std::string& path = {});
// The time-of-day fields of a record that are set, as seconds since midnight.
void AutoTrade_TimesOfDay(AutoTradeParam& record);

// Which program's set-up this is.
enum class SetupBuild { Terminal, Replay, Evaluation };
struct SetupWindowsForm;  // setup/setup_builds.h

// The dialog's boxes.
struct AutoTradeForm {
  std::string strategy;
  std::string code, codeName;
  int cycle = 1;
  int unit = 60;             // 1, 60, 3600, 86400
  bool fixedLots = false;    // "固定手数", else "策略自定义"
  int lots = 1;
  std::string slippage;      // ticks as typed ("" is 0)
  int maxPosition = 0, sameDirectionPosition = 0;
  int preload = 1000;        // 0, 500, 1000, 2000, 3000, 4000, 5000
  // The boxes the strategy's preset locked.
  bool contractLocked = false, cycleLocked = false;
};

// What a start came to.
struct AutoTradeStart {
  bool done = false;           // the dialog closes with OK
  std::string message;         // what the user is told ("" none)
  bool appBox = false;         // the message is the application's own box
  AutoTradeParam param;        // the record started (or modified)
  int modelIndex = -1;
};

// Where the set-up's windows go on the room the terminal has (screen
// coordinates, frames): the set-up dialog with its parameter panel against
// its right edge (overlapping it by 4 pixels) moved left, then up, just as
// far as the pair needs to stay inside the room; the contract picker with its
// right edge 8 pixels inside the set-up's right edge, so it never covers the panel, kept
// inside the room. Any thread.
struct SetupPlacement {
  struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom outside
  };
  struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
  };
  // `panelWidth` x `panelHeight`; the dialog's new top-left corner.
  static Point DialogWithPanel(const Rect& dialog, int panelWidth, int panelHeight, const Rect& room);
  // The picker's top-left corner.
  static Point Picker(const Rect& dialog, int pickerWidth, int pickerHeight, const Rect& room);
};

class AutoTradeSetup {
 public:
  // Without a host the terminal's start and a modification are refused with
  // kNoHostRefusal; the replay and evaluation builds start without one.
  explicit AutoTradeSetup(std::shared_ptr<AutoTradeHostPort> host = nullptr, SetupBuild build = SetupBuild::Terminal);
  static constexpr const char* kNoHostRefusal = "没有策略运行服务,策略未启动";

  // The cycle's range of a unit: seconds 5..1000 by 5, minutes 1..120,
  // hours 1..3, the day 1. The replay program's builds take seconds 5..60;
  // its playback run set-up (`playbackRunSetUp`) minutes 1..30 as well.
  struct CycleRange {
    int low, high, step;
  };
  static CycleRange RangeOf(SetupBuild build, int unit, bool playbackRunSetUp = false);
  // The check of a cycle against RangeOf: "" or the unit's message.
  static std::string CheckCycleOf(SetupBuild build, int cycle, int unit, bool playbackRunSetUp = false);
  CycleRange Range(int unit) const { return RangeOf(m_build, unit); }
  // The up-down: a seconds count first lowered to a multiple of 5, then
  // `direction` (+1 up, -1 down) steps, held in the unit's range.
  int StepCycle(int cycle, int unit, int direction) const;
  // The count a newly chosen unit shows: 5 for seconds, else 1.
  static int CycleForUnit(int unit);
  // True for the four units: 1, 60, 3600 and 86400 seconds.
  static bool IsCycleUnit(int unit) { return unit == 1 || unit == 60 || unit == 3600 || unit == 86400; }
  // The check at the start: "" or the unit's message.
  std::string CheckCycle(int cycle, int unit) const { return CheckCycleOf(m_build, cycle, unit); }

  // The remembered settings laid over a new form: "策略自定义" unless the
  // record's buy type is 5 (then its lots, 1 for 0), the position limits,
  // the slippage when above 0. The replay build selects "策略自定义" only for
  // buy type 6.
  static void ApplyRemembered(const AutoTradeParam& remembered, AutoTradeForm& form,
                              SetupBuild build = SetupBuild::Terminal);
  // A running model's record shown for modify mode: its strategy, contract,
  // cycle (a known unit only) and slippage (0 too), then the lots and limits
  // as for the remembered settings; the contract and the cycle locked.
  static void ApplyModel(const AutoTradeParam& model, AutoTradeForm& form, SetupBuild build = SetupBuild::Terminal);
  // A picked strategy's preset: with a contract named, the contract (a
  // continuous alias mapped through `toOriginal`), the cycle and the locks;
  // without one nothing changes.
  static void ApplyPreset(const PreviewKlineCfg& preset, AutoTradeForm& form,
                          const std::function<std::string(const std::string&)>& toOriginal = {});
  // The parameter panel's values joined by "/", each ".00" dropped.
  static std::string ParamText(const std::vector<std::string>& values);
  // The parameter text a model started with, kept in its strategy's
  // property file `propertyFile` (strParam; strParamName the `names` joined
  // by "/"), the file's other keys as they were: the running list's
  // 修改策略参数 shows what the model runs with. False, the file untouched,
  // for an empty path or text; false when the file is not written.
  static bool KeepStartedParams(const std::string& propertyFile, const std::vector<std::string>& names,
                                const std::string& text);

  // The start, as "启 动" runs it: the checks, the remembered settings
  // written, then in modify mode the model's record changed, else a model
  // created (hrType 2), started and stored. The replay and evaluation
  // builds check and lay their extra rows `windows` too (SetupBuild_Check,
  // SetupBuild_Fill) and, for a new model, only fill the record: their
  // program runs it.
  AutoTradeStart Start(const AutoTradeForm& form, const std::string& paramText, bool playback = false,
                       const SetupWindowsForm* windows = nullptr);
  // Modify mode: the running model at `modelIndex` is changed instead.
  void SetModify(int modelIndex) { m_modifyIndex = modelIndex; }

  // Where the remembered settings live (relative to the installation
  // folder): the user's "AutoTradeGlobalConfig.json" by default.
  void SetGlobalConfigFile(std::string path) { m_configFile = std::move(path); }
  AutoTradeParam LoadGlobalConfig() const;
  bool SaveGlobalConfig(const AutoTradeParam& record) const;

 private:
  std::shared_ptr<AutoTradeHostPort> m_host;
  SetupBuild m_build;
  int m_modifyIndex = -1;
  std::string m_configFile;
};
