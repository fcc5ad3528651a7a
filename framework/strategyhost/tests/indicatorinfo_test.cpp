// Description blocks: the lines and parameters of a formula, the line style a
// formula sets, and the drawing records it sends.
#include "strategyhost/indicatorinfo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"

namespace {

class SampleFormula : public FormulaTemplate {
 public:
  void InitVar() override {}
  void USE_MAP {}
  void ClearFormulaData() override {}
  void SetFormulaName() override { m_fomulaName = "Sample"; }
  void SetFormlaVar(Numeric value) override { PUSH_VAR_VALUE(value); }
  Numeric Calculate() override { return 0; }
};

std::vector<std::string> LineNames(const IndicatorInfo& info) {
  std::vector<std::string> names;
  for (int i = 0; i < info.nArryTargetSize; ++i) names.emplace_back(info.arryTarget[i].name);
  return names;
}

}  // namespace

TEST(IndicatorLines, ThreeCurvesGiveEightLinesInTheHostsOrder) {
  SampleFormula f;
  f.time_Value_type_map["MA3"];
  f.time_Value_type_map["MA1"];
  f.time_Value_type_map["MA2"];
  f.time_Value_type_map[""];  // an empty key is no line
  IndicatorInfo info;
  Pm_FillIndicatorLines(info, f, 501);
  EXPECT_EQ(LineNames(info), (std::vector<std::string>{"MA1", "MA2", "MA3", "图标", "成交数据", "字符串数据", "画线数据",
                                                       "变色K线"}));
  EXPECT_EQ(info.arryTarget[0].targetStyle, DRAW_CURVE);
  EXPECT_EQ(info.arryTarget[0].CurveTypeVecPtr, &f.time_Value_type_map["MA1"]);
  EXPECT_EQ(info.arryTarget[0].lcolor, 0xFFFF);  // every line starts from the defaults
  EXPECT_EQ(info.arryTarget[3].IconTypeVecPtr, &f.m_iconTypeVec);
  EXPECT_EQ(info.arryTarget[4].TradeDataVecPtr, &f.m_tradeDataVec);
  EXPECT_EQ(info.arryTarget[5].textDrawVecPtr, &Pm_GetDrawStore().GetTexts(501));
  EXPECT_EQ(info.arryTarget[6].lineDrawVecPtr, &Pm_GetDrawStore().GetLines(501));
  EXPECT_EQ(info.arryTarget[7].colourBarVecPtr, &Pm_GetDrawStore().GetColorBars(501));
  EXPECT_EQ(info.arryTarget[7].targetStyle, DRAW_IMAGE);
}

TEST(IndicatorLines, NoMoreThanTwentyLines) {
  SampleFormula f;
  for (int i = 0; i < 25; ++i) f.time_Value_type_map["L" + std::to_string(100 + i)];
  IndicatorInfo info;
  Pm_FillIndicatorLines(info, f, 502);
  EXPECT_EQ(info.nArryTargetSize, 20);
  EXPECT_EQ(std::string(info.arryTarget[19].name), "L119");
}

TEST(IndicatorParams, PropertyFileValuesWinWhenTheyFillEveryParameter) {
  suitetest::TempInstallDir dir;
  SampleFormula f;
  f.m_strVarVec = {"N", "M"};
  f.m_VarVec = {5, 20};
  dir.write("system/formula/standard/Cross.json", R"({"strParam":"10/30"})");
  IndicatorInfo info;
  Pm_FillIndicatorParams(info, f, "system/formula/standard/Cross.so");
  ASSERT_EQ(info.nArryParSize, 2);
  EXPECT_STREQ(info.arryPar[0].name, "N");
  EXPECT_EQ(info.arryPar[0].par, 10);
  EXPECT_EQ(info.arryPar[1].par, 30);
  // Too few values, or no file: the module's own values.
  dir.write("system/formula/standard/Cross.json", R"({"strParam":"5"})");
  Pm_FillIndicatorParams(info, f, "system/formula/standard/Cross.so");
  EXPECT_EQ(info.arryPar[0].par, 5);
  EXPECT_EQ(info.arryPar[1].par, 20);
  Pm_FillIndicatorParams(info, f, "system/formula/standard/None.so");
  EXPECT_EQ(info.nArryParSize, 2);
  EXPECT_EQ(info.arryPar[1].par, 20);
}

// A module given by its absolute path (a run's own build, a file the user
// names) has its property file beside it, wherever that is; reading the
// parameters makes no file, neither there nor below the installation.
TEST(IndicatorParams, APropertyFileBesideAModuleOutsideTheInstallationIsReadAndNoneIsMade) {
  suitetest::TempInstallDir dir;
  suitetest::TempDir outside;
  SampleFormula f;
  f.m_strVarVec = {"N", "M"};
  f.m_VarVec = {5, 20};
  const std::string module = outside.path() + "/build0/Cross.so";
  std::filesystem::create_directories(outside.path() + "/build0");
  IndicatorInfo info;
  Pm_FillIndicatorParams(info, f, module);
  EXPECT_EQ(info.arryPar[0].par, 5);
  EXPECT_EQ(info.arryPar[1].par, 20);
  EXPECT_FALSE(std::filesystem::exists(outside.path() + "/build0/Cross.json"));
  EXPECT_FALSE(dir.exists(outside.path().substr(1)))
      << "the absolute path was taken as one below the installation";
  Pm_FillIndicatorParams(info, f, "system/formula/standard/None.so");
  EXPECT_FALSE(dir.exists("system/formula/standard/None.json"));

  plat::WriteFileAtomic(outside.path() + "/build0/Cross.json", R"({"strParam":"7/40"})");
  Pm_FillIndicatorParams(info, f, module);
  EXPECT_EQ(info.arryPar[0].par, 7);
  EXPECT_EQ(info.arryPar[1].par, 40);
  // An absolute path below the installation reads the installation's file.
  dir.write("system/formula/standard/Cross.json", R"({"strParam":"11/31"})");
  Pm_FillIndicatorParams(info, f, dir / "system/formula/standard/Cross.so");
  EXPECT_EQ(info.arryPar[0].par, 11);
  EXPECT_EQ(info.arryPar[1].par, 31);
}

TEST(DrawStore, RecordsByKeyAndTime) {
  PolicyDrawStore& store = Pm_GetDrawStore();
  store.GetLines(601);  // the block of 601 was built
  Pm_AddDrawRecord("1|3500.5|3510|255|2|1|7", 601, 1000);
  Pm_AddDrawRecord("1|3501|3511|65280|3|0|7", 601, 1000);  // same key, same time: replaced
  ASSERT_EQ(store.GetLines(601).size(), 1u);
  const PolicyDrawRecord& line = store.GetLines(601)[0];
  EXPECT_EQ(line.price1, 3501);
  EXPECT_EQ(line.price2, 3511);
  EXPECT_EQ(line.colour, 65280);
  EXPECT_EQ(line.width, 3);
  EXPECT_EQ(line.lineStyle, 0);
  Pm_AddDrawRecord("1|1|2|3|1|0|7", 601, 1060);  // same key, other time: appended
  Pm_AddDrawRecord("1|9|9|3|1|0|7", 601, 1060);  // and the key now points at it
  ASSERT_EQ(store.GetLines(601).size(), 2u);
  EXPECT_EQ(store.GetLines(601)[1].price1, 9);
  EXPECT_EQ(store.GetLines(601)[0].price1, 3501);

  store.GetColorBars(601);
  store.GetTexts(601);
  Pm_AddDrawRecord("0|3520|3490|3500|3510|255|1|0", 601, 1000);
  Pm_AddDrawRecord("3|买入|3500.25|65535|4|1|0", 601, 1000);
  const PolicyDrawRecord& bar = store.GetColorBars(601).at(0);
  EXPECT_EQ(bar.price1, 3520);
  EXPECT_EQ(bar.price4, 3510);
  EXPECT_TRUE(bar.hollow);
  const PolicyDrawRecord& text = store.GetTexts(601).at(0);
  EXPECT_EQ(text.text, "买入");
  EXPECT_EQ(text.price1, 3500.25);
  EXPECT_EQ(text.colour, 65535);
  EXPECT_EQ(text.time, 1000);

  // A policy whose block was never built keeps nothing.
  Pm_AddDrawRecord("1|1|2|3|1|0|7", 602, 1000);
  EXPECT_TRUE(store.GetLines(602).empty());
  // Clear empties one policy only.
  store.GetLines(603);
  Pm_AddDrawRecord("1|1|2|3|1|0|7", 603, 1000);
  store.Clear(601);
  EXPECT_TRUE(store.GetLines(601).empty());
  EXPECT_TRUE(store.GetColorBars(601).empty());
  EXPECT_EQ(store.GetLines(603).size(), 1u);
  Pm_AddDrawRecord("1|1|2|3|1|0|7", 601, 1000);  // keys were cleared with the list
  EXPECT_EQ(store.GetLines(601).size(), 1u);
}

TEST(DrawStore, LineStyleRecordsRestyleTheNamedLine) {
  SampleFormula f;
  f.time_Value_type_map["MA5"];
  IndicatorInfo info;
  Pm_FillIndicatorLines(info, f, 701);
  Pm_SetIndicatorInfoById(701, &info);
  EXPECT_TRUE(info.arryTarget[0].flag);  // a new line is shown
  Pm_AddDrawRecord("2|MA5|3|1|0", 701, 1000);
  EXPECT_EQ(info.arryTarget[0].lwidth, 3u);
  EXPECT_EQ(info.arryTarget[0].lstyle, LINE_TYPE_DOT);
  EXPECT_FALSE(info.arryTarget[0].flag);
  Pm_AddDrawRecord("2|MA9|5|0|0", 701, 1000);  // no such line: nothing
  EXPECT_EQ(info.arryTarget[0].lwidth, 3u);
  for (auto* list : {&Pm_GetDrawStore().GetLines(701), &Pm_GetDrawStore().GetTexts(701)}) EXPECT_TRUE(list->empty());
  Pm_RemoveIndicatorInfoById(701, &info);
  EXPECT_EQ(Pm_GetIndicatorInfoById(701), nullptr);
}
