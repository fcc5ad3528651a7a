// The broker systems on the CTP interface that bring their own library: each
// loads the CTP-shaped library from its folder below the installation folder
// (as the build lays it out) and logs in to simfront through it.
#include <filesystem>
#include <memory>
#include <string>

#include "ctp_connection.h"
#include "gateways/ctp/ctp_vendor.h"
#include "platform/library.h"

namespace fs = std::filesystem;

namespace {

const char* const kRongHangLib = "TradeDll/RongHangDll/thosttraderapi_se.so";
const char* const kJinNiuLib = "TradeDll/JinNiuDll/thosttraderapi_se.so";

// An installation folder with the vendor folders the build laid out, a front
// whose accounts log in with broker 9999 and with "RohonReal", and a gateway.
template <class Gateway>
struct VendorConnection {
  explicit VendorConnection(bool withLibraries = true) : front(Front()) {
    if (withLibraries)
      for (const char* lib : {kRongHangLib, kJinNiuLib}) {
        fs::create_directories(fs::path(install / lib).parent_path());
        fs::copy_file(suitetest::BuiltSuiteDir() + "/" + lib, install / lib);
      }
    File_SetLogFilePath("system/error/formula.txt");
    gateway = std::make_unique<Gateway>();
    gateway->SetCallBack(messages.Receiver());
  }
  ~VendorConnection() {
    gateway.reset();
    File_SetLogFilePath("");
  }
  static suitetest::SimFront::Options Front() {
    suitetest::SimFront::Options o;
    o.files["accounts.json"] = R"({"accounts":[{"broker":"9999","user":"u1","password":"x"},
      {"broker":"RohonReal","user":"u1","password":"x"}]})";
    return o;
  }
  void Start(const std::string& frontAddress, const std::string& broker = "9999") {
    TradeLoginInfo login;
    login.strFrontAddress = frontAddress;
    login.strBrokerId = broker;
    login.strUserId = "u1";
    login.strPassword = "x";
    gateway->Init(login);
  }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(front.port()); }
  bool FlowFolderMade() const { return install.exists("system/temp") && !fs::is_empty(install / "system/temp"); }
  bool LogHas(const std::string& text) const {
    return install.read("system/error/formula.txt").find(text) != std::string::npos;
  }

  suitetest::TempInstallDir install;
  suitetest::SimFront front;
  Messages messages;
  std::unique_ptr<Gateway> gateway;
};

}  // namespace

TEST(CtpVendorLibs, BuildLaysOutTheLibraryInBothVendorFolders) {
  for (const char* lib : {kRongHangLib, kJinNiuLib})
    EXPECT_TRUE(fs::is_regular_file(suitetest::BuiltSuiteDir() + "/" + lib)) << lib;
}

TEST(CtpVendorLibs, RongHangTakesOnlyTcpFrontsAndLogsInThroughItsOwnLibrary) {
  VendorConnection<RongHangTrader> c;
  c.Start(c.HostPort());  // no "tcp:": nothing starts
  EXPECT_FALSE(c.FlowFolderMade());
  EXPECT_FALSE(plat::IsLibraryLoaded(c.install / kRongHangLib));
  EXPECT_TRUE(c.messages.All().empty());

  c.Start("tcp://" + c.HostPort());
  ASSERT_TRUE(c.messages.WaitCount(MSG_LOGIN_SUCCESS, 1));
  EXPECT_TRUE(plat::IsLibraryLoaded(c.install / kRongHangLib));
  EXPECT_TRUE(c.LogHas("<RongHangTrader::Start>:启动登录"));
  EXPECT_EQ(c.gateway->SendCommand(Command(COMMAND_REQ_LOGIN)), -1);
  EXPECT_EQ(c.gateway->SendCommand(Command(COMMAND_QRY_PRODUCT_MARGIN)), -1);
}

TEST(CtpVendorLibs, RongHangLogsInWithItsFixedBrokerIdForALongRohonId) {
  VendorConnection<RongHangTrader> c;
  c.Start("tcp://" + c.HostPort(), "RohonBroker1");  // 12 characters
  ASSERT_TRUE(c.messages.WaitCount(MSG_LOGIN_SUCCESS, 1));
  const auto logins = c.front.Requests("ReqUserLogin");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(Parse(logins[0])["f"]["BrokerID"].asString(), "RohonReal");

  const struct {
    const char* broker;
    const char* loginAs;
  } cases[] = {{"RohonBroker1", "RohonReal"}, {"xxxxxxxRohon", "RohonReal"}, {"RohonBroke1", "RohonBroke1"},
               {"BrokerNumber1", "BrokerNumber1"}, {"Rohon", "Rohon"}};
  for (const auto& k : cases) EXPECT_EQ(RongHangTrader::RewriteBrokerId(k.broker), k.loginAs) << k.broker;
}

TEST(CtpVendorLibs, JinNiuTakesAFrontWithoutTcpAndAnswersMinusOneToRelogin) {
  VendorConnection<JinNiuTrader> c;
  c.Start(c.HostPort());
  ASSERT_TRUE(c.messages.WaitCount(MSG_LOGIN_SUCCESS, 1));
  EXPECT_TRUE(plat::IsLibraryLoaded(c.install / kJinNiuLib));
  EXPECT_TRUE(c.LogHas("<JinNiuTrader::Start>:启动登录"));
  EXPECT_EQ(c.gateway->SendCommand(Command(COMMAND_REQ_LOGIN)), -1);
  EXPECT_EQ(c.gateway->SendCommand(Command(COMMAND_QRY_ACCOUNT)), 1);  // the CTP command table otherwise
}

TEST(CtpVendorLibs, EachLooksUpItsOwnEntryPoint) {
  // A library that exports only the C++ factory, which makes no API.
  VendorConnection<JinNiuTrader> jinNiu(false);
  fs::create_directories(fs::path(jinNiu.install / kJinNiuLib).parent_path());
  fs::copy_file(CTPVENDOR_MANGLED_ONLY, jinNiu.install / kJinNiuLib);
  jinNiu.Start(jinNiu.HostPort());
  EXPECT_TRUE(jinNiu.LogHas("<JinNiuTrader::Start>:交易接口创建失败"));  // found and called
  EXPECT_FALSE(jinNiu.LogHas("没有入口"));

  VendorConnection<RongHangTrader> rongHang(false);
  fs::create_directories(fs::path(rongHang.install / kRongHangLib).parent_path());
  fs::copy_file(CTPVENDOR_MANGLED_ONLY, rongHang.install / kRongHangLib);
  rongHang.Start("tcp://" + rongHang.HostPort());
  EXPECT_TRUE(rongHang.LogHas("交易接口库没有入口 CreateFtdcTraderApi"));
}

TEST(CtpVendorLibs, AMissingLibraryEndsTheStartAfterItsLogLine) {
  VendorConnection<RongHangTrader> c(false);
  c.Start("tcp://" + c.HostPort());
  EXPECT_TRUE(c.LogHas("<RongHangTrader::Start>:启动登录"));
  EXPECT_TRUE(c.LogHas("交易接口库加载失败"));
  EXPECT_FALSE(c.gateway->IsLogin());
  EXPECT_TRUE(c.messages.All().empty());
  EXPECT_EQ(c.gateway->SendCommand(Command(COMMAND_QRY_ACCOUNT)), -1);  // no connection
  EXPECT_TRUE(c.front.Requests("ReqAuthenticate").empty());
}
