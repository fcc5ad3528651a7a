// Strategy publishing without a window: the offer's checks, the upload's
// query (values encoded byte by byte here), its masked log form, the
// confirmation, the temporary folder's name, and a package read back with
// the zip reader.
#include "scorecard/logic/publish_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/text.h"
#include "foundation/zipdir.h"
#include "testing/suite_test.h"

namespace {

// The values go in by position, in the same order in which the upload's query lists them. The
// prices are the sixth and seventh, the description comes last.
PublishFields Offer() {
  return {"双均线", "rb", "日内", "趋势", "出租", "100", "200.5", "稳健"};
}

TEST(Publishing, TheOffersChecksInTheirOrder) {
  // The name rule is handed in by the caller: an empty answer accepts the name, other text is the
  // reason, which Publish_Check puts behind 策略名称：.
  const auto rule = [](const std::string& name) {
    return name.find('/') != std::string::npos || name.find('.') != std::string::npos ? std::string("名称不符合规则")
                                                                                        : std::string();
  };
  struct Case {
    const char* what;
    bool agreed;
    PublishFields fields;
    std::string refusal;
  };
  // Each copy of the valid offer is spoiled in one field only, so a refusal can be traced to that
  // field.
  PublishFields badName = Offer(), pipe = Offer(), pipeName = Offer(), price = Offer(), market = Offer(),
                negative = Offer();
  badName.name = "../x";
  pipe.description = "a|b";
  pipeName.contracts = "rb|ag";
  price.discount = "abc";
  market.market = "";
  // This does parse as a number, yet it gets the same refusal as an empty price.
  negative.market = "-1";
  const Case cases[] = {
      {"not agreed", false, Offer(), "您尚未同意策略协议!"},
      {"agreed", true, Offer(), ""},
      {"name", true, badName, "策略名称：名称不符合规则"},
      {"| in the description", true, pipe, "策略详细描述不能包含字符“|”"},
      {"| in the contracts", true, pipeName, "适合品种不能包含字符“|”"},
      {"discount", true, price, "优惠价须为数字"},
      {"no market price", true, market, "市场价须为数字"},
      {"negative", true, negative, "市场价须为数字"},
  };
  for (const Case& c : cases) EXPECT_EQ(Publish_Check(c.agreed, c.fields, rule), c.refusal) << c.what;
}

TEST(Publishing, TheQueryEncodesEachValueAndKeepsItsSeparators) {
  PublishFields f = Offer();
  // The & and = would split the query if they went up raw, so they become %26 and %3D, and the
  // space becomes +. The | between the values stays as it is, which is why Publish_Check refuses
  // one inside a text.
  f.description = "a&b=c d";
  const std::string q = Publish_UploadQuery("u1", f, PublishWords{});
  EXPECT_EQ(q,
            "/CL/CLUpdateFile.ashx?appKey=md5|u1|pwd|0|user&data=%E5%8F%8C%E5%9D%87%E7%BA%BF|rb|%E6%97%A5%E5%86%85|"
            "%E8%B6%8B%E5%8A%BF|%E5%87%BA%E7%A7%9F|100|200.5|a%26b%3Dc+d");
  // The three words replace md5, pwd and user of the default PublishWords. The user and the 0
  // between them do not depend on the words.
  EXPECT_EQ(Publish_UploadQuery("u1", f, PublishWords{"m", "p", "w"}).substr(0, 40),
            "/CL/CLUpdateFile.ashx?appKey=m|u1|p|0|w&");
  // The whole value of appKey is masked, the user's name with it, while the offer's data stays
  // readable in the log.
  EXPECT_EQ(Publish_MaskedQuery(q).substr(0, 38), "/CL/CLUpdateFile.ashx?appKey=***&data=");
  EXPECT_EQ(Publish_MaskedQuery(q).find("u1"), std::string::npos);
  EXPECT_EQ(Publish_ConfirmQuery("u1", PublishWords{}), "/UpFile/UpdateReturn.ashx?appKey=u1|user");
  EXPECT_TRUE(Publish_Confirmed("ok"));
  // An answer counts when it begins with ok in lower case. Text after it is ignored, but a leading
  // space or capitals make it a refusal.
  EXPECT_TRUE(Publish_Confirmed("ok, stored"));
  EXPECT_FALSE(Publish_Confirmed("OK"));
  EXPECT_FALSE(Publish_Confirmed(""));
  EXPECT_FALSE(Publish_Confirmed(" ok"));

  const std::string agreement = Publish_AgreementText("KestravaVeltra评测系统", "Orlim", "400-000-0000");
  std::vector<std::string> lines;
  std::stringstream in(agreement);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].rfind("1.发布者务必真实描述", 0), 0u);
  // The second line begins with a space, which belongs to the text and has to stay.
  EXPECT_EQ(lines[1].rfind(" 2.", 0), 0u);
  EXPECT_NE(lines[2].find("通过KestravaVeltra评测系统两年左右的TIＣＫ数据"), std::string::npos);
  EXPECT_NE(lines[4].find("Orlim发布的策略"), std::string::npos);
  EXPECT_EQ(lines[5], "6.凡是浮夸欺诈，违规对用户承诺保证收益等（请拨打监督电话400-000-0000举报。");
}

TEST(Publishing, ATemporaryFolderInUseGetsOnesAppended) {
  const std::set<std::string> taken = {"f/M", "f/M1"};
  // A 1 is appended until the name is free and no number is counted up: f/M is taken, f/M1 is
  // taken, so the result is f/M11 and not f/M2.
  EXPECT_EQ(Publish_TempFolder("f/M", [&](const std::string& p) { return taken.count(p) > 0; }), "f/M11");
  EXPECT_EQ(Publish_TempFolder("f/N", [&](const std::string& p) { return taken.count(p) > 0; }), "f/N");
}

// Binary mode keeps line ends and GBK bytes as they are on disk. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Publishing, ThePackageHoldsModulePropertiesAndDescriptionAndLeavesTheUsersFile) {
  suitetest::TempInstallDir install;
  const std::string userJson = R"({"strCode":"MaCross","strParam":"5/10"})" "\n";
  install.write("formula/MaCross.so", "ELF-bytes");
  install.write("formula/MaCross.json", userJson);
  install.write("formula/MaCross/keep.txt", "in use");  // the temporary name is taken
  // The typed name 双均线 differs from the module's name MaCross on purpose, so that the checks can
  // tell where each of them ends up.
  PublishPackage p{install.path() + "/", "formula/MaCross.so", "MaCross", "双均线", "MaCross/3/描述"};
  std::string path;
  ASSERT_EQ(Publish_MakePackage(p, path), "");
  EXPECT_EQ(path, install.path() + "/system/temp/双均线.cz");
  EXPECT_EQ(install.read("formula/MaCross.json"), userJson);  // the user's own file unchanged
  EXPECT_TRUE(install.exists("formula/MaCross/keep.txt"));
  EXPECT_FALSE(install.exists("formula/MaCross1"));  // removed after packing

  suitetest::TempDir out;
  ASSERT_EQ(File_UnzipToDir(path, out.path()), UNZIP_OK);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(out.path())) names.push_back(e.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  // Inside the package the files keep the module's name; the typed name appears in the package's
  // file name and in strCode.
  EXPECT_EQ(names, (std::vector<std::string>{"MaCross.json", "MaCross.so", "MaCross.txt"}));
  EXPECT_EQ(ReadFile(out.path() + "/MaCross.so"), "ELF-bytes");
  // The description is stored in GBK, so the expected text has to be converted from the UTF-8 of
  // this source.
  EXPECT_EQ(ReadFile(out.path() + "/MaCross.txt"), Str_Utf8ToGbk("MaCross/3/描述"));
  const std::string copy = ReadFile(out.path() + "/MaCross.json");
  EXPECT_NE(copy.find(R"("strCode":"双均线")"), std::string::npos) << copy;
  EXPECT_NE(copy.find(R"("strParam":"5/10")"), std::string::npos) << copy;
}

TEST(Publishing, NamesThatWouldLeaveTheTemporaryFolderAreRefused) {
  suitetest::TempInstallDir install;
  for (const char* name : {"../x", "a/b", ".hidden", "", "a\\b"}) {
    PublishPackage p{install.path() + "/", "formula/M.so", "M", name, ""};
    std::string path;
    EXPECT_NE(Publish_MakePackage(p, path), "") << name;
  }
  // The name is refused before anything is created, so not even the folder for packages appears.
  EXPECT_FALSE(install.exists("system/temp"));
  EXPECT_FALSE(install.exists("x.cz"));
}

TEST(Publishing, AStrategyWithoutModuleOrPropertiesStillPacksWhatItHas) {
  suitetest::TempInstallDir install;
  // Writing this file only makes the formula folder exist; it holds neither a module nor
  // properties for Lone.
  install.write("formula/readme.txt", "");
  PublishPackage p{install.path() + "/", "formula/Lone.so", "Lone", "Lone", ""};
  std::string path;
  ASSERT_EQ(Publish_MakePackage(p, path), "");
  suitetest::TempDir out;
  ASSERT_EQ(File_UnzipToDir(path, out.path()), UNZIP_OK);
  EXPECT_FALSE(std::filesystem::exists(out.path() + "/Lone.so"));
  // A new property file with the default settings and the typed name.
  EXPECT_NE(ReadFile(out.path() + "/Lone.json").find(R"("strCode":"Lone")"), std::string::npos);
  // An empty description still gives a text file in the package.
  EXPECT_TRUE(std::filesystem::exists(out.path() + "/Lone.txt"));
}

}  // namespace
