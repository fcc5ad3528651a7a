// The error upload against suitesrv's file service: the archive of the user's
// settings folder and the error folder arrives as part "fileupload" of kind
// "err"; a confirmed upload removes the staging folder and the crash dumps,
// an unconfirmed one leaves everything for the next attempt.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/install.h"
#include "foundation/zipdir.h"
#include "maintenance/error_upload.h"
#include "marketdata/contracts.h"
#include "shell/logic.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

// Members are built in this order and destroyed in reverse: base reads install.path(), so it has
// to stay below install, and the server goes away before the folder does.
struct UploadFixture {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  std::string base = install.path() + "/";

  // Points the upload code at this fixture's own server through the port it got, then lays out an
  // installation at version 1.0.6. Of the three dump-like files only A.DMP and b.rpt end in a dump
  // extension; x.dmp.txt merely has one in the middle.
  UploadFixture() {
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
    install.write("config/update.json", R"({"Ver":"1.0.6"})");
    install.write("system/user/u9/AutoTradeGlobalConfig.json", R"({"codes":["rb2505"]})");
    install.write("system/error/qrx_main.log", "started\n");
    for (const char* f : {"A.DMP", "b.rpt", "x.dmp.txt"}) install.write("system/error/" + std::string(f), "dump");
  }
  // The error_code overload turns a missing upload folder into an empty range, so "nothing was
  // uploaded" comes back as an empty list instead of an exception.
  std::vector<fs::path> Stored() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(server.dataDir() + "/upfile/err/u9", ec)) files.push_back(e.path());
    return files;
  }
};

TEST(ErrorUpload, AConfirmedUploadArrivesAndClearsTheDumps) {
  UploadFixture f;
  ASSERT_TRUE(UploadUserErrorInfo(ErrorUpload_DefaultServices("u9")));

  const auto stored = f.Stored();
  ASSERT_EQ(stored.size(), 1u);
  // A substring match, so the stored name may carry more text around the archive's own name.
  EXPECT_NE(stored[0].filename().string().find("user_err_info_u9.zip"), std::string::npos);
  suitetest::TempDir unpacked;
  ASSERT_EQ(File_UnzipToDir(stored[0].string(), unpacked.path()), UNZIP_OK);
  EXPECT_TRUE(fs::exists(unpacked.path() + "/u9/AutoTradeGlobalConfig.json"));
  EXPECT_TRUE(fs::exists(unpacked.path() + "/error/qrx_main.log"));
  // The dump is in the archive although it is gone from the disk below: packing has to come before
  // the clearing.
  EXPECT_TRUE(fs::exists(unpacked.path() + "/error/A.DMP"));

  // Sent as part "fileupload" of "/UpFile/UpdateFile.ashx", kind "err" (the
  // server's log masks the third field).
  bool part = false;
  // Every captured request is searched, whatever its path; an unreadable capture counts as empty
  // text.
  for (const auto& e : fs::directory_iterator(f.server.captureDir()))
    part = part || plat::ReadWholeFile(e.path().string()).value_or("").find("name=\"fileupload\"") != std::string::npos;
  EXPECT_TRUE(part);
  bool query = false;
  // Both texts must stand on the same log line, so the fields of one request cannot vouch for the
  // path of another.
  for (const std::string& line : f.server.requestLines())
    query = query || (line.find("UpdateFile.ashx") != std::string::npos &&
                      line.find("\"000|u9|***|000|err\"") != std::string::npos);
  EXPECT_TRUE(query);
  EXPECT_EQ(f.server.countRequests("/UpFile/UpdateReturn.ashx"), 1);

  EXPECT_FALSE(f.install.exists("ErrTemp/user_error_info"));
  // Only the staging folder is removed after a confirmed upload; the archive beside it stays in
  // ErrTemp.
  EXPECT_TRUE(f.install.exists("ErrTemp/user_err_info_u9.zip"));
  EXPECT_FALSE(f.install.exists("system/error/A.DMP"));
  EXPECT_FALSE(f.install.exists("system/error/b.rpt"));
  EXPECT_TRUE(f.install.exists("system/error/x.dmp.txt"));
  EXPECT_TRUE(f.install.exists("system/error/qrx_main.log"));
}

TEST(ErrorUpload, TheBusinessServersRequestReachesItAfterFiveMinutes) {
  UploadFixture f;
  fs::create_directories(f.server.dataDir() + "/md/user");
  ASSERT_TRUE(plat::WriteFileAtomic(f.server.dataDir() + "/md/user/userfag.txt", "1"));
  // The user id is static state shared by the whole process, which is why the test empties it
  // again at its end.
  CFuturesInstrumentInfo::SetUserId("u9", "", "", 0, "");
  std::int64_t now = 1000;
  LogicServices services = LogicServices::Defaults();
  // The clock reads now by reference, so adding to now moves the time without any waiting.
  services.clockMs = [&] { return now; };
  services.uploadErrorInfo = [] { return UploadUserErrorInfo(ErrorUpload_DefaultServices("u9")); };
  LogicClass logic;
  logic.SetServices(services);
  logic.WatchedPass();  // the clocks start
  // The elapsed time now equals kErrorReportCheckMs exactly and must not trigger yet; the single
  // millisecond added later passes the limit.
  now += kErrorReportCheckMs;  // not more than five minutes yet
  logic.WatchedPass();
  EXPECT_EQ(f.server.countRequests("/user/UserFag.ashx"), 0);
  EXPECT_TRUE(f.Stored().empty());
  now += 1;
  logic.WatchedPass();
  EXPECT_EQ(f.server.countRequests("/user/UserFag.ashx"), 1);
  EXPECT_EQ(f.Stored().size(), 1u);
  EXPECT_FALSE(f.install.exists("system/error/A.DMP"));
  CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
}

TEST(ErrorUpload, WithoutConfirmationEverythingStaysAndTheNextAttemptStartsAfresh) {
  UploadFixture f;
  ErrorUploadServices services = ErrorUpload_DefaultServices("u9");
  // Only the confirmation is replaced, so packing and sending still run as in the default
  // services.
  services.confirm = [](const std::string&) { return std::string("fail"); };
  EXPECT_FALSE(UploadUserErrorInfo(services));
  EXPECT_TRUE(f.install.exists("ErrTemp/user_error_info/u9/AutoTradeGlobalConfig.json"));
  EXPECT_TRUE(f.install.exists("ErrTemp/user_err_info_u9.zip"));
  EXPECT_TRUE(f.install.exists("system/error/A.DMP"));
  EXPECT_TRUE(f.install.exists("system/error/b.rpt"));

  // Something left in the staging folder is gone after the next attempt.
  f.install.write("ErrTemp/user_error_info/stale.txt", "old");
  ASSERT_TRUE(UploadUserErrorInfo(ErrorUpload_DefaultServices("u9")));
  EXPECT_FALSE(f.install.exists("ErrTemp/user_error_info"));
  suitetest::TempDir unpacked;
  // The archive that the second attempt left in ErrTemp is opened: it must be built anew, without
  // stale.txt.
  ASSERT_EQ(File_UnzipToDir(f.base + "ErrTemp/user_err_info_u9.zip", unpacked.path()), UNZIP_OK);
  EXPECT_FALSE(fs::exists(unpacked.path() + "/stale.txt"));
  EXPECT_TRUE(fs::exists(unpacked.path() + "/u9/AutoTradeGlobalConfig.json"));
}

TEST(ErrorUpload, AUserIdThatIsNoPlainNameTouchesNothing) {
  UploadFixture f;
  // An id with a path in it would lead the staging and archive names out of their folder, so it
  // must be refused before ErrTemp is made or a request is sent.
  ErrorUploadServices services = ErrorUpload_DefaultServices("../u9");
  EXPECT_FALSE(UploadUserErrorInfo(services));
  EXPECT_FALSE(f.install.exists("ErrTemp"));
  EXPECT_EQ(f.server.countRequests("/UpFile/UpdateFile.ashx"), 0);
}

}  // namespace
