#include "shell/main_commands.h"

#include <algorithm>
#include <array>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/programs.h"
#include "foundation/ui_events.h"

namespace {

constexpr const char* kPlaybackPage = "历史回放";

struct CycleRow {
  int id;
  CommandCycle cycle;
};
// A week is 5 days, a month 30, a year 300.
constexpr std::array<CycleRow, 19> kCycles{{
    {3013, {5, 1}},       {3014, {10, 1}},      {3015, {15, 1}},      {3016, {30, 1}},
    {3017, {1, 60}},      {3018, {3, 60}},      {3019, {5, 60}},      {3020, {10, 60}},
    {3021, {15, 60}},     {3022, {30, 60}},     {3023, {1, 3600}},    {3024, {2, 3600}},
    {3025, {3, 3600}},    {3026, {4, 3600}},    {3027, {1, 86400}},   {3028, {1, 432000}},
    {3029, {1, 2592000}}, {3030, {3, 2592000}}, {3031, {1, 25920000}},
}};

template <class F, class... A>
auto CallOr(const std::function<F>& f, decltype(f(std::declval<A>()...)) fallback, A&&... args) {
  return f ? f(std::forward<A>(args)...) : fallback;
}

}  // namespace

CommandCycle MainCommand_Cycle(int id) {
  for (const CycleRow& row : kCycles)
    if (row.id == id) return row.cycle;
  return {};
}

bool MainCommand_IgnoredInPlayback(int id) {
  return id == 3001 || id == 3002 || id == 3005 || id == 3006 || (id >= 3008 && id <= 3011) ||
         (id >= 3028 && id <= 3033) || id == 3036 || id == 3037 || (id >= 3039 && id <= 3041) ||
         (id >= 3051 && id <= 3054);
}

CommandProgram MainCommand_Program(int id) {
  switch (id) {
    case 3043: return {Sys_GetTickreelExeName(), "打开dizazidi失败 !"};
    case 3044: return {Sys_GetScorecardExeName(), "打开Veltra评测系统失败 !"};
    case 3045: return {Sys_GetStratforgeExeName(), "打开快捷组合策略生成器失败 !"};
    case 3046: return {Sys_GetScriptstudioExeName(), "打开Quillex失败 !"};
    case 3051: return {Sys_GetPairdeskExeName(), "打开套利系统失败 !"};
    default: return {};
  }
}

MainCommands::MainCommands(MainCommandServices services) : m_services(std::move(services)) {}

void MainCommands::Tell(const std::string& text, const std::string& caption) {
  if (m_services.message) m_services.message(text, caption);
}

void MainCommands::SetToolbarButtons() {
  if (!m_services.setToolbarImage) return;
  m_services.setToolbarImage(3034, m_bSignalShown ? 1 : 0);
  m_services.setToolbarImage(3035, m_bSoundOn ? 3 : 2);
}

void MainCommands::OnMenuCommand(int id) {
  if (id < kCmdFirst || id > kCmdLast) return;
  const std::string page = CallOr(m_services.currentPage, std::string());
  if (page == kPlaybackPage && MainCommand_IgnoredInPlayback(id)) return;
  if (const CommandCycle cycle = MainCommand_Cycle(id); cycle.count > 0) {
    if (m_services.changeCycle) m_services.changeCycle(cycle.count, cycle.unit);
    return;
  }
  const auto run = [](const std::function<void()>& f) {
    if (f) f();
  };
  switch (id) {
    case 3001: return run(m_services.back);
    case 3002: return RealLogin();
    case 3003:
    case 3004:
      if (m_services.panelCmd) m_services.panelCmd(id == 3003 ? 4003 : 4002);
      return;
    case 3005:
      if (!CallOr(m_services.floatContractsExist, false)) return run(m_services.createFloatContracts);
      if (m_services.showFloatContracts)
        m_services.showFloatContracts(!CallOr(m_services.floatContractsShown, false));
      return;
    case 3006:
      // The playback page is never written (the rule above already stops it).
      if (CallOr(m_services.saveCurrentPage, false)) Tell("保存成功！");
      return;
    case 3007: return run(m_services.openQuickOrder);
    case 3008:
      run(m_services.refreshCharts);
      run(m_services.markIndicatorReload);
      return;
    case 3009:
    case 3010:
    case 3011:
      if (m_services.setGraphType) m_services.setGraphType(id == 3009 ? 2 : id == 3010 ? 1 : 0);
      return;
    case 3012: return run(m_services.showCyclePanel);
    case 3032: return run(m_services.showCustomCycle);
    case 3033: return run(m_services.showToolBox);
    case 3034:
      run(m_services.toggleSignals);
      m_bSignalShown = !m_bSignalShown;
      if (m_services.setToolbarImage) m_services.setToolbarImage(3034, m_bSignalShown ? 1 : 0);
      return;
    case 3035:
      m_bSoundOn = !m_bSoundOn;
      if (m_services.setSoundOn) m_services.setSoundOn(m_bSoundOn);
      if (m_services.setToolbarImage) m_services.setToolbarImage(3035, m_bSoundOn ? 3 : 2);
      return;
    case 3038: return run(m_services.showDrawOrderPanel);
    case 3039:
    case 3040:
    case 3050:
      if (m_services.runManager) m_services.runManager(id == 3039 ? 1 : id == 3040 ? 0 : 3);
      return;
    case 3042: return OpenMarketPlayback();
    case 3043:
    case 3044:
    case 3045:
    case 3046: return Launch(id);
    case 3047:
      if (m_services.showEvaluationRecords) m_services.showEvaluationRecords(CallOr(m_services.userId, std::string()));
      return;
    case 3048: return run(m_services.runTradeRecords);
    case 3049: return run(m_services.runSettings);
    case 3051: {
      const std::string user = CallOr(m_services.userId, std::string());
      if (!user.empty() && user[0] == 'M') return Tell("M类模拟账户不支持套利，请使用A实盘类账户操作 !");
      return Launch(id);
    }
    case 3054: return run(m_services.showMessageCentre);
    default:
      return;  // 3036, 3037, 3041, 3052, 3053: inert here
  }
}

void MainCommands::RealLogin() {
  if (CallOr(m_services.boundAccount, std::string()).empty()) {
    const bool foreign = CallOr(m_services.foreignEdition, false);
    Tell(foreign ? "F类模拟账户不支持实盘登录,请使用K类账户登录" : "M类模拟账户不支持实盘登录,请使用A类账户登录",
         "温馨提示");
    return;
  }
  if (m_services.runRealLogin) m_services.runRealLogin();
  if (CallOr(m_services.isRealLogin, false) && m_services.sendLoginCaption) m_services.sendLoginCaption();
  if (m_services.emitUiEvent)
    m_services.emitUiEvent("fresh_acc_info_grid");
  else
    UiEvent_Emit("fresh_acc_info_grid");
}

void MainCommands::OpenMarketPlayback() {
  // A focused chart that is not the K-line chart (type 0) refuses.
  const int type = CallOr(m_services.focusedGraphType, -1);
  if (type > 0) return Tell("回放操作需切换到K线图!");
  if (CallOr(m_services.isRealLogin, false)) return Tell("您已登录实盘，请先退出实盘，再进行行情回放");
  if (m_services.openMarketPlayback) m_services.openMarketPlayback();
  if (CallOr(m_services.quickOrderExists, false) && m_services.enableQuickOrderPriceInput)
    m_services.enableQuickOrderPriceInput(false);
}

void MainCommands::Launch(int id) {
  const CommandProgram program = MainCommand_Program(id);
  const std::string user = CallOr(m_services.userId, std::string());
  const int code = m_services.launch ? m_services.launch(program.program, user, std::string())
                                     : File_OpenProgram(program.program, user, std::string());
  if (code < 32) {
    Log_Default("MainCommands::Launch", "%s 启动失败 %d\n", program.program.c_str(), code);
    Tell(program.failure);
  }
}
