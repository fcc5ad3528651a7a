// The mirror of the user's snippets on the code-library server, and the
// common code it publishes.
//
// - Three single-snippet requests (add, update, delete), queued by the pane
//   after each change with their own copy of the snippet.
// - The synchronisation run (the command 同步代码片段): up to three alive
//   checks a second apart, then five requests in order: the titles the
//   client misses, the local snippets of those titles refreshed with the
//   server's version (no row is ever created), the titles the server misses,
//   and the local versions sent with their new server times stored. Which
//   side is newer is the server's decision; the client follows its lists.
// - The common code: the server's list replaces "commoncodecache.json" in the
//   user's folder (a temporary file renamed into place) only when it parsed
//   and is no null.
//
// The wire: UTF-8 JSON bodies, "content-type:application/json", indented;
// texts from the store go with their no-break spaces as plain blanks; a reply
// in GBK is read as well. A reply whose status is outside 2xx is a failed
// transfer: nothing of it is used (its text is kept in the reply all the
// same). A request body over 4 MiB is not sent (a log line says so). A failed
// transfer writes a line into the editor's log; the alive checks are quiet:
// a run that found no server writes one line after its third.
//
// Threads: every request runs on the editor's background worker (one at a
// time, in the order queued); the queueing functions return at once. The
// service's lists pass data between the steps of one run and need no lock.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "editor/shell/editor_tables.h"
#include "library/code_segments.h"

class worker_pool_t;

struct CodeSyncSettings {
  int timeoutSeconds = 15;                         // each request
  std::chrono::milliseconds alivePause{1000};      // between the alive checks
  bool verbose = false;                            // the transfer library's trace on standard error
  std::uint64_t maxRequestBytes = std::uint64_t{4} << 20;
};

// Transfer results: 0 success (a 2xx status), else the transfer library's
// code (2 no transfer handle); kCodeSyncBadStatus for a status outside 2xx,
// kCodeSyncTooLarge for a body that was not sent.
inline constexpr int kCodeSyncBadStatus = 22;
inline constexpr int kCodeSyncTooLarge = 1000;

// GET; the reply body is appended to `reply` (also for a bad status).
int CodeSync_HttpGet(const std::string& url, std::string& reply, const CodeSyncSettings& settings);
// POST of a JSON body to the address as given.
int CodeSync_HttpPost(const std::string& url, const std::string& body, std::string& reply,
                      const CodeSyncSettings& settings);
// POST of a JSON body; a "/" is added to an address without one at its end.
int CodeSync_HttpPostJson(const std::string& url, const std::string& body, std::string& reply,
                          const CodeSyncSettings& settings);

inline constexpr const char* kCommonCodeCacheFile = "commoncodecache.json";

class CodeSyncService {
 public:
  // `cacheFolder`: where "commoncodecache.json" lives (the user's folder).
  CodeSyncService(CodeSegmentsManager& store, EditorServiceUrls urls, std::string userId, std::string cacheFolder,
                  CodeSyncSettings settings = {});

  // 0 the server answered (the steps ran), 1 it was not alive three times.
  int Sync();
  // 0 transferred (the reply's update_time stored), 1 failed.
  int CodeSync_AddToServer(const CodeSegment& segment);
  int CodeSync_UpdateOnServer(const CodeSegment& segment);
  // 0 transferred (the title deleted here again), 1 failed.
  int CodeSync_DeleteOnServer(const CodeSegment& segment);
  bool CodeSync_IsServerAlive();
  // 0 the cache replaced, 1 left as it was.
  int CodeSync_FetchCommonCode();

  std::string CommonCodeCachePath() const { return m_cacheFolder + "/" + kCommonCodeCacheFile; }
  const EditorServiceUrls& Urls() const { return m_urls; }

  // Between the steps of a run (and left over from the last one).
  std::vector<std::string> clientMissedIds;
  std::vector<std::string> serverMissedIds;
  CodeSegmentList segmentsToRefresh;

 private:
  int SendSnippet(const std::string& url, const CodeSegment& segment);
  std::string IdsBody(const CodeSegmentList& list) const;
  int Post(const std::string& url, const std::string& body, std::string& reply);

  CodeSegmentsManager& m_store;
  const EditorServiceUrls m_urls;
  const std::string m_userId;
  const std::string m_cacheFolder;
  const CodeSyncSettings m_settings;
};

// The queued server tasks (the worker runs them in order); each task holds its
// own copy of the snippet and a share of the service. False when the pool
// has stopped.
bool UserCode_QueueServerAdd(worker_pool_t& pool, std::shared_ptr<CodeSyncService> sync, CodeSegment segment);
bool UserCode_QueueServerUpdate(worker_pool_t& pool, std::shared_ptr<CodeSyncService> sync, CodeSegment segment);
bool UserCode_QueueServerDelete(worker_pool_t& pool, std::shared_ptr<CodeSyncService> sync, CodeSegment segment);
bool UserCode_QueueSync(worker_pool_t& pool, std::shared_ptr<CodeSyncService> sync);
bool CodeSync_QueueFetchCommonCode(worker_pool_t& pool, std::shared_ptr<CodeSyncService> sync);
