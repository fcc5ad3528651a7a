// Reference-counted tick series and the quote subscriptions behind them.
//
// Each series the tick store keeps has a key "<code>_<n>_<m>" (the last four
// characters are "_<digit>_<digit>") and a record with a reference count.
// Releasing the last reference of a series gives up the contract's quotes at
// the quote adapter, once. At shutdown every series is released whatever its
// count, so every contract still subscribed is unsubscribed exactly once.
// Copies between the 120-byte tick record and the quote record live here too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formula/public.h"
#include "marketdata/quote_record.h"

struct TickSeriesRecord {
  std::int32_t refCount = 0;
  std::int64_t firstTime = 0;
  std::int64_t secondTime = 0;
  std::string text;
  std::vector<TickValue> ticks1;
  std::vector<TickValue> ticks2;
};

// Start-up and exit: the containers are created empty and freed.
void Data_InitTickRegistry();
void Data_FreeTickRegistry();
void Data_ClearCodeMap();
void Data_ClearSeriesMap();

// "%s_%d_%d" of the code and the two numbers (at most 259 characters).
void Tv_FormatTickStoreKey(std::string& key, const std::string& code, int first, int second);

// One more reference of a series (the record is created on its first).
void Tv_AddTickStoreRef(const std::string& key);
// One reference less. True when the contract's quotes are no longer needed:
// the count reached 0 (the record's lists and times are emptied). For a
// main-contract alias ("ZL" in the code) only when the real contract's
// series of the same numbers is absent or unreferenced. False for an
// unknown key.
bool Tv_ReleaseTickStoreRef(const std::string& key, const std::string& code);
// The reference count of a series (-1 when it has no record).
int Tv_TickStoreRefCount(const std::string& key);

// Drop one reference of the series; unsubscribe its contract when unneeded.
void Data_ReleaseSeries(const std::string& key);
// Resolve an alias to its contract and ask the quote adapter (when one is
// bound) to stop its quotes; `resolved` receives the contract code.
void Data_UnSubscribeQuote(const std::string& code, std::string& resolved);
// Shutdown: release every series whatever its count; every contract is
// unsubscribed once. The registry stays usable (and empty) afterwards.
void Data_ReleaseAllSeries();
bool Data_HasTickCode(const std::string& key);

// Tick record to quote record and back: code, time, open, last, high, low,
// volume, interest, first-level bid price and volume, ask price and volume.
// The quote's other fields are zero.
QuoteRecord Data_TickToQuote(const TickValue& tick);
void Data_QuoteToTick(const QuoteRecord& quote, TickValue& tick);
