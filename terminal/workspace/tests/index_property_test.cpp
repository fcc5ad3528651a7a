// The style file of an indicator: written from the indicator when missing,
// applied to it when present.
#include <gtest/gtest.h>

#include <json/value.h>

#include <cstring>

#include "foundation/jsonconfig.h"
#include "testing/suite_test.h"
#include "workspace/index_property.h"

namespace {

// An indicator whose four lines differ in targetStyle and lstyle, so that both decide which lines
// are saved. Colours hold red in the lowest byte: 0x0A0B0C is red 0x0C, green 0x0B, blue 0x0A.
IndicatorInfo Macd() {
  IndicatorInfo info;
  std::strcpy(info.name, "MACD");
  std::strcpy(info.chName, "MACD");
  const struct {
    const char* name;
    int targetStyle, lstyle;
    long colour;
  } lines[] = {{"DIFF", 1, 0, 0x0A0B0C}, {"DEA", 1, 7, 0x010203}, {"MACD", 1, 2, 0x111111}, {"BAR", 3, 0, 0x222222}};
  for (const auto& l : lines) {
    IndicatorProperty t;
    std::strcpy(t.name, l.name);
    t.targetStyle = static_cast<DRAW_TYPE>(l.targetStyle);
    t.lstyle = static_cast<LINE_TYPE>(l.lstyle);
    t.lcolor = l.colour;
    t.lwidth = 2;
    info.arryTarget_push_back(t);
  }
  for (double v : {12.0, 26.0, 9.0}) {
    Parameter p;
    p.par = v;
    info.arryPar_push_back(p);
  }
  return info;
}

TEST(IndexProperty, MissingFileIsWrittenFromTheLinesDrawnAsLines) {
  suitetest::TempInstallDir dir;
  IndicatorInfo macd = Macd();
  ASSERT_TRUE(IndexProperty_Apply(macd));
  Json::Value root;
  ASSERT_TRUE(Json_ReadFile(dir / "config/IndexProperty/MACD.json", root));
  ASSERT_EQ(root["MACD"].size(), 2u);  // DIFF (style 0) and DEA (style 7); MACD style 2 and BAR are left out
  EXPECT_EQ(root["MACD"][0]["name"].asString(), "DIFF");
  EXPECT_EQ(root["MACD"][0]["1-R"].asInt(), 0x0C);
  EXPECT_EQ(root["MACD"][0]["2-G"].asInt(), 0x0B);
  EXPECT_EQ(root["MACD"][0]["3-B"].asInt(), 0x0A);
  EXPECT_EQ(root["MACD"][1]["lstyle"].asInt(), 7);
  // The parameters are joined with "|" in their order, each with six decimals.
  EXPECT_EQ(root["param"].asString(), "12.000000|26.000000|9.000000");

  IndicatorInfo plain = Macd();
  // A new name is needed, because MACD.json now exists in this directory and would be applied
  // instead of written.
  std::strcpy(plain.name, "NoLines");
  for (int i = 0; i < plain.nArryTargetSize; ++i) plain.arryTarget[i].targetStyle = static_cast<DRAW_TYPE>(3);
  // With all lines at style 3, like BAR, there is nothing to save: the call returns false and
  // leaves no file behind.
  EXPECT_FALSE(IndexProperty_Apply(plain));
  EXPECT_FALSE(dir.exists("config/IndexProperty/NoLines.json"));
}

TEST(IndexProperty, PresentFileRestylesByNameAndFillsOnlyTheParameters) {
  suitetest::TempInstallDir dir;
  dir.write("config/IndexProperty/MACD.json", R"({"MACD":[
      {"name":"DEA","1-R":1,"2-G":2,"3-B":3,"lstyle":1,"lwidth":4},
      {"name":"GONE","1-R":9,"2-G":9,"3-B":9,"lstyle":1,"lwidth":9}],
      "param":"5|6|7|8|9"})");
  IndicatorInfo macd = Macd();
  ASSERT_TRUE(IndexProperty_Apply(macd));
  // 1 + 512 + 196608 = 197121, or 0x030201: red is again the lowest byte.
  EXPECT_EQ(macd.arryTarget[1].lcolor, 1 + 2 * 256 + 3 * 65536);
  EXPECT_EQ(macd.arryTarget[1].lstyle, static_cast<LINE_TYPE>(1));
  EXPECT_EQ(macd.arryTarget[1].lwidth, 4u);
  EXPECT_EQ(macd.arryTarget[0].lcolor, 0x0A0B0C);  // no entry of its name: unchanged
  // 5, 6 and 7 replace 12, 26 and 9; the file's 8 and 9 have no parameter to go to.
  EXPECT_EQ(macd.arryPar[0].par, 5);
  EXPECT_EQ(macd.arryPar[2].par, 7);
  EXPECT_EQ(macd.arryPar[3].par, 0);  // only nArryParSize of them

  dir.write("config/IndexProperty/MACD.json", R"({"MACD":[],"param":""})");
  IndicatorInfo kept = Macd();
  IndexProperty_Apply(kept);
  // An empty "param" keeps the indicator's own values instead of setting them to 0.
  EXPECT_EQ(kept.arryPar[1].par, 26);

  dir.write("config/IndexProperty/MACD.json", "{not json");
  IndicatorInfo broken = Macd();
  EXPECT_FALSE(IndexProperty_Apply(broken));
  EXPECT_EQ(broken.arryTarget[1].lcolor, 0x010203);
  // A file that cannot be parsed is not treated as missing: it is left as it is, not replaced by
  // one written from the indicator.
  EXPECT_EQ(dir.read("config/IndexProperty/MACD.json"), "{not json");
}

TEST(IndexProperty, AnIndicatorNameIsAFileNameOnlyWithoutSeparators) {
  suitetest::TempInstallDir dir;
  // The name becomes part of the path, as MACD.json shows, so a separator would lead into another
  // directory. ".." holds no separator and is refused too.
  for (const char* name : {"../sysset", "a/b", ".."}) {
    IndicatorInfo macd = Macd();
    std::strcpy(macd.name, name);
    EXPECT_FALSE(IndexProperty_Apply(macd)) << name;
  }
  EXPECT_FALSE(dir.exists("config/sysset.json.json"));
  // The refusal must come before any directory is made for "a/b".
  EXPECT_FALSE(dir.exists("config/IndexProperty/a"));
}

}  // namespace
