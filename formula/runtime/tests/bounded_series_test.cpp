// BoundedSeries and BoundedCrossWalk: the ring of an evaluation run serves
// every read up to its bound and refuses one past it, keeps the count of
// values a full series would have, takes its bound from a parameter when a
// run starts, and a crossing of two rings answers as over full series,
// also across flat stretches longer than the rings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "formula/bounded_series.h"
#include "harness.h"

namespace {


// A formula keeping one bounded series of its bar closes (bound `bound`,
// armed as the generated code arms it), and, for crossings, a second series
// and both crossings through the walk.
class RingFormula : public FormulaTemplate {
 public:
  BoundedSeries close;
  BoundedSeries other;
  std::vector<double> otherValues;  // the second series' value of each bar
  double bound = 5;
  CrossOver over;
  CrossUnder under;
  BoundedCrossWalk overWalk, underWalk;
  std::vector<double> overs, unders;  // each pass's answers

  RingFormula() {
    ClearFormulaData();
    SetFormulaName();
  }
  void InitVar() override {
    if (GetUpdateStatus()) {
      if (close.empty()) close.Arm(BoundedSeries::EvaluationRun(Data(0)), BoundedSeries::Furthest({1.0, bound}));
      close.Carry(Pass(), 0.0);
      if (other.empty()) other.Arm(BoundedSeries::EvaluationRun(Data(0)), BoundedSeries::Furthest({1.0}));
      other.Carry(Pass(), 0.0);
    }
  }
  void USE_MAP {
    SET_PTR(over);
    SET_PTR(under);
  }
  void ClearFormulaData() override {
    close.clear();
    other.clear();
  }
  void SetFormulaName() override { m_fomulaName = "RingFormula"; }
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }
  Numeric Calculate() override {
    CALCULATE_INIT
    close.Left(0) = Data(0).Close(0);
    const size_t bar = static_cast<size_t>(Data(0).CurrentBar());
    other.Left(0) = bar < otherValues.size() ? otherValues[bar] : 0.0;
    overs.push_back(overWalk.Over(over, close, other));
    unders.push_back(underWalk.Under(under, close, other));
    return 1;
  }
};

struct RingRig {
  SysFunction sys;
  RingFormula f;
  FormulaDataFunClass* data = new FormulaDataFunClass();
  FormulaStopRequest stop;
  // An evaluation run's bars carry its stop request; a chart's or a live strategy's none.
  explicit RingRig(bool evaluation) {
    f.Init(&sys);
    data->m_dlt = 60;
    if (evaluation) data->m_stopRequest = &stop;
    f.KDataBind(data);
  }
  void Pass(double close) {
    data->KBarData.push_back(rt_test::Bar(1709514000 + 60.0 * data->KBarData.size(), close));
    data->m_IsInsertOneBar = true;
    data->m_tv = data->KBarData.back();
    f.Execute();
  }
};

TEST(BoundedSeries, RingServesItsBoundAndRefusesOnePast) {
  // 100 bars whose close is the bar's number: offset k reads 99 - k.
  struct Case {
    bool evaluation;
    int offset;
    bool served;
  };
  const Case cases[] = {
      {true, 0, true}, {true, 5, true}, {true, 6, false}, {true, 15, false}, {false, 6, true}, {false, 99, true},
  };
  for (const Case& c : cases) {
    RingRig rig(c.evaluation);
    for (int i = 0; i < 100; ++i) rig.Pass(i);
    const BoundedSeries& s = rig.f.close;
    SCOPED_TRACE(testing::Message() << "evaluation " << c.evaluation << " offset " << c.offset);
    EXPECT_EQ(s.size(), 100u);  // one value a bar, as a full series has
    EXPECT_EQ(s.Ring(), c.evaluation);
    const double v = s.At(c.offset, std::nan(""));
    if (c.served) {
      EXPECT_EQ(v, 99 - c.offset);
      EXPECT_EQ(s.Right(c.offset, -1), 99 - c.offset);
      EXPECT_EQ(s.Refused(), 0u);
    } else {
      EXPECT_TRUE(std::isnan(v));
      EXPECT_EQ(s.Refused(), 1u);
    }
    // Past the values there are is the invalid value, never a refusal.
    EXPECT_TRUE(std::isnan(s.At(100, std::nan(""))));
    EXPECT_TRUE(std::isnan(s.At(-1, std::nan(""))));
    EXPECT_EQ(s.Refused(), c.served ? 0u : 1u);
  }
}

TEST(BoundedSeries, ParameterSetsTheBoundOfEachRun) {
  EXPECT_EQ(BoundedSeries::Furthest({1.0, 3.7}), 3);
  EXPECT_EQ(BoundedSeries::Furthest({2.0, -4.0}), 2);
  EXPECT_EQ(BoundedSeries::Furthest({1.0, 40.0, 12.0}), 40);
  EXPECT_EQ(BoundedSeries::Furthest({1.0, std::nan("")}), BoundedSeries::kMostRing);
  EXPECT_EQ(BoundedSeries::Furthest({1.0, 1e12}), BoundedSeries::kMostRing);

  RingRig rig(true);
  // One run of 50 bars with the length `bound`, the formula cleared before
  // it as a new combination's run clears it.
  const auto run = [&rig](double bound) {
    rig.f.ClearFormulaData();
    rig.f.ClearSelf();
    rig.data->KBarData.clear();
    rig.f.bound = bound;
    for (int i = 0; i < 50; ++i) rig.Pass(i);
  };
  run(3);
  EXPECT_EQ(rig.f.close.bound(), 3u);
  EXPECT_EQ(rig.f.close.At(3, -1), 46);
  EXPECT_EQ(rig.f.close.At(4, -1), -1);
  // The next run with a longer length: armed afresh.
  run(40);
  EXPECT_EQ(rig.f.close.bound(), 40u);
  EXPECT_EQ(rig.f.close.At(40, -1), 9);
  EXPECT_EQ(rig.f.close.At(41, -1), -1);
  // A length no ring serves keeps the full series.
  run(std::nan(""));
  EXPECT_FALSE(rig.f.close.Ring());
  EXPECT_EQ(rig.f.close.At(49, -1), 0);
}

// CrossOver of a over b on bar t as the rule says, from the values alone:
// above now (by more than the tolerance), and below at the most recent
// earlier bar where the two differ, the walk going back no further than bar 1.
bool CrossedOver(const std::vector<double>& a, const std::vector<double>& b, size_t t, int sign) {
  const double e = 0.00001;
  if (!(sign * (a[t] - b[t]) > e)) return false;
  size_t k = 1;
  if (t < 1) return false;
  while (std::fabs(a[t - k] - b[t - k]) < e && k < t) ++k;
  return sign * (a[t - k] - b[t - k]) < -e;
}

TEST(BoundedSeries, CrossingOfRingsAnswersAcrossFlatStretchesLongerThanTheRings) {
  // The first series crosses the second after stretches where the two are
  // equal for 3, 40 and 100 bars (the rings keep 16 values), from below
  // and from above.
  std::vector<double> a, b;
  auto stretch = [&](double x, double y, int n) {
    for (int i = 0; i < n; ++i) a.push_back(x), b.push_back(y);
  };
  stretch(1, 2, 5);    // below
  stretch(2, 2, 3);    // equal
  stretch(3, 2, 4);    // above: crossed over
  stretch(2.5, 2.5, 40);
  stretch(2, 2.5, 2);  // below after 40 equal bars: crossed under
  stretch(2.5, 2.5, 100);
  stretch(3, 2.5, 3);  // above after 100 equal bars (below before them): crossed over
  stretch(2.5, 2.5, 30);
  stretch(2.5, 3, 2);  // below, the earlier differing bar above: crossed under
  for (bool evaluation : {true, false}) {
    RingRig rig(evaluation);
    rig.f.otherValues = b;
    for (double v : a) rig.Pass(v);
    ASSERT_EQ(rig.f.overs.size(), a.size());
    EXPECT_EQ(rig.f.close.Ring(), evaluation);
    int crossings = 0;
    for (size_t t = 0; t < a.size(); ++t) {
      SCOPED_TRACE(testing::Message() << "evaluation " << evaluation << " bar " << t);
      EXPECT_EQ(rig.f.overs[t], CrossedOver(a, b, t, 1) ? 1.0 : 0.0);
      EXPECT_EQ(rig.f.unders[t], CrossedOver(a, b, t, -1) ? 1.0 : 0.0);
      crossings += rig.f.overs[t] + rig.f.unders[t] > 0;
    }
    EXPECT_EQ(crossings, 4);
    EXPECT_EQ(rig.f.close.Refused() + rig.f.other.Refused(), 0u);
  }
}

}  // namespace
