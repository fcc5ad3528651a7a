// Requests to the suite's data servers: file downloads (with the gzip ".qrx"
// variant), GETs relative to a configured server, the latest quotes of
// contracts from the latest-tick server, the quote pairs and today's ticks of
// the tick server, and the readers of the quote and tick texts they carry.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formula/public.h"
#include "foundation/install.h"
#include "marketdata/quote_record.h"

// The most of one history or tick download, a file or an answer read whole
// (the bars or ticks of one contract): 256 MiB; a larger one fails as "应答过大".
inline constexpr std::uint64_t kHistoryDownloadBytes = std::uint64_t{256} << 20;
// The most of an answer of latest or last ticks (a list's latest quotes, a
// contract's last thirty ticks): 4 MiB.
inline constexpr std::uint64_t kTickAnswerBytes = std::uint64_t{4} << 20;

// Downloads "<remote>.qrx" into "<local>.qrx" (relative to the installation
// folder) and unpacks it into `local`; true only when the file arrived and
// unpacked whole (a broken archive leaves no partial file).
bool DownloadFileAndHandle(const std::string& host, int port, const std::string& remotePath,
                           const std::string& localPath, int timeoutSeconds);
// A file of the business web server, up to four downloads; true when it
// arrived. A failed download keeps the previous file, so callers check this
// result, never whether the file exists.
bool Data_GetDataToFileFromServer(const std::string& remotePath, const std::string& localPath);
// The most of a web service's answer (a user's time, fee table, account summary, ...): 1 MiB.
inline constexpr std::uint64_t kWebAnswerBytes = std::uint64_t{1} << 20;
// GET "<host>:<port>/<path>" of a configured server, at most `maxBytes` of
// the answer; `answer` empty when every attempt failed.
void Data_HttpGetFromServer(const std::string& path, std::string& answer, SERVER_TYPE server,
                            std::uint64_t maxBytes = kWebAnswerBytes);
// Whether a configured server takes a connection (two tries, 2 s each): empty
// when it does, else "HOST:PORT: reason" (refused, no answer, unknown host),
// or "no address is set". Inside a run with an installed HttpRefusedServers a
// server that failed once is not tried again: its reason comes back at once.
std::string Data_ServerConnectProblem(SERVER_TYPE server);

// The latest-tick server: a setting; an empty host means the history-data
// server (its host and its port), which serves both.
void Data_SetLatestTickServer(const std::string& host, int port = 9010);
std::string Data_LatestTickServerAddress();

bool GetLastTick(const std::string& codeList, std::map<std::string, QuoteRecord>& result);
QuoteRecord Data_GetCodeLastTick(const std::string& code);
// Requests in groups: the first 100 codes, then 99 at a time.
bool Data_GetCodesLastTick(const std::vector<std::string>& codes, std::map<std::string, QuoteRecord>& result);
bool Data_GetLastestTickData(const std::string& codeList, std::map<std::string, std::vector<QuoteRecord>>& result);
bool Data_GetTodayTickData(const std::string& code, std::vector<QuoteRecord>& result);

// The 21-field quote text into a record (depth levels 2 to 10 untouched).
void QuoteRecord_FromText(const std::string& text, QuoteRecord& record);
// The 11-field tick text (time, open, close, high, low, volume, interest,
// bid, bid volume, ask, ask volume) into a tick's numbers.
void TickValue_FromText(const std::string& text, TickValue& tick);
