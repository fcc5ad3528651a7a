// The watch list (自选): the user's own ordered list of contract codes, in
// memory for the whole run and in "user/<id>/userSel.json" of the
// installation folder: {"userSel": [{"EnCode": code}, ...], "version_number": 1},
// "userSel" left out when the list is empty.
//
// The list keeps duplicates and compares codes exactly (rb2505 and RB2505
// differ). Every operation takes one process-wide lock, so readers on other
// threads (the alert and radar engine) call UserSel_Codes for a copy.
#pragma once

#include <string>
#include <vector>

// Appends the code; no duplicate test, no save. Any thread.
void UserSel_Add(const std::string& code);
// Removes the first element equal to the code; none equal: nothing. No save.
void UserSel_Remove(const std::string& code);
// Replaces the whole list (no save).
void UserSel_Set(const std::vector<std::string>& codes);
// A copy of the list in order. Any thread.
std::vector<std::string> UserSel_Codes();

// "<installation folder>user/<user id>/userSel.json"; "" while the user id
// names no folder.
std::string UserSel_FilePath();
// Writes the list to `path` (default: UserSel_FilePath), creating the
// user's folder, through a temporary file renamed into place. A write that
// fails is logged and returns false; the list in memory stays as it is.
// Window thread.
bool UserSel_Save(const std::string& path = UserSel_FilePath());
// Replaces the list with the file's "userSel" codes (an element without
// "EnCode" gives an empty code). A missing file or one that does not parse
// keeps the list: false. Window thread.
bool UserSel_Load(const std::string& path = UserSel_FilePath());
