// The terminal's order ports over the trading core, the data server and the clock.
#include "logic/live_order_ports.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/log.h"
#include "foundation/loginstate.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "marketdata/instrumentconfig.h"
#include "trading/condition.h"
#include "trading/order_entry.h"

// Connects the order windows' ports to the trading core, the instrument tables, the data server
// and the system clock. Most calls pass straight through; the others turn a missing record or
// reply into the 0 or nullopt that the ports promise.
int LiveOrderTradePort::TradeEnv() { return Trade_GetTradeEnv(); }
int LiveOrderTradePort::RunStatus() { return User_GetRunStatus(); }
int LiveOrderTradePort::TradeOrder(TradeVar& tv) { return ::TradeOrder(tv); }
int LiveOrderTradePort::TradeConditionOrder(TradeVar& tv) { return ::TradeConditionOrder(tv); }

TickValue LiveOrderTradePort::LastQuote(const std::string& code) {
  // The trading core looks quotes up by a TradeVar, so a temporary one carries just the code.
  TradeVar tv;
  tv.strCode = code;
  return Trade_GetLastQuote(tv);
}

bool LiveOrderTradePort::CodeInfo(const std::string& code, InstrumentDetailInfo& info) {
  return CFuturesInstrumentInfo::GetCodeInfo(code, info);
}

int LiveOrderTradePort::MaxOrderVolume(const std::string& code) {
  // The contract's own record, or its real contract's for an alias; another
  // contract of the product does not tell.
  InstrumentConfigInfo record;
  g_pInstrumentClass->GetInstrumentInfo(code, record);
  // The lookup's return value is not used; the code inside the record decides whether it belongs
  // to the contract asked for.
  if (record.strCode.empty() || (record.strCode != code && record.strCode != ToOriginalCode(code))) return 0;
  return record.nMaxLimitOrderVolume;
}

std::string LiveOrderTradePort::ToOriginalCode(const std::string& code) {
  return CFuturesInstrumentInfo::ToOriginalCode(code);
}

void LiveOrderTradePort::WriteLog(const std::string& line) {
  // The temporary path string lives until the call ends, so its pointer is valid throughout.
  File_WriteLog(File_GetLogFilePath().c_str(), line.c_str());
}

std::optional<QuoteRecord> LiveLatestTickPort::LatestTick(const std::string& code) {
  std::map<std::string, std::vector<QuoteRecord>> reply;
  // An empty code is answered without a request to the server.
  if (code.empty() || !Data_GetLastestTickData(code, reply)) return std::nullopt;
  const auto it = reply.find(code);
  if (it == reply.end() || it->second.empty()) return std::nullopt;
  // The last record of the code's list is taken as the latest.
  return it->second.back();
}

std::string LiveOrderClockPort::NowText() { return Time_NowToString(6); }
int LiveOrderClockPort::ThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }
