// An installation folder with a small contract table, the default log, and a
// trading manager of its own with a gateway that records the commands it gets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "gateways/tradebase.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "testing/suite_test.h"
#include "trading/policytrade.h"
#include "trading/records.h"
#include "trading/tradeenv.h"

// Every command the trading manager hands over, with the test clock's time.
struct SentCommand {
  TradeCommand command;
  std::int64_t atMs = 0;
};

class RecordingGateway : public TradeBaseClass {
 public:
  RecordingGateway(std::vector<SentCommand>& sent, const std::int64_t& now) : m_sent(sent), m_now(now) {}
  void Init(const TradeLoginInfo&) override {}
  bool StartFromConfig() override { return false; }
  void Stop() override {}
  void ClearData() override {}
  int SendCommand(const TradeCommand& command) override {
    if (busy) return kGatewayQueryBusy;
    m_sent.push_back({command, m_now});
    return 1;
  }
  void SetCallBack(TradeMsgCallBack) override {}
  bool IsLogin() const override { return loggedIn; }
  void Relogin() override {}

  bool busy = false;  // answer every query with "busy"
  bool loggedIn = true;

 private:
  std::vector<SentCommand>& m_sent;
  const std::int64_t& m_now;
};

// Contracts: rb2505 (SHFE), sc2506 (INE), m2509 (DCE), an option of m2509.
// Long and short margin ratios differ so a test sees which side's is used.
inline const char* const kContractTable =
    "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n"
    "sc2506,INE,原油2506,sc,1000,0.1,20240601,20240601,20250530,20250603,20250610,0.15,0.16,0\n"
    "m2509,DCE,豆粕2509,m,10,1,20240915,20240915,20250914,20250915,20250919,0.08,0.09,0\n"
    "m2509-C-3000,DCE,豆粕期权,m,10,0.5,20240915,20240915,20250807,20250807,20250807,0,0,0\n";

// A fill of `lots` lots at `price`.
inline TradeRspMsg Fill(const std::string& code, const std::string& exchange, int direction, int lots, double price,
                 bool closeToday = false) {
  TradeRspMsg f;
  f.rspMsgType = MSG_TRADER;
  f.strCode = code;
  f.strExchangeId = exchange;
  f.direction = direction;
  f.isCloseToday = closeToday;
  f.tradePrice = price;
  f.orderVolume = f.tradedVolume = f.realTradeVolume = lots;
  return f;
}

class TradingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CFuturesInstrumentInfo::Reset();
    File_SetLogFilePath("system/error/formula.txt");
    g_pInstrumentClass->Clear();
    install.write("config/InstrumentConfigSim.json", kContractTable);
    g_pInstrumentClass->ReadInstrumentConfigSim();
    trade.SetSteadyClock([this] { return now; });
    trade.SetGatewayFactory([this](int) {
      auto gateway = std::make_unique<RecordingGateway>(sent, now);
      gatewayObj = gateway.get();
      return gateway;
    });
  }
  void TearDown() override {
    g_pInstrumentClass->Clear();
    CFuturesInstrumentInfo::Reset();
    File_SetLogFilePath("");
    tradeEnv = ENV_NONE;
  }

  std::string Log() const { return install.read("system/error/formula.txt"); }
  static int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
    return n;
  }
  // Types and codes of the queries waiting.
  std::vector<std::pair<int, std::string>> Waiting() const {
    std::vector<std::pair<int, std::string>> out;
    for (const TradeCommand& c : trade.GetQryCommands()) out.emplace_back(c.commandType, c.strCode);
    return out;
  }

  suitetest::TempInstallDir install;
  std::int64_t now = 0;
  std::vector<SentCommand> sent;
  RecordingGateway* gatewayObj = nullptr;
  CPolicyTradeClass trade;
};
