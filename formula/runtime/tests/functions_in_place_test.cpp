// The in-place calls of the running functions (CalculateOn): a call handed a
// price of the bars or a series of its caller gives, at every call, what the
// call with the value (Calculate) gives, bit for bit, and what a plain model
// of the stored series computes, however the host feeds the bars: repasses
// of the newest bar, a pass without the call, bars added between passes, the
// newest bar rewritten after its last pass, values that are not numbers or
// not whole sixty-fourths, a new length, a clear for a rerun, ticks that
// carry no close.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "function_fixture.h"

using fntest::Bar;
using fntest::Host;
using fntest::kNaN;

namespace {

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

Bar Flat(double price) { return Bar{price, price, price, price}; }

// Two formulas over the same bars: one calls the function with the value
// (today's call), the other in place. Both see every step; each call's
// results are compared, and the values a stored copy would hold are kept.
template <typename Fn>
struct Pair {
  Host<Fn> byValue{true}, inPlace{true};
  NumericSeries seriesA, seriesB;  // each formula's own series (the series form)
  bool seriesForm = false;
  SeriesInput::BarPrice price = SeriesInput::kClose;
  double length = 3;
  std::vector<double> stored;  // what the function's input holds, oldest first
  std::vector<double> results;

  explicit Pair(bool series = false, SeriesInput::BarPrice p = SeriesInput::kClose) : seriesForm(series), price(p) {}

  void NewBar(const Bar& b) {
    byValue.NewBar(b);
    inPlace.NewBar(b);
  }
  void Tick(const Bar& b) {
    byValue.Update(b);
    inPlace.Update(b);
  }
  void Edit(const std::function<void(FormulaBars&)>& change, bool update) {
    for (Host<Fn>* h : {&byValue, &inPlace}) {
      change(h->data->KBarData);
      h->data->m_IsInsertOneBar = update;
      h->owner.m_isUpdate = update;
    }
  }
  void Restart() {
    byValue.Restart();
    inPlace.Restart();
    seriesA.clear();
    seriesB.clear();
    stored.clear();
  }
  // One pass of both formulas: the series form carries the formula's series
  // into the bar and sets it to `value` before the call (NaN: left as
  // carried) and to `after` after it; `call` false is a pass without it.
  void Pass(bool call = true, double value = kNaN, double after = kNaN) {
    double a = 0, b = 0;
    double handed = 0;
    byValue.Run([&] {
      if (seriesForm) {
        byValue.owner.InsertDataCarry(seriesA, 0.0);
        if (!std::isnan(value)) byValue.owner.NsLeft(seriesA, 0) = value;
      }
      if (!call) return;
      handed = seriesForm ? byValue.owner.NsRight(seriesA, 0) : PriceNow(byValue);
      a = byValue.fn.Calculate(handed, length);
      if (seriesForm && !std::isnan(after)) byValue.owner.NsLeft(seriesA, 0) = after;
    });
    inPlace.Run([&] {
      if (seriesForm) {
        inPlace.owner.InsertDataCarry(seriesB, 0.0);
        if (!std::isnan(value)) inPlace.owner.NsLeft(seriesB, 0) = value;
      }
      if (!call) return;
      b = seriesForm ? inPlace.fn.CalculateOn(seriesB, length) : inPlace.fn.CalculateOn(price, length);
      if (seriesForm && !std::isnan(after)) inPlace.owner.NsLeft(seriesB, 0) = after;
    });
    if (!call) return;
    if (byValue.owner.m_isUpdate && stored.size() < byValue.data->KBarData.size()) {
      stored.push_back(handed);
    } else if (!stored.empty()) {
      stored.back() = handed;
    }
    EXPECT_TRUE(SameBits(a, b)) << "call " << results.size() << ": by value " << a << ", in place " << b;
    results.push_back(b);
  }
  double PriceNow(Host<Fn>& h) const {
    FormulaDataFunClass& d = *h.data;
    switch (price) {
      case SeriesInput::kOpen: return d.Open(0);
      case SeriesInput::kHigh: return d.High(0);
      case SeriesInput::kLow: return d.Low(0);
      default: return d.Close(0);
    }
  }
};

// The feeds every function runs through (the series form sets its series to
// the bar's close at each pass, and once writes it again after the call).
// `edit(change, update)` hands both formulas' bar stores to `change` and sets
// the flag of the next passes (a host's other changes of its bars).
using BarsEdit = std::function<void(const std::function<void(FormulaBars&)>&, bool)>;
struct Feed {
  const char* name;
  std::function<void(std::function<void(const Bar&)> newBar, std::function<void(const Bar&)> tick,
                     std::function<void(bool, double, double)> pass, std::function<void()> restart,
                     std::function<void(double)> setLength, BarsEdit edit)>
      run;
};

TickValue FlatTick(double price, size_t at) {
  TickValue t;
  t.tradeTime = 1684114200.0 + 60.0 * static_cast<double>(at);
  t.open = t.high = t.low = t.close = price;
  return t;
}

const std::vector<Feed>& Feeds() {
  static const std::vector<Feed> feeds = {
      {"new bars and repasses",
       [](auto newBar, auto tick, auto pass, auto, auto, auto) {
         const double closes[] = {10, 12.5, 11, 14, 13.25, 9, 15, 15, 8, 10.5, 12};
         for (double c : closes) {
           newBar(Flat(c));
           pass(true, c, kNaN);
           tick(Flat(c + 0.5));
           pass(true, c + 0.5, kNaN);
         }
       }},
      {"a pass without the call, bars added between passes",
       [](auto newBar, auto, auto pass, auto, auto, auto) {
         for (int i = 0; i < 6; ++i) {
           newBar(Flat(100 + i));
           pass(true, 100 + i, kNaN);
         }
         newBar(Flat(90));
         pass(false, 90, kNaN);
         newBar(Flat(91));
         pass(true, 91, kNaN);
         newBar(Flat(95));
         newBar(Flat(96));
         pass(true, 96, kNaN);
         for (int i = 0; i < 6; ++i) {
           newBar(Flat(80 - i));
           pass(true, 80 - i, kNaN);
         }
       }},
      {"the newest bar rewritten after its last pass, the series written after the call",
       [](auto newBar, auto tick, auto pass, auto, auto, auto) {
         for (int i = 0; i < 5; ++i) {
           newBar(Flat(50 + 2 * i));
           pass(true, 50 + 2 * i, kNaN);
         }
         tick(Flat(70));  // no pass sees it
         newBar(Flat(60));
         pass(true, 60, 61);
         for (int i = 0; i < 5; ++i) {
           newBar(Flat(40 + i));
           pass(true, 40 + i, kNaN);
         }
       }},
      {"invalid values and values that are not whole sixty-fourths",
       [](auto newBar, auto, auto pass, auto, auto, auto) {
         // -100000 is the lowest value that compares; the three after it do not.
         const double closes[] = {3,  kNaN, 4.1, 5,          1e-7,    6,  7.3, 2,  2,  9, 10,
                                  11, 12,   13,  -100000, -100000.5, -250000, -1e300, 14, 15, 16, 17};
         for (double c : closes) {
           newBar(Flat(c));
           pass(true, std::isnan(c) ? 0.0 : c, kNaN);
         }
       }},
      {"a new length, a clear for a rerun",
       [](auto newBar, auto, auto pass, auto restart, auto setLength, auto) {
         for (int i = 0; i < 6; ++i) {
           newBar(Flat(20 + (i % 3)));
           pass(true, 20 + (i % 3), kNaN);
         }
         setLength(2.5);
         for (int i = 0; i < 4; ++i) {
           newBar(Flat(30 - i));
           pass(true, 30 - i, kNaN);
         }
         restart();
         setLength(4);
         for (int i = 0; i < 7; ++i) {
           newBar(Flat(5 + i * 0.25));
           pass(true, 5 + i * 0.25, kNaN);
         }
       }},
      {"a long window: a value beating many of the window's, a few, all of them",
       [](auto newBar, auto, auto pass, auto, auto setLength, auto) {
         setLength(12);
         // Falling, then rising (the extremes' windows grow long); each jump
         // beats some of the older values (six, three, all three left, nine,
         // four, five), then a long fall whose oldest values leave the window.
         const double closes[] = {30, 29, 28, 27,   26, 25, 24, 23, 22, 27.5, 26, 28.5, 31, 32, 33, 34, 35, 36,
                                  37, 38, 39, 40,   33.5, 34, 35, 36, 37, 34.5, 35, 36, 37, 38, 35.25};
         for (double c : closes) {
           newBar(Flat(c));
           pass(true, c, kNaN);
         }
         for (int i = 0; i < 20; ++i) {
           newBar(Flat(60 - i));
           pass(true, 60 - i, kNaN);
         }
       }},
      {"bars moved, removed and rewritten between passes, a shared history walked",
       [](auto newBar, auto tick, auto pass, auto, auto, auto edit) {
         for (int i = 0; i < 8; ++i) {
           newBar(Flat(30 + (i * 7) % 5));
           pass(true, 30 + (i * 7) % 5, kNaN);
         }
         // The newest bar taken away and two others added: as many bars and one more.
         edit([](FormulaBars& b) {
           b.pop_back();
           b.push_back(FlatTick(50, b.size()));
           b.push_back(FlatTick(20, b.size()));
         }, true);
         pass(true, 20, kNaN);
         // The bars moved (more room), then one more.
         edit([](FormulaBars& b) {
           b.reserve(b.capacity() * 2 + 8);
           b.push_back(FlatTick(26, b.size()));
         }, true);
         pass(true, 26, kNaN);
         newBar(Flat(27));
         pass(true, 27, kNaN);
         tick(Flat(24));  // a pass over the rewritten bar, then a new one
         pass(true, 24, kNaN);
         newBar(Flat(25));
         pass(true, 25, kNaN);
         // A history walked in place a bar a pass, a pass skipped, a bar taken twice.
         static const std::vector<TickValue> history = [] {
           std::vector<TickValue> h;
           for (size_t k = 0; k < 30; ++k) h.push_back(FlatTick(40 + static_cast<double>((k * 5) % 7), k));
           return h;
         }();
         edit([](FormulaBars& b) { b.Share(nullptr, history.data(), history.size()); }, true);
         for (size_t k = 0; k < 12; ++k) {
           edit([](FormulaBars& b) { b.SeeNext(); }, true);
           pass(true, history[k].close, kNaN);
         }
         edit([](FormulaBars& b) { b.SeeNext(); }, true);
         pass(false, kNaN, kNaN);
         edit([](FormulaBars& b) { b.SeeNext(); }, true);
         pass(true, history[13].close, kNaN);
         edit([](FormulaBars& b) { b.SeeNext(), b.SeeNext(); }, true);
         pass(true, history[15].close, kNaN);
         edit([](FormulaBars& b) { b.SeeNext(); }, true);
         pass(true, history[16].close, kNaN);
         // A bar of its own after the walk (the walked bars copied), then more.
         newBar(Flat(44));
         pass(true, 44, kNaN);
         for (int i = 0; i < 4; ++i) {
           newBar(Flat(45 - i));
           pass(true, 45 - i, kNaN);
         }
       }},
  };
  return feeds;
}

template <typename Fn>
void RunFeed(const Feed& feed, bool series, SeriesInput::BarPrice price = SeriesInput::kClose) {
  Pair<Fn> p(series, price);
  feed.run([&](const Bar& b) { p.NewBar(b); }, [&](const Bar& b) { p.Tick(b); },
           [&](bool call, double value, double after) { p.Pass(call, value, after); }, [&] { p.Restart(); },
           [&](double l) { p.length = l; }, [&](const auto& change, bool update) { p.Edit(change, update); });
  EXPECT_FALSE(p.results.empty());
}

// The plain sum of the stored values the window reaches, newest first.
double ModelSum(const std::vector<double>& stored, double length) {
  if (!(length > 0)) return 0;
  const size_t want = static_cast<size_t>(std::ceil(length));
  double sum = 0;
  for (size_t k = 0; k < want; ++k) {
    if (k >= stored.size()) return sum + kNaN;
    const double v = stored[stored.size() - 1 - k];
    sum += std::isnan(v) ? 0 : v;
  }
  return sum;
}

template <typename Fn>
void ExpectEveryFeed(const char* what) {
  for (const Feed& feed : Feeds()) {
    for (bool series : {false, true}) {
      SCOPED_TRACE(std::string(what) + ", " + feed.name + (series ? ", a series of the caller" : ", the closes"));
      RunFeed<Fn>(feed, series);
    }
  }
}

}  // namespace

TEST(InPlaceCalls, EveryRunningFunctionGivesTheBitsOfTheCallWithTheValue) {
  ExpectEveryFeed<Summation>("Summation");
  ExpectEveryFeed<Average>("Average");
  ExpectEveryFeed<MA>("MA");
  ExpectEveryFeed<XAverage>("XAverage");
  ExpectEveryFeed<Highest>("Highest");
  ExpectEveryFeed<Lowest>("Lowest");
}

TEST(InPlaceCalls, SumsAndExtremesAgreeWithAModelOfTheStoredInput) {
  // Each call's result against the model worked from the values the stored
  // input holds at that call.
  for (const Feed& feed : Feeds()) {
    for (bool series : {false, true}) {
      SCOPED_TRACE(std::string(feed.name) + (series ? ", a series" : ", the closes"));
      Pair<Summation> p(series);
      Pair<Highest> hi(series);
      Pair<Lowest> lo(series);
      std::vector<double> sums, highs, lows;
      const auto step = [&](auto& pair, std::vector<double>& out, auto model) {
        return [&pair, &out, model](bool call, double value, double after) {
          pair.Pass(call, value, after);
          if (call) out.push_back(model(pair));
        };
      };
      const auto sumModel = [](const Pair<Summation>& q) { return ModelSum(q.stored, q.length); };
      const auto extremeModel = [](bool max) {
        return [max](const auto& q) {
          // The newest value as NsRight reads it, then the older ones of the
          // window as stored, each taking over when beyond the tolerance.
          // A value below -100000 (or a NaN) does not compare: it never
          // takes over, nor is it beaten.
          const auto& s = q.stored;
          double best = std::isnan(s.back()) ? 0 : s.back();
          const long span = std::lround(q.length - 1);
          for (long k = 1; k <= span && k < static_cast<long>(s.size()); ++k) {
            const double v = s[s.size() - 1 - static_cast<size_t>(k)];
            if (!(v >= -100000) || !(best >= -100000)) continue;
            if (max ? v - best > 1e-5 : v - best < -1e-5) best = v;
          }
          return best;
        };
      };
      feed.run(
          [&](const Bar& b) { p.NewBar(b), hi.NewBar(b), lo.NewBar(b); },
          [&](const Bar& b) { p.Tick(b), hi.Tick(b), lo.Tick(b); },
          [&](bool call, double value, double after) {
            step(p, sums, sumModel)(call, value, after);
            step(hi, highs, extremeModel(true))(call, value, after);
            step(lo, lows, extremeModel(false))(call, value, after);
          },
          [&] { p.Restart(), hi.Restart(), lo.Restart(); },
          [&](double l) { p.length = hi.length = lo.length = l; },
          [&](const auto& change, bool update) {
            p.Edit(change, update), hi.Edit(change, update), lo.Edit(change, update);
          });
      ASSERT_EQ(sums.size(), p.results.size());
      for (size_t k = 0; k < sums.size(); ++k) {
        EXPECT_TRUE(SameBits(sums[k], p.results[k]) || (std::isnan(sums[k]) && std::isnan(p.results[k])))
            << "sum at call " << k << ": model " << sums[k] << ", in place " << p.results[k];
        EXPECT_TRUE(fntest::Same(highs[k], hi.results[k], 0)) << "highest at call " << k;
        EXPECT_TRUE(fntest::Same(lows[k], lo.results[k], 0)) << "lowest at call " << k;
      }
    }
  }
}

TEST(InPlaceCalls, EachPriceOfTheBarsAndTicksWithoutACloseReadAsTheCallReadsThem) {
  for (const auto price : {SeriesInput::kOpen, SeriesInput::kHigh, SeriesInput::kLow, SeriesInput::kClose}) {
    SCOPED_TRACE(static_cast<int>(price));
    Pair<Summation> p(false, price);
    Pair<Highest> hi(false, price);
    for (int i = 0; i < 8; ++i) {
      const Bar b{20.0 + i, 10.0 - i, 15.0 + (i % 3), 12.0 + (i % 2)};
      p.NewBar(b), hi.NewBar(b);
      p.Pass(), hi.Pass();
    }
    EXPECT_EQ(p.results.size(), 8u);
  }
  // A tick series whose bars carry no close: the closes handed are invalid,
  // and a stored invalid value reads as 0.
  Pair<Average> p;
  Pair<Lowest> lo;
  for (auto* data : {p.byValue.data, p.inPlace.data, lo.byValue.data, lo.inPlace.data}) {
    data->m_dlt = 0;
    data->m_priceType = BUY_PRICE;
  }
  for (int i = 0; i < 5; ++i) {
    p.NewBar(Flat(7 + i)), lo.NewBar(Flat(7 + i));
    p.Pass(), lo.Pass();
  }
  EXPECT_EQ(p.results.back(), 0.0);
  EXPECT_EQ(lo.results.back(), 0.0);
}

namespace {
// Looks at the closes as an in-place call does: whether its input, armed
// at its latest look, steps unchecked in this pass (then it steps); else the
// checked call stores the close (again into a fresh input on a new bar
// when the input went to keep a copy) and arms the input where it can.
class StepProbe : public FunTemplate {
 public:
  void SetFormulaName() override {}
  void InitVar() override {}
  void USE_MAP {}
  void ClearFormulaData() override {}
  // The price the call site names (the input follows the closes).
  SeriesInput::BarPrice named = SeriesInput::kClose;
  bool Look() {
    const FormulaPass& p = Pass();
    if (m_input.StepsFrom(p, named)) {
      m_input.StepArmed(m_input.NextOnBars(), p);
      return true;
    }
    StoreInput(m_input, NewestBarPrice(SeriesInput::kClose));
    if (m_input.Copying() && p.update) {
      m_input.FollowBars(SeriesInput::kClose);
      StoreInput(m_input, NewestBarPrice(SeriesInput::kClose));
    }
    m_input.ArmOnBars(p);
    return false;
  }

 private:
  SeriesInput m_input;
};
}  // namespace

TEST(InPlaceCalls, AnArmedInputStepsOnlyOverOneBarAppendedWhereTheBarsWere) {
  Host<StepProbe> h(true);
  h.data->KBarData.reserve(64);  // appends where the bars are
  static const std::vector<TickValue> history = [] {
    std::vector<TickValue> v;
    for (size_t k = 0; k < 8; ++k) v.push_back(FlatTick(10, k));
    return v;
  }();
  const auto bars = [&]() -> FormulaBars& { return h.data->KBarData; };
  const auto flag = [&](bool update) {
    h.data->m_IsInsertOneBar = update;
    h.owner.m_isUpdate = update;
  };
  struct Row {
    const char* before;  // what the host does before the pass
    std::function<void()> change;
    bool look;   // the pass looks
    bool steps;  // and steps from the pass of the look before
  };
  const Row rows[] = {
      {"a first bar", [&] { h.NewBar(1); }, true, false},
      {"one bar appended", [&] { h.NewBar(2); }, true, true},
      {"one bar appended", [&] { h.NewBar(3); }, true, true},
      {"another pass of the newest bar", [&] { h.Update(); }, true, false},
      {"one bar appended after it", [&] { h.NewBar(3); }, true, true},
      {"the newest bar rewritten, then one appended", [&] { h.Update(Bar{9, 9, 9, 9}), h.NewBar(4); }, true, false},
      {"two bars appended", [&] { h.NewBar(5), h.NewBar(6); }, true, false},
      {"one bar appended, the update flag not set", [&] { h.NewBar(7), flag(false); }, true, false},
      // (the input keeps a copy from that call on: the probe starts a fresh one)
      {"one bar appended", [&] { h.NewBar(8); }, true, false},
      {"one bar appended", [&] { h.NewBar(8); }, true, true},
      {"the bars moved, then one appended", [&] { bars().reserve(bars().capacity() * 4), h.NewBar(9); }, true, false},
      {"the newest bar taken away, two appended", [&] { bars().pop_back(), h.NewBar(10), h.NewBar(11); }, true,
       false},
      {"one bar appended", [&] { h.NewBar(12); }, true, true},
      {"one bar appended, a pass that does not look", [&] { h.NewBar(13); }, false, false},
      {"one bar appended", [&] { h.NewBar(14); }, true, false},
      {"the own bars edited, one appended", [&] { bars().Edit([](auto&) {}), h.NewBar(15); }, true, false},
      {"a shared history, its first bar",
       [&] { bars().Share(nullptr, history.data(), history.size()), bars().SeeNext(), flag(true); }, true, false},
      {"the next bar of the history", [&] { bars().SeeNext(), flag(true); }, true, true},
      {"the own bars handed out, a bar appended", [&] { bars().Vector(), bars().reserve(64), h.NewBar(16); }, true,
       false},
      {"one bar appended", [&] { h.NewBar(17); }, true, true},
      {"ticks that carry no close", [&] { h.data->m_dlt = 0, h.data->m_priceType = BUY_PRICE, h.NewBar(18); }, true,
       false},
      // (a pass of ticks without a close arms no in-place call of the closes)
      {"one bar appended, closes again", [&] { h.data->m_dlt = 60, h.NewBar(19); }, true, false},
      {"one bar appended", [&] { h.NewBar(20); }, true, true},
      // (closes are read as the host's fields stand at each pass)
      {"ticks of the trade price, one bar appended",
       [&] { h.data->m_dlt = 0, h.data->m_priceType = NOW_PRICE, h.NewBar(20); }, true, true},
      {"a bar series again, one bar appended", [&] { h.data->m_dlt = 60, h.NewBar(20); }, true, true},
      {"data source 0 bound again (its bars as they were, one more)",
       [&] { h.owner.KDataUBind(h.data), h.owner.KDataBind(h.data), h.NewBar(21); }, true, true},
      {"another series with the same bars bound as data source 0, one more",
       [&] {
         auto* other = new FormulaDataFunClass(*h.data);  // the formula frees it
         other->KBarData = h.data->KBarData;
         other->m_IsInsertOneBar = true;
         h.owner.ReleaseData(h.data);
         h.owner.KDataBind(other);
         h.data = other;
         h.NewBar(22);
       },
       true, false},
      {"one bar appended", [&] { h.NewBar(23); }, true, true},
      {"one bar appended, the call site naming the highs",
       [&] { h.fn.named = SeriesInput::kHigh, h.NewBar(24); }, true, false},
      {"one bar appended, the closes named again", [&] { h.fn.named = SeriesInput::kClose, h.NewBar(25); }, true,
       true},
      {"the bars cleared for a rerun, a first bar", [&] { bars().clear(), h.NewBar(1); }, true, false},
      {"one bar appended", [&] { h.NewBar(2); }, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(&r - rows) + ": " + r.before);
    r.change();
    bool steps = false;
    h.Run([&] {
      if (r.look) steps = h.fn.Look();
    });
    EXPECT_EQ(steps, r.steps);
  }
  // Outside a pass nothing steps.
  h.NewBar(26);
  EXPECT_FALSE(h.fn.Look());
}
