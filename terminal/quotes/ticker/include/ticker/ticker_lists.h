// The followed (ticker) contracts: one list of codes and one of names, paired
// by position, kept in user/<id>/SaveTopCode.json ("ContractCode" and
// "ContractCodeZn", each the list joined by "|"). The menu bar shows and
// edits them; the watched-contract window reads them. Plain functions
// without state; the caller's thread (the window thread in the terminal).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/contract_pick.h"

// <install>/user/<id>/SaveTopCode.json ("" for an unsafe user id).
std::string TopCode_FilePath(const std::string& userId);

// Appends the stored names and codes of the logged-in user to the lists (not
// emptied first). A missing or unreadable file, or one where either text is
// empty, adds nothing; empty pieces between two "|" stay in.
void TopCode_LoadLists(std::vector<std::string>& names, std::vector<std::string>& codes);
// Replaces the file with both lists (styled JSON, through a temporary file and
// a rename). False, with a log line, when it could not be written (the old file
// then stays whole).
bool TopCode_SaveLists(const std::vector<std::string>& names, const std::vector<std::string>& codes);

// Subscribes (or unsubscribes) one code's cached quote; the default is the
// data service's cached-quote list (DataClass::SubCacheCode / UnSubCacheCode).
using TopCodeSubscriber = std::function<void(const std::string& code, bool subscribe)>;
TopCodeSubscriber TopCode_DataServiceSubscriber();
// Walks `codes` in order, skipping empty ones, and hands each to `subscriber`
// (the data service's when empty).
void TopCode_SubscribeAll(const std::vector<std::string>& codes, bool subscribe,
                          const TopCodeSubscriber& subscriber = {});

// The two-way difference: `onlyFirst` gets, in the first list's order, each
// entry of `first` equal to no entry of `second`; `onlySecond` the reverse.
// Both are appended to; an entry twice in one list and absent from the other
// is appended twice. The inputs stay as they are.
void TopCode_UpdateLists(const std::vector<std::string>& first, const std::vector<std::string>& second,
                         std::vector<std::string>& onlyFirst, std::vector<std::string>& onlySecond);

// The menu bar's start: the stored pairs whose code `known` accepts stay, in
// order; the others are dropped. The kept codes are subscribed, the kept lists
// written back, and when a code was dropped the user's configuration item
// "TopCode" is marked modified. Returns the kept pairs.
std::vector<ContractNameCode> TopCode_ValidateAtStart(const std::function<bool(const std::string& code)>& known,
                                                      const TopCodeSubscriber& subscriber = {});

// The stored pairs as (name, code), in list order (the picker's pre-selection).
std::vector<ContractNameCode> TopCode_StoredPairs();

// Applies a confirmed picker choice: codes only in the new choice are
// subscribed, codes only in the stored lists unsubscribed, the new lists
// saved and "TopCode" marked modified (also when nothing changed). False when
// the file could not be written (the subscriptions are made all the same).
// `added` and `removed`, when given, receive the codes (un)subscribed.
bool TopCode_ApplySelection(const std::vector<ContractNameCode>& pairs, const TopCodeSubscriber& subscriber = {},
                            std::vector<std::string>* added = nullptr, std::vector<std::string>* removed = nullptr);

// The multi-contract picker's confirmation as the menu bar hands it over:
// applied with TopCode_ApplySelection only while the bar exists. False when
// nothing was applied or the file could not be written.
bool TopCode_OnPickerOk(const std::vector<ContractNameCode>& pairs, bool menuBarExists,
                        const TopCodeSubscriber& subscriber = {});
