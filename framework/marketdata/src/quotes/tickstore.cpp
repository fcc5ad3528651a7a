// The tick store. No operation adds an entry, so the map stays empty and
// each lookup answers as for a key without an entry.
#include "marketdata/tickstore.h"

#include <map>
#include <mutex>

namespace {

struct TickStoreState {
  std::map<std::string, std::vector<TickValue>> entries;  // never written
};

TickStoreState& State() {
  static TickStoreState state;
  return state;
}

}  // namespace

std::string Tv_MakeTickStoreKey(const std::string& code, int first, int second) {
  std::string key = code + "_" + std::to_string(first) + "_" + std::to_string(second);
  if (key.size() > 259) key.resize(259);
  return key;
}

bool TickStore::OnHisDataDepth(const std::string&, const TickValue&) { return false; }

bool Tv_SetTickStoreRange(const std::string&, const TickValue*, int) { return false; }

bool Tv_ClearTickStore(const std::string&) { return false; }

bool Tv_GetTickStoreRange(const std::string&, std::int64_t&, std::int64_t&) { return false; }

bool Tv_GetTickStoreRangeText(const std::string&, std::string& first, std::string& last) {
  first.clear();
  last.clear();
  return false;
}

bool Tv_CopyTickStoreToSeries(TickStoreSeries&) { return false; }

bool Tv_AppendTickStoreToSeries(TickStoreSeries& series, std::vector<TickValue>&) {
  series.newData = false;
  return false;
}

void Tv_InitTickStore() {}

void Tv_DeleteTickStore() { State().entries.clear(); }

size_t Tv_TickStoreSize() { return State().entries.size(); }
