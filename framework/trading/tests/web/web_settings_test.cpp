// Branding defaults and the per-user product configuration read from the
// installation (the server sides are in the integration tests).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "testing/suite_test.h"
#include "trading/branding.h"
#include "trading/product_config.h"
#include "trading/trade_window.h"

namespace fs = std::filesystem;

TEST(Branding, WithoutALocalFileTheDefaultsArePublished) {
  suitetest::TempInstallDir install;
  // The branding record is kept for the whole process until a reset, so without this the values an
  // earlier test read could be returned here.
  Trade_ResetSysData();
  SysDataConfig config;
  EXPECT_EQ(config.Keys(), (std::vector<std::string>{"strJianCheng", "strSoftName", "strCompanyName", "strLinkTel",
                                                     "strCompanyWeb", "bShowQuarrixPic", "bShowRegisterButton"}));
  EXPECT_EQ(config.FullPath(), install.path() + "/config/sysdata.json");

  // A name and a picture flag that both differ from the defaults, so the strip checks below can
  // pass only if the read that follows replaced them.
  Trade_SetBranding({"旧名", false});
  // The first read publishes the defaults. It gives the text that becomes the strip's strSoftName,
  // not the record's strJianCheng, which is the shorter "Quarrix".
  EXPECT_EQ(Trade_GetSysDataJianCheng(), "Quarrix量化");
  const SysDataRecord r = Trade_GetSysData();
  EXPECT_EQ(r.strJianCheng, "Quarrix");
  EXPECT_EQ(r.strCompanyName, "");
  EXPECT_EQ(r.strLinkTel, "");
  EXPECT_FALSE(r.strCompanyWeb.empty());
  EXPECT_TRUE(r.bShowQuarrixPic);
  EXPECT_TRUE(r.bShowRegisterButton);
  // The account strip follows the published values.
  EXPECT_EQ(Trade_GetBranding().strSoftName, "Quarrix量化");
  EXPECT_TRUE(Trade_GetBranding().bShowQuarrixPic);

  // Published once: a local file written later changes nothing until a reset.
  install.write("config/sysdata.json", R"({"strJianCheng":"x"})");
  EXPECT_EQ(Trade_GetSysData().strJianCheng, "Quarrix");
  Trade_ResetSysData();
  Trade_SetBranding(TradeBranding());
}

namespace {

// The configuration objects are cached across calls, so the cache is emptied on both sides of a
// test. The folder is a member, so it exists before SetUp and outlasts TearDown.
struct ProductConfigs : ::testing::Test {
  suitetest::TempInstallDir install;
  void SetUp() override { Trade_ResetProductConfigs(); }
  void TearDown() override { Trade_ResetProductConfigs(); }
};

}  // namespace

TEST_F(ProductConfigs, WithoutAUserTheInstallationsPublicFileIsRead) {
  install.write("user/public/自定义期货地址.json", R"({"data":"line1\nline2","n":3,"on":true,"r":0.5})");
  Trade_SetProductConfigUser("", "Quarrix量化版");
  const auto config = Trade_GetProductConfig("自定义期货地址");
  EXPECT_EQ(config->FilePath(), install.path() + "/user/public/自定义期货地址.json");
  EXPECT_EQ(config->Folder(), install.path() + "/user/public/");
  EXPECT_EQ(config->ProductName(), "Quarrix量化版");

  JsonAnyMap out;
  out["kept"].text = "only when nothing is read";
  Trade_LoadProductConfig(out, true, "自定义期货地址");
  // Four keys are data, n, on and r. The "kept" entry is gone, so a successful read replaces the
  // caller's map and does not merge into it.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out["data"].text, "line1\nline2");
  EXPECT_EQ(out["n"].integer, 3);
  EXPECT_TRUE(out["on"].flag);
  EXPECT_EQ(Json_AnyValueText(out["r"]), "0.5");

  // A missing file leaves the caller's map.
  JsonAnyMap other;
  other["mine"].text = "x";
  Trade_LoadProductConfig(other, false, "没有的配置");
  EXPECT_EQ(other.size(), 1u);
  EXPECT_TRUE(fs::is_directory(install.path() + "/user/public"));
}

TEST_F(ProductConfigs, OneObjectPerNameAndUser) {
  Trade_SetProductConfigUser("", "p");
  const auto a = Trade_GetProductConfig("cfg");
  EXPECT_EQ(Trade_GetProductConfig("cfg"), a);
  EXPECT_NE(Trade_GetProductConfig("other"), a);
  Trade_SetProductConfigUser("u1", "p");
  // The same name under another user is another object: the cache key is the name together with
  // the user.
  const auto b = Trade_GetProductConfig("cfg");
  EXPECT_NE(b, a);
  EXPECT_EQ(b->UserId(), "u1");
  EXPECT_EQ(b->Folder(), install.path() + "/user/u1/");
  // No file was written for u1, so its folder comes from the calls above.
  EXPECT_TRUE(fs::is_directory(install.path() + "/user/u1"));
  // An object keeps the user and product of its creation.
  Trade_SetProductConfigUser("", "q");
  // Back on the empty user the first object is found again, still with product "p" although "q" is
  // now set.
  EXPECT_EQ(Trade_GetProductConfig("cfg"), a);
  EXPECT_EQ(a->ProductName(), "p");
}

TEST_F(ProductConfigs, AUserIdThatIsNoFileNameNeverBecomesAFolder) {
  // A step to the parent, a separator inside, the parent itself and an absolute path. Each is
  // refused by an empty folder and path, not by an exception.
  for (const std::string user : {"../evil", "a/b", "..", "/abs"}) {
    Trade_SetProductConfigUser(user, "p");
    const auto config = Trade_GetProductConfig("cfg");
    EXPECT_EQ(config->Folder(), "") << user;
    EXPECT_EQ(config->FilePath(), "") << user;
  }
  Trade_SetProductConfigUser("", "p");
  // The configuration name is checked as well, even when the user is acceptable. The last check of
  // this test also requires that the refused name did not create user/public.
  EXPECT_EQ(Trade_GetProductConfig("../cfg")->FilePath(), "");
  EXPECT_FALSE(fs::exists(install.path() + "/user/a"));
  EXPECT_FALSE(fs::exists(install.path() + "/evil"));
  EXPECT_FALSE(fs::exists(install.path() + "/cfg.json"));
  // No folder was made for any of them.
  EXPECT_TRUE(!fs::exists(install.path() + "/user") || fs::is_empty(install.path() + "/user"));
}
