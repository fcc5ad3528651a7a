// The contract picker's two costs a user waits for: listing the largest
// exchange of a full catalogue (a click on its tree node) and one keystroke
// of search, each beside a plain loop doing the same work in the same
// iteration (copying the same entry texts; walking the same codes).
//
// The catalogue: six exchanges; the largest has `varieties` varieties of 24
// valid contracts, 12 delivery months, a main contract, an index and a
// continuous alias each (38 entries a variety); the others a quarter of it.
// Counters: entries (listed), model_ms and plain_ms per iteration,
// x_of_plain (their ratio) and ns_per_entry (model time per listed entry,
// flat when listing is linear).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cctype>
#include <string>
#include <unordered_set>

#include "picker/contract_picker_model.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Letters(int n) {
  std::string s;
  s += static_cast<char>('a' + n % 26);
  s += static_cast<char>('a' + (n / 26) % 26);
  return s;
}

PickerSnapshot Catalogue(int largest) {
  PickerSnapshot s;
  int serial = 0;
  for (int x = 0; x < 6; ++x) {
    const std::string exchange = "所" + std::to_string(x);
    ExchangeProducts products{"X" + std::to_string(x), exchange, {}};
    const int count = x == 0 ? largest : largest / 4;
    for (int v = 0; v < count; ++v, ++serial) {
      const std::string code = Letters(serial) + (serial >= 676 ? std::to_string(serial / 676) : "");
      const std::string name = "品" + code;
      products.products.emplace_back(code, name);
      StrListMap& kinds = s.varieties[name];
      const auto add = [&](const std::string& c, const std::string& display) {
        s.contracts[c] = {exchange, products.code, name, display, code};
        return Picker_EntryText(display, c);
      };
      kinds["valid_instrument"].push_back(add(code + "0000", name + "指数"));
      for (int m = 0; m < 24; ++m) {
        const std::string c = code + std::to_string(2501 + (m / 12) * 100 + m % 12);
        kinds["valid_instrument"].push_back(add(c, name + c.substr(code.size())));
        if (m < 12) kinds["deliverymonth"].push_back(Picker_EntryText(name + c.substr(code.size()), c));
      }
      kinds["ZL"].push_back(kinds["valid_instrument"][5]);
      kinds["连续合约"].push_back(add(code + "ZL", name + "主连"));
      kinds["invalid_instrument"].push_back(kinds["valid_instrument"][24]);
    }
    s.exchanges.push_back(std::move(products));
  }
  return s;
}

ContractPickerHooks NoHooks() {
  ContractPickerHooks h;
  h.userId = [] { return std::string(); };  // no recent file
  return h;
}

void Report(benchmark::State& state, double modelNs, double plainNs, size_t entries) {
  const double n = static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["model_ms"] = modelNs / n / 1e6;
  state.counters["plain_ms"] = plainNs / n / 1e6;
  state.counters["x_of_plain"] = plainNs > 0 ? modelNs / plainNs : 0;
  state.counters["ns_per_entry"] = entries ? modelNs / n / static_cast<double>(entries) : 0;
}

// A click on the largest exchange's root node.
void BM_FillLargestExchange(benchmark::State& state) {
  const PickerSnapshot snapshot = Catalogue(static_cast<int>(state.range(0)));
  ContractPickerModel model(1, false, true, PickerBuild::Terminal, snapshot, NoHooks());
  model.Start();
  double modelNs = 0, plainNs = 0;
  std::vector<std::string> plain;
  for (auto _ : state) {
    auto t0 = Clock::now();
    model.SelectNode(0, -1);
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(model.List().data());
    // Plain: copy the same kinds of every variety, without any check.
    plain.clear();
    for (const auto& variety : snapshot.exchanges[0].products) {
      for (const auto& [kind, entries] : snapshot.varieties.at(variety.second)) {
        if (kind != "invalid_instrument") plain.insert(plain.end(), entries.begin(), entries.end());
      }
    }
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(plain.data());
    modelNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  Report(state, modelNs, plainNs, model.List().size());
}
BENCHMARK(BM_FillLargestExchange)->Arg(60)->Arg(240)->Unit(benchmark::kMillisecond);

// One keystroke: the search text becomes the code of a variety of the largest exchange.
void BM_SearchKeystroke(benchmark::State& state) {
  const PickerSnapshot snapshot = Catalogue(static_cast<int>(state.range(0)));
  ContractPickerModel model(1, false, true, PickerBuild::Terminal, snapshot, NoHooks());
  model.Start();
  const std::string key = snapshot.exchanges[0].products[7].first;
  double modelNs = 0, plainNs = 0;
  size_t matches = 0;
  for (auto _ : state) {
    model.SelectNode(-1, -1);
    auto t0 = Clock::now();
    model.Search(key);
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(model.List().data());
    // Plain: the same walk of every code, its prefix compared ignoring case.
    matches = 0;
    for (const auto& entry : snapshot.contracts) {
      const std::string& code = entry.first;
      size_t i = 0;
      while (i < code.size() && !std::isdigit(static_cast<unsigned char>(code[i]))) ++i;
      if (i >= 2 && code.compare(i - 2, 2, "ZL") == 0 && i == code.size()) i -= 2;
      if (i != key.size()) continue;
      bool same = true;
      for (size_t k = 0; k < i && same; ++k)
        same = std::toupper(static_cast<unsigned char>(code[k])) == std::toupper(static_cast<unsigned char>(key[k]));
      matches += same;
    }
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(matches);
    modelNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  Report(state, modelNs, plainNs, snapshot.contracts.size());
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_SearchKeystroke)->Arg(60)->Arg(240)->Unit(benchmark::kMillisecond);

}  // namespace
