// The tick store: per-series tick data keyed by "<code>_<n1>_<n2>". Nothing
// of the terminal adds an entry, so every operation answers as for an
// unknown key; the bars strategies run on come from the K-line stores.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formula/public.h"

std::string Tv_MakeTickStoreKey(const std::string& code, int first, int second);

class TickStore {
 public:
  // The store keeps no replayed ticks: false, and the tick is left as it is.
  static bool OnHisDataDepth(const std::string& key, const TickValue& tick);
};

bool Tv_SetTickStoreRange(const std::string& key, const TickValue* ticks, int count);
bool Tv_ClearTickStore(const std::string& key);
bool Tv_GetTickStoreRange(const std::string& key, std::int64_t& first, std::int64_t& last);
bool Tv_GetTickStoreRangeText(const std::string& key, std::string& first, std::string& last);
// The strategy host's view of a series: its key, its bars and its new-data flag.
struct TickStoreSeries {
  std::string key;
  std::vector<TickValue>* bars = nullptr;
  int barCount = 0;
  bool newData = false;
};
bool Tv_CopyTickStoreToSeries(TickStoreSeries& series);
bool Tv_AppendTickStoreToSeries(TickStoreSeries& series, std::vector<TickValue>& newBars);
// Initialised by Kline_Init, released by Kline_Release.
void Tv_InitTickStore();
void Tv_DeleteTickStore();
// Number of entries (always 0).
size_t Tv_TickStoreSize();
