// The error folder's upload after a crash, against suitesrv's file service.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "foundation/accounthis.h"
#include "foundation/crashreport.h"
#include "foundation/install.h"
#include "foundation/zipdir.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

// Every entry below a folder ('/' paths; folders end with '/').
std::set<std::string> Entries(const fs::path& root) {
  std::set<std::string> names;
  std::error_code ec;
  // With the error code, a folder that is missing or cannot be opened gives an empty set instead
  // of an exception, and an error on the way ends the walk with the names found so far.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = fs::relative(it->path(), root).generic_string();
    if (it->is_directory()) name += '/';
    names.insert(name);
  }
  return names;
}

// Gives each test its own server and an installation whose error folder holds a report, a crash
// log, ordinary logs, a database and two sub-folders. The tests change this setting and then
// compare the folder before and after the upload call.
class CrashReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set anew before each test, so a port that another test pointed the upload at does not carry
    // over.
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
    install.write("config/update.json", R"({"Ver":"5.0.1"})");
    AccountHisFile().AddAccount("u77");
    install.write("system/error/RIVEZAD_20250103093000.RPT", "Exception code: 0000000B\n");
    // u77 stands in the account history and in the hand-off line alike; the request and the
    // server's folder are expected to carry it.
    install.write("system/error/crash.txt", "2025-01-03 09:30:00 [Error_CrashHandler:283]\nu77;");
    install.write("system/error/formula.txt", "log\n");
    install.write("system/error/notify_hub.db", "queued messages");
    install.write("system/error/FormulaLog/MaCross.log", "formula log");
    // An ordinary sub-folder, to be deleted with its content, unlike FormulaLog.
    install.write("system/error/old/previous.txt", "x");
  }
  fs::path Stored() const { return fs::path(server.dataDir()) / "upfile/err/u77"; }
  int Uploads() const { return server.countRequests("/UpFile/UpdateFile.ashx", "web"); }

  suitetest::SuiteServer server;
  suitetest::TempInstallDir install;
};

TEST_F(CrashReportTest, AReportSendsTheWholeFolderAndAConfirmedUploadEmptiesIt) {
  // Taken before the call, because a confirmed upload deletes most of what it lists.
  const std::set<std::string> before = Entries(install / "system/error");
  EXPECT_TRUE(Error_UploadCrashReports());
  EXPECT_EQ(Uploads(), 1);

  // The request carries the account, the installed version and the kind.
  bool found = false;
  for (const auto& e : fs::directory_iterator(server.captureDir())) {
    if (e.path().extension() != ".headers") continue;
    std::ifstream in(e.path());
    std::string requestLine;
    std::getline(in, requestLine);
    // The version is the "Ver" of config/update.json with '_' added. The space at the end closes
    // the address, so a longer kind than "err" would not match.
    found = requestLine.rfind("POST /UpFile/UpdateFile.ashx?appKey=000|u77|5.0.1_|000|err ", 0) == 0;
  }
  EXPECT_TRUE(found);

  // The server holds one archive of the whole folder as it was.
  std::vector<fs::path> stored;
  for (const auto& e : fs::directory_iterator(Stored())) stored.push_back(e.path());
  ASSERT_EQ(stored.size(), 1u);
  // The server puts digits and '_' before the name sent; the copy in ErrTemp, checked below, has
  // the same form without them.
  EXPECT_TRUE(std::regex_match(stored[0].filename().string(),
                               std::regex(R"(\d+_Dump\d{14}\.zip)")))
      << stored[0];
  suitetest::TempDir unpacked;
  ASSERT_EQ(File_UnzipToDir(stored[0].string(), unpacked.path()), UNZIP_OK);
  // Folder names are compared too, and the formula logs and the database must be in the archive
  // although they also stay on disk.
  EXPECT_EQ(Entries(unpacked.path()), before);

  // Emptied, sparing the formula logs and the message centre's database; the
  // sent archive stays in ErrTemp/.
  EXPECT_EQ(Entries(install / "system/error"),
            (std::set<std::string>{"FormulaLog/", "FormulaLog/MaCross.log", "notify_hub.db"}));
  EXPECT_EQ(install.read("system/error/notify_hub.db"), "queued messages");
  std::set<std::string> kept = Entries(install / "ErrTemp");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(std::regex_match(*kept.begin(), std::regex(R"(Dump\d{14}\.zip)"))) << *kept.begin();
}

TEST_F(CrashReportTest, WithoutAReportNothingIsSentOrDeleted) {
  // The valid report gives way to three near misses: a lower-case extension, a report in a
  // sub-folder, and a folder with a report's name. None of them may start an upload.
  fs::remove(install / "system/error/RIVEZAD_20250103093000.RPT");
  install.write("system/error/RIVEZAD_20250103093000.rpt", "other case");
  install.write("system/error/old/RIVEZAD_20250102093000.RPT", "in a sub-folder");
  install.write("system/error/RIVEZAD_20250104093000.RPT/note.txt", "a folder named like a report");
  const std::set<std::string> before = Entries(install / "system/error");
  EXPECT_FALSE(Error_UploadCrashReports());
  EXPECT_EQ(Uploads(), 0);
  // Counts requests of any kind, so not even a confirmation may be asked for.
  EXPECT_EQ(server.requestLines().size(), 0u);
  EXPECT_EQ(Entries(install / "system/error"), before);
}

TEST_F(CrashReportTest, AnUnconfirmedUploadKeepsTheFolderForTheNextStart) {
  // Nothing answers on this port, so the upload itself fails before there is anything to confirm.
  const suitetest::RefusingLoopbackPort noWebServer;
  File_SetBusinessServer("127.0.0.1", std::to_string(noWebServer.port()));
  const std::set<std::string> before = Entries(install / "system/error");
  EXPECT_FALSE(Error_UploadCrashReports());
  EXPECT_EQ(Entries(install / "system/error"), before);
  EXPECT_TRUE(install.exists("system/error/RIVEZAD_20250103093000.RPT"));
}

// A file service on loopback that takes every upload and confirms with a set reply.
class ReplyingFileService {
 public:
  explicit ReplyingFileService(std::string reply) : m_reply(std::move(reply)) {
    // The upload is accepted whatever the set reply is, so only the confirmation decides the
    // outcome.
    m_server.Post("/UpFile/UpdateFile.ashx", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("1", "text/plain");
    });
    m_server.Get("/UpFile/UpdateReturn.ashx", [this](const httplib::Request&, httplib::Response& res) {
      ++m_confirmations;
      res.set_content(m_reply, "text/plain");
    });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    // Started last, when the handlers, the reply and the port are in place. Both the thread and
    // the confirmation handler use this object, so it has to outlive them.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // Bound and listening already: a connection before the accept loop runs waits in the backlog.
  }
  ~ReplyingFileService() {
    // stop() makes listen_after_bind return; joining first would wait for ever.
    m_server.stop();
    m_thread.join();
  }
  int port() const { return m_port; }
  int confirmations() const { return m_confirmations; }

 private:
  std::string m_reply;
  httplib::Server m_server;
  int m_port = 0;
  // Atomic because the handler counts on a server thread while the test reads from its own.
  std::atomic<int> m_confirmations{0};
  std::thread m_thread;
};

TEST_F(CrashReportTest, OnlyAReplyStartingWithOkEmptiesTheFolder) {
  // The match is on the first two characters, in lower case and with nothing before them: "ok,
  // stored" passes, while "OK", " ok" and the one-letter "o" do not.
  const struct {
    const char* reply;
    bool confirmed;
  } cases[] = {{"ok", true},  {"ok, stored", true}, {"OK", false}, {"fail", false},
               {"", false},   {" ok", false},       {"o", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("reply \"") + c.reply + "\"");
    // A new installation for each case, since a confirmed upload empties the folder; the account
    // is therefore added again as well.
    suitetest::TempInstallDir own;
    AccountHisFile().AddAccount("u77");
    own.write("system/error/RIVEZAD_20250103093000.RPT", "Exception code: 0000000B\n");
    own.write("system/error/crash.txt", "u77;\n");
    ReplyingFileService service(c.reply);
    File_SetBusinessServer("127.0.0.1", std::to_string(service.port()));
    const std::set<std::string> before = Entries(own / "system/error");
    EXPECT_EQ(Error_UploadCrashReports(), c.confirmed);
    // One question even when the reply is a refusal: the confirmation is not repeated.
    EXPECT_EQ(service.confirmations(), 1);
    if (c.confirmed) {
      // No FormulaLog was written in this installation, so the upload call made it; the report and
      // the crash log are gone.
      EXPECT_EQ(Entries(own / "system/error"), (std::set<std::string>{"FormulaLog/"}));
    } else {
      std::set<std::string> kept = before;
      kept.insert("FormulaLog/");  // made whatever the upload gave
      EXPECT_EQ(Entries(own / "system/error"), kept);
    }
  }
}

}  // namespace
