// What the optimiser program plugs together (compose.cpp): every step of its
// start-up (the bookkeeping layer's start among them), the window's services
// and the notices of a running instance, in one list. The `optimise` command
// keeps its own list (../command/src/compose.cpp).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "paramtuner/logic/optimiser_startup.h"
#include "paramtuner_dlg.h"

class ProgramInstance;

struct ParamtunerProgramOptions {
  std::string argument;    // the launch argument (may be empty)
  std::string screenshot;  // --screenshot FILE: the window's picture once shown, then closed
};

// The start-up state the steps share (the instance lock, the bookkeeping
// layer, the contract-data worker).
struct ParamtunerComposition;

CParamtunerApp::Steps Paramtuner_ComposeStartup(const ParamtunerProgramOptions& options,
                                                std::shared_ptr<ParamtunerComposition>& state, bool& screenshotFailed);

// The window's services: the strategy through the host's first evaluator,
// its parameters, the remembered inputs, the edition, the clock, the log.
CParamtunerDlg::Services Paramtuner_WindowServices();

// Waits on the window thread (events kept going, a busy cue shown) until the
// contract data is loaded (`ready`), at most `limitMs`; false when it was not.
bool Paramtuner_WaitForContracts(QWidget* parent, const std::atomic<bool>& ready, int limitMs);
