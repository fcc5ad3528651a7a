// The editor dialogs' small text functions. Texts are UTF-8.
#pragma once

#include <string>
#include <vector>

// The member `name` of the JSON object in `json` as text (a number or a
// boolean as jsoncpp writes it); "" when the text does not parse, is not an
// object, lacks the member, or the member is an array or an object.
std::string JsonText_GetString(const std::string& json, const std::string& name);

// `text` itself when `pattern` occurs in it, ASCII letters compared ignoring
// case (every other byte as it is), else "". A match must begin and end on a
// character boundary: a pattern never matches the middle of a UTF-8 character.
// The empty pattern occurs in every text. A quick search with a 256-entry
// shift table. Any thread.
std::string Text_FindNoCase(const std::string& text, const std::string& pattern);

namespace TextSearch2 {
// Appends to `out`, in input order, every text of `list` in which `pattern`
// occurs (Text_FindNoCase); an empty text is never appended. `out` is not
// emptied first.
void SearchStrings(const std::vector<std::string>& list, std::vector<std::string>& out, const std::string& pattern);
}  // namespace TextSearch2
