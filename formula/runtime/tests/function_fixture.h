// A stand-in owner for function-class tests: a formula object with one bound
// data source whose bars the test appends or updates, and the function
// object under test bound to it as a formula binds its members.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

#include "common.h"
#include "standardFun.h"
#include "userformula.h"

namespace fntest {

class Owner : public FormulaTemplate {
 public:
  // What a pass of the formula runs (Host::Run).
  std::function<void()> body;
  Owner() { SetFormulaName(); }
  void SetFormulaName() override { m_fomulaName = "Owner"; }
  void InitVar() override {}
  void USE_MAP {}
  void ClearFormulaData() override {}
  void SetFormlaVar(Numeric) override {}
  Numeric Calculate() override {
    if (body) body();
    return 0;
  }
  // The formula's pass record, as SET_PTR hands it to a member function object.
  FormulaPass* Record() { return &m_pass.own; }
};

struct Bar {
  double high = 0, low = 0, close = 0, open = 0, volume = 0, interest = 0;
};

// The function object under test and its owner. A Host made for passes
// binds the object as a generated formula binds its members (it reads the
// formula's pass record) and Run makes the test's calls in passes of the
// formula (Execute); else the object reads its pass afresh at every call.
template <typename Fn>
struct Host {
  Owner owner;
  Fn fn;
  FormulaDataFunClass* data = nullptr;
  bool inPasses = false;

  explicit Host(bool passes = false) : inPasses(passes) {
    owner.Init(nullptr);
    data = new FormulaDataFunClass();
    data->m_dlt = 60;
    owner.KDataBind(data);
    if (inPasses) {
      fn.SetMap(&owner.m_CommentaryMap, &owner.string_type_map, &owner.time_Value_type_map, &owner.kbar_type_map,
                &owner.formula_data_fun_class_Vec, &owner.m_isUpdate, nullptr, &owner.m_iconTypeVec,
                owner.Record());
    } else {
      fn.SetMap(&owner.m_CommentaryMap, &owner.string_type_map, &owner.time_Value_type_map, &owner.kbar_type_map,
                &owner.formula_data_fun_class_Vec, &owner.m_isUpdate, nullptr, &owner.m_iconTypeVec);
    }
  }
  // A new bar: the next passes are its first pass.
  void NewBar(const Bar& b = {}) {
    TickValue t;
    t.tradeTime = 1684114200.0 + 60.0 * static_cast<double>(data->KBarData.size());
    Fill(t, b);
    data->KBarData.push_back(t);
    SetUpdate(true);
  }
  void NewBar(double close) { NewBar(Bar{close, close, close, close}); }
  // Another pass over the newest bar.
  void Update(const Bar& b) {
    Fill(data->KBarData.MutableBack(), b);
    SetUpdate(false);
  }
  void Update() { SetUpdate(false); }
  // Start a new run from the first bar, as a formula cleared for a new run.
  void Restart() {
    fn.ClearFormulaData();
    data->KBarData.clear();
  }
  // `call()` in a pass of the owner (a Host made for passes) or as it stands.
  template <typename Call>
  auto Run(Call call) {
    if (!inPasses) return call();
    using Result = decltype(call());
    if constexpr (std::is_void_v<Result>) {
      owner.body = call;
      EXPECT_TRUE(owner.Execute());
      owner.body = nullptr;
    } else {
      Result result{};
      owner.body = [&] { result = call(); };
      EXPECT_TRUE(owner.Execute());
      owner.body = nullptr;
      return result;
    }
  }

 private:
  // The flag the next passes run with (Execute takes it from the bars).
  void SetUpdate(bool update) {
    data->m_IsInsertOneBar = update;
    owner.m_isUpdate = update;
  }
  static void Fill(TickValue& t, const Bar& b) {
    t.high = b.high;
    t.low = b.low;
    t.close = b.close;
    t.open = b.open;
    t.volume = b.volume;
    t.interest = b.interest;
  }
};

// Feed one value per new bar to a fresh function object and collect the results.
template <typename Fn, typename Call>
std::vector<double> Feed(const std::vector<double>& xs, Call call) {
  Host<Fn> h;
  std::vector<double> out;
  for (double x : xs) {
    h.NewBar(x);
    out.push_back(call(h.fn, x));
  }
  return out;
}

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal (within `tol`), or both not a number.
inline ::testing::AssertionResult Same(double expected, double actual, double tol = 1e-9) {
  if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
  if (expected == actual) return ::testing::AssertionSuccess();  // infinities too
  if (std::fabs(expected - actual) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

// Expect a whole sequence of values (NaN matches NaN).
inline void ExpectSeries(const std::vector<double>& expected, const std::vector<double>& actual, double tol = 1e-9) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(Same(expected[i], actual[i], tol)) << "at bar " << i;
}

}  // namespace fntest
