// Stepping through a list of texts (the cycle and contract paging of a chart pane).
#pragma once

#include <string>
#include <vector>

// The text after `text` in `list`, and the first text when `text` is the
// last. An empty text for an empty list, for a one-element list whose only
// text differs from `text`, and when `text` is not in the list. Any thread;
// no errors.
std::string Str_NextInList(const std::vector<std::string>& list, const std::string& text);
// The text before `text`, and the last text when `text` is the first; empty
// texts as Str_NextInList. Any thread; no errors.
std::string Str_PrevInList(const std::vector<std::string>& list, const std::string& text);
