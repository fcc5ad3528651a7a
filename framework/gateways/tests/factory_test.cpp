// The gateway interface and its factory, the broker authentication codes, the
// gateway login file and the CTP flow folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/scramble.h"
#include "gateways/cloud/simnew_trader.h"
#include "gateways/ctp/ctp_trader.h"
#include "gateways/ctp/ctp_vendor.h"
#include "gateways/factory.h"
#include "gateways/hq_config.h"
#include "gateways/sp/sp_trader.h"
#include "testing/suite_test.h"
#include "trading/policy_trade.h"
#include "tradeapi/records.h"

namespace fs = std::filesystem;

namespace {

// A gateway of its own, to show the interface and read the base's fields.
class ProbeGateway : public TradeBaseClass {
 public:
  // The interface's functions are overridden with empty ones just so that an object can be made;
  // the tests use this class for what the base itself does, such as LoadAuthCode.
  void Init(const TradeLoginInfo&) override {}
  bool StartFromConfig() override { return false; }
  void Stop() override {}
  void ClearData() override {}
  int SendCommand(const TradeCommand&) override { return 0; }
  void SetCallBack(TradeMsgCallBack) override {}
  bool IsLogin() const override { return false; }
  void Relogin() override {}

  // Gives all three fields one recognisable value, so a field left alone can be told from one that
  // was emptied.
  void Preset(const std::string& value) { m_strProductInfo = m_strAuthCode = m_strAppId = value; }
  // Product info, auth code, app id: the same order as the values of a line in the code files and
  // in the test's table.
  std::vector<std::string> AuthValues() const { return {m_strProductInfo, m_strAuthCode, m_strAppId}; }
};

// LoadAuthCode expects its files enciphered, so the tests have to write them that way. The length
// is passed along with the pointer.
std::string Scrambled(const std::string& text) {
  std::string out;
  Formula_Enciphering(text.data(), text.size(), out);
  return out;
}

// The folders below "system/temp/" of the installation.
std::vector<std::string> FlowFolders(const suitetest::TempInstallDir& install) {
  std::vector<std::string> names;
  // A missing folder counts as no folders. Without this check the iterator would throw, and here
  // the missing folder is a normal result.
  if (!install.exists("system/temp")) return names;
  for (const auto& e : fs::directory_iterator(install / "system/temp")) names.push_back(e.path().filename());
  return names;
}

}  // namespace

TEST(GatewayFactory, OneGatewayPerTypeAndNoneOutsideTheTypes) {
  CPolicyTradeClass manager;
  // Types without a gateway give a null pointer, so callers have to check what GetTradeObj
  // returns.
  for (int type : {6, -1}) {
    manager.SetTradeType(type);
    EXPECT_EQ(manager.GetTradeObj(), nullptr) << type;
  }
  manager.SetTradeType(GATEWAY_CTP);
  TradeBaseClass* ctp = manager.GetTradeObj();
  ASSERT_NE(ctp, nullptr);
  // The cast yields null for any other class, so this checks which gateway was made and not merely
  // that there is one.
  EXPECT_NE(dynamic_cast<CTPTrader*>(ctp), nullptr);
  // Asking again gives the same object: a gateway is made on the first request and then kept by
  // the manager.
  EXPECT_EQ(manager.GetTradeObj(), ctp);

  // Any gateway plugs in through the factory; each type gets one object.
  std::vector<int> made;
  // The factory notes each type it is asked for, which shows how often the manager really makes a
  // gateway. SIM_NEW is requested twice below but appears once in the list.
  manager.SetGatewayFactory([&](int type) -> std::unique_ptr<TradeBaseClass> {
    made.push_back(type);
    return std::make_unique<ProbeGateway>();
  });
  manager.SetTradeType(GATEWAY_SIM_NEW);
  TradeBaseClass* sim = manager.GetTradeObj();
  EXPECT_EQ(manager.GetTradeObj(), sim);
  manager.SetTradeType(GATEWAY_JIN_NIU);
  EXPECT_NE(manager.GetTradeObj(), sim);
  EXPECT_EQ(made, (std::vector<int>{GATEWAY_SIM_NEW, GATEWAY_JIN_NIU}));
  manager.SetTradeType(GATEWAY_CTP);
  EXPECT_EQ(manager.GetTradeObj(), ctp);  // made before, kept
}

TEST(GatewayFactory, BrokerSystemsOnTheCtpInterfaceHaveTheirOwnTypes) {
  // Each broker system must come as its own class. A cast from a null pointer is null too, so
  // these checks also fail if nothing was made.
  const auto rongHang = Gateway_Create(GATEWAY_RONG_HANG);
  const auto jinNiu = Gateway_Create(GATEWAY_JIN_NIU);
  EXPECT_NE(dynamic_cast<RongHangTrader*>(rongHang.get()), nullptr);
  EXPECT_NE(dynamic_cast<JinNiuTrader*>(jinNiu.get()), nullptr);
  suitetest::TempInstallDir install;  // without its library the Sharp Point gateway still stands
  const auto sharpPoint = Gateway_Create(GATEWAY_SP);
  EXPECT_NE(dynamic_cast<SPTrader*>(sharpPoint.get()), nullptr);
  const auto cloud = Gateway_Create(GATEWAY_SIM_NEW);
  EXPECT_NE(dynamic_cast<SimNewTrader*>(cloud.get()), nullptr);
}

TEST(GatewayFactory, AnUnstartedCtpGatewayRefusesCommands) {
  suitetest::TempInstallDir install;
  CTPTrader gateway;
  // The order is complete, with contract, lots, price and reference, so the -1 comes from the
  // gateway not being started and not from a missing field.
  TradeCommand order;
  order.commandType = COMMAND_LONG_BUY;
  order.strCode = "rb2505";
  order.vol = 1;
  order.price = 3500;
  order.orderRef = 100;
  EXPECT_EQ(gateway.SendCommand(order), -1);
  EXPECT_FALSE(gateway.IsLogin());
  EXPECT_EQ(gateway.GetAccountId(), "");
  // Empty login values start nothing.
  gateway.Init(TradeLoginInfo{});
  // A missing flow folder is the sign used here that no connection was begun.
  EXPECT_TRUE(FlowFolders(install).empty());
}

TEST(GatewayFactory, LoadAuthCodeFindsTheBrokersEntry) {
  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/formula.txt");
  // Each line holds the broker's name, product info, auth code and app id. The bare 和合期货 line is a
  // decoy: that broker's values must come from the line named 和合期货2.
  install.write("config/testcode.bin", Scrambled("和合期货,wrong,WRONG,wrong\r\n"
                                                 "和合期货2,hh-prod,HHCODE,hh-app\r\n"
                                                 "XX期货,xx-prod,XXCODE,xx-app\r\n"
                                                 "华泰期货,ht-prod,HTCODE,ht-app\r\n"
                                                 "两值期货,tv-prod,TVCODE\r\n"));
  install.write("config/customcode.bin", Scrambled("华泰期货,ht-prod2,HTCODE2,ht-app2\r\n"));
  // A name matches its entry with an addition behind it or without its ending: "XX期货有限公司",
  // "XX期货|分公司" and "XX" all find XX期货. A line with three values empties the app id instead of
  // keeping the old one, while a broker not listed changes nothing.
  const struct {
    const char* name;
    std::vector<std::string> values;
  } cases[] = {
      {"华泰期货", {"ht-prod2", "HTCODE2", "ht-app2"}},  // the later file's line wins
      {"和合期货", {"hh-prod", "HHCODE", "hh-app"}},     // listed under a name of its own
      {"XX期货有限公司", {"xx-prod", "XXCODE", "xx-app"}},
      {"XX期货|分公司", {"xx-prod", "XXCODE", "xx-app"}},
      {"XX", {"xx-prod", "XXCODE", "xx-app"}},
      {"两值期货", {"tv-prod", "TVCODE", ""}},
      {"未列期货公司", {"kept", "kept", "kept"}},
  };
  for (const auto& c : cases) {
    ProbeGateway gateway;
    gateway.Preset("kept");
    gateway.LoadAuthCode(c.name);
    EXPECT_EQ(gateway.AuthValues(), c.values) << c.name;
  }

  // Neither file: the values stay.
  fs::remove(install / "config/testcode.bin");
  fs::remove(install / "config/customcode.bin");
  ProbeGateway gateway;
  gateway.Preset("kept");
  gateway.LoadAuthCode("华泰期货");
  EXPECT_EQ(gateway.AuthValues(), (std::vector<std::string>{"kept", "kept", "kept"}));
  // No file written by the gateway holds an auth code.
  const std::string log = install.read("system/error/formula.txt");
  // First shows that the log was written and names the broker, because an empty log would pass the
  // next check for the wrong reason. Searching for HTCODE covers HTCODE2 as well.
  EXPECT_NE(log.find("华泰期货"), std::string::npos);
  EXPECT_EQ(log.find("HTCODE"), std::string::npos);
  File_SetLogFilePath("");
}

TEST(GatewayFactory, HqConfigReadsTheLoginFileBesideTheProgram) {
  const std::string user40(40, 'u');
  // A null text stands for the case built from the 40 characters, of which 31 are kept. An empty
  // user makes the read return false, yet the password beside it is still filled in. Spaces around
  // the equals sign and Windows line ends are accepted.
  const struct {
    const char* text;
    bool read;
    HqLoginConfig expected;
  } cases[] = {
      {"[CTP TRADE]\nUser=u1\nPassword=pw\n", true, {"u1", "pw", "", "", "", ""}},
      {"[CTP TRADE]\r\nUser = u2\r\nPassword=p\r\nIP=tcp://10.0.0.1:41205\r\nPort=9999\r\nLicense=L\r\nAppId=A\r\n",
       true, {"u2", "p", "tcp://10.0.0.1:41205", "9999", "L", "A"}},
      {nullptr, true, {user40.substr(0, 31), "pw", "", "", "", ""}},
      {"[CTP TRADE]\nUser=\nPassword=pw\n", false, {"", "pw", "", "", "", ""}},
      {"[OTHER]\nUser=u1\n", false, {"", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    suitetest::TempInstallDir install;
    install.write("Hq_Config.ini", c.text ? c.text : "[CTP TRADE]\nUser=" + user40 + "\nPassword=pw\n");
    HqLoginConfig record;
    // Set beforehand to show that a file that is found empties the fields it has no key for, even
    // when the whole section is missing.
    record.AppId = "before";
    EXPECT_EQ(HqConfig_Read("CTP TRADE", record), c.read) << (c.text ? c.text : "40 characters");
    EXPECT_EQ(record.User, c.expected.User);
    EXPECT_EQ(record.Password, c.expected.Password);
    EXPECT_EQ(record.IP, c.expected.IP);
    EXPECT_EQ(record.Port, c.expected.Port);
    EXPECT_EQ(record.License, c.expected.License);
    EXPECT_EQ(record.AppId, c.expected.AppId);
  }
}

TEST(GatewayFactory, HqConfigIsOnlyLookedForBesideTheProgram) {
  suitetest::TempInstallDir install;
  suitetest::TempDir working;
  const std::string text = "[CTP TRADE]\nUser=u1\nPassword=pw\nIP=tcp://127.0.0.1:1\nPort=9999\n";
  // Two decoys with a valid login, one in config and one in the working folder; neither may be
  // found.
  install.write("config/Hq_Config.ini", text);
  std::ofstream(working.path() + "/Hq_Config.ini") << text;
  const fs::path before = fs::current_path();
  // The working folder belongs to the whole process. It is put back at the end, before the
  // temporary folder is deleted and for the sake of later tests.
  fs::current_path(working.path());
  HqLoginConfig record;
  record.User = "before";
  EXPECT_EQ(HqConfig_GetPath(), "");
  EXPECT_FALSE(HqConfig_Read("CTP TRADE", record));
  EXPECT_EQ(record.User, "before");  // a missing file leaves the record as it was
  fs::current_path(before);
}

TEST(GatewayFactory, StartFromConfigNeedsAUserAndStartsOnlyAWholeLogin) {
  suitetest::TempInstallDir install;
  CTPTrader gateway;
  // Everything but the user is given, so the empty user alone makes the start fail.
  install.write("Hq_Config.ini", "[CTP TRADE]\nUser=\nPassword=pw\nIP=tcp://127.0.0.1:1\nPort=9999\n");
  EXPECT_FALSE(gateway.StartFromConfig());
  // User and password only: read, but without a front and a broker nothing starts.
  install.write("Hq_Config.ini", "[CTP TRADE]\nUser=u1\nPassword=pw\n");
  // True says that the file was read with a user, not that a connection was begun; the two checks
  // after it show that none was.
  EXPECT_TRUE(gateway.StartFromConfig());
  EXPECT_TRUE(FlowFolders(install).empty());
  EXPECT_FALSE(gateway.IsLogin());
}

TEST(GatewayFactory, FlowFoldersAreNewAndDeletedOnlyWhenEmptyBelow) {
  suitetest::TempInstallDir install;
  const std::string first = CreateFlowDir();
  const std::string second = CreateFlowDir();  // most likely in the same second
  EXPECT_NE(first, second);
  for (const std::string& dir : {first, second}) {
    // Searching backwards from position 0 can match at the start only, so this tests for the
    // prefix. It is an ASSERT because the name is cut out by length next.
    ASSERT_EQ(dir.rfind(install.path() + "/system/temp/", 0), 0u) << dir;
    // 13 is the length of "/system/temp/", so what remains is the folder's own name with its
    // closing slash.
    const std::string name = dir.substr(install.path().size() + 13);
    // The name must be digits followed by one slash. In "123/" the first character that is not a
    // digit is at 3, which is the size less 1; the size check rules out a bare slash.
    EXPECT_TRUE(name.size() > 1 && name.back() == '/' &&
                name.find_first_not_of("0123456789") == name.size() - 1)
        << dir;
    EXPECT_TRUE(fs::is_directory(dir)) << dir;
  }
  // The second is the current one: a sub-folder with a file keeps it.
  install.write(second.substr(install.path().size() + 1) + "sub/x.con", "x");
  // A file directly in the flow folder does not keep it; just files in a sub-folder do. The
  // deletion further down succeeds without the test removing this one.
  install.write(second.substr(install.path().size() + 1) + "ctpapi.flow", "1");
  // A refused deletion returns false and must leave the file in the sub-folder untouched.
  EXPECT_FALSE(DeleteDirectory());
  EXPECT_TRUE(fs::exists(second + "sub/x.con"));
  fs::remove(second + "sub/x.con");
  // With the sub-folder empty the whole folder goes. The function takes no path and works on the
  // folder created last, so the first one is still there afterwards.
  EXPECT_TRUE(DeleteDirectory());
  EXPECT_FALSE(fs::exists(second));
  EXPECT_TRUE(fs::exists(first));
}
