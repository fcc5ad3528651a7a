// The small rules of the maintenance pages without widgets: the market-kind
// text of the about page, history cleaning, the mail recipients file, the
// version the roll-back page offers and the roll-back tool's arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/backup.h"  // Rollback_IsPlainVersion, the tool's own check

// "国外期货" for a program whose file name holds "_sp" (any case) after its
// first character, else "国内期货".
std::string About_MarketKindText(const std::string& programPath);

// The entries history cleaning empties, relative to the installation folder:
// every period's folder and its "joined" folder of kept long histories.
const std::vector<std::string>& HisData_CleanList();
// Deletes every file directly inside each entry of HisData_CleanList below
// the installation folder (names beginning with '.' and sub-folders stay; a listed file
// itself is deleted); files that cannot be deleted stay. Outside playback
// (`inPlayback` false) it raises the note lists' and the money curve's
// reload flags. Any thread.
void HisData_Clean(bool inPlayback);

// "user/<id>/MsgCtrlNotifyList.json" below the installation folder.
std::string MailRecipients_Path(const std::string& installDir, const std::string& userId);
// The user's recipients ("a@x;b@y"); "" when absent. Creates the file holding
// "{}" when it is missing.
std::string MailRecipients_Load(const std::string& installDir, const std::string& userId);
// Stores `text` as the user's member, keeping the other users' members;
// false when the file does not parse (it is then left as it is) or cannot be
// written.
bool MailRecipients_Save(const std::string& installDir, const std::string& userId, const std::string& text);

// The roll-back page's offer: the newest kept version below the installed
// one ("Ver" of config/update.json, the file made "{}" when missing) among
// the folders of backup/; nothing when none is lower.
std::optional<std::string> Rollback_OfferedVersion(const std::string& installDir);
// "可以恢复到版本：1.0.5" or "没有可以恢复的版本！".
std::string Rollback_TipText(const std::optional<std::string>& version);
// The question before the roll-back starts.
std::string Rollback_Question(const std::string& version);
