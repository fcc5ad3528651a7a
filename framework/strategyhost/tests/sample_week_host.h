// The strategy host over suitesrv's sample week, as the evaluation and
// optimiser windows' tests run it: the week's servers named to the process,
// the market's clock on the week's Friday evening (suitesrv's "today"), the
// contract, trading-time and K-line services, the installation's policy-id
// table and MaCross registered as a run module. A fixture that adds to this
// checks HasFatalFailure() after SetUp and drops its window before TearDown.
#pragma once

#include "../../marketdata/tests/sample_week_fixture.h"
#include "foundation/timeutil.h"
#include "marketdata/kline.h"
#include "marketdata/tradingtime.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"

class SampleWeekHostTest : public SampleWeekTest {
 protected:
  void SetUp() override {
    SampleWeekTest::SetUp();
    if (HasFatalFailure()) return;
    File_SetBusinessServer("127.0.0.1", std::to_string(server->port("web")));
    File_SetMqttAndHisServer("127.0.0.1", "1883", "127.0.0.1", std::to_string(server->port("history")));
    File_SetTickServer("127.0.0.1", std::to_string(server->port("tick")));
    Md_SetClock([] { return static_cast<std::time_t>(Time_MakeLocal(2025, 3, 7, 16, 0, 0)); });
    CFuturesInstrumentInfo::Goods_Data_Init();
    TradingTimeRule_Init();
    Kline_Init();
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_GetPolicyIdTable().nLastId = 0;
    Pm_SetModuleCopyFolder(copies.path());
    Pm_Init("main", nullptr);
    Pm_RegisterRunModule("MaCross", BuiltModule());
  }
  void TearDown() override {
    Evaluation_Release();
    Pm_Release();
    Kline_Release();
    Pm_SetModuleCopyFolder("");
    TradingTimeRule_Release();
    Md_SetClock(nullptr);
    SampleWeekTest::TearDown();
  }

  suitetest::TempDir copies;  // the host's private copies of the modules
};
