// What the scorecard window program plugs together (compose.cpp): every step
// of its start-up, the window's services and the notices of a running
// instance, in one list. The back-test command keeps its own list
// (../src/compose.cpp).
#pragma once

#include <memory>
#include <string>

#include "scorecard/logic/scorecard_startup.h"
#include "policy_pub_dlg.h"
#include "scorecard_dlg.h"

class ProgramInstance;

struct ScorecardProgramOptions {
  std::string argument;    // the launch argument (may be empty)
  std::string screenshot;  // --screenshot FILE: the window's picture once shown, then closed
};

// The start-up state the steps share (the instance lock, the contract-data worker).
struct ScorecardComposition;

// The steps of CScorecardApp for this program; `state` keeps what they make.
CScorecardApp::Steps Scorecard_ComposeStartup(const ScorecardProgramOptions& options,
                                              std::shared_ptr<ScorecardComposition>& state, bool& screenshotFailed);

// The evaluation window's services for `userId`: the signal chart, the
// strategy host's evaluation runners, the set-up dialog of 智能加载, the
// last-used settings file, the branding flag.
CScorecardDlg::Services Scorecard_WindowServices(const std::string& userId);

// The publishing dialog's services for `userId`: the dialog library's
// pickers, the catalogue, the upload to the business web server and its
// confirmation, the branding texts, the query's fixed words (settings
// "PublishMd5", "PublishPwd", "PublishUser").
CDlgPolicyPubEditor::Services Scorecard_PublishServices(const std::string& userId);

// The first instance hears a second start's raise for exactly `userId`
// (brings `window` forward) and a close request (closes it), both on the
// window thread; false with `error` when it cannot listen.
bool Scorecard_ListenForNotices(ProgramInstance& instance, CScorecardDlg& window, const std::string& userId,
                                std::string& error);
