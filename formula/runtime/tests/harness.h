// Test harness: a formula whose Calculate runs a test's lambda, bars to feed
// it, and a host callback table that records every call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common.h"

namespace rt_test {

class LambdaFormula : public FormulaTemplate {
 public:
  std::function<void(LambdaFormula&)> body;
  void InitVar() override {}
  void USE_MAP {}
  void ClearFormulaData() override {}
  void SetFormulaName() override { m_fomulaName = "LambdaFormula"; }
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }
  Numeric Calculate() override {
    CALCULATE_INIT
    if (DataSize() > 0 && body) body(*this);
    return DataSize() > 0 ? 1 : 0.0;
  }
  // Expose the run-time's internals the tests look at.
  using FormulaBase::m_drawSequence;
};

inline TickValue Bar(double time, double close) {
  TickValue t;
  t.tradeTime = time;
  t.open = t.high = t.low = t.close = close;
  return t;
}

// One recorded host callback.
struct Call {
  std::string entry;  // "indicator", "order", "handle", "query"
  std::string text;   // name, code, sound or record text
  std::vector<double> numbers;
  TradeHandleRecord record;
};

// The recorder behind the callback table (one per test).
struct Recorder {
  std::vector<Call> calls;
  double indicatorAnswer = 42;
  double queryAnswer = 7;
  Bool orderAnswer = 1;
  double handleAnswer = 1;
  static Recorder*& Current() {
    static Recorder* current = nullptr;
    return current;
  }
  Recorder() { Current() = this; }
  ~Recorder() { Current() = nullptr; }
  static const ExternFunTable* Table() {
    static const ExternFunTable table{
        [](const char* name, int bar, int policy) -> Numeric {
          Current()->calls.push_back({"indicator", name, {double(bar), double(policy)}, {}});
          return Current()->indicatorAnswer;
        },
        [](const char* code, SIGNAL_KIND kind, int lots, double price, int policy) -> Bool {
          Current()->calls.push_back({"order", code, {double(kind), double(lots), price, double(policy)}, {}});
          return Current()->orderAnswer;
        },
        [](int code, const void* data) -> double {
          Call c{"handle", "", {double(code)}, {}};
          if (code == HANDLE_SOUND) {
            c.text = static_cast<const char*>(data);
          } else if (kFormulaPhoneBuild && code == HANDLE_CLEAR_POSITION) {
            c.numbers.push_back(*static_cast<const int*>(data));  // the strategy id
          } else {
            c.record = *static_cast<const TradeHandleRecord*>(data);
            c.text = c.record.text;
          }
          Current()->calls.push_back(c);
          return Current()->handleAnswer;
        },
        [](const char* code, int number, int query) -> double {
          Current()->calls.push_back({"query", code, {double(number), double(query)}, {}});
          return Current()->queryAnswer;
        },
    };
    return &table;
  }
};

// A formula bound to one data source, with a recording host.
struct Rig {
  Recorder recorder;
  SysFunction sys;
  LambdaFormula f;
  FormulaDataFunClass* data = new FormulaDataFunClass();
  Rig() {
    sys.SetExternFun(Recorder::Table());
    f.Init(&sys);
    data->m_dlt = 60;
    data->m_Exchange_Code = "rb2405";
    f.KDataBind(data);
    f.m_PolicyId = 5;
  }
  // Append a bar (new pass) or update the newest bar, then run.
  void Pass(double close, bool newBar = true) {
    if (newBar) {
      data->KBarData.push_back(Bar(1709514000 + 60.0 * data->KBarData.size(), close));
    } else {
      data->KBarData.MutableBack().close = close;
    }
    data->m_IsInsertOneBar = newBar;
    data->m_tv = data->KBarData.back();
    f.Execute();
  }
};

// 2024-03-04 00:00:00 Asia/Shanghai, and a time of that day.
constexpr double kMidnight = 1709481600;
constexpr double At(int h, int m, int s = 0) { return kMidnight + h * 3600 + m * 60 + s; }

}  // namespace rt_test
