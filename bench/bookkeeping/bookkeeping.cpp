// Strategy orders filled in high-speed history playback through the
// bookkeeping layer: filing, entrust, fill, settlement and the margin
// recount per order. The time per fill must stay flat as the run grows
// (compare the 10k and 100k runs): nothing may walk every order ever filed.
#include <benchmark/benchmark.h>

#include "bookkeeping/layer.h"

namespace {

class Contracts : public bookkeeping::ContractSource {
 public:
  bool GetCodeInfo(const std::string& code, InstrumentDetailInfo& info) const override {
    info.strInstrumentName = code;
    info.strInstrumentNameCh = "螺纹钢";
    info.dOnePriceMoney = 10;
    info.dMargin = 0.1;
    info.dCtpMargin = 0.08;
    info.dMinChange = 1;
    return true;
  }
  bool GetFeeInfo(const std::string&, FeeInfo& fee) const override {
    fee.fee_k = 3;
    fee.fee_pa = 3;
    return true;
  }
  std::string GetCodePrefix(const std::string&) const override { return "rb"; }
  double GetConfigLongMarginRatio(const std::string&) const override { return 0.1; }
};

void StrategyOrdersInPlayback(benchmark::State& state) {
  const int orders = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    bookkeeping::LayerSwitches switches;
    Contracts contracts;
    bookkeeping::BookServices book;
    book.switches = &switches;
    book.contracts = &contracts;
    book.logPath.clear();
    TickValue quote;
    quote.tradeTime = 1772413260;
    quote.close = 3500;
    quote.buyPrice = 3499;
    quote.sellPrice = 3501;
    bookkeeping::EntryServices entry;
    // The model always holds enough to close.
    entry.autoTradeParam = [](int) {
      AutoTradeParam p;
      p.nModalLongPosition = 1 << 30;
      return p;
    };
    entry.playbackQuote = [&quote](const std::string&, TickValue& q) {
      q = quote;
      return true;
    };
    auto layer = std::make_unique<bookkeeping::Layer>(book, entry);
    switches.env = bookkeeping::ENV_HIS_SIM;
    switches.runMode = 2;
    switches.beyondTopSpeed = true;
    layer->Book().SetMoney(bookkeeping::ENV_HIS_SIM, 1e12, 1e12, 0);
    state.ResumeTiming();
    // Open two lots, close one: the position and the open fills grow all run.
    for (int i = 0; i < orders; ++i) {
      const bool close = i % 3 == 2;
      const int r = layer->Trade_TradeOrder("rb2605", close ? bookkeeping::DIR_LONG_CLOSE : bookkeeping::DIR_LONG_OPEN,
                                            1, close ? 3499 : 3501, -1);
      benchmark::DoNotOptimize(r);
    }
    state.PauseTiming();
    layer.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * orders);
}

}  // namespace

BENCHMARK(StrategyOrdersInPlayback)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
