// The chart pane's indicator commands over the strategy host with shipped
// modules (MA, MAOBV, VOL, MACD, the two close lines): the sub-window limit,
// replacing a clicked title, the minute chart's close line, the recent list,
// removing sub-windows, and the windows of one indicator.
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <fstream>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/programs.h"
#include "marketdata/contracts.h"
#include "shell/main_window_words.h"
#include "shell/recent_indicators.h"
#include "strategyhost/host.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "workspace/custom_graph.h"
#include "workspace/pane_commands.h"
#include "../chart_setup.h"

namespace fs = std::filesystem;

namespace {

// Menu ids of the test catalogue (20000 + 1000 × category + position).
constexpr int kMa = 20001, kCloseW = 21000, kCloseC = 21001, kMacd = 22000, kMaobv = 23000, kVol = 23001;

using charttest::ShippedEntry;

IndicatorCategoryList Catalogue() {
  IndicatorCategoryList list = charttest::Catalogue();  // K线, MA; MAOBV in category 3
  list[1].list = {ShippedEntry(1, "Close_W", "Close_W 传统分时线", true),
                  ShippedEntry(1, "Close_C", "Close_C 变色分时线", true)};
  list[2].list = {ShippedEntry(2, "MACD", "MACD 平滑异同移动平均线", false)};
  list[3].list.push_back(ShippedEntry(3, "VOL", "Vol 成交量", false));
  return list;
}

// The windows of other areas, recorded.
class Windows : public PaneWindows {
 public:
  std::string picked;
  std::vector<std::string> calls;
  std::string PickLibraryStrategy(QWidget*) override {
    calls.push_back("CPolicyManager2Dlg");
    return picked;
  }
  void ShowStrategyReport(QWidget*, std::int64_t owner, int index) override {
    calls.push_back("report " + std::to_string(owner) + " " + std::to_string(index));
  }
};

class IndicatorCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::OpenChartInstall(install, copies);
    for (const char* m : {"VOL", "MACD", "Close_C", "Close_W"}) {
      fs::copy_file(suitetest::BuiltSuiteDir() + "/system/formula/standard/" + m + ".so",
                    install / (std::string("system/formula/standard/") + m + ".so"));
    }
    auto owned = std::make_unique<Windows>();
    windows = owned.get();
    PaneWindows_Install(std::move(owned));
    Prompt_SetAnswerer(answers);
    fs::remove(install / "user/u1/recentIndicator.cfg");
  }
  void TearDown() override {
    pane.reset();
    Prompt_SetAnswerer(nullptr);
    PaneWindows_Install(nullptr);
    charttest::CloseChartInstall();
  }

  void Open(int graphType = 0) {
    pane = std::make_unique<CQRXCustomGraph>(nullptr, Catalogue);
    pane->LoadPageJson(charttest::ChartObject("rb2505", 1), graphType);
    pane->Chooser().LoadCatalogue();
    pane->resize(900, 600);
  }
  std::vector<IndicatorInfo*>& List() { return pane->m_graph.m_instr.arryIndicator; }
  IndicatorInfo* Find(const std::string& chName, bool minute = false) {
    for (IndicatorInfo* i : minute ? pane->m_graph.m_instr.arryIndicatorMinute : List()) {
      if (chName == i->chName) return i;
    }
    return nullptr;
  }
  std::vector<std::string> Names(bool minute = false) {
    std::vector<std::string> out;
    for (const IndicatorInfo* i : minute ? pane->m_graph.m_instr.arryIndicatorMinute : List()) out.push_back(i->chName);
    return out;
  }
  // The right-click selected `indicator` (selection kind 2).
  void RightClickOn(IndicatorInfo* indicator) {
    pane->m_graph.m_nHitType = 2;
    pane->m_graph.m_pSelectedIndicator = indicator;
  }
  // Lays the chart out as the user sees it (sub-window rectangles).
  void Paint() {
    pane->show();
    pane->grab();
  }
  std::string LimitMessages() const {
    std::string out;
    for (const MessageBoxRequest& m : answers->messageBoxes) out += m.text + ";";
    return out;
  }

  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  Windows* windows = nullptr;
  std::unique_ptr<CQRXCustomGraph> pane;
};

TEST_F(IndicatorCommands, SubWindowEightInUseRefusesEveryAdditionAndSevenGivesEight) {
  Open();
  ASSERT_EQ(Names(), (std::vector<std::string>{"K线", "MA 移动平均线", "MAOBV 能量潮"}));
  struct Case {
    unsigned highestInUse;
    int command;
    bool added;
    unsigned window;  // of the new instance
  } cases[] = {
      {7, kVol, true, 8},    // a sub-window indicator takes the next window
      {8, kMacd, false, 0},  // window 8 in use: refused
      {8, kCloseW, false, 0},  // even one drawing in the price window
      {3, kCloseC, true, 0},   // a price-window indicator keeps window 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (IndicatorInfo* i : List()) {
      if (i->numShowRect != 0) i->numShowRect = 1;
    }
    Find("MAOBV 能量潮")->numShowRect = c.highestInUse;
    const std::size_t before = List().size();
    answers->messageBoxes.clear();
    pane->OnCommand(c.command);
    EXPECT_EQ(List().size(), before + (c.added ? 1 : 0));
    if (c.added) {
      EXPECT_EQ(List().back()->numShowRect, c.window);
      EXPECT_EQ(LimitMessages(), "");
    } else {
      EXPECT_EQ(LimitMessages(), "添加指标达到极限！;");
    }
  }
}

TEST_F(IndicatorCommands, TheTitleMenuReplacesTheClickedIndicatorInItsWindow) {
  Open();
  IndicatorInfo* obv = Find("MAOBV 能量潮");
  obv->numShowRect = 2;
  // The indicator the title shows: nothing changes.
  pane->m_pSelIndicator = obv;
  pane->OnCommand(kMaobv);
  EXPECT_EQ(Names(), (std::vector<std::string>{"K线", "MA 移动平均线", "MAOBV 能量潮"}));
  // Another one takes the clicked one's window, the clicked one goes.
  pane->m_pSelIndicator = obv;
  pane->OnCommand(kVol);
  EXPECT_EQ(Names(), (std::vector<std::string>{"K线", "MA 移动平均线", "Vol 成交量"}));
  ASSERT_NE(Find("Vol 成交量"), nullptr);
  EXPECT_EQ(Find("Vol 成交量")->numShowRect, 1u);  // window 2, the gap below it closed: the only sub-window
  // One already on the chart: the clicked one goes, nothing is added.
  pane->m_pSelIndicator = Find("Vol 成交量");
  pane->OnCommand(kMa);
  EXPECT_EQ(Names(), (std::vector<std::string>{"K线", "MA 移动平均线"}));
  EXPECT_EQ(pane->m_pSelIndicator, nullptr);
}

TEST_F(IndicatorCommands, OnAMinuteChartTheColouredCloseLineReplacesTheClassicOneInSysCfg) {
  install.write("config/SysCfg.json", R"({"strClose": "Close_W 传统分时线"})");
  Open(1);
  // The minute chart made the classic close line from its module.
  ASSERT_NE(Find("Close_W", true), nullptr) << ::testing::PrintToString(Names(true));
  pane->OnCommand(kCloseC);
  EXPECT_EQ(Find("Close_W", true), nullptr);
  ASSERT_NE(Find("Close_C 变色分时线", true), nullptr);
  Json::Value cfg;
  ASSERT_TRUE(Json_ReadFile(install / "config/SysCfg.json", cfg));
  EXPECT_EQ(cfg["strClose"].asString(), "Close_C 变色分时线");
  // Other indicators leave the choice as the file holds it.
  for (const int other : {kMacd, kVol}) {
    install.write("config/SysCfg.json", R"({"strClose": "Close_W 传统分时线"})");
    pane->OnCommand(other);
    ASSERT_TRUE(Json_ReadFile(install / "config/SysCfg.json", cfg));
    EXPECT_EQ(cfg["strClose"].asString(), "Close_W 传统分时线");
  }
  EXPECT_NE(Find("Vol 成交量", true), nullptr);
  EXPECT_EQ(Find("Vol 成交量", false), nullptr);  // the K-line list is not touched
}

TEST_F(IndicatorCommands, TheRecentListKeepsTenAndMovesARepeatToTheEnd) {
  const std::vector<std::string> ten{"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"};
  std::string joined;
  for (const std::string& n : ten) joined += (joined.empty() ? "" : "|") + n;
  install.write("user/u1/recentIndicator.cfg", joined);
  RecentIndicatorList_Instance().Load();
  ASSERT_EQ(RecentIndicatorList_Instance().Names(), ten);
  Open();
  pane->OnCommand(kVol);  // an eleventh: n0 goes
  EXPECT_EQ(install.read("user/u1/recentIndicator.cfg"), "n1|n2|n3|n4|n5|n6|n7|n8|n9|Vol 成交量");
  // A repeat moves to the end without growing the list.
  pane->m_pSelIndicator = nullptr;
  pane->OnCommand(kMacd);
  pane->OnCommand(kVol);
  EXPECT_EQ(install.read("user/u1/recentIndicator.cfg"), "n2|n3|n4|n5|n6|n7|n8|n9|MACD 平滑异同移动平均线|Vol 成交量");
  // 30000 + i: the i-th most recent, when the catalogue holds it.
  pane->OnCommand(kMacd);
  EXPECT_EQ(RecentIndicatorList_Instance().GetReversed().front(), "MACD 平滑异同移动平均线");
  IndicatorInfo* macd = Find("MACD 平滑异同移动平均线");
  ASSERT_NE(macd, nullptr);
  RightClickOn(macd);
  pane->OnCommand(kPaneDeleteIndicator);
  ASSERT_EQ(Find("MACD 平滑异同移动平均线"), nullptr);
  pane->OnCommand(kPaneRecentFirst + 0);
  EXPECT_NE(Find("MACD 平滑异同移动平均线"), nullptr);
  const std::size_t count = List().size();
  pane->OnCommand(kPaneRecentFirst + 2);  // "n9": not in the catalogue
  pane->OnCommand(kPaneRecentFirst + 10);  // beyond the list
  EXPECT_EQ(List().size(), count);
}

TEST_F(IndicatorCommands, DeletingASubWindowRemovesEverythingDrawnThere) {
  Open();
  pane->OnCommand(kVol);
  pane->OnCommand(kMacd);
  Find("MAOBV 能量潮")->numShowRect = 1;
  Find("Vol 成交量")->numShowRect = 2;
  Find("MACD 平滑异同移动平均线")->numShowRect = 2;
  Paint();
  ASSERT_EQ(pane->m_graph.m_arrSubRect.size(), 2u);
  const gdi::RECT second = pane->m_graph.m_arrSubRect[1];
  pane->m_ptContextMenu = gdi::POINT{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
  pane->OnCommand(kPaneDeleteSubWindow);
  EXPECT_EQ(Names(), (std::vector<std::string>{"K线", "MA 移动平均线", "MAOBV 能量潮"}));

  // In the price window: the last sub-window goes.
  Paint();
  ASSERT_EQ(pane->m_graph.m_arrSubRect.size(), 1u);
  pane->m_ptContextMenu = gdi::POINT{200, 60};
  ASSERT_EQ(pane->m_graph.HitSubWindow(200, 60), 0);
  pane->OnCommand(kPaneDeleteSubWindow);
  EXPECT_EQ(Names(), (std::vector<std::string>{"K线", "MA 移动平均线"}));
  // Without sub-windows nothing happens.
  Paint();
  ASSERT_EQ(pane->m_graph.m_arrSubRect.size(), 0u);
  pane->OnCommand(kPaneDeleteSubWindow);
  EXPECT_EQ(Names(), (std::vector<std::string>{"K线", "MA 移动平均线"}));
}

TEST_F(IndicatorCommands, TheFormulaEditorStartsWithOneArgumentNamingTheFormula) {
  Open();
  // Without a right-clicked indicator nothing starts.
  pane->m_graph.m_nHitType = 0;
  pane->OnCommand(kPaneModifyFormula);
  EXPECT_TRUE(answers->messageBoxes.empty());
  // The editor is missing: the message.
  RightClickOn(Find("MA 移动平均线"));
  pane->OnCommand(kPaneModifyFormula);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "打开策略编辑器失败！");
  // A stand-in editor writes down its arguments, one per line.
  const fs::path record = install / "editor_args.txt";
  install.write(Sys_GetScriptstudioExeName(), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + record.string() + ".part'\nmv '" +
                                                  record.string() + ".part' '" + record.string() + "'\n");
  fs::permissions(install / Sys_GetScriptstudioExeName(), fs::perms::owner_all);
  pane->OnCommand(kPaneModifyFormula);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return fs::exists(record); }));
  EXPECT_EQ(answers->messageBoxes.size(), 1u);
  // The tool programs' argument with the formula's name as its extra field, blanks as "&&&".
  EXPECT_EQ(install.read("editor_args.txt"), File_GetLaunchArgs("u1") + "|MA&&&移动平均线\n");
}

TEST_F(IndicatorCommands, RunInformationLogAndReportOfTheRightClickedIndicator) {
  Open();
  QWidget main;
  std::vector<WindowMessage> got;
  WindowBus::Instance().Attach(&main, [&](const WindowMessage& m) -> std::intptr_t {
    got.push_back(m);
    return 1;
  });
  pane->SetMainWindow(&main);
  std::vector<std::string> logs;
  Pm_SetPolicyLogOpener([&](const std::string& file) { logs.push_back(file); });
  IndicatorInfo* obv = Find("MAOBV 能量潮");
  RightClickOn(obv);
  const int policyId = Pm_GetPolicyId(obv->ownerKey, obv->indicatorID);
  ASSERT_GT(policyId, 0);

  pane->OnCommand(kPaneStrategyRunInfo);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !got.empty(); }));
  EXPECT_EQ(got[0].message, WND_NOTIFY);
  EXPECT_EQ(got[0].code, 30);
  // The record the main window's words open the panel with: the run and the display name.
  ASSERT_NE(got[0].Payload<RunInfoSource>(), nullptr);
  EXPECT_EQ(*got[0].Payload<RunInfoSource>(), (RunInfoSource{policyId, "MAOBV 能量潮"}));

  pane->OnCommand(kPaneStrategyLog);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("system/error/FormulaLog/" + std::to_string(policyId) + ".log"), std::string::npos) << logs[0];

  // The report takes the pane's cycle into the strategy's description first.
  obv->valCycle = 0;
  obv->unitCycle = 0;
  ASSERT_GT(pane->m_graph.m_nCycleValue * pane->m_graph.m_nCycleUnit, 0);
  pane->OnCommand(kPaneStrategyReport);
  EXPECT_EQ(obv->valCycle, static_cast<unsigned>(pane->m_graph.m_nCycleValue));
  EXPECT_EQ(obv->unitCycle, static_cast<unsigned>(pane->m_graph.m_nCycleUnit));
  EXPECT_EQ(windows->calls, (std::vector<std::string>{"report " + std::to_string(obv->ownerKey) + " " +
                                                     std::to_string(obv->indicatorID)}));
  Pm_SetPolicyLogOpener(nullptr);
  WindowBus::Instance().Detach(&main);
}

TEST_F(IndicatorCommands, TheStrategyLibraryAddsItsPickWithTheLimitCheck) {
  Open();
  windows->picked = "";
  pane->OnCommand(kPaneStrategyLibrary);
  EXPECT_EQ(List().size(), 3u);
  windows->picked = "Vol 成交量";
  pane->OnCommand(kPaneStrategyLibrary);
  ASSERT_NE(Find("Vol 成交量"), nullptr);
  EXPECT_EQ(Find("Vol 成交量")->numShowRect, 2u);
  // 60404 adds as it comes: no limit check, no numbering.
  Find("Vol 成交量")->numShowRect = 8;
  windows->picked = "MACD 平滑异同移动平均线";
  pane->OnCommand(kPaneStrategyLibrary);
  EXPECT_EQ(LimitMessages(), "添加指标达到极限！;");
  EXPECT_EQ(Find("MACD 平滑异同移动平均线"), nullptr);
  pane->OnCommand(kPaneAddStrategyFree);
  ASSERT_NE(Find("MACD 平滑异同移动平均线"), nullptr);
  EXPECT_EQ(Find("MACD 平滑异同移动平均线")->numShowRect, 1u);
  EXPECT_EQ(windows->calls.size(), 4u);
}

}  // namespace
