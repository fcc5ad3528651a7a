// The formula object core: sharing, binding, parameters, series and runs,
// driven through classes in the shape the compiler generates.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "common.h"
#include "standardFun.h"
#include "userformula.h"
#include "harness.h"

namespace {

// A function object that keeps its input in a series and plots it.
class Echo : public FunTemplate {
 public:
  NumericSeries seen;
  void InitVar() override {
    if (GetUpdateStatus()) {
      INSERT_DATA_AUTO(seen, 0.0);
    }
  }
  void USE_MAP {}
  void ClearFormulaData() override { seen.clear(); }
  void SetFormulaName() override { m_fomulaName = "Echo"; }
  Echo() { FUN_INIT }
  Numeric Calculate(Numeric v) {
    CALCULATE_INIT
    NsLeft(seen, 0) = v;
    PlotNumeric(Data(0).BarTime(0), "Echo", v, 0, 7, 0);
    return Ns(seen, 0);
  }
};

class TestFormula : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["Close"].clear();
    time_Value_type_map["Echo"].clear();
  }
  Numeric N;
  Numeric M;
  void IntoValueInit() {
    N = 3;
    M = 4;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 3);
    SET_VAR_STRING("M", 4);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(M, 1);
  }
  NumericSeries closes;
  BoolSeries ups;
  Numeric c;
  int calculations = 0;
  void InitVar() override {
    c = 0.0;
    if (GetUpdateStatus()) {
      INSERT_DATA_AUTO(closes, 0.0);
      INSERT_DATA_AUTO(ups, false);
    }
  }
  void FirstInitVar() {}
  Echo echo_syntaxtag1;
  void USE_MAP { SET_PTR(echo_syntaxtag1); }
  void ClearFormulaData() override {
    closes.clear();
    ups.clear();
    echo_syntaxtag1.ClearFormulaData();
    FirstInitVar();
  }
  TestFormula() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~TestFormula() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "TestFormula";
    m_fomulaChName = "测试";
  }
  Numeric Calculate() override {
    CALCULATE_INIT
    if (DataSize() > 0) {
      ++calculations;
      c = Data(0).Close(0);
      NsLeft(closes, 0) = c;
      BsLeft(ups, 0) = Data(0).Close(0) > Data(0).Close(1);
      echo_syntaxtag1.Calculate(c * 2);
      PlotNumeric(Data(0).BarTime(0), "Close", c, 0, -1, 0);
      return 1;
    }
    return 0.0;
  }
};

TickValue Bar(double time, double close) {
  TickValue t;
  t.tradeTime = time;
  t.open = t.high = t.low = t.close = close;
  return t;
}

struct Fixture : ::testing::Test {
  SysFunction sys;
  TestFormula f;
  FormulaDataFunClass* data = nullptr;
  void SetUp() override {
    f.Init(&sys);
    data = new FormulaDataFunClass();
    data->m_dlt = 60;
    f.KDataBind(data);
  }
  // A new bar (first pass) or an update of the newest bar.
  void Pass(double close, bool newBar) {
    if (newBar) {
      data->KBarData.push_back(Bar(1709514000 + 60.0 * data->KBarData.size(), close));
    } else {
      data->KBarData.MutableBack().close = close;
    }
    data->m_IsInsertOneBar = newBar;
    f.Execute();
  }
};

TEST_F(Fixture, ConstructionListsParametersAndEmptyOutputs) {
  EXPECT_EQ(f.m_strVarVec, (std::vector<std::string>{"N", "M"}));
  EXPECT_EQ(f.m_VarVec, (std::vector<double>{3, 4}));
  ASSERT_EQ(f.time_Value_type_map.size(), 2u);
  for (const auto& [name, points] : f.time_Value_type_map) EXPECT_TRUE(points.empty()) << name;
  EXPECT_EQ(f.m_fomulaName, "TestFormula");
  EXPECT_EQ(f.m_strCompileEngineVer, "V1.1");
  EXPECT_EQ(f.m_handleDatahrType, HIS_DATA);
  EXPECT_EQ(f.m_hrType, UNKNOWN_DATA);
  EXPECT_EQ(f.m_PolicyId, -1.0);
  EXPECT_TRUE(std::isnan(f.m_Infinite));
  // The function object shares the formula's containers and bridge.
  EXPECT_EQ(f.echo_syntaxtag1.time_Value_type_map_ptr, &f.time_Value_type_map);
  EXPECT_EQ(f.echo_syntaxtag1.formula_data_fun_class_Vec_ptr, &f.formula_data_fun_class_Vec);
  EXPECT_EQ(f.echo_syntaxtag1.m_isUpdate_ptr, &f.m_isUpdate);
  EXPECT_EQ(f.echo_syntaxtag1.m_SysFunPtr, &sys);
  EXPECT_EQ(f.echo_syntaxtag1.m_iconTypeVecPtr, &f.m_iconTypeVec);
  EXPECT_EQ(f.echo_syntaxtag1.string_type_map_ptr, &f.echo_syntaxtag1.string_type_map);
}

TEST_F(Fixture, SetFormlaVarAfterEmptyingTheList) {
  struct Case {
    bool empty;
    std::vector<double> values;
    double n, m;
  } cases[] = {
      {true, {20}, 20, 4},        // fewer values: the rest keep their defaults
      {true, {20, 30}, 20, 30},
      {true, {20, 30, 40}, 20, 30},
      {false, {20, 30}, 3, 4},    // defaults still occupy the first places
  };
  for (const Case& c : cases) {
    TestFormula g;
    if (c.empty) g.m_VarVec.clear();
    for (double v : c.values) g.SetFormlaVar(v);
    EXPECT_EQ(g.N, c.n);
    EXPECT_EQ(g.M, c.m);
  }
}

TEST_F(Fixture, ExecuteWithNoBarsRunsNothing) {
  EXPECT_FALSE(f.Execute());
  EXPECT_EQ(f.calculations, 0);
  TestFormula unbound;
  unbound.Init(&sys);
  EXPECT_FALSE(unbound.Execute());
  EXPECT_EQ(unbound.calculations, 0);
  EXPECT_EQ(unbound.Calculate(), 0.0);
}

TEST_F(Fixture, UpdatePassesOverwriteTheNewestValue) {
  Pass(10, true);
  Pass(11, false);
  EXPECT_EQ(f.closes, (NumericSeries{11}));
  EXPECT_EQ(f.echo_syntaxtag1.seen, (NumericSeries{22}));
  ASSERT_EQ(f.time_Value_type_map["Close"].size(), 1u);
  EXPECT_EQ(f.time_Value_type_map["Close"][0].m_value, 11);
  Pass(12, true);
  Pass(9, false);
  Pass(13, false);
  EXPECT_EQ(f.closes, (NumericSeries{11, 13}));
  EXPECT_EQ(f.ups, (BoolSeries{0, 1}));
  EXPECT_EQ(f.time_Value_type_map["Echo"].size(), 2u);
  EXPECT_EQ(f.time_Value_type_map["Echo"][1].m_value, 26);
  EXPECT_EQ(f.time_Value_type_map["Echo"][1].m_color, 7);
  EXPECT_EQ(f.calculations, 5);
}

// The pass record a formula's objects read is the formula's own only within
// its passes: its function objects and its Calculate called outside them
// read the bars and the update flag as they stand.
TEST_F(Fixture, OutsideItsPassesAFormulaReadsTheBarsAsTheyStand) {
  Pass(10, true);
  Pass(11, true);
  // A bar the function object is called for on its own: a new value, then another pass's.
  data->KBarData.push_back(Bar(1709514120, 12));
  f.m_isUpdate = true;
  f.echo_syntaxtag1.Calculate(30);
  EXPECT_EQ(f.echo_syntaxtag1.seen, (NumericSeries{20, 22, 30}));
  f.m_isUpdate = false;
  f.echo_syntaxtag1.Calculate(31);
  EXPECT_EQ(f.echo_syntaxtag1.seen, (NumericSeries{20, 22, 31}));
  // A bar the host runs Calculate for itself: the formula's series take a
  // value each (carried from the bar before, then set).
  data->KBarData.push_back(Bar(1709514180, 13));
  f.m_isUpdate = true;
  f.Calculate();
  EXPECT_EQ(f.closes, (NumericSeries{10, 11, 13}));
  EXPECT_EQ(f.echo_syntaxtag1.seen, (NumericSeries{20, 22, 31, 26}));
  // Then a pass of the formula again.
  Pass(14, true);
  EXPECT_EQ(f.closes, (NumericSeries{10, 11, 13, 14}));
  EXPECT_EQ(f.echo_syntaxtag1.seen, (NumericSeries{20, 22, 31, 26, 28}));
  EXPECT_EQ(f.time_Value_type_map["Close"].size(), 4u);
}

TEST(PassRecord, APassThatThrowsLeavesNothingToReadAfterIt) {
  rt_test::Rig rig;
  NumericSeries s;
  rig.f.body = [&](rt_test::LambdaFormula& f) {
    f.SetNumToNS(1.0, s);
    throw std::runtime_error("stopped");
  };
  rig.data->KBarData.push_back(rt_test::Bar(1709514000, 10));
  rig.data->m_IsInsertOneBar = true;
  EXPECT_THROW(rig.f.Execute(), std::runtime_error);
  EXPECT_EQ(s, (NumericSeries{1}));
  // Outside a pass, a write sees the bar added since.
  rig.data->KBarData.push_back(rt_test::Bar(1709514060, 11));
  rig.f.m_isUpdate = true;
  rig.f.SetNumToNS(2.0, s);
  EXPECT_EQ(s, (NumericSeries{1, 2}));
}

TEST(PassRecord, ABindingChangedInAPassIsReadAfterTheChange) {
  // Data source 0 released in the pass: the one bound after it, with three
  // bars, is data source 0 for the rest of the pass.
  rt_test::Rig rig;
  auto* second = new FormulaDataFunClass();
  for (int i = 0; i < 3; ++i) second->KBarData.push_back(rt_test::Bar(1709514000 + 60 * i, 20 + i));
  rig.f.KDataBind(second);
  NumericSeries s;
  rig.f.body = [&](rt_test::LambdaFormula& f) {
    f.SetNumToNS(1.0, s);
    f.ReleaseData(rig.data);
    f.SetNumToNS(2.0, s);
  };
  rig.Pass(10);
  EXPECT_EQ(s, (NumericSeries{1, 2}));
  EXPECT_EQ(&rig.f.Data(0), second);
}

TEST_F(Fixture, SeriesReads) {
  NumericSeries s;
  EXPECT_TRUE(std::isnan(f.Ns(s, 0)));
  EXPECT_TRUE(std::isnan(f.NsRight(s, 0)));  // before the first value: invalid
  s = {1, 2, NAN};
  EXPECT_EQ(f.NsRight(s, 0), 0);
  EXPECT_TRUE(std::isnan(f.Ns(s, 0)));
  EXPECT_EQ(f.Ns(s, 2), 1);
  EXPECT_TRUE(std::isnan(f.Ns(s, 3)));
  EXPECT_TRUE(std::isnan(f.Ns(s, -1)));
  BoolSeries b{1, 0};
  EXPECT_EQ(f.Bs(b, 1), 1);
  EXPECT_EQ(f.Bs(b, 2), 0);
  EXPECT_EQ(f.BsRight(b, 0), 0);
  // A write past the stored values goes nowhere.
  NumericSeries empty;
  f.NsLeft(empty, 0) = 5;
  EXPECT_TRUE(empty.empty());
}

TEST_F(Fixture, SetNumToNSFollowsTheUpdateFlag) {
  NumericSeries s;
  f.m_isUpdate = false;
  f.SetNumToNS(1.0, s);
  EXPECT_TRUE(s.empty());  // update flag clear: nothing stored on an empty series
  f.m_isUpdate = true;
  f.SetNumToNS(1.0, s);
  EXPECT_TRUE(s.empty());  // never longer than the bar count of data source 0
  data->KBarData.push_back(Bar(1, 1));
  f.SetNumToNS(2.0, s);
  f.SetNumToNS(3.0, s);
  EXPECT_EQ(s, (NumericSeries{3}));
  f.m_isUpdate = false;
  f.SetNumToNS(4.0, s);
  EXPECT_EQ(s, (NumericSeries{4}));
}

TEST_F(Fixture, BindAndUnbindKeepTheBindingOrder) {
  auto* second = new FormulaDataFunClass();
  auto* third = new FormulaDataFunClass();
  f.KDataBind(second);
  f.KDataBind(third);
  EXPECT_EQ(f.DataSize(), 3);
  EXPECT_EQ(&f.Data(0), data);
  EXPECT_EQ(&f.Data(1), second);
  f.ReleaseData(data);
  EXPECT_EQ(f.DataSize(), 2);
  EXPECT_EQ(&f.Data(0), second);
  EXPECT_EQ(&f.Data(1), third);
  f.ReleaseData(data);  // not bound any more: nothing changes
  EXPECT_EQ(f.DataSize(), 2);
  // The unbound object stays valid for the host until the formula is deleted.
  data->KBarData.push_back(Bar(1, 1));
  EXPECT_EQ(data->BarCount(), 1);
  // Out of range gives an empty source rather than a stray pointer.
  EXPECT_EQ(f.Data(5).BarCount(), 0);
  EXPECT_TRUE(std::isnan(f.Data(-1).Close(0)));
}

TEST_F(Fixture, ClearSelfKeepsNamesParametersAndBindings) {
  f.SetInitMoney(5000);
  Pass(10, true);
  Pass(12, true);
  f.m_useMoney = 1;
  f.m_logicPositionLongCount = 2;
  f.m_tradeDataVec.push_back(TradeType{});
  f.m_iconTypeVec.push_back(IconType{});
  f.m_CommentaryMap["k"] = "v";
  f.SetFormlaVar(9);
  f.ClearFormulaData();
  f.ClearSelf();
  EXPECT_EQ(f.time_Value_type_map.size(), 2u);
  for (const auto& [name, points] : f.time_Value_type_map) EXPECT_TRUE(points.empty()) << name;
  EXPECT_EQ(f.DataSize(), 1);
  EXPECT_TRUE(data->KBarData.empty());
  EXPECT_EQ(f.m_useMoney, 5000);
  EXPECT_EQ(f.m_logicPositionLongCount, 0);
  EXPECT_TRUE(f.m_tradeDataVec.empty());
  EXPECT_TRUE(f.m_iconTypeVec.empty());
  EXPECT_EQ(f.m_CommentaryMap.size(), 1u);
  EXPECT_EQ(f.m_VarVec.size(), 3u);
  EXPECT_TRUE(f.closes.empty());
  // A rerun from the first bar gives the same results.
  Pass(10, true);
  Pass(12, true);
  EXPECT_EQ(f.closes, (NumericSeries{10, 12}));
}

}  // namespace
