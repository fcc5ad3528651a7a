// The snippet mirror against suitesrv's editor server: the bodies on the
// wire, the run's steps, refusals, the alive check, the common code.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "editor/shell/editor_tables.h"
#include "editor/shell/worker_pool.h"
#include "foundation/log.h"
#include "library/code_sync.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// v starts as null and errors are not reported, so a body that is the literal null and an empty
// one look the same to the caller.
Json::Value Parse(const std::string& text) {
  Json::Value v;
  std::istringstream in(text);
  Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr);
  return v;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The code-library addresses moved to another port of this machine.
EditorServiceUrls PointedAt(EditorServiceUrls urls, int port) {
  // Without its last four characters the base is the prefix that the addresses below share. The
  // loop replaces by length and does not search, so each listed address must start with that
  // prefix. An address left out of the list would keep pointing at the first server.
  const std::string from = urls.codeLibraryBase.substr(0, urls.codeLibraryBase.size() - 4);
  const std::string to = "http://127.0.0.1:" + std::to_string(port);
  for (std::string* url : {&urls.codeLibraryBase, &urls.UserCodeUrl_Create, &urls.UserCodeUrl_Update,
                           &urls.UserCodeUrl_Delete, &urls.UserCodeUrl_ServerAlive, &urls.UserCodeUrl_GetClientMissedIds,
                           &urls.UserCodeUrl_GetClientMissedData, &urls.UserCodeUrl_GetServerMissedIds,
                           &urls.UserCodeUrl_SetServerMissedData, &urls.CommonCodeUrl})
    url->replace(0, from.size(), to);
  return urls;
}

struct SnippetSync : ::testing::Test {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  std::string cache = install / "system/user/u1";
  std::unique_ptr<CodeSegmentsManager> store;
  std::unique_ptr<CodeSyncService> sync;

  void SetUp() override {
    // The server's port is known only at run time, so the configuration is written here, before
    // the addresses are built from it.
    install.write("config/sysset.json", R"({"CodeLibraryServer":"127.0.0.1:)" + std::to_string(server.port("editor")) + "\"}");
    store = std::make_unique<CodeSegmentsManager>(cache + "/CodeSegments.db");
    CodeSyncSettings settings;
    // The tests count on these values: the silent server waits 4000 ms, longer than 3 s, and two
    // pauses of 200 ms give the 400 ms of the alive test.
    settings.timeoutSeconds = 3;
    settings.alivePause = 200ms;
    // An empty folder holds no debug marker, so the addresses lead to the configured server and
    // not to port 8002.
    suitetest::TempDir noMarker;
    sync = std::make_unique<CodeSyncService>(*store, EditorServiceUrls_Build(noMarker.path()), "u1", cache, settings);
  }

  httplib::Client Client() { return httplib::Client("127.0.0.1", server.port("editor")); }

  // A snippet on the server only: posted as another editor of the user would.
  std::string ServerAdd(const std::string& title, const std::string& code) {
    Json::Value body;
    body["user"] = "u1";
    body["title"] = title;
    body["code"] = code;
    body["description"] = "srv";
    auto r = Client().Post("/api/c/", body.toStyledString(), "application/json");
    EXPECT_TRUE(r && r->status == 200);
    return r ? Parse(r->body)["update_time"].asString() : "";
  }

  // Faults are set through the server's web port while the snippet requests go to its editor port.
  // query is appended as it stands, so it must already be in URL form, and body becomes the reply
  // that the route gives.
  void Fault(const std::string& route, const std::string& query, const std::string& body = {}) {
    httplib::Client c("127.0.0.1", server.port("web"));
    auto r = c.Post(("/_suitesrv/editor/fault?route=" + route + "&" + query).c_str(), body, "application/json");
    ASSERT_TRUE(r && r->status == 200);
  }

  // The bodies POSTed to `path`, in order.
  std::vector<Json::Value> Posted(const std::string& path) {
    // Captures are met in directory order, which is unspecified. The numeric file stem as an int
    // key restores the order of the requests, so 10 comes after 9.
    std::map<int, Json::Value> bodies;
    for (const auto& e : fs::directory_iterator(server.captureDir())) {
      if (e.path().extension() != ".headers") continue;
      const std::string head = ReadFile(e.path());
      // The trailing space ends the path, so a longer path or one with a query does not match.
      if (head.rfind("POST " + path + " ", 0) != 0) continue;
      fs::path body = e.path();
      body.replace_extension(".body");
      bodies[std::stoi(e.path().stem().string())] = Parse(ReadFile(body));
    }
    std::vector<Json::Value> out;
    for (auto& [seq, v] : bodies) out.push_back(v);
    return out;
  }

  std::map<std::string, Json::Value> ServerSnippets() {
    std::map<std::string, Json::Value> out;
    // Read from the server's own data file and not over HTTP, so no request is added to the
    // captures. Without a file Parse gives null, which has no members, and the map is empty.
    const Json::Value all = Parse(ReadFile(fs::path(server.dataDir()) / "editor/usercode/u1.json"));
    for (const std::string& t : all.getMemberNames()) out[t] = all[t];
    return out;
  }
};

TEST_F(SnippetSync, AnEmptyStoreSendsNullIdsAndAnEmptyServerMissedData) {
  ServerAdd("only on the server", "S;");
  ASSERT_EQ(sync->Sync(), 0);
  for (const char* path : {"/api/v2/usercode/getclientmissedids/", "/api/v2/usercode/getservermissedids/"}) {
    const auto bodies = Posted(path);
    ASSERT_EQ(bodies.size(), 1u) << path;
    // With no local snippet the body is a bare null, not an object with an empty list;
    // setservermisseddata, by contrast, sends an object holding an empty array.
    EXPECT_TRUE(bodies[0].isNull()) << path;
  }
  const auto sent = Posted("/api/v2/usercode/setservermisseddata/");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0]["server_missed_data"].isArray());
  EXPECT_EQ(sent[0]["server_missed_data"].size(), 0u);
  // The server's snippet is not made here.
  EXPECT_TRUE(store->ReloadSegments().empty());
  EXPECT_EQ(server.countRequests("/api/v2/usercode/getclientmisseddata/"), 0);
}

TEST_F(SnippetSync, TheRunRefreshesLocalTitlesAndSendsTheLocalNewerOnes) {
  const std::string serverTime = ServerAdd("older here", "server version;");
  ServerAdd("newer here", "stale on the server;");
  ServerAdd("server only", "S;");
  ASSERT_EQ(store->AddSegment({"older here", "local version;", "mine"}), 1);
  // AddSegment stamps the current time, so UpdateFromServer then sets the wanted one: 2001 makes
  // the server's version the newer, 2099 makes the local one win.
  ASSERT_EQ(store->UpdateFromServer({"older here", "local version;", "mine", "2001-01-01 00:00:00"}), 1);
  ASSERT_EQ(store->AddSegment({"newer here", "local wins;", "d"}), 1);
  ASSERT_EQ(store->UpdateFromServer({"newer here", "local wins;", "d", "2099-01-01 00:00:00"}), 1);
  ASSERT_EQ(store->AddSegment({"local only", "L;", "l"}), 1);

  ASSERT_EQ(sync->Sync(), 0);

  std::map<std::string, CodeSegment> local;
  for (const CodeSegment& s : store->ReloadSegments()) local[s.title] = s;
  ASSERT_EQ(local.size(), 3u) << "the server-only title is not made here";
  // Step 5: the server's version of a title held here.
  EXPECT_EQ(local["older here"], (CodeSegment{"older here", "server version;", "srv", serverTime}));
  // Step 7: the local text stays, with the server's new time.
  const auto onServer = ServerSnippets();
  EXPECT_EQ(local["newer here"].code, "local wins;");
  EXPECT_EQ(onServer.at("newer here")["code"].asString(), "local wins;");
  // The server gives its own time on receipt and the store takes it over, so the invented 2099
  // does not survive the run.
  EXPECT_EQ(local["newer here"].update_time, onServer.at("newer here")["update_time"].asString());
  EXPECT_NE(local["newer here"].update_time, "2099-01-01 00:00:00");
  EXPECT_EQ(onServer.at("local only")["code"].asString(), "L;");
  EXPECT_EQ(local["local only"].update_time, onServer.at("local only")["update_time"].asString());
  // The ids carry user, title and time of every local snippet.
  const auto ids = Posted("/api/v2/usercode/getclientmissedids/");
  ASSERT_EQ(ids.size(), 1u);
  ASSERT_EQ(ids[0]["client_ids"].size(), 3u);
  EXPECT_EQ(ids[0]["client_ids"][0]["user"].asString(), "u1");
  EXPECT_EQ(ids[0]["client_ids"][0]["update_time"].asString(), "2001-01-01 00:00:00");
  // setservermisseddata carries no time.
  const auto sent = Posted("/api/v2/usercode/setservermisseddata/");
  ASSERT_EQ(sent.size(), 1u);
  for (const Json::Value& one : sent[0]["server_missed_data"]) EXPECT_FALSE(one.isMember("update_time"));
}

TEST_F(SnippetSync, ATitleNamedTwiceIsAskedForTwice) {
  ServerAdd("twice", "srv;");
  ASSERT_EQ(store->AddSegment({"twice", "loc;"}), 1);
  ASSERT_EQ(store->UpdateFromServer({"twice", "loc;", "", "2001-01-01 00:00:00"}), 1);
  // Only the ids are faked; the data request still gets the server's normal answer. Of the three
  // names Twice has no local title and is dropped, while the repeated twice stays repeated.
  Fault("getclientmissedids", "status=200", R"({"client_missed_ids":["twice","twice","Twice"]})");
  ASSERT_EQ(sync->Sync(), 0);
  const auto asked = Posted("/api/v2/usercode/getclientmisseddata/");
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_EQ(asked[0]["client_missed_data"].size(), 2u) << "letter case counts";
  EXPECT_EQ(asked[0]["client_missed_data"][1]["title"].asString(), "twice");
  EXPECT_EQ(store->ReloadSegments()[0].code, "srv;");
}

TEST_F(SnippetSync, AliveMeansExactlyYes) {
  EXPECT_TRUE(sync->CodeSync_IsServerAlive());
  // One extra line end is enough to fail: the body is compared whole, without trimming.
  Fault("serveralive", "status=200", "yes\n");
  EXPECT_FALSE(sync->CodeSync_IsServerAlive());
  Fault("serveralive", "status=503", "yes");
  EXPECT_FALSE(sync->CodeSync_IsServerAlive()) << "a refusal is no answer";
}

TEST_F(SnippetSync, ThreeFailedAliveChecksEndTheRunWithoutAChange) {
  ASSERT_EQ(store->AddSegment({"a", "1;"}), 1);
  Fault("serveralive", "status=200", "no");
  const auto before = store->ReloadSegments();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sync->Sync(), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms) << "two pauses between three checks";
  EXPECT_EQ(server.countRequests("/api/v2/usercode/serveralive/"), 3);
  EXPECT_EQ(server.countRequests("/api/v2/usercode/getclientmissedids/"), 0);
  EXPECT_EQ(store->ReloadSegments(), before);
}

TEST_F(SnippetSync, WithTheServerDownARunChangesNothingAndLogsOneLine) {
  ASSERT_EQ(store->AddSegment({"a", "1;"}), 1);
  suitetest::RefusingLoopbackPort down;
  CodeSyncSettings quick;
  quick.alivePause = 50ms;
  // The copy of the addresses is moved to a port that refuses connections, so the checks fail at
  // once and only the short pauses take time.
  CodeSyncService offline(*store, PointedAt(sync->Urls(), down.port()), "u1", cache, quick);
  File_SetLogFilePath("system/error/script.txt");
  const auto before = store->ReloadSegments();
  EXPECT_EQ(offline.Sync(), 1);
  EXPECT_EQ(store->ReloadSegments(), before);
  const std::string log = install.read("system/error/script.txt");
  size_t lines = 0;
  // Counts the occurrences by searching on from one byte after the last hit. One run must log the
  // missing answer once, not once for each of its three checks.
  for (size_t at = log.find("三次无应答"); at != std::string::npos; at = log.find("三次无应答", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << log;
}

TEST_F(SnippetSync, AddAndUpdateStoreTheRepliesTime) {
  ASSERT_EQ(store->AddSegment({"t", "1;", "d"}), 1);
  CodeSegment mine{"t", "1;", "d"};
  ASSERT_TRUE(store->FindSegment(mine));
  // Set back to 2001 after mine was read, so a matching time afterwards can only have come from
  // the server's reply.
  ASSERT_EQ(store->UpdateFromServer({"t", "1;", "d", "2001-01-01 00:00:00"}), 1);
  ASSERT_EQ(sync->CodeSync_AddToServer(mine), 0);
  CodeSegment stored{"t", ""};
  ASSERT_TRUE(store->FindSegment(stored));
  EXPECT_EQ(stored.update_time, ServerSnippets().at("t")["update_time"].asString());
  Fault("u", "status=200", R"({"update_time":"2024-05-06 07:08:09"})");
  ASSERT_EQ(sync->CodeSync_UpdateOnServer({"t", "2;", "d2"}), 0);
  ASSERT_TRUE(store->FindSegment(stored));
  EXPECT_EQ(stored, (CodeSegment{"t", "2;", "d2", "2024-05-06 07:08:09"}));
}

TEST_F(SnippetSync, ARefusalWithAJsonBodyIsAFailedTransfer) {
  ASSERT_EQ(store->AddSegment({"t", "1;"}), 1);
  ASSERT_EQ(store->UpdateFromServer({"t", "1;", "", "2001-01-01 00:00:00"}), 1);
  // The bodies in this test all look like successes, so only the status can tell the refusal. None
  // of their content may reach the store.
  Fault("c", "status=500", R"({"update_time":"2024-05-06 07:08:09"})");
  EXPECT_EQ(sync->CodeSync_AddToServer({"t", "1;"}), 1);
  Fault("d", "status=403", R"({"result":"ok"})");
  EXPECT_EQ(sync->CodeSync_DeleteOnServer({"t", ""}), 1);
  Fault("getclientmissedids", "status=500", R"({"client_missed_ids":["t"]})");
  Fault("getclientmisseddata", "status=500", R"([{"title":"t","code":"refused;","update_time":"2030-01-01 00:00:00"}])");
  // A refused list of ids does not fail the run: it goes on with nothing to fetch and still
  // returns 0.
  ASSERT_EQ(sync->Sync(), 0);
  CodeSegment stored{"t", ""};
  ASSERT_TRUE(store->FindSegment(stored));
  EXPECT_EQ(stored.code, "1;");
  EXPECT_NE(stored.update_time, "2024-05-06 07:08:09");
  EXPECT_EQ(server.countRequests("/api/v2/usercode/getclientmisseddata/"), 0) << "no ids came";
}

TEST_F(SnippetSync, ABodyOverFourMebibytesIsNotSent) {
  // 4 << 20 is 4194304 bytes, so the code alone is one byte over the limit before the JSON around
  // it is added.
  CodeSegment big{"big", std::string((std::size_t{4} << 20) + 1, 'x')};
  ASSERT_EQ(store->AddSegment({"big", "small;"}), 1);
  EXPECT_EQ(sync->CodeSync_UpdateOnServer(big), 1);
  EXPECT_EQ(server.countRequests("/api/u/"), 0);
  EXPECT_EQ(store->ReloadSegments()[0].code, "small;");
  std::string reply;
  EXPECT_EQ(CodeSync_HttpPostJson(sync->Urls().UserCodeUrl_Update, std::string(std::size_t{4} << 20, ' '), reply, {}),
            kCodeSyncBadStatus)
      << "4 MiB are sent (and refused by the server as no JSON)";
}

TEST_F(SnippetSync, NoAnswerWithinTheTimeOutIsAFailedTransfer) {
  ASSERT_EQ(store->AddSegment({"t", "1;"}), 1);
  // The server keeps silent for 4000 ms against the 3 s time-out. The local row changes only after
  // a good reply, so it still holds the old code.
  Fault("u", "silent=1&ms=4000");
  EXPECT_EQ(sync->CodeSync_UpdateOnServer({"t", "2;"}), 1);
  EXPECT_EQ(store->ReloadSegments()[0].code, "1;");
}

TEST_F(SnippetSync, TheCommonCodeReplacesTheCacheOnlyOnAGoodReply) {
  const std::string path = sync->CommonCodeCachePath();
  EXPECT_EQ(path, cache + "/commoncodecache.json");
  fs::create_directories(fs::path(server.dataDir()) / "editor");
  // The temporary stream closes the file at the end of this statement, so the content is complete
  // before the fetch.
  std::ofstream(fs::path(server.dataDir()) / "editor/commoncode.json")
      << R"([{"title":"均线","code":"MA(C,5);","description":"五日","extra":1}])";
  CodeSyncService& fresh = *sync;
  ASSERT_EQ(fresh.CodeSync_FetchCommonCode(), 0);
  const Json::Value written = Parse(ReadFile(path));
  ASSERT_TRUE(written.isArray());
  EXPECT_EQ(written[0]["title"].asString(), "均线");
  EXPECT_EQ(written[0]["extra"].asInt(), 1) << "other members are kept";
  EXPECT_NE(ReadFile(path).find("均线"), std::string::npos) << "written as text, not escapes";
  const std::string good = ReadFile(path);
  struct Case {
    const char* name;
    std::string query;
    std::string body;
  };
  const Case cases[] = {
      {"an error status with a list", "status=500", R"([{"title":"refused","code":"x"}])"},
      {"a null reply", "status=200", "null"},
      {"no JSON", "status=200", "<html>busy</html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The good fetch above filled the cache. Each bad reply must return 1 and leave that file byte
    // for byte, so the last good list stays usable.
    Fault("commoncode", c.query, c.body);
    EXPECT_EQ(fresh.CodeSync_FetchCommonCode(), 1);
    EXPECT_EQ(ReadFile(path), good);
  }
  EXPECT_FALSE(fs::exists(path + ".tmp-write"));
}

TEST_F(SnippetSync, TheQueuedTasksRunOnThePoolsWorkerWithTheirOwnCopy) {
  worker_pool_t pool;
  auto shared = std::make_shared<CodeSyncService>(*store, sync->Urls(), "u1", cache);
  ASSERT_EQ(store->AddSegment({"q", "1;", "d"}), 1);
  CodeSegment segment{"q", "1;", "d"};
  ASSERT_TRUE(UserCode_QueueServerAdd(pool, shared, segment));
  // The task must hold a copy of the segment; with a reference the server could receive this later
  // text.
  segment.code = "changed after queueing;";
  ASSERT_TRUE(UserCode_QueueServerDelete(pool, shared, {"q", ""}));
  pool.stop(std::chrono::milliseconds(10000));
  EXPECT_EQ(Posted("/api/c/").at(0)["code"].asString(), "1;");
  EXPECT_TRUE(ServerSnippets().empty()) << "added, then deleted, in the order queued";
  EXPECT_TRUE(store->ReloadSegments().empty());
}

// A listener on 127.0.0.1:8002 counting the requests it gets (each refused with 503).
class DebugPortListener {
 public:
  DebugPortListener() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(8002);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // listen runs only after a successful bind. If the port is taken, m_ok stays false, no thread
    // starts and the test skips itself.
    m_ok = ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 16) == 0;
    if (m_ok) m_thread = std::thread([this] { Serve(); });
  }
  ~DebugPortListener() {
    // The order matters: the flag ends the loop, join waits for it, and only then is the socket
    // closed, since Serve still uses it until that point.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    ::close(m_fd);
  }
  bool ok() const { return m_ok; }
  int requests() const { return m_requests; }

 private:
  void Serve() {
    while (!m_stop) {
      pollfd p{m_fd, POLLIN, 0};
      // The 50 ms limit lets the loop look at m_stop again when no one connects; with a blocking
      // accept the destructor would wait for ever.
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      char buffer[8192];
      pollfd pc{c, POLLIN, 0};
      if (::poll(&pc, 1, 1000) > 0) (void)::recv(c, buffer, sizeof buffer, 0);
      // Counted before the reply is sent, so a caller that has its answer also finds its request
      // in the count.
      ++m_requests;
      // Connection: close makes the client connect anew for each request, so one accepted
      // connection stands for one request.
      const char reply[] = "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      (void)::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
      ::close(c);
    }
  }
  int m_fd = -1;
  bool m_ok = false;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_requests{0};
  std::thread m_thread;
};

TEST_F(SnippetSync, TheDebugMarkerSendsEveryRequestToThePort8002) {
  DebugPortListener debug;
  if (!debug.ok()) GTEST_SKIP() << "127.0.0.1:8002 is taken on this machine";
  suitetest::TempDir work;
  std::ofstream(fs::path(work.path()) / "mark.editor_server_debug").put('\n');
  CodeSyncSettings quick;
  quick.timeoutSeconds = 2;
  quick.alivePause = 10ms;
  CodeSyncService toDebug(*store, EditorServiceUrls_Build(work.path()), "u1", cache, quick);
  EXPECT_EQ(toDebug.Sync(), 1);
  EXPECT_EQ(toDebug.CodeSync_AddToServer({"a", "1;"}), 1);
  EXPECT_EQ(toDebug.CodeSync_FetchCommonCode(), 1);
  // The 503 fails all three alive checks of Sync, which then stops; with one add and one fetch
  // that makes 3 + 1 + 1 = 5.
  EXPECT_EQ(debug.requests(), 5);
  EXPECT_EQ(server.requestLines().size(), 0u) << "nothing reached the configured server";
}

}  // namespace
