// The message-centre window's one setting: whether it pops up by itself when a
// key message arrives ("key_msg_popup" of user/<user id>/messagecentre.json).
// The functions keep no state; each call opens and closes the file. Any thread.
#pragma once

#include <string>

// The full path of the logged-in user's messagecentre.json below the
// installation folder; "" while no user is known or when the user id is not a
// plain folder name (Settings_IsSafeUserId).
std::string MsgCentre_GetSettingPath();
// "key_msg_popup" of the file converted to a bool (a file without the member
// reads false); true when the file is missing, cannot be read or does not
// parse as a JSON object, and when there is no path.
bool MsgCentre_IsPopupOn();
// Writes the file as {"key_msg_popup": flag} (any other content is replaced),
// through a temporary file renamed into place, so a failed write keeps the old
// file. False when it could not be written (no path, no user folder).
bool MsgCentre_SetPopup(bool flag);
