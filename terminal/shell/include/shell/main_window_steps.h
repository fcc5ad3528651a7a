// The main window's set-up, close and destroy steps that hold no widget: the
// playback capital, the colour scheme, the message-centre notice, the old
// debug logs, the automatic-trading file, the log-out report and the marker
// files. CDedizirezDlg calls them in its order; tests call them alone.
// Window thread, except where said.
#pragma once

#include <string>

#include "foundation/programs.h"  // the message centre's codes

// The playback's initial capital of this process (100000 until the main
// window reads it).
int Shell_GetPlaybackInitCapital();
void Shell_SetPlaybackInitCapital(int capital);

// A capital below 100000 or above 1000000000 becomes 100000.
int Shell_ClampPlaybackCapital(long long capital);
// Reads "nPlaybackInitCapital" of the user's "CapitalManage.json" (made with
// its defaults when missing), clamps it and keeps it as the process's value.
int Shell_ReadPlaybackInitCapital();
// Writes the process's value back as "nPlaybackInitCapital" of the user's
// "CapitalManage.json" through its settings group (the file's other keys
// kept); false when it could not be written (the old file then stays whole).
// Called at the main window's close and by the strategy run set-up.
bool SavePlaybackCapital();

// The colour scheme the charts and the quote list load:
// config/colorScheme2.ini when "type" of [SchemeType] in config/schemeType.ini
// is not 0, else config/colorScheme1.ini (also when the file is missing).
std::string Shell_ColorSchemePath();

// The message centre's window title: the soft name + "信息中心" + "-外盘" for
// the foreign-futures edition, else "-内盘".
std::string Shell_MessageCentreTitle();
// Sends the logged-in user id (its GBK bytes) to the message centre as the
// user notice (code 0). False when nobody listens. Any thread.
bool MsgCenter_SendUserName();

// Deletes system/error/debug_notify_hub.log, debug_policy_sync.log,
// update_api_release_log.log and OnlineReqeust<user>.log.
void Shell_DeleteOldDebugLogs(const std::string& userId);

// Reads the automatic-trading global file with its key table and writes it
// back whole (missing keys get their defaults). False when it could not be written.
bool Shell_NormaliseAutoTradeFile();

// Tells the login service the user left (kind -1, the brand's application name).
int Shell_ReportLogout(const std::string& userId);

// Uploads the user's configuration to the cloud; configModify.txt is emptied
// only when the upload went through (a failed one is tried at the next end).
bool Shell_UploadUserConfig(const std::string& userId);

// Deletes the login window's marker files of the user (login_flow.h).
void Shell_DeleteLoginMarkers(const std::string& userId);
