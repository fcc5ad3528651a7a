// What the web servers' stand-in hands out per user: contract limits (and,
// below, branding, auth codes and product configuration).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "foundation/install.h"
#include "gateways/tradebase.h"
#include "marketdata/configrefresh.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/branding.h"
#include "trading/product_config.h"
#include "trading/trade_window.h"
#include "trading/web_limits.h"

namespace fs = std::filesystem;

namespace {

void WriteData(const suitetest::SuiteServer& server, const std::string& relative, const std::string& text) {
  const fs::path path = fs::path(server.dataDir()) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

int CountLines(const suitetest::SuiteServer& server, const std::string& needle) {
  int n = 0;
  for (const std::string& line : server.requestLines()) n += line.find(needle) != std::string::npos;
  return n;
}

// The installation and the static-file server of the branding tests.
struct BrandingServer : ::testing::Test {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  void SetUp() override {
    Data_SetStaticFileServer("127.0.0.1", server.port("static"));
    Trade_ResetSysData();
  }
  void TearDown() override {
    Trade_ResetSysData();
    Trade_SetBranding(TradeBranding());
    Data_SetStaticFileServer("", 1316);
  }
  void Static(const std::string& relative, const std::string& text) { WriteData(server, "www/staticfile/" + relative, text); }
};

// A gateway that shows the codes it read.
struct CodeReader : TradeBaseClass {
  void Init(const TradeLoginInfo&) override {}
  bool StartFromConfig() override { return false; }
  void Stop() override {}
  void ClearData() override {}
  int SendCommand(const TradeCommand&) override { return 0; }
  void SetCallBack(TradeMsgCallBack) override {}
  bool IsLogin() const override { return false; }
  void Relogin() override {}
  std::string Codes() const { return m_strProductInfo + "," + m_strAuthCode + "," + m_strAppId; }
};

// The default scrambler key is five 0xFF bytes: every byte inverted.
std::string Inverted(std::string text) {
  for (char& c : text) c = static_cast<char>(~static_cast<unsigned char>(c));
  return text;
}

// A server of one connection that announces more bytes than it sends, then
// hangs up: a download cut off half way.
class CutOffServer {
 public:
  explicit CutOffServer(std::string body) : m_body(std::move(body)) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(m_fd, 4) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("no listening socket");
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] {
      for (;;) {
        const int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0) return;  // the listening socket was shut down
        char request[4096];
        [[maybe_unused]] const auto got = ::recv(c, request, sizeof request, 0);
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                  std::to_string(m_body.size() * 2) + "\r\nConnection: close\r\n\r\n" + m_body;
        [[maybe_unused]] const auto sent = ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(c);
      }
    });
  }
  ~CutOffServer() {
    ::shutdown(m_fd, SHUT_RDWR);
    m_thread.join();
    ::close(m_fd);
  }
  int port() const { return m_port; }

 private:
  std::string m_body;
  int m_fd = -1;
  int m_port = 0;
  std::thread m_thread;
};

}  // namespace

TEST_F(BrandingServer, WithoutALocalFileNothingIsDownloaded) {
  Static("update/custom/Quarrix.json", R"({"strJianCheng":"Quarrix","strSoftName":"别的"})");
  EXPECT_EQ(Trade_GetSysDataJianCheng(), "Quarrix量化");
  EXPECT_EQ(CountLines(server, "/update/custom/"), 0);
}

TEST_F(BrandingServer, TheBrandsFileLaysItsKeysOverTheLocalOnes) {
  install.write("config/sysdata.json",
                R"({"strJianCheng":"启明","strSoftName":"本地名","strLinkTel":"010-1","bShowQuarrixPic":false})");
  // The server's file lacks "strJianCheng": nothing is published, every call asks again.
  Static("update/custom/启明.json", R"({"strSoftName":"启明量化"})");
  EXPECT_EQ(Trade_GetSysDataJianCheng(), "");
  EXPECT_EQ(Trade_GetSysData().strLinkTel, "");
  EXPECT_EQ(Trade_GetBranding().strSoftName, TradeBranding().strSoftName);
  EXPECT_EQ(server.countRequests("/staticfile/update/custom/启明.json", "static"), 2);

  Static("update/custom/启明.json", R"({"strJianCheng":"启明","strSoftName":"启明量化"})");
  EXPECT_EQ(Trade_GetSysDataJianCheng(), "启明量化");
  const SysDataRecord r = Trade_GetSysData();
  EXPECT_EQ(r.strJianCheng, "启明");
  EXPECT_EQ(r.strLinkTel, "010-1");
  EXPECT_FALSE(r.bShowQuarrixPic);
  EXPECT_TRUE(r.bShowRegisterButton);
  EXPECT_EQ(r.strCompanyName, "");
  EXPECT_EQ(Trade_GetBranding().strSoftName, "启明量化");
  EXPECT_FALSE(Trade_GetBranding().bShowQuarrixPic);
  // Published: no more downloads.
  EXPECT_EQ(server.countRequests("/staticfile/update/custom/启明.json", "static"), 3);
  EXPECT_EQ(Trade_GetSysDataJianCheng(), "启明量化");
  EXPECT_EQ(server.countRequests("/staticfile/update/custom/启明.json", "static"), 3);
}

TEST_F(BrandingServer, AuthCodesAreStoredScrambledAndAFailedDownloadKeepsThem) {
  const std::string codes = "SimNow,client_test,AUTH0001,app_test\r\n和合期货2,hh_prod,AUTH0002,hh_app\r\n";
  Static("update/authcode.txt", codes);
  ASSERT_TRUE(Trade_DownloadAuthCode());
  EXPECT_EQ(install.read("config/testcode.bin"), Inverted(codes));
  struct stat st {};
  ASSERT_EQ(::stat((install / "config/testcode.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  CodeReader gateway;
  gateway.LoadAuthCode("和合期货");
  EXPECT_EQ(gateway.Codes(), "hh_prod,AUTH0002,hh_app");

  // Empty, missing or refused: the good file stays.
  Static("update/authcode.txt", "");
  EXPECT_FALSE(Trade_DownloadAuthCode());
  EXPECT_EQ(install.read("config/testcode.bin"), Inverted(codes));
  fs::remove(server.dataDir() + "/www/staticfile/update/authcode.txt");
  EXPECT_FALSE(Trade_DownloadAuthCode());
  const suitetest::RefusingLoopbackPort noStaticServer;
  Data_SetStaticFileServer("127.0.0.1", noStaticServer.port());
  EXPECT_FALSE(Trade_DownloadAuthCode());
  EXPECT_EQ(install.read("config/testcode.bin"), Inverted(codes));
  // Half a list: the whole old one stays.
  {
    CutOffServer cutOff("Other,x,AUTH9");
    Data_SetStaticFileServer("127.0.0.1", cutOff.port());
    EXPECT_FALSE(Trade_DownloadAuthCode());
  }
  EXPECT_EQ(install.read("config/testcode.bin"), Inverted(codes));
  EXPECT_FALSE(install.exists("config/testcode.bin.tmp-write"));
}

TEST_F(BrandingServer, TheAuthCodePathIsASetting) {
  install.write("config/sysset.json", R"({"AuthCodePath":"webjson/update/authcode.txt"})");
  Static("update/authcode.txt", "A,a,1,x\r\n");
  Static("webjson/update/authcode.txt", "B,b,2,y\r\n");
  ASSERT_TRUE(Trade_DownloadAuthCode());
  EXPECT_EQ(install.read("config/testcode.bin"), Inverted("B,b,2,y\r\n"));
}

namespace {

struct ProductConfigServer : ::testing::Test {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  void SetUp() override {
    install.write("config/sysset.json",
                  R"({"ProductConfigServer":"127.0.0.1:)" + std::to_string(server.port("productconfig")) + R"("})");
    Trade_ResetProductConfigs();
  }
  void TearDown() override { Trade_ResetProductConfigs(); }
};

}  // namespace

TEST_F(ProductConfigServer, AUsersValuesComeFromTheServerAtEveryLoad) {
  WriteData(server, "md/productconfig/u1/自定义期货地址.json", R"({"data":"第一行","n":2})");
  Trade_SetProductConfigUser("u1", "Quarrix量化版");
  JsonAnyMap out;
  Trade_LoadProductConfig(out, false, "自定义期货地址");
  EXPECT_EQ(out["data"].text, "第一行");
  EXPECT_EQ(out["n"].integer, 2);
  EXPECT_EQ(CountLines(server, "/get_user_product_config/uid=u1&config_name=自定义期货地址&product_name=Quarrix量化版"), 1);

  WriteData(server, "md/productconfig/u1/自定义期货地址.json", R"({"data":"第二行"})");
  const auto first = Trade_GetProductConfig("自定义期货地址");
  Trade_LoadProductConfig(out, true, "自定义期货地址");
  EXPECT_EQ(Trade_GetProductConfig("自定义期货地址"), first);
  EXPECT_EQ(out["data"].text, "第二行");
  EXPECT_EQ(CountLines(server, "product_name=Quarrix软件"), 1);
  EXPECT_EQ(first->ProductName(), "Quarrix量化版");
  // The server's values are not written to the user's file.
  EXPECT_FALSE(install.exists("user/u1/自定义期货地址.json"));
}

TEST_F(ProductConfigServer, AnEmptyOrMissingAnswerLeavesTheCallersMap) {
  Trade_SetProductConfigUser("u2", "p");
  JsonAnyMap out;
  out["mine"].text = "x";
  Trade_LoadProductConfig(out, false, "cfg");  // the server answers {}
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out["mine"].text, "x");
  WriteData(server, "md/productconfig/u2/cfg.json", "not json");
  Trade_LoadProductConfig(out, false, "cfg");
  EXPECT_EQ(out.size(), 1u);
  // A user id with a separator is asked for, encoded, and stays off the disk.
  Trade_SetProductConfigUser("../u2", "p");
  Trade_LoadProductConfig(out, false, "cfg");
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(CountLines(server, "uid=../u2&"), 1);
  EXPECT_FALSE(install.exists("u2"));
}

TEST(WebLimitsServer, TheUsersLimitsAndTheLastGoodOnes) {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
  Trade_ResetWebLimits();

  WriteData(server, "md/user/u7/ContractLimit.json", R"({"bInclude":1,"strInstrumentData":"rb2410|ag2412"})");
  EXPECT_TRUE(CWebNormalDataClass::IsCodeLimited("u7", "ag2412"));
  EXPECT_FALSE(CWebNormalDataClass::IsCodeLimited("u7", "IF2409"));
  EXPECT_EQ(server.countRequests("/API/readnormaldata.ashx", "web"), 2);
  // A user the server has no limits for trades everything.
  EXPECT_TRUE(CWebNormalDataClass::IsCodeLimited("u8", "IF2409"));

  WriteData(server, "md/user/u7/ContractLimit.json", R"({"bInclude":0,"strInstrumentData":"rb2410|ag2412"})");
  EXPECT_FALSE(CWebNormalDataClass::IsCodeLimited("u7", "rb2410"));
  EXPECT_TRUE(CWebNormalDataClass::IsCodeLimited("u7", "IF2409"));

  // A broken answer: the exclude list still holds.
  WriteData(server, "md/user/u7/ContractLimit.json", "<html>error</html>");
  EXPECT_FALSE(CWebNormalDataClass::IsCodeLimited("u7", "rb2410"));

  // No server at all: the last good answer decides, others are allowed.
  const suitetest::RefusingLoopbackPort noWebServer;
  File_SetBusinessServer("127.0.0.1", std::to_string(noWebServer.port()));
  EXPECT_FALSE(CWebNormalDataClass::IsCodeLimited("u7", "rb2410"));
  EXPECT_TRUE(CWebNormalDataClass::IsCodeLimited("u9", "rb2410"));
  Trade_ResetWebLimits();
}
