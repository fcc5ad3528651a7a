// Stepping through a list of texts (the cycle and contract paging of a chart pane).
#pragma once

#include <string>
#include <vector>

#include "marketdata/quotelist.h"

// The text after `text` in `list`, and the first text when `text` is the
// last. An empty text for an empty list, for a one-element list whose only
// text differs from `text`, and when `text` is not in the list. Any thread;
// no errors.
std::string Str_NextInList(const std::vector<std::string>& list, const std::string& text);
// The text before `text`, and the last text when `text` is the first; empty
// texts as Str_NextInList. Any thread; no errors.
std::string Str_PrevInList(const std::vector<std::string>& list, const std::string& text);

// The contract `step` places (-1 or +1) from `code` in its product's list of
// the quote-list tree: exchanges, products and contracts searched in order,
// the first contract of that code decides. Empty when the code is not in
// the tree or the step would leave the product's list (no wrap). Any
// thread; no errors.
std::string HqList_StepContract(const std::vector<HqExchangeGroup>& tree, const std::string& code, int step);
