// A function object's series input that reads its caller's series or the
// bars: every read gives what a series of its own would hold had every call
// stored its value (the rule of SetSeriesValue, kept here as a plain model),
// and no copy is kept while the caller's values are the ones handed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "function_fixture.h"

using fntest::Host;
using fntest::kNaN;

namespace {

// A function object whose one input is read back by the test.
class Echo : public FunTemplate {
 public:
  SeriesInput In;
  Echo() { FUN_INIT }
  ~Echo() { ClearFormulaData(); }
  void SetFormulaName() override { m_fomulaName = "Echo"; }
  void InitVar() override {}
  void USE_MAP {}
  void ClearFormulaData() override { In.clear(); }
  void Calculate(Numeric value) { SET_VALUE_TO_NS(value, In); }
};

struct Rig {
  explicit Rig(bool passes = false) : h(passes) {}
  Host<Echo> h;
  NumericSeries caller;       // the caller's own series
  std::vector<double> model;  // what a stored copy would hold, oldest first

  // A new bar; the caller's series takes its first value as a formula's
  // variables do at the start of a pass.
  void NewBar(double close) {
    h.NewBar(close);
    h.owner.InsertDataCarry(caller, 0.0);
  }
  void Tick(double close) { h.Update(fntest::Bar{close, close, close, close}); }
  void Set(double v) { h.owner.NsLeft(caller, 0) = v; }
  // A call with `v`; then every read of the input is checked against the model.
  void Call(double v) {
    const bool push = h.owner.m_isUpdate && model.size() < h.data->KBarData.size();
    if (push) {
      model.push_back(v);
    } else if (!model.empty()) {
      model.back() = v;
    }
    h.Run([&] { h.fn.Calculate(v); });
    Check();
  }
  void CallWithCaller() { Call(h.owner.NsRight(caller, 0)); }
  void CallWithClose() { Call(h.data->Close(0)); }
  void Check() {
    ASSERT_EQ(h.fn.In.size(), model.size());
    for (size_t k = 0; k <= model.size() + 1; ++k) {
      const double want = k < model.size() ? model[model.size() - 1 - k] : kNaN;
      const int offset = static_cast<int>(k);
      EXPECT_TRUE(fntest::Same(want, h.fn.Ns(h.fn.In, offset), 0)) << "Ns at " << k;
      EXPECT_TRUE(fntest::Same(k < model.size() && std::isnan(want) ? 0 : want, h.fn.NsRight(h.fn.In, offset), 0))
          << "NsRight at " << k;
    }
  }
};

struct Case {
  const char* name;
  bool bars;     // follows the closes of the bars, else the caller's series
  bool copying;  // a copy of its own at the end
  std::function<void(Rig&)> run;
};

}  // namespace

TEST(SeriesInput, ReadsWhatAStoredCopyWouldHold) {
  const std::vector<Case> cases = {
      {"caller's series every bar", false, false,
       [](Rig& r) {
         for (int i = 0; i < 6; ++i) {
           r.NewBar(10 + i);
           r.Set(100 + i * 3);
           r.CallWithCaller();
         }
       }},
      {"invalid values of the caller read as 0", false, false,
       [](Rig& r) {
         for (int i = 0; i < 5; ++i) {
           r.NewBar(10 + i);
           r.Set(i % 2 == 0 ? kNaN : i);
           r.CallWithCaller();
         }
       }},
      {"passes over one bar, the value set before each call", false, false,
       [](Rig& r) {
         for (int i = 0; i < 4; ++i) {
           r.NewBar(10 + i);
           r.Set(i);
           r.CallWithCaller();
           r.Tick(11 + i);
           r.Set(i + 0.5);
           r.CallWithCaller();
         }
       }},
      {"first call after some bars", false, false,
       [](Rig& r) {
         for (int i = 0; i < 3; ++i) {
           r.NewBar(10 + i);
           r.Set(i);
         }
         for (int i = 3; i < 7; ++i) {
           r.NewBar(10 + i);
           r.Set(i * 2);
           r.CallWithCaller();
         }
       }},
      {"a bar without a call", false, true,
       [](Rig& r) {
         for (int i = 0; i < 7; ++i) {
           r.NewBar(10 + i);
           r.Set(i + 1);
           if (i != 3) r.CallWithCaller();
         }
       }},
      {"the caller's value changed after the call", false, true,
       [](Rig& r) {
         for (int i = 0; i < 5; ++i) {
           r.NewBar(10 + i);
           r.Set(i);
           r.CallWithCaller();
           if (i == 2) r.Set(-7);
         }
       }},
      {"another value than the caller's", false, true,
       [](Rig& r) {
         for (int i = 0; i < 4; ++i) {
           r.NewBar(10 + i);
           r.Set(i);
           r.Call(i == 1 ? 42 : r.h.owner.NsRight(r.caller, 0));
         }
         r.NewBar(20);
         r.CallWithCaller();
       }},
      {"closes of the bars, with passes", true, false,
       [](Rig& r) {
         for (int i = 0; i < 5; ++i) {
           r.NewBar(10 + i);
           r.CallWithClose();
           r.Tick(30 + i);
           r.CallWithClose();
         }
       }},
      {"two bars between calls", true, true,
       [](Rig& r) {
         for (int i = 0; i < 7; ++i) {
           r.NewBar(10 + i);
           if (i != 2) r.CallWithClose();
         }
       }},
      {"the newest bar changed after the last call", true, true,
       [](Rig& r) {
         for (int i = 0; i < 5; ++i) {
           r.NewBar(10 + i);
           r.CallWithClose();
           if (i == 2) r.Tick(99);
         }
       }},
  };
  for (const bool passes : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (passes ? ", in the formula's passes" : ", called on its own"));
      Rig r(passes);
      if (c.bars) {
        r.h.fn.In.FollowBars(SeriesInput::kClose);
      } else {
        r.h.fn.In.Follow(r.caller);
      }
      c.run(r);
      EXPECT_EQ(r.h.fn.In.Copying(), c.copying);
      EXPECT_FALSE(r.model.empty());
    }
  }
}

TEST(SeriesInput, WrittenClearedAndUnboundItKeepsTheStoredValues) {
  // A write into the input turns it into a copy holding the same values.
  Rig r;
  r.h.fn.In.FollowBars(SeriesInput::kClose);
  for (int i = 0; i < 4; ++i) {
    r.NewBar(10 + i);
    r.CallWithClose();
  }
  r.h.fn.NsLeft(r.h.fn.In, 1) = 55;
  r.model[r.model.size() - 2] = 55;
  EXPECT_TRUE(r.h.fn.In.Copying());
  r.Check();
  r.NewBar(20);
  r.CallWithClose();

  // Cleared for a new run, it reads the source again.
  r.h.Restart();
  r.model.clear();
  for (int i = 0; i < 3; ++i) {
    r.NewBar(50 + i);
    r.CallWithClose();
  }
  EXPECT_FALSE(r.h.fn.In.Copying());

  // Not pointed at any source, it keeps a copy from the start.
  Rig plain;
  for (int i = 0; i < 3; ++i) {
    plain.NewBar(10 + i);
    plain.CallWithClose();
  }
  EXPECT_TRUE(plain.h.fn.In.Copying());
}

TEST(SeriesInput, AnAverageOverTheBarsSumsWhatItWasHanded) {
  // Average reads the closes through its input; its window sums the values
  // of its calls newest first (an invalid close as 0), invalid while the
  // window reaches past them. Windows of 3 to 33 values (the sixteen and
  // the few before them added apart), a fractional length reaching one
  // value further, with and without invalid closes.
  struct Run {
    std::vector<int> skipped;  // bars without a call
    double length;
    bool copying;
    bool gaps;  // every seventh close invalid
  } runs[] = {{{}, 3, false, true},    {{4}, 3, true, true},    {{}, 5, false, true},   {{}, 8, false, true},
              {{}, 8.5, false, true},  {{12}, 6, true, true},   {{}, 16, false, true},  {{}, 17, false, true},
              {{}, 20, false, true},   {{}, 32.5, false, true}, {{40}, 20, true, true}, {{}, 5, false, false},
              {{}, 16, false, false},  {{}, 17, false, false},  {{}, 20, false, false}, {{}, 32.5, false, false},
              {{30}, 20, true, false}};
  for (const bool passes : {false, true}) {
    for (const Run& run : runs) {
      SCOPED_TRACE(std::to_string(run.length) + (passes ? " in the formula's passes" : " called on its own"));
      Host<Average> h(passes);
      h.fn.Price.FollowBars(SeriesInput::kClose);
      std::vector<double> handed;
      for (int i = 0; i < 48; ++i) {
        const double close = run.gaps && i % 7 == 5 ? kNaN : 3000 + (i * 37) % 101 * 0.01 + (i % 3) * 1e-7;
        h.NewBar(close);
        if (std::find(run.skipped.begin(), run.skipped.end(), i) != run.skipped.end()) continue;
        handed.push_back(close);
        const double mean = h.Run([&] { return h.fn.Calculate(close, run.length); });
        const size_t n = handed.size();
        const auto window = static_cast<size_t>(std::ceil(run.length));
        double want = kNaN;
        if (n >= window) {
          double sum = 0.0;
          for (size_t k = 1; k <= window; ++k) sum += std::isnan(handed[n - k]) ? 0.0 : handed[n - k];
          want = sum / run.length;
        }
        EXPECT_TRUE(fntest::Same(want, mean, 0)) << "bar " << i;
      }
      EXPECT_EQ(h.fn.Price.Copying(), run.copying);
    }
  }
}

// Closes of whole numbers (or halves, quarters...) are summed from a kept
// sum of the window's older values, which must give the bits of the rescan
// the other closes get: closes that mix such numbers with 0.2 steps, NaNs,
// values at and past 2^26 and values of 1e15 (whose sums are not exact),
// more passes of a bar with another close, lengths that change, a skipped
// call and a restart, against the newest-first rescan of what was handed.
TEST(SeriesInput, AnAverageOfWholeClosesGivesTheBitsOfTheRescan) {
  const auto closeOf = [](unsigned r, int i) {
    switch (r % 16) {
      case 0: return kNaN;
      case 1: return 3000 + i % 7 * 0.2;
      case 2: return 67108864.0 - i % 3;        // 2^26 and below: whole
      case 3: return 67108864.0 + 1 + i % 3;    // above 2^26: rescanned
      case 4: return 1e15 + 0.5 * (i % 11);     // sums that are not exact
      case 5: return -(2000 + i % 9 * 0.25);
      default: return 3000 + static_cast<double>(r % 97) * 0.5;
    }
  };
  for (const bool passes : {false, true}) {
    for (const unsigned seed : {1u, 7u, 2024u}) {
      SCOPED_TRACE(std::to_string(seed) + (passes ? " in the formula's passes" : " called on its own"));
      Host<Average> h(passes);
      h.fn.Price.FollowBars(SeriesInput::kClose);
      unsigned r = seed;
      const auto next = [&r] { return r = r * 1103515245u + 12345u, r >> 8; };
      std::vector<double> handed;
      double length = 5;
      // Mostly whole closes, in runs, so that windows fill with them.
      bool mixed = false;
      for (int i = 0; i < 900; ++i) {
        if (i % 60 == 0) mixed = next() % 3 == 0;
        if (i % 75 == 74) length = std::vector<double>{1, 3, 5, 20, 20.5, 33}[next() % 6];
        if (i == 450) {
          h.Restart();
          handed.clear();
        }
        const bool skipped = seed == 7 && i == 700;  // the input keeps a copy from here
        const int passesOfBar = next() % 4 == 0 ? 3 : 1;
        for (int pass = 0; pass < passesOfBar; ++pass) {
          const unsigned pick = next();
          const double close = mixed || pick % 5 == 0 ? closeOf(pick, i) : 3000 + static_cast<double>(pick % 41);
          if (pass == 0) {
            h.NewBar(close);
          } else {
            h.Update(fntest::Bar{close, close, close, close});
          }
          if (skipped) continue;
          if (pass == 0) {
            handed.push_back(close);
          } else {
            handed.back() = close;
          }
          const double mean = h.Run([&] { return h.fn.Calculate(close, length); });
          const size_t n = handed.size();
          const auto window = static_cast<size_t>(std::ceil(length));
          double want = kNaN;
          if (n >= window) {
            double sum = 0.0;
            for (size_t k = 1; k <= window; ++k) sum += std::isnan(handed[n - k]) ? 0.0 : handed[n - k];
            want = sum / length;
          }
          ASSERT_TRUE(fntest::Same(want, mean, 0)) << "bar " << i << " pass " << pass << " length " << length;
        }
      }
    }
  }
}

TEST(SeriesInput, ReadsThePriceItFollows) {
  // Each price of the bars, the older bars read back as they stand; a tick
  // series that is not of trade prices has no closes (invalid values).
  struct Want {
    SeriesInput::BarPrice price;
    int dlt;
    PRICE_TYPE type;
    double (*of)(const fntest::Bar&);
  } wants[] = {
      {SeriesInput::kOpen, 60, NOW_PRICE, [](const fntest::Bar& b) { return b.open; }},
      {SeriesInput::kHigh, 60, NOW_PRICE, [](const fntest::Bar& b) { return b.high; }},
      {SeriesInput::kLow, 60, NOW_PRICE, [](const fntest::Bar& b) { return b.low; }},
      {SeriesInput::kClose, 60, NOW_PRICE, [](const fntest::Bar& b) { return b.close; }},
      {SeriesInput::kClose, 0, BUY_PRICE, [](const fntest::Bar&) { return kNaN; }},
  };
  for (const bool passes : {false, true}) {
    for (const Want& w : wants) {
      SCOPED_TRACE(std::to_string(static_cast<int>(w.price)) +
                   (passes ? " in the formula's passes" : " called on its own"));
      Host<Echo> h(passes);
      h.data->m_dlt = w.dlt;
      h.data->m_priceType = w.type;
      h.fn.In.FollowBars(w.price);
      std::vector<fntest::Bar> bars;
      for (int i = 0; i < 6; ++i) {
        const double base = 3000 + i * 10;
        bars.push_back(fntest::Bar{base + 4, base - 3, base + 1, base - 1});
        h.NewBar(bars.back());
        h.Run([&] { h.fn.Calculate(w.of(bars.back())); });
        for (int k = 0; k <= i; ++k) {
          const double want = w.of(bars[static_cast<size_t>(i - k)]);
          EXPECT_TRUE(fntest::Same(want, h.fn.Ns(h.fn.In, k), 0)) << "bar " << i << " back " << k;
          EXPECT_TRUE(fntest::Same(std::isnan(want) ? 0 : want, h.fn.NsRight(h.fn.In, k), 0));
        }
      }
      EXPECT_FALSE(h.fn.In.Copying());
    }
  }
}

// An Average or a Summation whose caller binds no source to its input reads
// the closes where the bars keep them when its first value is the newest
// bar's close (bars that carry closes), and keeps a copy from the first call
// that parts from them; either way its result is the newest-first sum of the
// values it was handed (a NaN as 0; invalid while the window reaches past
// them), divided by Length for the mean.
TEST(SeriesInput, AnUnboundInputReadsTheClosesItIsHandedInPlace) {
  struct Case {
    const char* name;
    int dlt;
    PRICE_TYPE type;
    std::function<double(const fntest::Bar&)> handed;
    bool copying;  // the Average's input keeps a copy at the end
  } cases[] = {
      {"the closes of one-minute bars", 60, NOW_PRICE, [](const fntest::Bar& b) { return b.close; }, false},
      {"the closes of trade-price ticks", 0, NOW_PRICE, [](const fntest::Bar& b) { return b.close; }, false},
      {"the opens, equal to the close on the first bar only", 60, NOW_PRICE,
       [](const fntest::Bar& b) { return b.open; }, true},
      {"twice the closes", 60, NOW_PRICE, [](const fntest::Bar& b) { return 2 * b.close; }, true},
      {"the close field of bid-price ticks", 0, BUY_PRICE, [](const fntest::Bar& b) { return b.close; }, true},
  };
  for (const bool passes : {false, true}) {
    for (const Case& c : cases) {
      for (const double length : {5.0, 20.0}) {
        SCOPED_TRACE(std::string(c.name) + " over " + std::to_string(length) +
                     (passes ? " in the formula's passes" : " called on its own"));
        Host<Average> avg(passes);
        Host<Summation> sum(passes);
        for (auto* data : {avg.data, sum.data}) {
          data->m_dlt = c.dlt;
          data->m_priceType = c.type;
        }
        std::vector<double> handed;
        for (int i = 0; i < 60; ++i) {
          // Whole half-ticks with a NaN close now and then; the open equals
          // the close on the first bar, then lies a tick under it.
          const int passesOfBar = i % 9 == 4 ? 3 : 1;
          for (int pass = 0; pass < passesOfBar; ++pass) {
            const double close = i % 13 == 11 && pass == 0 ? kNaN : 3000 + ((i * 37 + pass * 5) % 41) * 0.5;
            const fntest::Bar bar{close + 2, close - 2, close, i == 0 ? close : close - 1};
            if (pass == 0) {
              avg.NewBar(bar);
              sum.NewBar(bar);
            } else {
              avg.Update(bar);
              sum.Update(bar);
            }
            const double value = c.handed(bar);
            if (pass == 0) {
              handed.push_back(value);
            } else {
              handed.back() = value;
            }
            const double mean = avg.Run([&] { return avg.fn.Calculate(value, length); });
            const double total = sum.Run([&] { return sum.fn.Calculate(value, length); });
            const size_t n = handed.size();
            const auto window = static_cast<size_t>(length);
            double want = kNaN;
            if (n >= window) {
              double s = 0.0;
              for (size_t k = 1; k <= window; ++k) s += std::isnan(handed[n - k]) ? 0.0 : handed[n - k];
              want = s;
            }
            ASSERT_TRUE(fntest::Same(want, total, 0)) << "Summation, bar " << i << " pass " << pass;
            ASSERT_TRUE(fntest::Same(want / length, mean, 0)) << "Average, bar " << i << " pass " << pass;
          }
        }
        EXPECT_EQ(avg.fn.Price.Copying(), c.copying);
      }
    }
  }
}
