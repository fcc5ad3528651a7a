// What the strategy generator plugs together (compose.cpp): every step of
// its start-up, the window's services and the notices of a running instance,
// in one list.
#pragma once

#include <memory>
#include <string>

#include "stratforge/logic/generator_startup.h"
#include "stratforge_dlg.h"

class ProgramInstance;

struct StratforgeProgramOptions {
  std::string argument;    // the launch argument (may be empty)
  std::string screenshot;  // --screenshot FILE: the window's picture once shown, then closed
};

// The start-up state the steps share (the instance lock, the contract-data worker).
struct StratforgeComposition;

// The steps of CStratforgeApp for this program; `state` keeps what they make.
CStratforgeApp::Steps Stratforge_ComposeStartup(const StratforgeProgramOptions& options,
                                                std::shared_ptr<StratforgeComposition>& state, bool& screenshotFailed);

// The generator window's services for `userId`: the indicator catalogue, the
// account summary, the branding's icon, the log.
CStratforgeDlg::Services Stratforge_WindowServices(const std::string& userId);

// The strategy commands' services: the evaluation program raised over its
// socket or started from the installation folder, the record browser, the
// preview, the script log.
void Stratforge_AddStrategyCommandServices(CStratforgeDlg::Services& services);

// The first instance hears a second start's raise for exactly `userId`
// (brings `window` forward) and a close request (saves and closes it), both
// on the window thread; false with `error` when it cannot listen.
bool Stratforge_ListenForNotices(ProgramInstance& instance, CStratforgeDlg& window, const std::string& userId,
                                 std::string& error);
