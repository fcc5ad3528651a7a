#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/jsonconfig.h"
#include "foundation/jsonfile.h"
#include "platform/codepage.h"
#include "testing/suite_test.h"

namespace {

struct Settings : JsonFileClass {
  bool bSound = true;
  int nSoundCount = 3;
  double dRatio = 1.5;
  std::string strRecentUser = "默认";
  Settings() {
    Register("bSound", bSound);
    Register("nSoundCount", nSoundCount);
    Register("dRatio", dRatio);
    Register("strRecentUser", strRecentUser);
    SetFilePath("LocalUserConfig.json", "config");
  }
};

struct Other : JsonFileClass {
  int nSoundCount = 0;
  std::string bSound;  // same key, different type
  Other() {
    Register("nSoundCount", nSoundCount);
    Register("bSound", bSound);
  }
};

TEST(JsonFileClassTest, SaveAndLoadRoundTrip) {
  suitetest::TempInstallDir dir;
  Settings a;
  a.bSound = false;
  a.nSoundCount = 7;
  a.dRatio = 0.25;
  a.strRecentUser = "张三";
  ASSERT_TRUE(a.SaveToFile());
  const std::string text = dir.read("config/LocalUserConfig.json");
  EXPECT_NE(text.find("\"strRecentUser\" : \"张三\""), std::string::npos) << "UTF-8, not escapes";
  EXPECT_LT(text.find("bSound"), text.find("dRatio")) << "members sorted by key";
  EXPECT_LT(text.find("nSoundCount"), text.find("strRecentUser"));
  EXPECT_EQ(text.back(), '\n');

  Settings b;
  b.LoadFromFile();
  EXPECT_FALSE(b.bSound);
  EXPECT_EQ(b.nSoundCount, 7);
  EXPECT_DOUBLE_EQ(b.dRatio, 0.25);
  EXPECT_EQ(b.strRecentUser, "张三");
}

TEST(JsonFileClassTest, MissingKeysAndWrongTypes) {
  Settings s;
  // a key the text lacks reads as null: 0, 0.0, false, ""
  ASSERT_TRUE(s.ParseString(R"({"bSound": true})"));
  EXPECT_TRUE(s.bSound);
  EXPECT_EQ(s.nSoundCount, 0);
  EXPECT_EQ(s.dRatio, 0.0);
  EXPECT_EQ(s.strRecentUser, "");

  s.nSoundCount = 4;
  s.strRecentUser = "keep";
  ASSERT_TRUE(s.ParseString(
      R"({"bSound": "yes", "nSoundCount": "five", "dRatio": 2, "strRecentUser": [1]})"));
  EXPECT_TRUE(s.bSound) << "a text does not convert to bool: kept";
  EXPECT_EQ(s.nSoundCount, 4) << "a text does not convert to int: kept";
  EXPECT_DOUBLE_EQ(s.dRatio, 2.0);
  EXPECT_EQ(s.strRecentUser, "keep");
  ASSERT_TRUE(s.ParseString(R"({"bSound": 0, "nSoundCount": 9.7, "dRatio": true,
                               "strRecentUser": 12})"));
  EXPECT_FALSE(s.bSound);
  EXPECT_EQ(s.nSoundCount, 9);
  EXPECT_DOUBLE_EQ(s.dRatio, 1.0);
  EXPECT_EQ(s.strRecentUser, "12");
  ASSERT_TRUE(s.ParseString(R"({"nSoundCount": 99999999999})"));
  EXPECT_EQ(s.nSoundCount, 9) << "out of the int range: kept";

  // Nesting past the library's own limit threw out of it and ended the program.
  const std::string nested = "{\"a\":" + std::string(1001, '[') + std::string(1001, ']') + "}";
  for (const std::string bad : {"", "{", "[1,2]", "\"text\"", "{\"a\":}", nested.c_str()}) {
    s.nSoundCount = 5;
    EXPECT_FALSE(s.ParseString(bad)) << bad;
    EXPECT_EQ(s.nSoundCount, 5) << bad;
  }
}

TEST(JsonFileClassTest, ParseOverKeepsWhatTheTextLacks) {
  Settings s;
  s.nSoundCount = 4;
  ASSERT_TRUE(s.ParseOver(R"({"strRecentUser": "李四", "bSound": false})"));
  EXPECT_FALSE(s.bSound);
  EXPECT_EQ(s.strRecentUser, "李四");
  EXPECT_EQ(s.nSoundCount, 4);
  EXPECT_DOUBLE_EQ(s.dRatio, 1.5);
  EXPECT_FALSE(s.ParseOver("[1]"));
  EXPECT_FALSE(s.ParseOver("not json"));
  EXPECT_EQ(s.strRecentUser, "李四");
}

TEST(JsonFileClassTest, PathsTextsAndCopies) {
  Settings s;
  s.SetFilePath("a.json", "config");
  EXPECT_EQ(s.Directory(), "config/");
  s.SetFilePath("a.json", "config/");
  EXPECT_EQ(s.Directory(), "config/");
  s.SetFileName("b.json");
  EXPECT_EQ(s.Directory(), "");
  s.SetFileName("");
  EXPECT_FALSE(s.SaveToFile());

  struct One : JsonFileClass {
    int n = 5;
    One() { Register("n", n); }
  } one;
  EXPECT_EQ(one.ToJsonString(), "{\"n\":5}\n");

  Settings from;
  from.nSoundCount = 42;
  from.strRecentUser = "x";
  from.SetFilePath("c.json", "user/u1");
  Other other;
  other.CopyFrom(from);
  EXPECT_EQ(other.nSoundCount, 42);
  EXPECT_EQ(other.bSound, "") << "a key of another type is not copied";
  EXPECT_EQ(other.Directory(), "user/u1/");
  EXPECT_EQ(other.FileName(), "c.json");
}

TEST(JsonFileClassTest, GbkFileOfAnOlderVersion) {
  suitetest::TempInstallDir dir;
  dir.write("config/LocalUserConfig.json",
            plat::ConvertCodePage(R"({"strRecentUser":"李四","nSoundCount":2})",
                                  plat::kCodePageUtf8, plat::kCodePageGbk));
  Settings s;
  s.LoadFromFile();
  EXPECT_EQ(s.strRecentUser, "李四");
  EXPECT_EQ(s.nSoundCount, 2);
}

TEST(JsonFileClassTest, FailedWriteLeavesPreviousFileWhole) {
  suitetest::TempInstallDir dir;
  Settings s;
  ASSERT_TRUE(s.SaveToFile());
  const std::string before = dir.read("config/LocalUserConfig.json");

  // The child's files may not grow past 64 bytes: the write of the larger
  // record stops half way.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    s.strRecentUser = std::string(500, 'x');
    _exit(s.SaveToFile() ? 0 : 3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the failure is reported";
  EXPECT_EQ(dir.read("config/LocalUserConfig.json"), before);
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir / "config")) ++files;
  EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST(JsonValueMapTest, KindsOfMembers) {
  JsonAnyMap map;
  ASSERT_TRUE(Json_ParseValueMap(
      R"({"i":3,"r":3.5,"u":3000000000,"b":true,"s":"文本","n":null,"a":[1],"o":{},
          "big":-9000000000})",
      map));
  EXPECT_EQ(map.at("i").kind, JsonAnyValue::Integer);
  EXPECT_EQ(map.at("i").integer, 3);
  EXPECT_EQ(map.at("r").kind, JsonAnyValue::Real);
  EXPECT_EQ(map.at("r").real, 3.5);
  EXPECT_EQ(map.at("u").kind, JsonAnyValue::Unsigned);
  EXPECT_EQ(map.at("u").uinteger, 3000000000u);
  EXPECT_EQ(map.at("b").kind, JsonAnyValue::Flag);
  EXPECT_EQ(map.at("s").text, "文本");
  EXPECT_EQ(map.at("big").kind, JsonAnyValue::Real);
  EXPECT_FALSE(map.count("n") || map.count("a") || map.count("o"));
  // entries are replaced, others kept
  ASSERT_TRUE(Json_ParseValueMap(R"({"i":"x"})", map));
  EXPECT_EQ(map.at("i").kind, JsonAnyValue::Text);
  EXPECT_EQ(map.count("r"), 1u);
  EXPECT_FALSE(Json_ParseValueMap("{oops", map));
  EXPECT_FALSE(Json_ParseValueMap("[1]", map));
}

TEST(JsonValueMapTest, LoadFile) {
  suitetest::TempDir dir;
  JsonValueMap m(dir.path() + "/p.json");
  EXPECT_FALSE(m.LoadFile()) << "missing";
  { std::ofstream(dir.path() + "/p.json"); }
  EXPECT_FALSE(m.LoadFile()) << "empty";
  { std::ofstream(dir.path() + "/p.json") << R"({"k": 1})"; }
  EXPECT_TRUE(m.LoadFile());
  EXPECT_EQ(m.Values().at("k").integer, 1);
}

class JsonConfigTest : public ::testing::Test {
 protected:
  suitetest::TempInstallDir dir;
  std::string path = dir / "config/sysset.json";
};

TEST_F(JsonConfigTest, GetStringKeepsDefaultWhenFileIsMissingOrBroken) {
  std::string out = "default";
  EXPECT_FALSE(JsonConfigFile(path).GetString("SelectedServer", out));
  EXPECT_EQ(out, "default");
  dir.write("config/sysset.json", "{ not json");
  EXPECT_FALSE(JsonConfigFile(path).GetString("SelectedServer", out));
  EXPECT_EQ(out, "default");
  dir.write("config/sysset.json", R"({"SelectedServer":"电信一","DisclaimerStatus":1,"L":[1]})");
  EXPECT_TRUE(JsonConfigFile(path).GetString("SelectedServer", out));
  EXPECT_EQ(out, "电信一");
  EXPECT_TRUE(JsonConfigFile(path).GetString("DisclaimerStatus", out));
  EXPECT_EQ(out, "1");
  EXPECT_FALSE(JsonConfigFile(path).GetString("L", out));
  EXPECT_EQ(out, "1");
}

TEST_F(JsonConfigTest, SetStringKeepsOtherMembers) {
  dir.write("config/sysset.json", R"({"A":"1","B":2})");
  ASSERT_TRUE(JsonConfigFile(path).SetString("A", "x"));
  ASSERT_TRUE(JsonConfigFile(path).SetString("C", "新"));
  EXPECT_EQ(dir.read("config/sysset.json"),
            "{\n   \"A\" : \"x\",\n   \"B\" : 2,\n   \"C\" : \"新\"\n}\n");
  // two objects on one path see each other's writes
  JsonConfigFile one(path), two(path);
  one.SetString("B", "3");
  std::string b;
  two.GetString("B", b);
  EXPECT_EQ(b, "3");
}

TEST_F(JsonConfigTest, SetStringNeverReplacesAnUnreadableFile) {
  for (const std::string& text : {std::string("{\"A\": \"1\","), "{\"A\":" + std::string(2000, '[')}) {
    dir.write("config/sysset.json", text);
    EXPECT_FALSE(JsonConfigFile(path).SetString("A", "x"));
    EXPECT_EQ(dir.read("config/sysset.json"), text);
    std::string out = "default";
    EXPECT_FALSE(JsonConfigFile(path).GetString("A", out));
    EXPECT_EQ(out, "default");
  }
  // a missing file is created
  ASSERT_TRUE(JsonConfigFile(dir / "config/new.json").SetString("K", "v"));
  std::string v;
  EXPECT_TRUE(JsonFileReader(dir / "config/new.json").GetString(v, "K"));
  EXPECT_EQ(v, "v");
}

TEST_F(JsonConfigTest, WholeFileHelpers) {
  dir.write("config/x.json", R"({"a":1})");
  ASSERT_TRUE(Json_CreateEmptyFile(dir / "config/x.json"));
  EXPECT_EQ(dir.read("config/x.json"), "{}\n");
  Json::Value v;
  EXPECT_TRUE(Json_ReadFile(dir / "config/x.json", v));
  EXPECT_TRUE(Json_LoadFile(v, dir / "config/x.json"));
  EXPECT_FALSE(Json_ReadFile(dir / "config/none.json", v));
  EXPECT_FALSE(File_WriteTextLine(dir / "no/such/folder/f.txt", "x"));

  std::string out = "junk";
  Json_GetIntAsText(R"({"client_num": 12, "max_client_num": "40"})", "client_num", out);
  EXPECT_EQ(out, "12");
  Json_GetIntAsText(R"({"client_num": 12})", "max_client_num", out);
  EXPECT_EQ(out, "0");
  Json_GetIntAsText("<html>", "client_num", out);
  EXPECT_EQ(out, "0");
  Json_GetIntAsText(R"({"client_num": "12"})", "client_num", out);
  EXPECT_EQ(out, "0");

  ASSERT_TRUE(Json_ParseString("// note\n{\"a\": [1, 2]}", v));
  EXPECT_EQ(v["a"].size(), 2u);
}

TEST_F(JsonConfigTest, ReaderReadsReadOnlyAndGbkFiles) {
  dir.write("config/update.json",
            plat::ConvertCodePage(R"({"Ver":"版本2.1"})", plat::kCodePageUtf8, plat::kCodePageGbk));
  chmod((dir / "config/update.json").c_str(), 0444);
  std::string ver;
  EXPECT_TRUE(JsonFileReader(dir / "config/update.json").GetString(ver, "Ver"));
  EXPECT_EQ(ver, "版本2.1");
}

}  // namespace
