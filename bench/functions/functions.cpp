// Cost per bar of the indicator function classes: the plain variants rescan
// their window on every bar, the running (FC) variants update a running
// result, so both cost the same per bar whatever the number of bars. A
// formula calls the function once a bar from its Execute, as a host runs a
// module, after its store took the bar: with `shared:1` as a history run
// takes it (a back-test, the optimiser's runners: the store walks the
// history in place, one more bar seen a pass), with `shared:0` as a live
// instance does (a copy of the walk's bar, made once). Each iteration also
// runs a plain C++ kernel of the same window over the same values,
// appending the same bar record to a vector first (`x_of_plain`), an array kernel of the
// window alone over the whole input as a C indicator library computes it
// (`x_of_kernel`; `same_last` 1 when the function's last value is the
// kernel's, bit for bit), and the store's steps alone (`append_ns_per_bar`:
// the copies, or the steps over the shared history). `CallFloor` is the
// floor of every row: the same pass and call with no work in the function.
// The rows named ...On make the call the compiler writes for a function
// handed Close (CalculateOn: the function reads the closes in place), the
// others the call with the value.
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <sys/resource.h>

#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

namespace {

// A formula whose Calculate calls one function object with the value of the
// bar in hand, as a generated class does: the host appends a bar and calls
// the module's Execute export, which holds the pass open while the function
// runs.
template <typename Fn, typename Call>
class Owner final : public FormulaTemplate {
 public:
  explicit Owner(Call call) : m_call(call) {}
  // The module's Execute export (FORMULA_MODULE_EXPORTS), which a host calls a bar.
  [[gnu::noinline]] static int Export(FormulaBase* formula) {
    formula_module_detail::RunAs<Owner>(formula);
    return 1;
  }
  std::unique_ptr<Fn> fn;  // made afresh per iteration; SetUp hands it the formula's containers
  double value = 0;
  Numeric result = 0;
  void SetUp() {
    fn = std::make_unique<Fn>();
    Init(nullptr);
  }
  void SetFormulaName() override {}
  void InitVar() override {}
  void USE_MAP {
    if (fn) SET_PTR(*fn);
  }
  void ClearFormulaData() override {}
  void SetFormlaVar(Numeric) override {}
  Numeric Calculate() override {
    result = m_call(*fn, value);
    return result;
  }

 private:
  Call m_call;
};

constexpr double kLength = 20;

// Minor page faults of the process so far (each a fresh 4 KiB page backed and zeroed).
long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

std::vector<double> Prices(size_t n) {
  std::mt19937 rng(7);
  std::normal_distribution<double> step(0, 2);
  std::vector<double> out(n);
  double p = 3000;
  for (double& x : out) {
    p += step(rng);
    x = std::round(p * 2) / 2;  // whole ticks of 0.5, as a futures price is
  }
  return out;
}

// The plain kernels: one value in, the window's result out, as a C library
// of indicators computes them (a kept sum, a monotonic window of the
// extremes' positions, the exponential step).
struct PlainSum {
  std::vector<double> values;
  double sum = 0;
  void Reserve(size_t n) { values.reserve(n); }
  double Step(double x, size_t n) {
    values.push_back(x);
    sum += x;
    if (values.size() > n) sum -= values[values.size() - 1 - n];
    return sum;
  }
};
struct PlainAverage : PlainSum {
  double Step(double x, size_t n) { return PlainSum::Step(x, n) / static_cast<double>(n); }
};
// The same windows as array kernels over a whole input (no store of their own).
void SumKernel(const std::vector<double>& in, size_t n, std::vector<double>& out, std::vector<size_t>&) {
  double sum = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    sum += in[i];
    if (i >= n) sum -= in[i - n];
    out[i] = sum;
  }
}
void AverageKernel(const std::vector<double>& in, size_t n, std::vector<double>& out, std::vector<size_t>&) {
  double sum = 0;
  const double length = static_cast<double>(n);
  for (size_t i = 0; i < in.size(); ++i) {
    sum += in[i];
    if (i >= n) sum -= in[i - n];
    out[i] = sum / length;  // the sum divided by the length, as the function gives it
  }
}
// The extremes as a C library of indicators computes them: the window's
// extreme and its position are kept, a newer value at least as far out takes
// over, and the window is searched again only when its extreme leaves it.
template <bool kMax>
void ExtremeKernel(const std::vector<double>& in, size_t n, std::vector<double>& out, std::vector<size_t>&) {
  size_t at = 0;  // the extreme's position
  double best = 0;
  bool held = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const size_t first = i + 1 >= n ? i + 1 - n : 0;  // the window's oldest position
    const double x = in[i];
    if (!held || at < first) {
      at = first;
      best = in[first];
      for (size_t k = first + 1; k <= i; ++k) {
        if (kMax ? in[k] >= best : in[k] <= best) {
          best = in[k];
          at = k;
        }
      }
      held = true;
    } else if (kMax ? x >= best : x <= best) {
      best = x;
      at = i;
    }
    out[i] = best;
  }
}
void XAverageKernel(const std::vector<double>& in, size_t n, std::vector<double>& out, std::vector<size_t>&) {
  const double k = 2.0 / (static_cast<double>(n) + 1);
  double ema = in.empty() ? 0 : in[0];
  for (size_t i = 0; i < in.size(); ++i) {
    ema = i == 0 ? in[0] : ema + (in[i] - ema) * k;
    out[i] = ema;
  }
}
template <bool kMax>
struct PlainExtreme {
  std::vector<double> values;
  std::vector<size_t> window;  // positions from `head` on whose values fall (kMax) or rise
  size_t head = 0;
  void Reserve(size_t n) {
    values.reserve(n);
    window.reserve(n);
  }
  double Step(double x, size_t n) {
    values.push_back(x);
    const size_t at = values.size() - 1;
    while (window.size() > head && (kMax ? values[window.back()] <= x : values[window.back()] >= x))
      window.pop_back();
    window.push_back(at);
    if (window[head] + n <= at) ++head;
    return values[window[head]];
  }
};
struct PlainXAverage {
  double ema = 0;
  bool first = true;
  void Reserve(size_t) {}
  double Step(double x, size_t n) {
    const double k = 2.0 / (static_cast<double>(n) + 1);
    ema = first ? x : ema + (x - ema) * k;
    first = false;
    return ema;
  }
};

// The floor of every row: a function object whose call does no work of its
// own (it returns the value handed to it), called as the others are. Its row
// sets it beside the sum's kernel: what the host's pass and call cost a bar
// before any window is kept (`same_last` is 0 there by design).
class CallFloor : public FunTemplate {
 public:
  void SetFormulaName() override { m_fomulaName = m_fomulaChName = "CallFloor"; }
  void InitVar() override {}
  void USE_MAP {}
  void ClearFormulaData() override {}
  Numeric Calculate(Numeric Price1, Numeric) { return Price1; }
};
struct PlainCopy {
  void Reserve(size_t) {}
  double Step(double x, size_t) { return x; }
};

// The bar records of the walk, made once: a host appends a copy of a bar it
// read from the history (a runner's block of the store's bars), never a
// record it builds afresh for the append (a zeroed 120-byte record on the
// stack, then its fields, then its copy, whose 16-byte loads wait on the
// fields' 8-byte stores).
std::vector<TickValue> BarsOf(const std::vector<double>& prices) {
  std::vector<TickValue> bars(prices.size());
  for (size_t i = 0; i < prices.size(); ++i) {
    TickValue& t = bars[i];
    t.tradeTime = 1.7e9 + 60.0 * static_cast<double>(i);
    t.open = t.high = t.low = t.close = prices[i];
  }
  return bars;
}

// Runs `bars` bars through a fresh function object per iteration (the
// formula's Execute calls it once a bar, as a host runs a module), and the
// plain kernel `Plain` over the same values with the same bar appends, and
// the appends alone (`append_ns_per_bar`: the floor of every figure that
// counts the append). The bar stores are kept from iteration to iteration
// and cleared as a host clears its store for a rerun: their room stays
// backed, as a run finds it in steady state (the minor faults of the two
// paths, `faults_per_kbar` and `plain_faults_per_kbar`, show it).
template <typename Fn, typename Plain, bool kInPlace = false, typename Call, typename Kernel>
void RunBars(benchmark::State& state, Call call, Kernel kernel) {
  const auto bars = static_cast<size_t>(state.range(0));
  const bool shared = state.range(1) != 0;
  const std::vector<double> prices = Prices(bars);
  const std::vector<TickValue> history = BarsOf(prices);
  std::vector<double> kernelOut(bars, 0.0);
  std::vector<size_t> kernelRun(bars, 0);
  using Clock = std::chrono::steady_clock;
  double fnSeconds = 0, plainSeconds = 0, kernelSeconds = 0, appendSeconds = 0;
  long fnFaults = 0, plainFaults = 0;
  bool sameLast = true;  // the function's last value is the kernel's, bit for bit
  Owner<Fn, Call> owner(call);
  auto* data = new FormulaDataFunClass();  // the owner frees it
  data->m_dlt = 60;
  data->KBarData.reserve(bars);
  owner.KDataBind(data);
  std::vector<TickValue> plainBars, appendBars;
  plainBars.reserve(bars);
  appendBars.reserve(bars);
  // The history as a run shares it (the bench's vector outlives the stores).
  const std::shared_ptr<const void> keep(std::shared_ptr<const void>(), history.data());
  FormulaBars walked;
  for (auto _ : state) {
    data->Clear();
    owner.SetUp();
    if (shared) data->KBarData.Share(keep, history.data(), bars);
    plainBars.clear();
    appendBars.clear();
    Plain plain;
    plain.Reserve(bars);
    const long f0 = MinorFaults();
    const auto t0 = Clock::now();
    for (size_t i = 0; i < bars; ++i) {
      if (shared)
        data->KBarData.SeeNext();
      else
        data->KBarData.push_back(history[i]);
      data->m_IsInsertOneBar = true;
      // The close, read where the store keeps it (an in-place call reads it itself).
      if constexpr (!kInPlace) owner.value = data->KBarData.back().close;
      Owner<Fn, Call>::Export(&owner);  // Calculate writes the result into the owner
    }
    const auto t1 = Clock::now();
    const long f1 = MinorFaults();
    for (size_t i = 0; i < bars; ++i) {
      plainBars.push_back(history[i]);
      benchmark::DoNotOptimize(plain.Step(prices[i], static_cast<size_t>(kLength)));
    }
    const auto t2 = Clock::now();
    fnFaults += f1 - f0;
    plainFaults += MinorFaults() - f1;
    kernel(prices, static_cast<size_t>(kLength), kernelOut, kernelRun);
    benchmark::DoNotOptimize(kernelOut.data());
    benchmark::ClobberMemory();
    const auto t3 = Clock::now();
    sameLast = sameLast && std::bit_cast<uint64_t>(owner.result) == std::bit_cast<uint64_t>(kernelOut.back());
    if (shared) {
      walked.Share(keep, history.data(), bars);
      for (size_t i = 0; i < bars; ++i) {
        walked.SeeNext();
        benchmark::DoNotOptimize(walked.back().close);
      }
    } else {
      for (size_t i = 0; i < bars; ++i) appendBars.push_back(history[i]);
    }
    benchmark::ClobberMemory();
    const auto t4 = Clock::now();
    kernelSeconds += std::chrono::duration<double>(t3 - t2).count();
    appendSeconds += std::chrono::duration<double>(t4 - t3).count();
    fnSeconds += std::chrono::duration<double>(t1 - t0).count();
    plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double values = static_cast<double>(bars) * static_cast<double>(state.iterations());
  state.counters["ns_per_bar"] = fnSeconds * 1e9 / values;
  state.counters["plain_ns_per_bar"] = plainSeconds * 1e9 / values;
  state.counters["x_of_plain"] = plainSeconds > 0 ? fnSeconds / plainSeconds : 0;
  state.counters["faults_per_kbar"] = static_cast<double>(fnFaults) * 1000 / values;
  state.counters["plain_faults_per_kbar"] = static_cast<double>(plainFaults) * 1000 / values;
  state.counters["kernel_ns_per_bar"] = kernelSeconds * 1e9 / values;
  state.counters["x_of_kernel"] = kernelSeconds > 0 ? fnSeconds / kernelSeconds : 0;
  state.counters["append_ns_per_bar"] = appendSeconds * 1e9 / values;
  state.counters["same_last"] = sameLast ? 1 : 0;
}

void BM_Summation(benchmark::State& s) {
  RunBars<Summation, PlainSum>(s, [](Summation& f, double x) { return f.Calculate(x, kLength); }, SumKernel);
}
void BM_SummationFC(benchmark::State& s) {
  RunBars<SummationFC, PlainSum>(s, [](SummationFC& f, double x) { return f.Calculate(x, kLength); }, SumKernel);
}
void BM_Average(benchmark::State& s) {
  RunBars<Average, PlainAverage>(s, [](Average& f, double x) { return f.Calculate(x, kLength); }, AverageKernel);
}
void BM_AverageFC(benchmark::State& s) {
  RunBars<AverageFC, PlainAverage>(s, [](AverageFC& f, double x) { return f.Calculate(x, kLength); }, AverageKernel);
}
void BM_Highest(benchmark::State& s) {
  RunBars<Highest, PlainExtreme<true>>(s, [](Highest& f, double x) { return f.Calculate(x, kLength); }, ExtremeKernel<true>);
}
void BM_HighestFC(benchmark::State& s) {
  RunBars<HighestFC, PlainExtreme<true>>(s, [](HighestFC& f, double x) { return f.Calculate(x, kLength); }, ExtremeKernel<true>);
}
void BM_Lowest(benchmark::State& s) {
  RunBars<Lowest, PlainExtreme<false>>(s, [](Lowest& f, double x) { return f.Calculate(x, kLength); }, ExtremeKernel<false>);
}
void BM_LowestFC(benchmark::State& s) {
  RunBars<LowestFC, PlainExtreme<false>>(s, [](LowestFC& f, double x) { return f.Calculate(x, kLength); }, ExtremeKernel<false>);
}
void BM_MA(benchmark::State& s) {
  RunBars<MA, PlainAverage>(s, [](MA& f, double x) { return f.Calculate(x, kLength); }, AverageKernel);
}
void BM_CallFloor(benchmark::State& s) {
  RunBars<CallFloor, PlainCopy>(s, [](CallFloor& f, double x) { return f.Calculate(x, kLength); }, SumKernel);
}
// The calls the compiler writes for a running function handed Close: read in place.
void BM_SummationOn(benchmark::State& s) {
  RunBars<Summation, PlainSum, true>(
      s, [](Summation& f, double) { return f.CalculateOn(SeriesInput::kClose, kLength); }, SumKernel);
}
void BM_AverageOn(benchmark::State& s) {
  RunBars<Average, PlainAverage, true>(
      s, [](Average& f, double) { return f.CalculateOn(SeriesInput::kClose, kLength); }, AverageKernel);
}
void BM_MAOn(benchmark::State& s) {
  RunBars<MA, PlainAverage, true>(s, [](MA& f, double) { return f.CalculateOn(SeriesInput::kClose, kLength); },
                                  AverageKernel);
}
void BM_XAverageOn(benchmark::State& s) {
  RunBars<XAverage, PlainXAverage, true>(
      s, [](XAverage& f, double) { return f.CalculateOn(SeriesInput::kClose, kLength); }, XAverageKernel);
}
void BM_HighestOn(benchmark::State& s) {
  RunBars<Highest, PlainExtreme<true>, true>(
      s, [](Highest& f, double) { return f.CalculateOn(SeriesInput::kClose, kLength); }, ExtremeKernel<true>);
}
void BM_LowestOn(benchmark::State& s) {
  RunBars<Lowest, PlainExtreme<false>, true>(
      s, [](Lowest& f, double) { return f.CalculateOn(SeriesInput::kClose, kLength); }, ExtremeKernel<false>);
}
void BM_XAverage(benchmark::State& s) {
  RunBars<XAverage, PlainXAverage>(s, [](XAverage& f, double x) { return f.Calculate(x, kLength); }, XAverageKernel);
}

}  // namespace

#define BARS ArgNames({"bars", "shared"})->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseManualTime()
BENCHMARK(BM_Summation)->BARS;
BENCHMARK(BM_SummationFC)->BARS;
BENCHMARK(BM_Average)->BARS;
BENCHMARK(BM_AverageFC)->BARS;
BENCHMARK(BM_Highest)->BARS;
BENCHMARK(BM_HighestFC)->BARS;
BENCHMARK(BM_Lowest)->BARS;
BENCHMARK(BM_LowestFC)->BARS;
BENCHMARK(BM_XAverage)->BARS;
BENCHMARK(BM_MA)->BARS;
BENCHMARK(BM_CallFloor)->BARS;
BENCHMARK(BM_SummationOn)->BARS;
BENCHMARK(BM_AverageOn)->BARS;
BENCHMARK(BM_MAOn)->BARS;
BENCHMARK(BM_XAverageOn)->BARS;
BENCHMARK(BM_HighestOn)->BARS;
BENCHMARK(BM_LowestOn)->BARS;

