// The configuration folder, the user-name check and the instrument file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "brokerlink/engine/trade_config.h"
#include "testing/suite_test.h"

namespace brokerlink {
namespace {

// A path that cannot be opened gives an empty result, not an error, so for a missing file the text
// searches in the callers fail.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool IsDir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Knows two instruments: a code other than rb1905 gets the silver name and a multiple of 15.
// ProductID is the first two characters, "ag1906" giving "ag", so a product of one letter would
// take a digit with it.
InstrumentInfoRecord Instrument(const std::string& code, const std::string& exchange) {
  InstrumentInfoRecord r;
  r.InstrumentID = code;
  r.ExchangeID = exchange;
  r.InstrumentName = code == "rb1905" ? "螺纹钢1905" : "白银1906";
  r.ProductID = code.substr(0, 2);
  r.VolumeMultiple = code == "rb1905" ? 10 : 15;
  r.PriceTick = 1;
  r.ExpireDate = "20190515";
  r.LongMarginRatio = 0.1;
  r.ShortMarginRatio = 0.11;
  return r;
}

TEST(BrokerlinkFiles, FolderIsFixedByItsFirstPathUntilReset) {
  suitetest::TempDir dir;
  TradeConfigClass config(dir.path());
  config.SetFolder("cfgA/");
  // Ignored: the first call has fixed the folder, so the path stays at cfgA.
  config.SetFolder("cfgB/");
  EXPECT_EQ(config.GetPath(), dir.path() + "/cfgA/");
  EXPECT_TRUE(IsDir(dir.path() + "/cfgA"));
  // Without this the next SetFolder would change nothing, as the second call above did.
  config.Reset();
  config.SetFolder("");
  EXPECT_EQ(config.GetPath(), dir.path() + "/FutureConfig/");
  EXPECT_TRUE(IsDir(dir.path() + "/FutureConfig"));
  // Without a folder name the path is the program folder itself.
  TradeConfigClass bare(dir.path());
  EXPECT_EQ(bare.GetPath(), dir.path() + "/");
}

// A name becomes part of a path, so separators, spaces, non-ASCII letters and the two dot names
// are refused, while dots, hyphens and underscores within a name pass. The longest name taken has
// 77 characters.
TEST(BrokerlinkFiles, UserNamesThatMayNameAFolderAndAFile) {
  const std::vector<std::pair<std::string, bool>> table = {
      {"u01", true},         {"user.name-1_x", true}, {std::string(77, 'a'), true}, {std::string(78, 'a'), false},
      {"", false},           {".", false},            {"..", false},                {"a/b", false},
      {"..\\x", false},      {"a b", false},          {"用户", false},
  };
  for (const auto& [name, ok] : table) EXPECT_EQ(IsUsableUserName(name), ok) << name;
}

TEST(BrokerlinkFiles, InstrumentFileInCodeOrderWithStyledLayout) {
  suitetest::TempDir dir;
  TradeConfigClass config(dir.path());
  config.SetFolder("");
  InstrumentMap map;
  // Put in with rb first, so that ag coming first in the file shows the order of the codes and not
  // that of insertion.
  map["rb1905"] = Instrument("rb1905", "SHFE");
  map["ag1906"] = Instrument("ag1906", "SHFE");
  ASSERT_TRUE(config.SaveInstruments(map, "u01"));
  const std::string text = Read(dir.path() + "/FutureConfig/InstrumentConfig_u01.json");
  const size_t ag = text.find("\"ag1906\"");
  const size_t rb = text.find("\"rb1905\"");
  ASSERT_NE(ag, std::string::npos);
  ASSERT_NE(rb, std::string::npos);
  EXPECT_LT(ag, rb);
  EXPECT_LT(text.find("\"Instrument\""), text.find("\"num\" : 2"));
  // Pins the whitespace too: three blanks a level, a space before each colon and the bracket on
  // its own line. CreateDate opens the record because JsonCpp writes members sorted by name.
  EXPECT_NE(text.find("{\n   \"Instrument\" : \n   [\n      {\n         \"CreateDate\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"InstrumentName\" : \"白银1906\""), std::string::npos);
  Json::Value root;
  std::istringstream in(text);
  in >> root;
  ASSERT_EQ(root["Instrument"].size(), 2u);
  // Instrument() fills nine fields, yet 13 members are written: fields left unset go into the file
  // as well.
  EXPECT_EQ(root["Instrument"][0].getMemberNames().size(), 13u);
  EXPECT_EQ(root["Instrument"][1]["VolumeMultiple"].asInt(), 10);
  EXPECT_DOUBLE_EQ(root["Instrument"][1]["ShortMarginRatio"].asDouble(), 0.11);
}

TEST(BrokerlinkFiles, EmptyMapAndUnwritableFolder) {
  const Json::Value empty = InstrumentDocument({});
  EXPECT_EQ(empty["num"].asInt(), 0);
  // With no instruments the member is left out altogether, so a reader cannot count on finding an
  // empty array.
  EXPECT_FALSE(empty.isMember("Instrument"));

  suitetest::TempDir dir;
  TradeConfigClass config(dir.path());
  config.SetFolder("cfg/");
  InstrumentMap map{{"rb1905", Instrument("rb1905", "SHFE")}};
  ASSERT_TRUE(config.SaveInstruments(map, "u01"));
  const std::string path = dir.path() + "/cfg/InstrumentConfig_u01.json";
  const std::string old = Read(path);
  // Root is not held back by permission bits, so the refused save can be provoked only as another
  // user.
  if (::geteuid() != 0) {
    // Mode 0555 bars new entries in the folder but not writing into the existing file. A save that
    // rewrote the file in place would succeed here and break both checks below.
    ASSERT_EQ(::chmod((dir.path() + "/cfg").c_str(), 0555), 0);
    // One more instrument makes the new content differ from the old, so a write that got through
    // would show in the comparison.
    map["ag1906"] = Instrument("ag1906", "SHFE");
    EXPECT_FALSE(config.SaveInstruments(map, "u01"));
    ::chmod((dir.path() + "/cfg").c_str(), 0755);
    EXPECT_EQ(Read(path), old);
  }
  // A name that is no plain name writes nothing.
  EXPECT_FALSE(config.SaveInstruments(map, "../u01"));
  EXPECT_FALSE(IsDir(dir.path() + "/u01"));
}

}  // namespace
}  // namespace brokerlink
