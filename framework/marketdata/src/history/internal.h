// Helpers shared by the history requests.
#pragma once

#include <json/json.h>

#include <mutex>
#include <string>
#include <vector>

#include "formula/public.h"

namespace md_history {

// Today's date text (YYYYMMDD) on the market-data clock.
std::string Today();
std::string DateOf(std::int64_t t);
// "hisdata/<c>/"
std::string Folder(char letter);
// A history reply: parsed, "ret" checked when asked, download address of
// code and letter stored, bars read with `recordCode` in their code field.
// False when the text does not parse (or "ret" is not 0 when checked).
bool ParseReply(const std::string& text, const std::string& code, char letter, bool checkRet,
                const std::string& recordCode, std::vector<TickValue>& bars, Json::Value* root = nullptr);
// The ten-field bar text into a record (sellVolume stays 0).
void ReadBarText(const std::string& text, TickValue& bar);
// Writes bars as the whole file (crash-safe); false when it cannot be written.
bool WriteBars(const std::string& path, const std::vector<TickValue>& bars);
// True when a downloaded bar file holds bar data, not an error page.
bool PlausibleBarFile(const std::string& absolutePath);
std::string ExchangeOf(const std::string& code);
void AddProgress(int key);
bool HistoryServerAnswers();
std::recursive_mutex& HisDataFileLock();

}  // namespace md_history
