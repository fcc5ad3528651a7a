// The drawing-tool store: entries kept for the process, one file a pair.
#include <gtest/gtest.h>

#include <json/value.h>

#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"
#include "workspace/tool_data.h"
#include "testing/write_faults.h"

namespace {

ToolTwoPointItem Line(double t1, double p1, double t2, double p2) {
  ToolTwoPointItem item;
  item.points = {ToolPoint{t1, p1}, ToolPoint{t2, p2}};
  item.kind = 2;
  return item;
}

TEST(ToolDataStore, CycleSwitchBackShowsTheLineFromMemory) {
  suitetest::TempInstallDir dir;
  CToolDataMng store;
  ToolDataSet* five = ToolData_Load(store, "u1", "rb2501", 300);
  five->arryLine.push_back(Line(1700000000, 3500, 1700000600, 3520));
  EXPECT_TRUE(ToolData_Save(five, "u1"));
  ASSERT_TRUE(dir.exists("user/u1/ToolData/rb2501_300.json"));
  ToolDataSet* fifteen = ToolData_Load(store, "u1", "rb2501", 900);
  EXPECT_NE(fifteen, five);
  EXPECT_TRUE(fifteen->arryLine.empty());
  // The file changes behind the store's back: coming back reads memory, not the file.
  dir.write("user/u1/ToolData/rb2501_300.json", "{\"code\":\"rb2501\",\"nCycleUnit\":300,\"nCycleVal\":1}");
  ToolDataSet* again = ToolData_Load(store, "u1", "rb2501", 300);
  EXPECT_EQ(again, five);
  ASSERT_EQ(again->arryLine.size(), 1u);
  EXPECT_EQ(again->arryLine[0].points[1].price, 3520);
}

// A file with items, asked for again (a second pane of the pair, a switch
// back): the entry in memory answers, the file's items are not added twice.
TEST(ToolDataStore, AFileWithItemsIsReadOnceForThePair) {
  suitetest::TempInstallDir dir;
  dir.write("user/u1/ToolData/rb2501_300.json",
            R"({"code":"rb2501","nCycleUnit":300,"nCycleVal":1,)"
            R"("arryLine":[{"time1":10,"price1":1.5,"time2":20,"price2":2.5,"type":2}],)"
            R"("arrySignal":[{"time":30,"price":3.25,"type":102}],)"
            R"("arryPoint":[{"time1":40,"price1":4.5,"type":1}],)"
            R"("arryTra":[{"time1":1,"price1":2,"time2":3,"price2":4,"time3":5,"price3":6,"type":1}]})");
  CToolDataMng store;
  ToolDataSet* first = ToolData_Load(store, "u1", "rb2501", 300);
  ToolData_Load(store, "u1", "rb2501", 900);
  for (int call = 0; call < 2; ++call) {
    ToolDataSet* again = ToolData_Load(store, "u1", "rb2501", 300);
    EXPECT_EQ(again, first) << call;
    EXPECT_EQ(again->arryLine.size(), 1u) << call;
    EXPECT_EQ(again->arrySignal.size(), 1u) << call;
    EXPECT_EQ(again->arryPoint.size(), 1u) << call;
    EXPECT_EQ(again->arryTra.size(), 1u) << call;
  }
  // What is saved holds each item once.
  ASSERT_TRUE(ToolData_Save(first, "u1"));
  Json::Value root;
  ASSERT_TRUE(Json_ReadFile(dir / "user/u1/ToolData/rb2501_300.json", root));
  for (const char* key : {"arryLine", "arrySignal", "arryPoint", "arryTra"}) EXPECT_EQ(root[key].size(), 1u) << key;
}

TEST(ToolDataStore, FileRoundTripsItemsAndRemovingTheLastDeletesIt) {
  suitetest::TempInstallDir dir;
  {
    CToolDataMng store;
    ToolDataSet* entry = ToolData_Load(store, "u1", "rb2501", 300);
    entry->arryLine.push_back(Line(10, 1.5, 20, 2.5));
    ToolSignalItem signal;
    signal.time = 30;
    signal.price = 3.25;
    signal.kind = kSignalShortOpen;
    entry->arrySignal.push_back(signal);
    ToolPointItem mark;
    mark.anchor = {40, 4.5};
    mark.kind = kPointVerticalLine;
    mark.style.color = 0x123456;
    entry->arryPoint.push_back(mark);
    ToolThreePointItem tri;
    tri.points = {ToolPoint{1, 2}, ToolPoint{3, 4}, ToolPoint{5, 6}};
    tri.kind = kThreePointWaveRuler;
    entry->arryTra.push_back(tri);
    ASSERT_TRUE(ToolData_Save(entry, "u1"));
  }
  Json::Value root;
  ASSERT_TRUE(Json_ReadFile(dir / "user/u1/ToolData/rb2501_300.json", root));
  EXPECT_EQ(root["arrySignal"][0]["type"].asInt(), 102);
  EXPECT_EQ(root["arrySignal"][0]["price"].asDouble(), 3.25);
  EXPECT_FALSE(root["arryPoint"][0].isMember("color"));

  CToolDataMng fresh;
  ToolDataSet* back = ToolData_Load(fresh, "u1", "rb2501", 300);
  ASSERT_EQ(back->arrySignal.size(), 1u);
  EXPECT_EQ(back->arrySignal[0].time, 30);
  EXPECT_EQ(back->arrySignal[0].kind, kSignalShortOpen);
  ASSERT_EQ(back->arryPoint.size(), 1u);
  EXPECT_EQ(back->arryPoint[0].anchor.price, 4.5);
  EXPECT_EQ(back->arryPoint[0].style.color, 0xFFFFFFu);  // colours are not stored
  ASSERT_EQ(back->arryTra.size(), 1u);
  EXPECT_EQ(back->arryTra[0].points[2].price, 6);
  EXPECT_EQ(back->arryTra[0].kind, kThreePointWaveRuler);
  ASSERT_EQ(back->arryLine.size(), 1u);
  EXPECT_EQ(back->arryLine[0].points[0].time, 10);

  back->arryLine.clear();
  back->arrySignal.clear();
  back->arryPoint.clear();
  back->arryTra.clear();
  EXPECT_FALSE(ToolData_Save(back, "u1"));
  EXPECT_FALSE(dir.exists("user/u1/ToolData/rb2501_300.json"));
}

TEST(ToolDataStore, PanesOfOnePairShareAnEntry) {
  suitetest::TempInstallDir dir;
  CToolDataMng store;
  ToolDataSet* first = ToolData_Load(store, "u1", "IF2503", 60);
  ToolDataSet* second = ToolData_Load(store, "u1", "IF2503", 60);
  EXPECT_EQ(first, second);
  // An entry stored as 5 × 60 answers for 300 seconds.
  auto entry = std::make_unique<ToolDataSet>("ag2506", 60);
  entry->nCycleVal = 5;
  ToolDataSet* raw = entry.get();
  EXPECT_TRUE(store.AddToolData(std::move(entry)));
  EXPECT_EQ(store.FindToolData("ag2506", 300), raw);
  EXPECT_FALSE(store.AddToolData(std::make_unique<ToolDataSet>("ag2506", 300)));
}

TEST(ToolDataStore, FileWithoutArraysGivesAnEmptyEntryWithItsCodeAndCycle) {
  suitetest::TempInstallDir dir;
  dir.write("user/u1/ToolData/rb2501_300.json", R"({"code":"rb2501","nCycleUnit":60,"nCycleVal":5})");
  CToolDataMng store;
  ToolDataSet* entry = ToolData_Load(store, "u1", "rb2501", 300);
  EXPECT_EQ(entry->code, "rb2501");
  EXPECT_EQ(entry->nCycleVal, 5);
  EXPECT_EQ(entry->nCycleUnit, 60);
  EXPECT_TRUE(entry->arryLine.empty() && entry->arrySignal.empty());
  // Wrong types read as 0 instead of stopping the load.
  dir.write("user/u1/ToolData/rb2501_60.json", R"({"code":7,"arryLine":[{"time1":"x","type":3},5]})");
  ToolDataSet* odd = ToolData_Load(store, "u1", "rb2501", 60);
  ASSERT_EQ(odd->arryLine.size(), 1u);
  EXPECT_EQ(odd->arryLine[0].points[0].time, 0);
  EXPECT_EQ(odd->arryLine[0].kind, 3);
}

// A file whose keys do not name its own pair (no "code", another contract, a
// cycle other than its name's) still loads as the entry of the pair asked
// for: the store finds that entry again after a cycle switch and the save
// writes it, so the next drawing on the chart is kept.
TEST(ToolDataStore, AFileThatDoesNotNameItsPairLoadsAsThePairAskedFor) {
  const struct {
    const char* what;
    const char* keys;
  } cases[] = {
      {"no code", R"("nCycleUnit":60,"nCycleVal":5)"},
      {"no keys", R"("x":0)"},
      {"another contract", R"("code":"hc2505","nCycleUnit":300,"nCycleVal":1)"},
      {"another cycle", R"("code":"rb2501","nCycleUnit":60,"nCycleVal":1)"},
  };
  for (const auto& c : cases) {
    suitetest::TempInstallDir dir;
    dir.write("user/u1/ToolData/rb2501_300.json",
              std::string("{") + c.keys + R"(,"arryLine":[{"time1":10,"price1":1.5,"time2":20,"price2":2.5,"type":2}]})");
    CToolDataMng store;
    // The chart at 5 minutes: the file's line, then the user's new one.
    ToolDataSet* five = ToolData_Load(store, "u1", "rb2501", 300);
    EXPECT_EQ(five->code, "rb2501") << c.what;
    EXPECT_EQ(five->Period(), 300) << c.what;
    ASSERT_EQ(five->arryLine.size(), 1u) << c.what;
    five->arryLine.push_back(Line(30, 3.5, 40, 4.5));
    // A switch to 15 minutes and back, as the pane makes it.
    EXPECT_TRUE(ToolData_Save(five, "u1")) << c.what;
    ToolData_Load(store, "u1", "rb2501", 900);
    dir.write("user/u1/ToolData/rb2501_300.json", "{}");  // memory is read, not the file
    ToolDataSet* back = ToolData_Load(store, "u1", "rb2501", 300);
    EXPECT_EQ(back, five) << c.what;
    ASSERT_EQ(back->arryLine.size(), 2u) << c.what;
    EXPECT_EQ(back->arryLine[1].points[1].price, 4.5) << c.what;
    // The file written at the switch held both lines under the pair's own keys.
    EXPECT_TRUE(ToolData_Save(back, "u1")) << c.what;
    Json::Value root;
    ASSERT_TRUE(Json_ReadFile(dir / "user/u1/ToolData/rb2501_300.json", root)) << c.what;
    EXPECT_EQ(root["code"].asString(), "rb2501") << c.what;
    EXPECT_EQ(root["nCycleVal"].asInt() * root["nCycleUnit"].asInt(), 300) << c.what;
    EXPECT_EQ(root["arryLine"].size(), 2u) << c.what;
  }
}

TEST(ToolDataStore, NamesWithSeparatorsNeverBecomePaths) {
  suitetest::TempInstallDir dir;
  dir.write("user/secret.json", R"({"arryLine":[{"time1":1,"price1":2,"time2":3,"price2":4}]})");
  CToolDataMng store;
  for (const char* code : {"../secret", "a/b", "a\\b", ".."}) {
    EXPECT_EQ(ToolData_RelativePath("u1", code, 60), "") << code;
    ToolDataSet* entry = ToolData_Load(store, "u1", code, 60);
    EXPECT_TRUE(entry->arryLine.empty()) << code;
    entry->arryLine.push_back(Line(1, 2, 3, 4));
    EXPECT_FALSE(ToolData_Save(entry, "u1")) << code;
  }
  EXPECT_EQ(ToolData_RelativePath("../u1", "rb2501", 60), "");
  EXPECT_EQ(ToolData_RelativePath("u1", "rb2501", 60), "user/u1/ToolData/rb2501_60.json");
}

TEST(ToolDataStore, FailedWriteKeepsTheOldFileAndSaysSo) {
  suitetest::TempInstallDir dir;
  File_SetLogFilePath("system/error/formula.txt");
  CToolDataMng store;
  ToolDataSet* entry = ToolData_Load(store, "u1", "rb2501", 300);
  entry->arryLine.push_back(Line(1, 2, 3, 4));
  ASSERT_TRUE(ToolData_Save(entry, "u1"));
  const std::string before = dir.read("user/u1/ToolData/rb2501_300.json");
  entry->arryLine.push_back(Line(5, 6, 7, 8));
  const std::string file = "user/u1/ToolData/rb2501_300.json";
  suitetest::RunWriteFaults({[&] { return ToolData_Save(entry, "u1"); }, {dir / file}, [&](long long at) {
                               EXPECT_EQ(dir.read(file), before) << at;
                               EXPECT_NE(dir.read("system/error/formula.txt").find("cannot write " + file),
                                         std::string::npos) << at;
                             }});
  File_SetLogFilePath("");
  EXPECT_NE(dir.read(file), before);
}

}  // namespace
