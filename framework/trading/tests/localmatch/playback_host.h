// The strategy host ready for a history playback of one chart view (a K-line
// instance of history data) in a throw-away installation with the replay
// database's template, the history files the test writes as the playback's
// source. Shared by the trading core's playback tests and the shell's
// playback road.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "marketdata/replaydb.h"
#include "strategyhost/mempool.h"
#include "strategyhost/playback.h"
#include "strategyhost/playbacktick.h"
#include "trading_fixture.h"

struct TickRow {
  double last, bid, ask;
  double volume = 5;  // the day's volume so far
};

class PlaybackHostTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    std::filesystem::create_directories(install / "resource/Template");
    std::filesystem::copy_file(suitetest::BuiltSuiteDir() + "/resource/Template/reback.db", install / "resource/Template/reback.db");
    PolicyIdTable& ids = Pm_GetPolicyIdTable();
    ids.strPath = install / "config/policyid.dat";
    ids.nLastId = 0;
    Pm_SetModuleCopyFolder(copies.path() + "/modules");
    Pm_Init("main", nullptr);
    Pm_SetHistorySource([this](const PolicyHistoryRequest& r, std::vector<std::string>& out) {
      requests.push_back(r);
      out = files;
    });
    view = Pm_NewOwnerKey();
    ASSERT_GE(Pm_CreateIndicator(view, kKlinePseudoIndicator, HIS_DATA, "K线", -1), 0);
    Modal_SetAutoTradeParam(-1, AutoTradeParam{});
  }
  void TearDown() override {
    Pm_StopAllPlayback();
    Pm_SetPlaybackSoundMuteFun(nullptr);
    Pm_SetHistorySource(nullptr);
    Pm_Release();
    Pm_SetModuleCopyFolder("");
    Data_HisDbClose();
    Pm_SetPlaybackTick(TickValue{});
    Modal_SetAutoTradeParam(-1, AutoTradeParam{});
    OrderTest::TearDown();
  }

  // A tick file of the history folder, one tick a second from `start`.
  std::string WriteTicks(const std::string& name, double start, const std::vector<TickRow>& rows,
                         const std::string& code = "recorded") {
    const std::string rel = "hisdata/t/" + name;
    std::filesystem::create_directories(install / "hisdata/t");
    std::ofstream out(install / rel, std::ios::binary);
    for (size_t i = 0; i < rows.size(); ++i) {
      TickValue t;
      std::snprintf(t.instrumentCode, sizeof t.instrumentCode, "%s", code.c_str());
      t.tradeTime = start + static_cast<double>(i);
      t.open = t.high = t.low = t.close = rows[i].last;
      t.volume = rows[i].volume;
      t.buyPrice = rows[i].bid;
      t.sellPrice = rows[i].ask;
      t.buyVolume = 3;
      t.sellVolume = 4;
      out.write(reinterpret_cast<const char*>(&t), sizeof t);
    }
    return rel;
  }

  suitetest::TempDir copies;
  PolicyOwnerKey view = 0;
  std::vector<std::string> files;
  std::vector<PolicyHistoryRequest> requests;
};
