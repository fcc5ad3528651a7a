// The snippet mirror and the common code (see code_sync.h).
#include "library/code_sync.h"

#include <curl/curl.h>
#include <json/json.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "editor/shell/worker_pool.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/fileio.h"
#include "platform/json.h"

namespace {

// Lets the unique_ptr in Transfer() release the handle on every way out, the early returns
// included.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// libcurl calls this once per piece of the body, so it has to append. Returning less than size *
// count would make libcurl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* reply) {
  static_cast<std::string*>(reply)->append(data, size * count);
  return size * count;
}

// One transfer; `body` null for a GET. A failure is logged unless `quiet`.
int Transfer(const std::string& url, const std::string* body, std::string& reply, const CodeSyncSettings& settings,
             bool quiet = false) {
  // curl_global_init() has to be finished before the first handle is made, and pool tasks may get
  // here at the same time; call_once lets one thread do it while the others wait.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Checked before a connection is opened. A body of exactly maxRequestBytes still goes out.
  if (body && body->size() > settings.maxRequestBytes) {
    Log_Default("CodeSync", "请求过大, 未发送: %zu 字节 (上限 %llu) %s\n", body->size(),
                static_cast<unsigned long long>(settings.maxRequestBytes), url.c_str());
    return kCodeSyncTooLarge;
  }
  std::unique_ptr<CURL, CurlDeleter> c(curl_easy_init());
  if (!c) return CURLE_FAILED_INIT;
  // Declared outside the `if (body)` block because libcurl keeps only the pointer: the list has to
  // live until curl_easy_perform() has returned.
  std::unique_ptr<curl_slist, ListDeleter> headers;
  curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts, which matters as transfers run on pool
  // threads.
  curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c.get(), CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(c.get(), CURLOPT_VERBOSE, settings.verbose ? 1L : 0L);
  // Limits the whole transfer, connecting included, so a long reply over a slow line counts
  // against it too.
  curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, static_cast<long>(settings.timeoutSeconds));
  curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.timeoutSeconds));
  // Another scheme, file: for instance, makes curl_easy_perform() fail.
  curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &reply);
  if (body) {
    headers.reset(curl_slist_append(nullptr, "content-type:application/json"));
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, headers.get());
    // Setting the fields turns the request into a POST. libcurl does not copy them, so the
    // caller's body has to stay unchanged until the transfer ends; the size is given so that it
    // need not look for a terminating zero.
    curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  }
  const CURLcode rc = curl_easy_perform(c.get());
  if (rc != CURLE_OK) {
    if (!quiet) Log_Default("CodeSync", "curl_easy_perform() failed: %s %s\n", curl_easy_strerror(rc), url.c_str());
    return rc;
  }
  long status = 0;
  curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &status);
  // libcurl counts a 404 as a completed transfer, so the status needs its own test. Redirects are
  // not followed, so a 302 ends here as well. `reply` may then hold the text of an error page,
  // which callers must not use.
  if (status < 200 || status > 299) {
    if (!quiet) Log_Default("CodeSync", "HTTP %ld %s\n", status, url.c_str());
    return kCodeSyncBadStatus;
  }
  return 0;
}

// A text of the store as it goes on the wire: no-break spaces as blanks.
std::string Wire(const std::string& text) { return Str_ReplaceAll(text, "\xC2\xA0", " "); }

std::string Styled(const Json::Value& value) {
  Json::StreamWriterBuilder w;
  w["indentation"] = "   ";
  w["emitUTF8"] = true;
  return Json::writeString(w, value);
}

// A reply as JSON (GBK replies read too); false when it does not parse.
bool ParseReply(const std::string& reply, Json::Value& out) { return plat::ParseJson(Str_ToInternal(reply), out); }

// The texts of an array, or of an object's members value by value.
void AppendTexts(const Json::Value& list, std::vector<std::string>& out) {
  // A missing member reads as null and adds nothing, so callers can pass answer["..."] without
  // looking for it first.
  if (!list.isArray() && !list.isObject()) return;
  for (const Json::Value& v : list) out.push_back(v.isString() ? v.asString() : v.toStyledString());
}

std::string Text(const Json::Value& object, const char* member) {
  // Looking up a member in a value that is neither object nor null is an error in jsoncpp, hence
  // the test. A missing member and one that is not a string both give an empty text.
  if (!object.isObject()) return {};
  const Json::Value& v = object[member];
  return v.isString() ? v.asString() : std::string();
}

}  // namespace

int CodeSync_HttpGet(const std::string& url, std::string& reply, const CodeSyncSettings& settings) {
  return Transfer(url, nullptr, reply, settings);
}

int CodeSync_HttpPost(const std::string& url, const std::string& body, std::string& reply,
                      const CodeSyncSettings& settings) {
  return Transfer(url, &body, reply, settings);
}

int CodeSync_HttpPostJson(const std::string& url, const std::string& body, std::string& reply,
                          const CodeSyncSettings& settings) {
  // The path goes out with a closing slash: ".../create" becomes ".../create/", and ".../create/"
  // stays. The test for an empty URL comes first because back() needs at least one character.
  const std::string to = !url.empty() && url.back() == '/' ? url : url + "/";
  return Transfer(to, &body, reply, settings);
}

CodeSyncService::CodeSyncService(CodeSegmentsManager& store, EditorServiceUrls urls, std::string userId,
                                 std::string cacheFolder, CodeSyncSettings settings)
    : m_store(store), m_urls(std::move(urls)), m_userId(std::move(userId)), m_cacheFolder(std::move(cacheFolder)),
      m_settings(settings) {}

int CodeSyncService::Post(const std::string& url, const std::string& body, std::string& reply) {
  return CodeSync_HttpPostJson(url, body, reply, m_settings);
}

// Shared by adding and updating, which differ in the URL alone. The result tells only of the
// transfer: 1 when it failed, 0 for any 2xx reply, even an unreadable one, which leaves the store
// untouched.
int CodeSyncService::SendSnippet(const std::string& url, const CodeSegment& segment) {
  Json::Value body;
  body["user"] = m_userId;
  body["title"] = Wire(segment.title);
  body["code"] = Wire(segment.code);
  body["description"] = Wire(segment.description);
  body["update_time"] = Wire(segment.update_time);
  std::string reply;
  if (Post(url, Styled(body), reply) != 0) return 1;
  Json::Value answer;
  if (ParseReply(reply, answer) && answer.isObject() && answer["update_time"].isString()) {
    // Starts from the segment as given, not from its wire form, so only the time changes and
    // no-break spaces in the local code survive.
    CodeSegment stamped = segment;
    stamped.update_time = answer["update_time"].asString();
    m_store.UpdateSegment(stamped);
  }
  return 0;
}

int CodeSyncService::CodeSync_AddToServer(const CodeSegment& segment) {
  return SendSnippet(m_urls.UserCodeUrl_Create, segment);
}

int CodeSyncService::CodeSync_UpdateOnServer(const CodeSegment& segment) {
  return SendSnippet(m_urls.UserCodeUrl_Update, segment);
}

// The server goes first: when the request fails, the local snippet stays and the deletion can be
// tried again. User and title are all the server gets to find it.
int CodeSyncService::CodeSync_DeleteOnServer(const CodeSegment& segment) {
  Json::Value body;
  body["user"] = m_userId;
  body["title"] = Wire(segment.title);
  std::string reply;
  if (Post(m_urls.UserCodeUrl_Delete, Styled(body), reply) != 0) return 1;
  m_store.DeleteSegment(segment);
  return 0;
}

// Alive takes both a 2xx status and a reply that reads exactly "yes"; a page from some other
// server at that address does not count.
bool CodeSyncService::CodeSync_IsServerAlive() {
  // Quiet: a run that finds no server says so once, after its third check.
  std::string reply;
  return Transfer(m_urls.UserCodeUrl_ServerAlive, nullptr, reply, m_settings, true) == 0 &&
         Str_ToInternal(reply) == "yes";
}

// Body of both comparison requests in Sync(): user, title and time per snippet, without the code.
// Two snippets give one "client_ids" array of two objects.
std::string CodeSyncService::IdsBody(const CodeSegmentList& list) const {
  if (list.empty()) return Styled(Json::Value());  // no ids: the body is null
  Json::Value body;
  Json::Value& ids = body["client_ids"] = Json::Value(Json::arrayValue);
  for (const CodeSegment& s : list) {
    Json::Value id;
    id["user"] = m_userId;
    id["title"] = Wire(s.title);
    id["update_time"] = Wire(s.update_time);
    ids.append(id);
  }
  return Styled(body);
}

// Each step feeds the next: the server's versions come down first, then the store is read again
// and the local versions go up. Only a server without an answer gives 1; a step that fails is
// passed over, and the result is still 0.
int CodeSyncService::Sync() {
  bool alive = false;
  for (int attempt = 0; attempt < 3 && !alive; ++attempt) {
    alive = CodeSync_IsServerAlive();
    // No pause after the last check, so a dead server costs three checks and two pauses. The sleep
    // blocks the calling thread, which is a pool thread when the run was queued.
    if (!alive && attempt < 2) std::this_thread::sleep_for(m_settings.alivePause);
  }
  if (!alive) {
    Log_Default("CodeSyncService::Sync", "代码片段服务器三次无应答, 未同步: %s\n", m_urls.UserCodeUrl_ServerAlive.c_str());
    return 1;
  }
  Log_Default("CodeSyncService::Sync", "sync server available\n");
  // A member that outlives the run, so the snippets of the last run have to go before step 4
  // appends.
  segmentsToRefresh.clear();

  // 3. the titles the client misses.
  {
    std::string reply;
    if (Post(m_urls.UserCodeUrl_GetClientMissedIds, IdsBody(m_store.ReloadSegments()), reply) == 0) {
      clientMissedIds.clear();
      Json::Value answer;
      if (ParseReply(reply, answer) && answer.isObject()) AppendTexts(answer["client_missed_ids"], clientMissedIds);
    }
  }
  // 4. the local snippets of those titles (a title named twice: twice).
  for (const CodeSegment& local : m_store.GetAllSegments())
    for (const std::string& title : clientMissedIds)
      if (Wire(local.title) == title) segmentsToRefresh.push_back(local);
  // 5. their server versions replace them (no row is created).
  if (!segmentsToRefresh.empty()) {
    Json::Value body;
    Json::Value& data = body["client_missed_data"] = Json::Value(Json::arrayValue);
    for (const CodeSegment& s : segmentsToRefresh) {
      Json::Value one;
      one["title"] = Wire(s.title);
      data.append(one);
    }
    // Nothing reaches the store unless the request succeeded, the reply parsed and it is an array.
    std::string reply;
    Json::Value answer;
    if (Post(m_urls.UserCodeUrl_GetClientMissedData, Styled(body), reply) == 0 && ParseReply(reply, answer) &&
        answer.isArray())
      for (const Json::Value& one : answer)
        m_store.UpdateFromServer(
            {Text(one, "title"), Text(one, "code"), Text(one, "description"), Text(one, "update_time")});
  }
  // 6. the titles the server misses.
  {
    // Emptied before the request, so that after a failed one step 7 finds no titles and sends up
    // no snippet.
    serverMissedIds.clear();
    std::string reply;
    Json::Value answer;
    // Reads the store anew, because step 5 may have replaced texts and times and the server has to
    // compare the present ones.
    if (Post(m_urls.UserCodeUrl_GetServerMissedIds, IdsBody(m_store.ReloadSegments()), reply) == 0 &&
        ParseReply(reply, answer) && answer.isObject())
      AppendTexts(answer["server_missed_ids"], serverMissedIds);
  }
  // 7. the local versions go up; they keep their text and take the server's time.
  {
    // Unlike step 5, this request goes out even with an empty array.
    Json::Value body;
    Json::Value& data = body["server_missed_data"] = Json::Value(Json::arrayValue);
    for (const CodeSegment& s : m_store.ReloadSegments())
      for (const std::string& title : serverMissedIds)
        if (Wire(s.title) == title) {
          // The local update_time is not sent; the server's answer brings the one to keep.
          Json::Value one;
          one["user"] = m_userId;
          one["title"] = Wire(s.title);
          one["code"] = Wire(s.code);
          one["description"] = Wire(s.description);
          data.append(one);
          // One entry per local snippet: without the break, a title the server named twice would
          // go up twice.
          break;
        }
    std::string reply;
    Json::Value answer;
    if (Post(m_urls.UserCodeUrl_SetServerMissedData, Styled(body), reply) == 0 && ParseReply(reply, answer) &&
        answer.isArray())
      for (const Json::Value& one : answer) {
        // Only title and time are read from the answer; code or description sent along with them
        // would be ignored.
        CodeSegment kept{Text(one, "title"), ""};
        if (!m_store.FindSegment(kept)) continue;  // a title not held here creates nothing
        kept.update_time = Text(one, "update_time");
        m_store.UpdateFromServer(kept);
      }
  }
  return 0;
}

// Fetches, checks and only then writes, so a failed request or an unusable reply leaves the former
// cache file in place. Each failure gives 1.
int CodeSyncService::CodeSync_FetchCommonCode() {
  std::string reply;
  if (CodeSync_HttpGet(m_urls.CommonCodeUrl, reply, m_settings) != 0) return 1;
  Json::Value list;
  // A reply of plain null parses but holds nothing to cache, so it is refused as well.
  if (!ParseReply(reply, list) || list.isNull()) {
    Log_Default("CodeSync_FetchCommonCode", "常用代码应答无法使用, 缓存未变\n");
    return 1;
  }
  std::error_code ec;
  // The error code is not looked at: if the folder could not be made, the write below fails and
  // reports it.
  std::filesystem::create_directories(m_cacheFolder, ec);
  // Writes the parsed value, not the raw reply, so a GBK reply is cached in the internal encoding
  // and with the usual indentation.
  if (!plat::WriteFileAtomic(CommonCodeCachePath(), Styled(list))) {
    Log_Default("CodeSync_FetchCommonCode", "%s 写不了\n", CommonCodeCachePath().c_str());
    return 1;
  }
  return 0;
}

// The task holds its own copy of the segment and a share in the service, so both last until it has
// run, even if the caller drops them. The bool comes from add_task(); the outcome of the request
// is not passed back.
bool UserCode_QueueServerAdd(worker_pool_t& pool, std::shared_ptr<CodeSyncService> sync, CodeSegment segment) {
  return pool.add_task([sync, segment] { sync->CodeSync_AddToServer(segment); });
}

bool UserCode_QueueServerUpdate(worker_pool_t& pool, std::shared_ptr<CodeSyncService> sync, CodeSegment segment) {
  return pool.add_task([sync, segment] { sync->CodeSync_UpdateOnServer(segment); });
}

bool UserCode_QueueServerDelete(worker_pool_t& pool, std::shared_ptr<CodeSyncService> sync, CodeSegment segment) {
  return pool.add_task([sync, segment] { sync->CodeSync_DeleteOnServer(segment); });
}

bool UserCode_QueueSync(worker_pool_t& pool, std::shared_ptr<CodeSyncService> sync) {
  return pool.add_task([sync] { sync->Sync(); });
}

bool CodeSync_QueueFetchCommonCode(worker_pool_t& pool, std::shared_ptr<CodeSyncService> sync) {
  return pool.add_task([sync] { sync->CodeSync_FetchCommonCode(); });
}
