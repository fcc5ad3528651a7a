// The start-up list and the shell's rows.
#include "shell/startup_rows.h"

#include <algorithm>

#include <unistd.h>

#include "foundation/crash.h"
#include "foundation/log.h"
#include "foundation/messagelog.h"
#include "marketdata/dataclass.h"
#include "marketdata/history.h"
#include "platform/crash.h"
#include "platform/installdir.h"
#include "shell/logic.h"
#include "shell/recent_indicators.h"
#include "strategyhost/policyids.h"
#include "trading/policy_trade.h"
#include "trading/trade_sim.h"

bool StartupRows::Add(Row row) {
  // Once started, the order is fixed and End relies on the positions of the rows, so late rows are
  // refused.
  if (m_started) return false;
  m_rows.push_back(std::move(row));
  return true;
}

bool StartupRows::Start() {
  if (m_started) return false;
  m_started = true;
  // Stable, so rows with the same number start in the order they were added.
  std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.number < b.number; });
  for (const Row& row : m_rows) {
    if (row.start) row.start();
    // Counted after each start returns: if one throws, End still closes the rows before it and
    // leaves the failed one alone.
    ++m_startedRows;
  }
  return true;
}

void StartupRows::End() {
  if (!m_started || m_ended) return;
  m_ended = true;
  // Ends in reverse order of starting. The test comes before the decrement takes effect, so three
  // rows give 2, 1, 0 and the unsigned index is not used after wrapping.
  for (size_t i = m_startedRows; i-- > 0;)
    if (m_rows[i].end) m_rows[i].end();
}

const std::vector<std::string>& StartupRows_LibraryLoadFunctions() {
  static const std::vector<std::string> functions = {"LoadLibraryA", "LoadLibraryW", "LoadLibraryExA",
                                                     "LoadLibraryExW", "GetProcAddress"};
  return functions;
}

std::vector<std::unique_ptr<plat::LoadHook>> StartupRows_LoadHooks(const std::vector<std::string>& functions,
                                                                   const std::function<void()>& step) {
  std::vector<std::unique_ptr<plat::LoadHook>> hooks;
  for (const std::string& function : functions) {
    hooks.push_back(std::make_unique<plat::LoadHook>(function, step));
    // A function that cannot be hooked is only traced; the others are still hooked, and the
    // inactive hook stays in the list.
    if (!hooks.back()->Active())
      Sys_DebugTrace("[%4u - %s] impossible to find %s", static_cast<unsigned>(::getpid()),
                     plat::ExecutablePath().c_str(), function.c_str());
  }
  return hooks;
}

// The numbers decide the order, not the place in this function. Most rows just call an accessor,
// so that the shared object is built at a known point of the start. The crash handler has the
// lowest number: it starts first and is released last.
void Shell_AddStartupRows(StartupRows& rows) {
  rows.Add({7, "crash handler", [] { Error_InitCrashHandler("RIVEZAD"); }, [] { Error_ReleaseCrashHandler(); }});
  rows.Add({9, "logic module", [] {
              LogicClass_Instance();
              RecentIndicatorList_Instance();
            }, {}});
  rows.Add({12, "strategy-id table", [] { Pm_GetPolicyIdTable(); }, {}});
  rows.Add({15, "history conversion tables", [] { Data_CycleRecordTables(); }, {}});
  rows.Add({17, "message log", [] { MessagePublicClass_Instance(); }, {}});
  rows.Add({19, "market data and trading", [] {
              DataClass_Instance();
              Trade_GetPolicyTrade();
              Trade_GetTradeSim();
            }, {}});
  // A library's start-up code may put in signal handlers of its own: every
  // load from here on takes the crash handler's signals back.
  auto hooks = std::make_shared<std::vector<std::unique_ptr<plat::LoadHook>>>();
  // The highest number here, so the hooks go in after the other modules are up and come out before
  // the crash handler they call is released.
  rows.Add({21, "library-load hooks",
            [hooks] {
              *hooks = StartupRows_LoadHooks(StartupRows_LibraryLoadFunctions(), [] { plat::ReassertCrashHandler(); });
            },
            [hooks] {
              while (!hooks->empty()) hooks->pop_back();  // the last made first
            }});
}
