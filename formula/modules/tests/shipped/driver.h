// Test driver of the shipped modules: loads a module through the host-side
// loader from the test's installation folder, binds one bar series, feeds
// bars (new-bar passes and update passes) and records every drawing record
// the module hands to the host.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formula/loader.h"
#include "formula/public.h"

namespace shippedtest {

struct Record {
  int code = 0;
  std::string text;
  std::vector<std::string> fields;  // text split at "|"
  int id = 0;
  int key = 0;
  double time = 0;
};

// The installation folder with the shipped modules.
std::string SuiteDir();

// "YYYY-MM-DD HH:MM:SS" exchange time as a bar time.
double At(const std::string& localTime);
TickValue Bar(double time, double open, double high, double low, double close, double volume = 100);
// One-minute bars from 2024-03-04 09:00 with these closes; open = previous
// close (the first: its own close), high/low one above/below the body.
std::vector<TickValue> BarsFromCloses(const std::vector<double>& closes, double volume = 100);
// The shipped sample bars (a night-trading contract, 5-minute bars).
std::vector<TickValue> SampleBars();
// `count` bars of a deterministic walk, one minute apart.
std::vector<TickValue> WalkBars(int count, unsigned seed = 7);

class Driver {
 public:
  explicit Driver(const std::string& className);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  bool Loaded() const { return m_instance != nullptr; }
  const std::string& Error() const { return m_error; }
  FormulaBase& F() { return *m_instance->Formula(); }
  FormulaTemplate& T() { return *static_cast<FormulaTemplate*>(m_instance->Formula()); }
  formula::FormulaInstance& Instance() { return *m_instance; }

  // Set parameters by name (the others keep their defaults); false for an unknown name.
  bool Params(const std::map<std::string, double>& values);
  void Bind();
  // A new bar (new-bar pass) and an update of the newest bar.
  void NewBar(const TickValue& bar);
  void Update(const TickValue& bar);
  // Every bar as a new-bar pass, then ticksPerBar - 1 update passes walking
  // the close from the open to the bar's close (the last pass is the bar).
  void Run(const std::vector<TickValue>& bars, int ticksPerBar = 1);
  // Every bar as the strategy host computes a formula's history.
  void RunHistory(const std::vector<TickValue>& bars);
  FormulaDataFunClass* Data() { return m_data; }
  // FormulaClear and empty the bound bars.
  void Clear();

  std::vector<double> Values(const std::string& line) const;
  std::vector<int> Colours(const std::string& line) const;
  bool HasLine(const std::string& line) const;
  const std::vector<IconType>& Icons() { return F().m_iconTypeVec; }

  // Drawing records received since the last Take.
  std::vector<Record> Take();
  std::vector<Record> records;

 private:
  std::string m_error;
  SysFunction* m_sys = nullptr;
  std::shared_ptr<formula::FormulaModule> m_module;
  std::unique_ptr<formula::FormulaInstance> m_instance;
  FormulaDataFunClass* m_data = nullptr;
};

}  // namespace shippedtest
