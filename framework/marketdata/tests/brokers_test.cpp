// The broker list, broker short names and ids, custom trading addresses and
// their authentication-code file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/scramble.h"
#include "marketdata/brokers.h"
#include "md_fixture.h"

namespace {

using CFI = CFuturesInstrumentInfo;

// The same element comes in several shapes: group as an array or a single object, and server as an
// array, an object with -address, or an object keyed by a line name. Two entries reduce to the
// same short name and id, two are to be rejected, and one changes its name.
const char* kBrokeJson = R"json({"broker":[
 {"-name":"XX期货有限公司","-id":"9999","-defgroup":"主席","group":[
   {"-name":"主席","dx":{"quote":{"server":[{"-address":"A"},{"-address":"B"}]},
                         "trade":{"server":{"电信1":"T1"}}},
                   "wt":{"quote":{"server":{"-address":"C"}},"trade":{"server":[{"-address":"T2"}]}}}]},
 {"-name":"XX期货二部","-id":"abc,9999","group":{"-name":"次席",
   "dx":{"trade":{"server":{"-address":"T3"}}}}},
 {"-name":"带括号(测试)","-id":"1"},
 {"-name":"无号期货","-id":"abc,def"},
 {"-name":"华泰证券","-id":"8888","group":{"-name":"g","wt":{"trade":{"server":{"-address":"H"}}}}}
]})json";

// The hooks are shared state, and those set in the tests capture local variables by reference.
// They are replaced by empty ones before the next test, as a later call would otherwise reach
// variables that no longer exist.
class BrokerList : public MdTest {
 protected:
  void TearDown() override {
    Data_SetBrokerHooks({});
    MdTest::TearDown();
  }
};

}  // namespace

TEST(BrokerNames, ShortNamesAndIds) {
  const std::pair<const char*, const char*> names[] = {
      {"XX期货有限公司", "XX期货"}, {"国泰君安期货", "国泰君安"}, {"华泰期货", "华泰期货"},
      {"新世纪", "新世纪"},         {"华泰证券", "华泰期货"},     {"某某公司", "某某公司"},
      {"上海中期有限", "上海中期"},
  };
  // The short name is the key under which brokers merge, so different full names may share one.
  // Cutting is selective: 某某公司 keeps its ending, while XX期货有限公司 loses 有限公司.
  for (const auto& [name, key] : names) EXPECT_EQ(GetBrokerShortName(name), key) << name;
  // From a comma list the numeric part is taken wherever it stands, and a list without one gives
  // an empty id. A single id without a comma stays as it is, even if it is not numeric.
  const std::pair<const char*, const char*> ids[] = {
      {"9999", "9999"}, {"abc", "abc"}, {"abc,9999", "9999"}, {"9999,abc", "9999"}, {"abc,def", ""}, {"", ""},
  };
  for (const auto& [id, normal] : ids) EXPECT_EQ(NormalizeBrokerId(id), normal) << id;
  EXPECT_FALSE(IsBrokerNameAccepted("带括号(测试)"));
  // The index counts from 0 but is shown from 1. The label -address is only the JSON attribute's
  // name and is left out, whereas a real line name such as 电信1 goes into the text.
  EXPECT_EQ(FormatBrokerServer("主席", "-address", "A", "9999", 0), "主席服务器1|9999|A");
  EXPECT_EQ(FormatBrokerServer("主席", "电信1", "A", "9999", 1), "主席电信1服务器2|9999|A");
}

TEST_F(BrokerList, ParsedIntoBrokersGroupsAndFronts) {
  install.write("config/broke.json", kBrokeJson);
  CFI::GetCtpBroker();
  const auto brokers = CFI::GetBrokerMap();
  ASSERT_EQ(brokers.size(), 2u);  // the bracketed and the id-less brokers are left out
  const BrokerInfo& xx = brokers.at("XX期货");
  EXPECT_EQ(xx.name, "XX期货");
  EXPECT_EQ(xx.id, "9999");
  EXPECT_EQ(xx.defgroup, "主席");
  // The dx block becomes the (电信) key and the wt block the (联通) key. These inner keys keep the
  // full name, and numbering restarts for each server list, so C is server 1 again.
  EXPECT_EQ(xx.quote.at("XX期货有限公司(电信)"),
            (std::vector<std::string>{"主席服务器1|9999|A", "主席服务器2|9999|B"}));
  EXPECT_EQ(xx.quote.at("XX期货有限公司(联通)"), (std::vector<std::string>{"主席服务器1|9999|C"}));
  EXPECT_EQ(xx.trade.at("XX期货有限公司(电信)"), (std::vector<std::string>{"主席电信1服务器1|9999|T1"}));
  // The second entry of the same key adds its label to the first record.
  EXPECT_EQ(xx.trade.at("XX期货二部(电信)"), (std::vector<std::string>{"次席服务器1|9999|T3"}));
  EXPECT_EQ(brokers.at("华泰期货").trade.at("华泰证券(联通)"), (std::vector<std::string>{"g服务器1|8888|H"}));

  BrokerServerMap addresses;
  CFI::GetTradeServerAddresses("XX期货", addresses);
  // Trade fronts of both merged entries come back together: T1 and T2 under the first full name,
  // T3 under 二部.
  EXPECT_EQ(addresses.size(), 3u);
}

TEST_F(BrokerList, AFileThatDoesNotParseKeepsTheList) {
  install.write("config/broke.json", kBrokeJson);
  CFI::GetCtpBroker();
  // A truncated file and then an empty one are loaded over a good list; both brokers must survive
  // both attempts.
  install.write("config/broke.json", "{\"broker\":[{");
  CFI::GetCtpBroker();
  EXPECT_EQ(CFI::GetBrokerMap().size(), 2u);
  install.write("config/broke.json", "");
  CFI::GetCtpBroker();
  EXPECT_NE(Log().find("获取broker.json错误"), std::string::npos);
  EXPECT_EQ(CFI::GetBrokerMap().size(), 2u);
}

TEST_F(BrokerList, CustomAddressesAndTheirCodeFile) {
  BrokerHooks hooks;
  // The start value "unset" tells a hook called with an empty user from a hook that was not
  // called.
  std::string user = "unset", product = "unset";
  hooks.readProductConfig = [](const std::string& name, const std::string& productName) {
    std::map<std::string, std::string> config;
    // The text holds one JSON record per line, mixed with a blank line and one that is not JSON,
    // which must be skipped without losing the record after them. BrokerId appears both as a
    // string and as a number.
    if (name == "自定义期货地址" && productName == "Quarrix软件")
      config["data"] =
          "{\"地址名称\":\"我的地址\",\"BrokerId\":\"1234\",\"交易IP地址\":\"T\",\"服务器类型\":\"电信\","
          "\"验证码\":\"CODE1\",\"AppId\":\"app1\"}\n\nnot json\n"
          "{\"地址名称\":\"备用\",\"BrokerId\":5678,\"验证码\":\"CODE2\"}";
    return config;
  };
  hooks.setProductConfigUser = [&](const std::string& u, const std::string& p) {
    user = u;
    product = p;
  };
  Data_SetBrokerHooks(hooks);
  CFI::SaveCustomAuthCodes();
  EXPECT_EQ(user, "");
  EXPECT_EQ(product, "Quarrix量化版");
  // Records come out sorted by address name, not in configured order, so 备用 is first. Its missing
  // AppId leaves an empty last field, with the comma kept.
  EXPECT_EQ(CFI::BuildCustomAuthCodeText(), "备用,Quarrix,CODE2,\r\n我的地址,Quarrix,CODE1,app1\r\n");

  const std::string file = install / "config/customcode.bin";
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file-type bits; the file holds authentication codes, so only its owner may
  // read or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string scrambled = install.read("config/customcode.bin");
  std::string plain;
  ASSERT_TRUE(Formula_Deciphering(scrambled.data(), scrambled.size(), plain));
  EXPECT_EQ(plain, CFI::BuildCustomAuthCodeText());

  BrokerServerMap addresses{{"kept", {"x"}}};
  CFI::GetTradeServerAddresses("我的地址", addresses);
  // A name that is found replaces the map's previous content, so "kept" is gone; the unknown name
  // below leaves the map untouched.
  EXPECT_EQ(addresses, (BrokerServerMap{{"我的地址", {"电信服务器|1234|T"}}}));
  addresses = {{"kept", {"x"}}};
  CFI::GetTradeServerAddresses("nowhere", addresses);  // neither table: unchanged
  EXPECT_EQ(addresses, (BrokerServerMap{{"kept", {"x"}}}));
}

TEST_F(BrokerList, SimulatedServerNamesFollowTheBranding) {
  install.write("config/broke.json", R"({"broker":[
    {"-name":"Quarrix交易","-id":"1","group":{"-name":"g","dx":{"trade":{"server":{"-address":"Q"}}}}},
    {"-name":"甲乙模拟","-id":"2","group":{"-name":"g","dx":{"trade":{"server":{"-address":"J"}}}}}]})");
  BrokerHooks hooks;
  bool brand = false;
  // The flag is captured by reference, so flipping it changes the next lookup without setting the
  // hooks again. While it is false, the name resolves to the broker named after the software's
  // short name (id 2); when true, to the Quarrix entry (id 1).
  hooks.showBrandPicture = [&] { return brand; };
  hooks.softwareShortName = [] { return std::string("甲乙"); };
  Data_SetBrokerHooks(hooks);
  BrokerServerMap addresses;
  CFI::GetTradeServerAddresses("Quarrix模拟", addresses);
  EXPECT_EQ(addresses.begin()->second, (std::vector<std::string>{"g服务器1|2|J"}));
  brand = true;
  CFI::GetTradeServerAddresses("Quarrix模拟", addresses);
  EXPECT_EQ(addresses.begin()->second, (std::vector<std::string>{"g服务器1|1|Q"}));
}
