// The split-account gateway's own rules: the MOM key of an account, which
// lookup answers are taken, and which gateway looks up at all.
#include <gtest/gtest.h>

#include "gateways/cloud/fencang_trader.h"
#include "gateways/factory.h"
#include "testing/suite_test.h"

TEST(SplitAccount, MomKeyIsAAndTheSecondToSeventhCharacters) {
  struct Case {
    const char* account;
    const char* key;
  };
  // The key is "A" plus up to six characters starting at the second: "abcdefghij" gives "A" +
  // "bcdefg". The first character never shows, so "a" and "" both give "A", and the eighth is
  // dropped, so "1234567" and "12345678" share a key.
  for (const Case& c : {Case{"abcdefghij", "Abcdefg"}, Case{"ab", "Ab"}, Case{"a", "A"}, Case{"", "A"},
                        Case{"1234567", "A234567"}, Case{"12345678", "A234567"}})
    EXPECT_EQ(SimNewTrader::MomKey(c.account), c.key) << c.account;
}

TEST(SplitAccount, OnlyAPlainHostNameOrAddressIsTaken) {
  const std::string longLabel = std::string(63, 'x') + ".cn";
  for (const std::string& taken : {std::string("127.0.0.1"), std::string("mom.example.cn"),
                                   std::string("mom-2.example.cn"), std::string("localhost"), std::string("a"), longLabel})
    EXPECT_TRUE(SimNewTrader::IsPlainHost(taken)) << taken;
  for (const char* refused :
       {"", "mom.example.cn:2005", "tcp://mom", "mom/x", "mom example", "mom.", ".mom", "a..b", "-mom.cn",
        "mom-.cn", "mom?x=1", "mom#", "::1", "1.2.3.4\n5.6.7.8", "mom\t", "mom_1.cn",
        "主机.cn"})
    EXPECT_FALSE(SimNewTrader::IsPlainHost(refused)) << refused;
  // Labels of 63 characters at most, 253 in all.
  EXPECT_FALSE(SimNewTrader::IsPlainHost(std::string(64, 'x') + ".cn"));
  // The length grows 1, 3, 5 and so on, landing on exactly 253: 127 one-letter labels and 126
  // dots. Appending "b" then makes 254 with a last label of "ab", so only the total length can
  // cause the refusal.
  std::string longest;
  while (longest.size() < 253) longest += longest.empty() ? "a" : ".a";
  EXPECT_TRUE(SimNewTrader::IsPlainHost(longest.substr(0, 253)));
  EXPECT_FALSE(SimNewTrader::IsPlainHost(longest.substr(0, 253) + "b"));
}

TEST(SplitAccount, TypeTwoIsTheSplitAccountOnItsOwnTopic) {
  // Declared first so that it is destroyed last, after both gateways.
  suitetest::TempInstallDir install;
  const auto split = Gateway_Create(GATEWAY_FEN_CANG);
  const auto* fenCang = dynamic_cast<FenCangTrader*>(split.get());
  // ASSERT ends the test here on null, before the next line dereferences the pointer.
  ASSERT_NE(fenCang, nullptr);
  EXPECT_EQ(fenCang->ServerTopic(), "QrxFenCangTradeServer");
  const auto cloud = Gateway_Create(GATEWAY_SIM_NEW);
  EXPECT_EQ(dynamic_cast<FenCangTrader*>(cloud.get()), nullptr);
  EXPECT_EQ(static_cast<SimNewTrader*>(cloud.get())->ServerTopic(), "QrxSimTradeServer");
}
