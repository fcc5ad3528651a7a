// suitesrv against hostile clients and planted files: links and FIFOs in the
// data folder, slow clients, Range requests, concurrent uploads of one name,
// failing routes and credentials in queries.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A raw TCP connection to a loopback port.
class RawClient {
 public:
  explicit RawClient(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~RawClient() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool ok() const { return m_fd >= 0; }
  bool Send(const std::string& text) { return ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size()); }
  // What arrives until the server closes the connection (or 30 s pass).
  std::string ReadToEnd() {
    std::string out;
    char buf[4096];
    for (;;) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 30000) <= 0) break;
      const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }

 private:
  int m_fd = -1;
};

TEST(SuitesrvHostile, LinksAndFifosInTheDataFolderAreNotServed) {
  suitetest::SuiteServer server;
  suitetest::TempDir outside;
  Write(outside.path() + "/secret.txt", "SECRET");
  const std::string www = server.dataDir() + "/www";
  Write(www + "/plain.txt", "plain");
  fs::create_symlink(outside.path() + "/secret.txt", www + "/link.txt");
  fs::create_directory_symlink(outside.path(), www + "/linked");
  Write(www + "/hisdata/f/rb2505-f.dat", "");
  ASSERT_EQ(::mkfifo((www + "/pipe.txt").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((www + "/hisdata/f/cu2505-f.dat").c_str(), 0600), 0);
  httplib::Client client("127.0.0.1", server.port("static"));
  const auto plain = client.Get("/plain.txt");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->body, "plain");
  for (const char* target : {"/link.txt", "/linked/secret.txt", "/pipe.txt", "/hisdata/f/cu2505-f.dat"}) {
    const auto res = client.Get(target);
    ASSERT_TRUE(res) << target;
    EXPECT_EQ(res->status, 404) << target;
    EXPECT_EQ(res->body.find("SECRET"), std::string::npos);
  }
  // The routes that read the data folder keep to the same rule.
  fs::create_directories(server.dataDir() + "/md");
  fs::create_symlink(outside.path() + "/secret.txt", server.dataDir() + "/md/ipinfo.txt");
  httplib::Client web("127.0.0.1", server.port("web"));
  const auto ip = web.Get("/api/GetIPInfo.ashx");
  ASSERT_TRUE(ip);
  EXPECT_EQ(ip->body.find("SECRET"), std::string::npos);
  // A FIFO where a bar file should be hung the worker that opened it.
  httplib::Client history("127.0.0.1", server.port("history"));
  const auto bars = history.Get("/market/get_history_data?code=cu2505&dlt=f&endtime=2000000000&num=5");
  ASSERT_TRUE(bars);
  EXPECT_EQ(bars->status, 200);
}

// Slow clients hold a worker each for at most the read time-out, and there
// are enough workers that fifty of them leave the port to everyone else.
TEST(SuitesrvHostile, SlowClientsLeaveThePortToOthers) {
  suitetest::SuiteServer::Options options;
  options.extraArgs = {"--read-timeout", "120"};  // the slow clients stay slow for the whole test
  suitetest::SuiteServer server(options);
  Write(server.dataDir() + "/www/a.txt", "a");
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 50; ++i) {
    slow.push_back(std::make_unique<RawClient>(server.port("static")));
    ASSERT_TRUE(slow.back()->ok());
    ASSERT_TRUE(slow.back()->Send("GET /a.txt HTTP/1.1\r\nHost: x\r\n"));  // the head never ends
  }
  httplib::Client client("127.0.0.1", server.port("static"));
  const auto res = client.Get("/a.txt");
  ASSERT_TRUE(res) << "the port serves others while fifty clients dawdle";
  EXPECT_EQ(res->body, "a");
  // The slow ones were waited for, not dropped: they finish and are answered.
  for (auto& c : slow) {
    ASSERT_TRUE(c->Send("Connection: close\r\n\r\n"));
    EXPECT_NE(c->ReadToEnd().find("HTTP/1.1 200"), std::string::npos);
  }
}

TEST(SuitesrvHostile, ASilentClientIsDroppedAfterTheReadTimeout) {
  suitetest::SuiteServer::Options options;
  options.extraArgs = {"--read-timeout", "1"};
  suitetest::SuiteServer server(options);
  RawClient silent(server.port("web"));
  ASSERT_TRUE(silent.ok());
  EXPECT_EQ(silent.ReadToEnd(), "") << "closed without a reply";
}

// A Range of many overlapping parts would multiply the reply: parts are not served.
TEST(SuitesrvHostile, RangeRequestsGetTheWholeFileOnce) {
  suitetest::SuiteServer server;
  Write(server.dataDir() + "/www/f.bin", std::string(4900, 'z'));
  std::string ranges = "bytes=0-";
  for (int i = 0; i < 800; ++i) ranges += ",0-";
  httplib::Client client("127.0.0.1", server.port("static"));
  const auto res = client.Get("/f.bin", {{"Range", ranges}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body.size(), 4900u);
  const auto part = client.Get("/f.bin", {{"Range", "bytes=0-9"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 200);
  EXPECT_EQ(part->body.size(), 4900u);
}

std::string UploadBody(const std::string& data) {
  return "--XyZ\r\nContent-Disposition: form-data; name=\"fileupload\"; filename=\"same.zip\"\r\n"
         "Content-Type: application/octet-stream\r\n\r\n" +
         data + "\r\n--XyZ--\r\n";
}

// Uploads of one name at the same moment are all kept: each acknowledged
// upload is a stored file of its own, byte for byte.
TEST(SuitesrvHostile, UploadsOfOneNameAtOnceAreAllKept) {
  suitetest::SuiteServer server;
  const int kThreads = 8, kEach = 4;
  std::vector<std::thread> threads;
  std::vector<int> acknowledged(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      httplib::Client client("127.0.0.1", server.port("web"));
      for (int k = 0; k < kEach; ++k) {
        const std::string data = "upload " + std::to_string(t) + "." + std::to_string(k) + std::string(70000, '#');
        const auto res = client.Post("/UpFile/UpdateFile.ashx?appKey=000|u1|c|000|user", UploadBody(data),
                                     "multipart/form-data; boundary=XyZ");
        if (res && res->status == 200 && res->body == "ok") ++acknowledged[static_cast<size_t>(t)];
      }
    });
  }
  for (auto& th : threads) th.join();
  std::multiset<std::string> stored;
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(server.dataDir() + "/upfile/user/u1")) {
    names.insert(e.path().filename().string());
    std::ifstream in(e.path(), std::ios::binary);
    stored.insert(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  std::multiset<std::string> sent;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(acknowledged[static_cast<size_t>(t)], kEach);
    for (int k = 0; k < kEach; ++k)
      sent.insert("upload " + std::to_string(t) + "." + std::to_string(k) + std::string(70000, '#'));
  }
  EXPECT_EQ(stored, sent);
  EXPECT_EQ(names.size(), static_cast<size_t>(kThreads * kEach));
  for (const auto& n : names) EXPECT_NE(n.find("_same.zip"), std::string::npos) << n;
}

// A reply about a failure says nothing of the server's files.
TEST(SuitesrvHostile, FailuresNameNoPath) {
  suitetest::SuiteServer server;
  Write(server.dataDir() + "/upfile/user", "a file where the folder should be");
  httplib::Client client("127.0.0.1", server.port("web"));
  const auto res = client.Post("/UpFile/UpdateFile.ashx?appKey=000|u1|c|000|user", UploadBody("x"),
                               "multipart/form-data; boundary=XyZ");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(res->body, "server error");
}

// Credentials never reach the request log, whatever their key's spelling and
// whatever the path (an upload path in other case or with doubled slashes
// still carries the upload's key). The appKey's third field is a credential
// only on the upload path: a login report's adapter address stays readable.
TEST(SuitesrvHostile, CredentialsAreMaskedOnEveryPath) {
  suitetest::SuiteServer server;
  httplib::Client client("127.0.0.1", server.port("web"));
  const std::string query =
      "user_password=S1&secret=S2&apikey=S3&key=S4&newpwd=S5&oldpwd=S6&Token=S7&PassWord=S8&code=rb2505";
  for (const char* path : {"/UpFile/UpdateFile.ashx", "/upfile/updatefile.ashx", "/UPFILE/UpdateFile.ashx",
                           "//UpFile//UpdateFile.ashx/"})
    ASSERT_TRUE(client.Get(std::string(path) + "?appKey=000|u1|S0|000|user&" + query)) << path;
  ASSERT_TRUE(client.Get("/hy/RecGoods.ashx?" + query));
  ASSERT_TRUE(client.Get("/Login/reclogininfoB.ashx?appKey=u1|1|00-1A-2B-C3-D4-E5|lh|1|3.2.1|42&secret=S9"));
  std::string log;
  for (const auto& line : server.requestLines()) log += line + "\n";
  for (int i = 0; i <= 9; ++i) EXPECT_EQ(log.find("S" + std::to_string(i)), std::string::npos) << "S" << i << "\n" << log;
  EXPECT_NE(log.find("000|u1|***|000|user"), std::string::npos) << log;
  EXPECT_NE(log.find("rb2505"), std::string::npos) << "other values stay";
  EXPECT_NE(log.find("u1|1|00-1A-2B-C3-D4-E5|lh|1|3.2.1|42"), std::string::npos) << "no credential in a login report";
}

// A burst of clients finds room in the accept queue (the library's own is 5).
TEST(SuitesrvHostile, TheListenBacklogHoldsABurstOfClients) {
  suitetest::SuiteServer server;
  std::string out;
  if (!fs::exists("/usr/bin/ss") || plat::RunProgram("/usr/bin/ss", {"-ltnH", "sport = :" + std::to_string(server.port("web"))}, out) != 0)
    GTEST_SKIP() << "no ss";
  // State, Recv-Q, Send-Q (the backlog of a listening socket), ...
  std::istringstream fields(out);
  std::string state, recvQ, sendQ;
  fields >> state >> recvQ >> sendQ;
  EXPECT_EQ(state, "LISTEN") << out;
  EXPECT_GE(std::stoi(sendQ), 512) << out;
}

}  // namespace
