// CPublicDefine without windows: fonts, scale, contract names and codes,
// subscriptions on a window's behalf, the user's folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "ui/public_define.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "testing/suite_test.h"

using CFI = CFuturesInstrumentInfo;

namespace {

int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (auto p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(PublicDefine, FontsBySizeCode) {
  CPublicDefine& ui = CPublicDefine::GetInstance();
  const struct { int code, tenths; } cases[] = {
      {90, 90}, {100, 90}, {77, 90}, {105, 105}, {110, 110}, {130, 130}, {150, 150}, {0, 110},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui.GetFont(c.code), gdi::Font::Point(c.tenths, "微软雅黑")) << c.code;
  }
  EXPECT_EQ(&ui.GetFont(100), &ui.GetFont(90));
  EXPECT_NE(&ui.GetFont(0), &ui.GetFont(110)) << "0 is the second 11-point font";
}

TEST(PublicDefine, ScaleRowHeightAndFontsFollowTheScreen) {
  EXPECT_EQ(UI_ScaleForDpi(96), 1.0);
  EXPECT_NEAR(UI_ScaleForDpi(120), 1.24999984, 1e-12);
  EXPECT_NEAR(UI_ScaleForDpi(144), 1.49999968, 1e-12);
  CPublicDefine& ui = CPublicDefine::GetInstance();
  const struct { int dpi, row; } cases[] = {{96, 22}, {120, 27}, {144, 32}};  // 22 x 1.49999968 truncates to 32
  for (const auto& c : cases) {
    ui.SetScreenDpi(c.dpi);
    EXPECT_EQ(ui.RowHeight(), c.row) << c.dpi;
    EXPECT_EQ(ui.GetFont(100).height, gdi::Font::Point(90, "微软雅黑", c.dpi).height) << c.dpi;
  }
  ui.SetScreenDpi(96);
}

TEST(PublicDefine, ContractNamesAndCodes) {
  suitetest::TempInstallDir install;
  CFI::Reset();
  File_Init(&File_TerminalDataFiles());
  install.write("update/Instrument.json", R"json({
    "CZCE": {"name": "郑州商品", "instrument": {
      "AP": {"othername": "苹果", "ZL": "AP505", "valid_instrument": ["AP501", "AP505"]}}},
    "SHFE": {"name": "上海商品", "instrument": {
      "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505", "rb2510"]}}}
  })json");
  CFI::GetAndResolveGoods();
  CFI::CalGoodsAndExchangeData();

  CPublicDefine& ui = CPublicDefine::GetInstance();
  bool playback = false;
  ui.SetPlaybackQuery([&] { return playback; });
  std::vector<ContractNameCode> synced;
  ui.SetQuickOrderSync([&] { synced.push_back(ui.GetCurrentContract()); });

  // First call with a code the table does not hold: the name stays empty.
  ui.SetSelectedContract("cu2501");
  ASSERT_EQ(synced.size(), 1u);
  EXPECT_EQ(synced[0], (ContractNameCode{"", CFI::ToOriginalCode("cu2501")}));

  ui.SetSelectedContract("APZL");  // an alias becomes the real contract
  EXPECT_EQ(ui.GetCurrentContract(), (ContractNameCode{"苹果2505", "AP505"}));
  playback = true;  // during a playback the alias is looked up as itself
  EXPECT_EQ(ui.GetCurrentContract(), (ContractNameCode{"苹果主连", "APZL"}));
  ui.SetSelectedContract("rbZZ");  // not in the table: the name found before stays
  EXPECT_EQ(ui.GetCurrentContract(), (ContractNameCode{"苹果主连", "rbZZ"}));
  playback = false;
  EXPECT_EQ(synced.size(), 3u);

  ContractNameCode record{"旧名", "rbZL"};
  ui.FillContractName(record);
  EXPECT_EQ(record, (ContractNameCode{"螺纹钢2505", "rb2505"}));
  record = {"旧名", "rb2599"};
  ui.FillContractName(record);
  EXPECT_EQ(record, (ContractNameCode{"旧名", "rb2599"}));

  EXPECT_EQ(ui.GetContractName("rb2510"), "螺纹钢2510");
  EXPECT_EQ(ui.GetContractName(""), "");
  EXPECT_EQ(ui.GetContractName("rb"), "");
  ui.SetQuickOrderSync({});
  ui.SetPlaybackQuery({});
  CFI::Reset();
}

TEST(PublicDefine, SubscriptionsOnAWindowsBehalf) {
  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/formula.txt");
  std::vector<std::string> subscribed, released;
  Hq_SetBinding(HqBinding{[&](const std::string& c) { subscribed.push_back(c); return true; },
                          [&](const std::string& c) { released.push_back(c); return true; }});
  CPublicDefine& ui = CPublicDefine::GetInstance();
  ui.SubContract("rb2505");
  const std::string log = install.read("system/error/formula.txt");
  const auto first = log.find("<CPublicDefine::SubContract>:xf----------SubContract 订阅和退订合约01\n");
  const auto second = log.find("<CPublicDefine::SubContract>:xf----------SubContract 订阅和退订合约02\n");
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_LT(first, second);
  EXPECT_EQ(subscribed, std::vector<std::string>{"rb2505"});
  EXPECT_EQ(DataClass_Instance().GetSubTypes("rb2505"), SUB_QUOTE);
  EXPECT_EQ(DataClass_Instance().GetSubCount("rb2505"), 1);

  ui.UnSubContract("rb2505");
  EXPECT_EQ(DataClass_Instance().GetSubTypes("rb2505") & SUB_QUOTE, 0);
  EXPECT_LE(DataClass_Instance().GetSubCount("rb2505"), 0);
  EXPECT_EQ(released, std::vector<std::string>{"rb2505"});
  EXPECT_EQ(Count(install.read("system/error/formula.txt"), "订阅和退订合约"), 2) << "releasing writes no line";
  Hq_SetBinding({});
  File_SetLogFilePath("");
}

TEST(PublicDefine, CurrentUserFolder) {
  suitetest::TempInstallDir install;
  const struct { const char* user; std::string dir; } cases[] = {
      {"u1001", File_GetInstallDir() + "user/u1001/"},
      {"", ""},
      {"../u1001", ""},
      {"a/b", ""},
  };
  for (const auto& c : cases) {
    CFI::SetUserId(c.user, "", "", 0, "");
    EXPECT_EQ(Path_GetCurrentUserDir(), c.dir) << c.user;
  }
  CFI::SetUserId("", "", "", 0, "");
}
