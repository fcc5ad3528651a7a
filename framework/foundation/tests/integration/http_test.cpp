// The HTTP client, downloads and the multipart upload against a running suitesrv.
#include <gtest/gtest.h>
#include <curl/curl.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "foundation/http.h"
#include "foundation/log.h"
#include "foundation/upfile.h"
#include "foundation/upload.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

int CountLines(const std::string& text, const std::string& needle) {
  int n = 0;
  for (auto p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override { File_SetLogFilePath("system/error/formula.txt"); }
  void TearDown() override { File_SetLogFilePath(""); }
  std::string Log() const { return install.read("system/error/formula.txt"); }
  suitetest::TempInstallDir install;
};

TEST_F(HttpTest, DeflateReplyArrivesInflatedAndBrokenDeflateAsReceived) {
  suitetest::SuiteServer::Options options;
  options.deflate = true;
  suitetest::SuiteServer server(options);
  const std::string text = std::string(5000, 'k') + " 合约 end";
  WriteFile(server.dataDir() + "/www/data/list.txt", text);
  std::string reply = "prefix:";
  ASSERT_TRUE(Http_GetUrl(server.url("static") + "/data/list.txt", reply));
  EXPECT_EQ(reply, "prefix:" + text);

  std::string raw;
  ASSERT_TRUE(Http_GetUrl(server.url() + "/_suitesrv/bad-deflate", raw));
  EXPECT_EQ(raw, "plain text, not deflated");
}

TEST_F(HttpTest, UnreachablePortMakesThreeAttemptsAndFails) {
  const suitetest::RefusingLoopbackPort refusing;
  const int port = refusing.port();
  std::string reply;
  // Refused: the attempts follow each other without a pause (HttpPause).
  EXPECT_FALSE(Http_GetWithRetry("http://127.0.0.1:" + std::to_string(port) + "/x?appKey=u|secret",
                                 reply, 2));
  EXPECT_EQ(reply, "");
  const std::string log = Log();
  EXPECT_EQ(CountLines(log, "<CHttpClient::GetLocal>:下载内容错误信息"), 3);
  EXPECT_EQ(log.find("secret"), std::string::npos) << "queries never reach the log";
}

// A server left unset in the settings gives addresses like ":80/path": they
// are refused at once, once, and never reach the resolver.
TEST_F(HttpTest, AnAddressWithoutAHostIsRefusedOnceWithoutAnAttempt) {
  std::string reply;
  EXPECT_FALSE(Http_GetHostPath("", 80, "Settlement/UserAmount.ashx?appKey=u1001", reply, kHttpShortAnswerBytes));
  EXPECT_EQ(reply, "");
  install.write("data/contract.json", "previous");
  EXPECT_FALSE(HttpDownloadFile("", 0, "a.json", "data/a.json", 2));
  EXPECT_FALSE(fs::exists(install / "data/a.json"));
  const std::string log = Log();
  EXPECT_EQ(CountLines(log, "没有服务器地址"), 2) << log;
  EXPECT_EQ(CountLines(log, "下载内容错误信息"), 0);
  EXPECT_EQ(CountLines(log, "下载文件失败"), 0);
}

TEST_F(HttpTest, NotFoundNeverBecomesTheFileAndFailuresKeepThePreviousFile) {
  suitetest::SuiteServer server;
  const std::string host = "http://127.0.0.1";
  install.write("data/contract.json", "previous");

  EXPECT_FALSE(HttpDownloadFile(host, server.port("static"), "missing.json", "data/contract.json", 2));
  EXPECT_EQ(server.countRequests("/missing.json"), 3);
  EXPECT_FALSE(HttpDownloadFile(host, server.port(), "_suitesrv/notfound-page",
                                "data/contract.json", 2));
  const suitetest::RefusingLoopbackPort refusing;
  EXPECT_FALSE(HttpDownloadFile_AllIp("http://127.0.0.1:" + std::to_string(refusing.port()) + "/a",
                                      "data/contract.json"));
  EXPECT_EQ(install.read("data/contract.json"), "previous");
  EXPECT_EQ(CountLines(Log(), "<HttpDownloadFile>:下载文件失败 次数="), 6);
  EXPECT_EQ(CountLines(Log(), "<HttpDownloadFile_AllIp>:下载文件失败 次数=2"), 1);
  for (const auto& e : fs::directory_iterator(install / "data"))
    EXPECT_EQ(e.path().filename(), "contract.json") << "no temporary file is left";

  // A genuine data file may hold the words and still arrives.
  WriteFile(server.dataDir() + "/www/c.txt", "error text: 404 Not Found\n");
  EXPECT_TRUE(HttpDownloadFile(host, server.port("static"), "c.txt", "data/contract.json", 2));
  EXPECT_EQ(install.read("data/contract.json"), "error text: 404 Not Found\n");
  EXPECT_EQ(server.countRequests("/c.txt"), 1);

  // A folder that does not exist: no transfer at all.
  EXPECT_FALSE(Http_DownloadToFile(install / "nowhere/x.txt", server.url("static") + "/c.txt", 2));
  EXPECT_EQ(server.countRequests("/c.txt"), 1);
}

// The library's set-up started on a thread of its own while requests go on
// others: each request waits for it, and every one is answered.
TEST_F(HttpTest, SetUpAheadBesideRequestsOnOtherThreads) {
  suitetest::SuiteServer server;
  std::vector<std::string> replies(4);
  {
    std::vector<std::jthread> threads;
    threads.emplace_back(Http_SetUpAhead);
    for (std::string& reply : replies)
      threads.emplace_back([&server, &reply] { Http_GetUrl(server.url() + "/_suitesrv/slow?ms=1", reply); });
    threads.emplace_back(Http_SetUpAhead);
  }
  EXPECT_EQ(replies, std::vector<std::string>(4, "slow"));
}

TEST_F(HttpTest, SlowSuccessWritesOnlyTheSlowLine) {
  suitetest::SuiteServer server;
  std::string reply;
  ASSERT_TRUE(Http_GetUrl(server.url() + "/_suitesrv/slow?ms=1200", reply));
  EXPECT_EQ(reply, "slow");
  EXPECT_EQ(CountLines(Log(), "下载内容慢"), 1);
  EXPECT_EQ(CountLines(Log(), "错误信息"), 0);
}

TEST_F(HttpTest, UploadBodyReachesTheServerByteForByteAndCanBeListedAndFetched) {
  suitetest::SuiteServer server;
  std::string content(1000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  install.write("system/temp/cfg.zip", content);
  std::string path;
  UpFile_GetUpdateFileUrl(path, "000", "u1", "credential", "000", "user");
  ASSERT_TRUE(Http_UploadFile({"127.0.0.1", path, install / "system/temp/cfg.zip", "cfg.zip"},
                              static_cast<std::uint16_t>(server.port())));

  std::ifstream in(server.captureDir() + "/1.body", std::ios::binary);
  const std::string captured((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(captured, *Http_BuildUploadBody("cfg.zip", content));
  std::ifstream hin(server.captureDir() + "/1.headers", std::ios::binary);
  const std::string headers((std::istreambuf_iterator<char>(hin)), {});
  EXPECT_NE(headers.find(" HTTP/1.0\r\n"), std::string::npos);
  EXPECT_NE(headers.find("Content-Type: multipart/form-data; boundary=" +
                         std::string(kUploadBoundary)),
            std::string::npos);
  EXPECT_NE(headers.find("Referer: http://127.0.0.1/cl/CLUpdateFile.ashx?appKey=md5|AAA|60371985|date"),
            std::string::npos);
  for (const auto& line : server.requestLines())
    EXPECT_EQ(line.find("credential"), std::string::npos) << line;

  std::string reply;
  UpFile_GetUpdateReturnUrl(path, "u1", "user");
  ASSERT_TRUE(Http_GetHostPath("http://127.0.0.1", server.port(), path.substr(1), reply));
  EXPECT_EQ(reply.substr(0, 2), "ok");
  std::string list;
  UpFile_GetUpdateFileListUrl(path, "u1", "user");
  ASSERT_TRUE(Http_GetHostPath("http://127.0.0.1", server.port(), path.substr(1), list));
  const auto at = list.find("\"clname\"");
  ASSERT_NE(at, std::string::npos) << list;
  const auto q1 = list.find('"', list.find(':', at) + 1);
  const std::string clname = list.substr(q1 + 1, list.find('"', q1 + 1) - q1 - 1);
  EXPECT_NE(clname.find("_cfg.zip"), std::string::npos);
  UpFile_GetDownFileUrl(path, clname, "u1", "user");
  ASSERT_TRUE(HttpDownloadFile("http://127.0.0.1", server.port(), path.substr(1), "restored.zip", 6));
  EXPECT_EQ(install.read("restored.zip"), content);
}

// An upload counts only when the server answers with a success status: a
// redirect or an error page reading "ok" is a failure.
TEST_F(HttpTest, AnUploadIsTakenOnlyOnASuccessStatus) {
  suitetest::SuiteServer server;
  install.write("a.zip", "abc");
  const struct {
    int code;
    bool taken;
  } cases[] = {{200, true}, {204, true}, {299, true}, {301, false}, {302, false}, {399, false}, {404, false}};
  for (const auto& c : cases)
    EXPECT_EQ(Http_UploadFile({"127.0.0.1", "/_suitesrv/status?code=" + std::to_string(c.code), install / "a.zip",
                               "a.zip"},
                              static_cast<std::uint16_t>(server.port())),
              c.taken)
        << c.code;
}

TEST_F(HttpTest, UploadOfMissingOrEmptyFileSendsNothing) {
  suitetest::SuiteServer server;
  install.write("empty.zip", "");
  for (const std::string& file : {install / "none.zip", install / "empty.zip"})
    EXPECT_FALSE(Http_UploadFile({"127.0.0.1", "/UpFile/UpdateFile.ashx?appKey=0|u|p|0|user", file,
                                  "x.zip"},
                                 static_cast<std::uint16_t>(server.port())));
  EXPECT_EQ(server.requestLines().size(), 0u);
}

// Inside a run that keeps a memory of refusals, a server that refused is
// asked once: the retries and the next request fail at once without a
// connection (no log line of theirs); a server that answered is still asked;
// outside the run every request tries again.
TEST_F(HttpTest, ARefusedServerIsTriedOncePerRun) {
  const suitetest::RefusingLoopbackPort refusing;
  suitetest::SuiteServer server;
  WriteFile(server.dataDir() + "/www/data/a.txt", "answer");
  const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/x";
  {
    HttpRefusedServers memory;
    HttpRefusalScope run(memory);
    std::string reply;
    EXPECT_FALSE(Http_GetWithRetry(refusedUrl, reply, 2));
    EXPECT_FALSE(Http_GetUrl("127.0.0.1:" + std::to_string(refusing.port()) + "/y", reply));
    EXPECT_EQ(CountLines(Log(), "<CHttpClient::GetLocal>:下载内容错误信息"), 1);
    std::string reason;
    EXPECT_TRUE(memory.Refused("127.0.0.1:" + std::to_string(refusing.port()), &reason));
    EXPECT_EQ(reason, std::strerror(ECONNREFUSED));
    ASSERT_TRUE(Http_GetUrl(server.url("static") + "/data/a.txt", reply));
    EXPECT_EQ(reply, "answer");
    EXPECT_FALSE(memory.Refused(Http_ServerOf(server.url("static"))));
  }
  std::string reply;
  EXPECT_FALSE(Http_GetWithRetry(refusedUrl, reply, 2));
  EXPECT_EQ(CountLines(Log(), "<CHttpClient::GetLocal>:下载内容错误信息"), 4) << "three more outside the run";
}

// Inside a run, a server that answered but failed the request is noted with
// what went wrong and still asked; one that took the connection and never
// answered is given up after one time-out: the retries and later requests to
// it fail at once, without a transfer (no log line of theirs).
TEST_F(HttpTest, AServerThatFailsARunIsNamedAndAStalledOneIsGivenUp) {
  const struct {
    std::string answer;
    std::string problem;
  } cases[] = {
      {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\n\r\nerror", "answered HTTP 500 (/market/x)"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{\"ret\":0", "cut its answer short (/market/x)"},
      {"", "closed the connection without an answer (/market/x)"},
  };
  for (const auto& c : cases) {
    suitetest::CannedHttpServer server(c.answer);
    HttpRefusedServers memory;
    HttpRefusalScope run(memory);
    std::string reply;
    EXPECT_FALSE(Http_GetWithRetry(server.address() + "/market/x?code=a", reply, 5)) << c.problem;
    std::string problem;
    EXPECT_TRUE(memory.Problem(server.address(), &problem)) << c.problem;
    EXPECT_EQ(problem, c.problem);
    EXPECT_FALSE(memory.Refused(server.address()));
    EXPECT_EQ(server.requests(), 3) << c.problem << ": still asked";
    // An answer the caller could not use is noted by the caller.
    Http_NoteBadAnswer("http://" + server.address() + "/p?k=v", "gave an answer that is not JSON");
    EXPECT_EQ(memory.Noted().at(server.address()), c.problem) << "the first problem stays";
  }
  {
    suitetest::CannedHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc");
    HttpRefusedServers memory;
    HttpRefusalScope run(memory);
    std::string reply;
    EXPECT_TRUE(Http_GetUrl(server.address() + "/p", reply));
    EXPECT_FALSE(memory.Problem(server.address()));
    Http_NoteBadAnswer(server.address() + "/p?k=v", "gave an answer that is not JSON");
    std::string problem;
    EXPECT_TRUE(memory.Problem(server.address(), &problem));
    EXPECT_EQ(problem, "gave an answer that is not JSON (/p)");
  }
  const suitetest::StallingLoopbackPort stalled;
  const std::string address = "127.0.0.1:" + std::to_string(stalled.port());
  HttpRefusedServers memory;
  HttpRefusalScope run(memory);
  const int before = CountLines(Log(), "<CHttpClient::GetLocal>:下载内容错误信息");
  std::string reply;
  EXPECT_FALSE(Http_GetWithRetry(address + "/market/x", reply, 1));
  EXPECT_FALSE(Http_GetUrl(address + "/market/y", reply));
  EXPECT_EQ(CountLines(Log(), "<CHttpClient::GetLocal>:下载内容错误信息") - before, 1) << "one attempt waited";
  std::string reason;
  EXPECT_TRUE(memory.Refused(address, &reason));
  EXPECT_EQ(reason, "no answer within 1 s");
}

// The run's stop ends a request that waits on a server that never answers,
// and every later request of the run at once; the server is not noted.
TEST_F(HttpTest, TheRunsStopEndsARequestThatWaits) {
  const suitetest::StallingLoopbackPort stalled;
  const std::string address = "127.0.0.1:" + std::to_string(stalled.port());
  HttpRefusedServers memory;
  HttpRefusalScope run(memory);
  std::thread stopper([&memory] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    memory.StopRequests();
  });
  std::string reply;
  CHttpClient client;
  EXPECT_EQ(client.GetLocal(address + "/x", reply, 60), CURLE_ABORTED_BY_CALLBACK);
  stopper.join();
  suitetest::CannedHttpServer answering("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc");
  EXPECT_FALSE(Http_GetUrl(answering.address() + "/p", reply));
  EXPECT_EQ(answering.requests(), 0);
  EXPECT_TRUE(memory.Noted().empty());
}

}  // namespace

// An answer of `bytes` bytes: announced with its length, or ended only by the
// connection's close.
std::string Answer(std::size_t bytes, bool announced, const std::string& extraHeaders = "") {
  std::string head = "HTTP/1.1 200 OK\r\n" + extraHeaders;
  if (announced) head += "Content-Length: " + std::to_string(bytes) + "\r\n";
  head += "Connection: close\r\n\r\n";
  return head + std::string(bytes, 'x');
}

// Every way of reading an answer stops at its caller's bound: 64 MiB,
// announced or not, fail as too large after one request, with "应答过大" and
// the address without its query in the log, and give the caller nothing; an
// answer of the bound's size exactly is whole.
TEST_F(HttpTest, AnAnswerPastItsCallersBoundStopsThereAndIsNotAskedAgain) {
  constexpr std::size_t kHuge = std::size_t{64} << 20;
  const std::uint64_t bound = kHttpShortAnswerBytes;
  for (const bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "length announced" : "ended by the close");
    suitetest::CannedHttpServer server(Answer(kHuge, announced));
    const std::string url = "http://" + server.address() + "/GetUpdateTimeList.ashx?appKey=u|secret";
    const int logged = CountLines(Log(), "应答过大");

    std::string reply = "kept:";
    EXPECT_EQ(CHttpClient().GetLocal(url, reply, 10, bound), CURLE_FILESIZE_EXCEEDED);
    EXPECT_EQ(reply.size(), 5u) << "nothing of the answer";
    EXPECT_FALSE(Http_GetWithRetry(url, reply, 10, bound));
    EXPECT_FALSE(Http_GetUrl(url, reply, bound));
    std::string posted;
    EXPECT_EQ(CHttpClient().Post(url, "a=1", posted, bound), CURLE_FILESIZE_EXCEEDED);
    EXPECT_EQ(posted.size(), 0u);
    install.write("config/list.json", "previous");
    EXPECT_FALSE(HttpDownloadFile_AllIp(url, "config/list.json", bound));
    EXPECT_EQ(install.read("config/list.json"), "previous");
    for (const auto& e : fs::directory_iterator(install / "config"))
      EXPECT_EQ(e.path().filename(), "list.json") << "no temporary file is left";
    EXPECT_EQ(server.requests(), 5) << "one request each, none asked again";

    const std::string log = Log();
    EXPECT_EQ(CountLines(log, "应答过大") - logged, 5);
    EXPECT_NE(log.find("应答过大 上限=1048576字节 网址=http://" + server.address() + "/GetUpdateTimeList.ashx"),
              std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos);
  }
  // The bound itself is whole; one byte more is not.
  for (const std::size_t size : {std::size_t{4096}, std::size_t{4097}}) {
    suitetest::CannedHttpServer server(Answer(size, false));
    std::string reply;
    EXPECT_EQ(Http_GetWithRetry(server.address() + "/p", reply, 10, 4096), size == 4096) << size;
    EXPECT_EQ(reply.size(), size == 4096 ? size : 0u);
  }
}

// An answer that inflates past the bound is not inflated: what came, within
// the bound, is what the caller gets.
TEST_F(HttpTest, ADeflatedAnswerInflatesOnlyWithinTheBound) {
  const std::string plain(std::size_t{8} << 20, 'z');
  uLongf packedSize = compressBound(static_cast<uLong>(plain.size()));
  std::string packed(packedSize, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                     reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size())),
            Z_OK);
  packed.resize(packedSize);
  ASSERT_LT(packed.size(), kHttpShortAnswerBytes);
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: " +
                           std::to_string(packed.size()) + "\r\nConnection: close\r\n\r\n";
  suitetest::CannedHttpServer server(head + packed);
  std::string reply;
  ASSERT_TRUE(Http_GetUrl(server.address() + "/p", reply, kHttpShortAnswerBytes));
  EXPECT_TRUE(reply == packed) << reply.size();
  reply.clear();
  ASSERT_TRUE(Http_GetUrl(server.address() + "/p", reply, plain.size()));
  EXPECT_TRUE(reply == plain) << reply.size();
}

TEST(HttpServerOf, TheHostAndPortAnAddressConnectsTo) {
  const struct {
    const char* url;
    const char* server;
  } cases[] = {
      {"http://127.0.0.1:9010/market/x?code=a", "127.0.0.1:9010"},
      {"127.0.0.1:9010/market/x", "127.0.0.1:9010"},
      {"HTTP://Data.Example:81", "data.example:81"},
      {"http://data.example/p", "data.example:80"},
      {"https://data.example/p:1", "data.example:443"},
      {"http://user:pw@host:82/p", "host:82"},
      {"http://[::1]:83/p", "[::1]:83"},
      {"http://[::1]/p", "[::1]:80"},
      {"http:///p", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Http_ServerOf(c.url), c.server) << c.url;
}

TEST(HttpPause, NoPauseWhenNothingAnswersElse50Ms) {
  const struct {
    int code;
    long ms;
  } cases[] = {
      {CURLE_COULDNT_CONNECT, 0},      {CURLE_COULDNT_RESOLVE_HOST, 0}, {CURLE_COULDNT_RESOLVE_PROXY, 0},
      {CURLE_OPERATION_TIMEDOUT, 50},  {CURLE_HTTP_RETURNED_ERROR, 50}, {CURLE_RECV_ERROR, 50},
      {CURLE_GOT_NOTHING, 50},
  };
  for (const auto& c : cases) EXPECT_EQ(Http_PauseAfterFailure(c.code).count(), c.ms) << c.code;
  // A port that refuses connections gives the code without a pause.
  const suitetest::RefusingLoopbackPort refusing;
  std::string answer;
  EXPECT_EQ(CHttpClient().GetLocal("127.0.0.1:" + std::to_string(refusing.port()) + "/x", answer, 2),
            CURLE_COULDNT_CONNECT);
}
