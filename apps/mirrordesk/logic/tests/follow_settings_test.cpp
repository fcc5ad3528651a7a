// The follow settings file "DtarySetCfg.json" in a throw-away installation:
// the defaults of a missing file, each dialog's save keeping the other's
// keys, a decimal multiple kept, nothing left beside the file; the defaults
// of a new UserRow and AccountRow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mirrordesk/logic/follow_records.h"
#include "testing/suite_test.h"

namespace {

constexpr const char* kFile = "user/u1/DtarySetCfg.json";

TEST(FollowSettingsFile, AMissingFileGivesTheDefaults) {
  suitetest::TempInstallDir install;
  CDtarySetFileToJson file;
  DtarySetCfg cfg;
  cfg.nJump = 99;
  ASSERT_TRUE(file.Load(kFile, cfg));
  EXPECT_EQ(cfg.nJump, 3);
  for (int v : {cfg.emDirection, cfg.emOperate, cfg.emDtaryPrice, cfg.emType, cfg.emRepeat, cfg.nHandnum, cfg.nCancel,
                cfg.nRepeatNum})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(cfg.nTimesHandnum, 0);
}

TEST(FollowSettingsFile, EachDialogsSaveKeepsTheOthersKeys) {
  suitetest::TempInstallDir install;
  DtarySetCfg account;
  account.emDirection = 18;
  account.emOperate = 11;
  account.emDtaryPrice = 14;
  account.emType = 15;
  account.nHandnum = 6;
  account.nTimesHandnum = 2.5;
  account.nJump = 4;
  account.nCancel = 77;  // not the account dialog's: never written by it
  ASSERT_TRUE(CDtarySetFileToJson::SaveOwned(kFile, DtaryKeys::Account, account));
  DtarySetCfg follow;
  follow.emRepeat = 3;
  follow.nCancel = 9;
  follow.nRepeatNum = 2;
  follow.nJump = 0;  // not the settings dialog's
  ASSERT_TRUE(CDtarySetFileToJson::SaveOwned(kFile, DtaryKeys::FollowSettings, follow));
  CDtarySetFileToJson file;
  DtarySetCfg got;
  ASSERT_TRUE(file.Load(kFile, got));
  EXPECT_EQ(got.emDirection, 18);
  EXPECT_EQ(got.emOperate, 11);
  EXPECT_EQ(got.emDtaryPrice, 14);
  EXPECT_EQ(got.emType, 15);
  EXPECT_EQ(got.nHandnum, 6);
  EXPECT_DOUBLE_EQ(got.nTimesHandnum, 2.5);
  EXPECT_EQ(got.nJump, 4);
  EXPECT_EQ(got.emRepeat, 3);
  EXPECT_EQ(got.nCancel, 9);
  EXPECT_EQ(got.nRepeatNum, 2);
  const std::string text = install.read(kFile);
  EXPECT_NE(text.find("\"nTimesHandnum\":\"2.500000\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"nCancel\":\"9\""), std::string::npos) << text;
  // Written through a temporary file renamed into place: nothing else is left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(install / "user/u1")) {
    EXPECT_EQ(entry.path().filename(), "DtarySetCfg.json");
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(FollowSettingsFile, NewRecordsHoldTheirDefaults) {
  const UserRow u;
  EXPECT_EQ(std::vector<int>({u.emDirection, u.emOperate, u.emDtaryPrice, u.emType, u.emRepeat, u.nHandnum,
                              u.nTimesHandnum, u.nCancel, u.nJump, u.nRepeatNum}),
            std::vector<int>({16, 10, 12, 5, 4, 1, 1, 3, 0, 0}));
  EXPECT_TRUE(u.strFutCom.empty() && u.strId.empty() && u.strPwd.empty() && u.strCodeList.empty());
  const AccountRow a;
  EXPECT_EQ(a.cells[0], "");
  for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16}) EXPECT_EQ(a.cells[i], "0") << i;
  EXPECT_EQ(a.cells[9], "无限制");
  EXPECT_EQ(a.cells[10], "当日");
  EXPECT_FALSE(a.cells[17].empty());
  EXPECT_EQ(a.cells[18], "测试账户");
  EXPECT_EQ(a.cells[19], "");
  EXPECT_EQ(a.texts, (std::array<std::string, 4>{"", "", "", "未登入"}));
}

}  // namespace
