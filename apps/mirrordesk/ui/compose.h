// What the copy-trading program plugs together (compose.cpp): every step of
// its start-up (the bookkeeping layer's start among them), the follow
// database, the accounts the window lists and the window's services, the
// notices of a running instance, in one list.
#pragma once

#include <memory>
#include <string>

#include "mirrordesk/logic/mirrordesk_startup.h"
#include "mirrordesk_dlg.h"

struct MirrordeskProgramOptions {
  std::string argument;    // the launch argument (may be empty)
  std::string screenshot;  // --screenshot FILE: the window's picture once shown, then closed
};

// The start-up state the steps share (the instance lock, the bookkeeping
// layer, the contract-data thread, the follow database and the accounts).
struct MirrordeskComposition;

CMirrordeskApp::Steps Mirrordesk_ComposeStartup(const MirrordeskProgramOptions& options,
                                                std::shared_ptr<MirrordeskComposition>& state, bool& screenshotFailed);

// The window's services over the composition's database and accounts.
CMirrordeskDlg::Services Mirrordesk_WindowServices(const std::shared_ptr<MirrordeskComposition>& state,
                                                   const std::string& userId);
// The accounts' registry (null before the window's start made it).
class CAccountRegistry;
CAccountRegistry* Mirrordesk_Registry(MirrordeskComposition& state);
// True when the contract-data thread did not end in time (the program then ends without waiting for it).
bool Mirrordesk_DataWorkerAbandoned(const MirrordeskComposition& state);
