// The strategy generator's indicator calls (the FunCall rows of the shipped
// formula.db) against the shipped modules they stand for. A generated
// strategy cannot call a module: it calls the run-time function class the
// row's call format names, with the module's parameters and then one output
// variable per line of the row. So each row must name a shipped module, its
// parameters must be the module's, its lines the module's lines, and the
// function class must give those lines bar for bar as the module draws them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"
#include "function_fixture.h"

namespace {

using shippedtest::Driver;
using Series = std::vector<std::vector<double>>;  // one series a line, one value a bar

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> out;
  std::string piece;
  for (const char c : text) {
    if (c == at) {
      out.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  out.push_back(piece);
  return out;
}

struct CallRow {
  std::string display, format, lines;
};
struct FunctionRow {
  std::string funcname, paraName;
  int isMain = 0;
};

class Catalogue {
 public:
  Catalogue() {
    const std::string path = shippedtest::SuiteDir() + "/system/formula/lib/formula.db";
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(m_db);
      m_db = nullptr;
    }
  }
  ~Catalogue() { sqlite3_close(m_db); }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;
  bool Open() const { return m_db != nullptr; }

  // Positions 1, 2 and 3 of every row: display name, call format, lines.
  std::vector<CallRow> Calls() const {
    std::vector<CallRow> rows;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, "select * from FunCall", -1, &s, nullptr) != SQLITE_OK) return rows;
    while (sqlite3_step(s) == SQLITE_ROW) rows.push_back({Text(s, 1), Text(s, 2), Text(s, 3)});
    sqlite3_finalize(s);
    return rows;
  }
  // The Function row the generator reads for a display name (case ignored).
  bool Function(const std::string& display, FunctionRow& row) const {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, "select * from Function where displayname = ? collate nocase", -1, &s, nullptr) !=
        SQLITE_OK)
      return false;
    sqlite3_bind_text(s, 1, display.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    if (found) row = {Text(s, 0), Text(s, 5), sqlite3_column_int(s, 12)};
    sqlite3_finalize(s);
    return found;
  }

 private:
  static std::string Text(sqlite3_stmt* s, int column) {
    const auto* t = sqlite3_column_text(s, column);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  sqlite3* m_db = nullptr;
};

// A function class run over bars as a generated strategy runs it: one call a
// bar with the parameters, the outputs read after each call.
template <class Fn, std::size_t P, std::size_t L>
Series RunClass(const std::vector<double>& params, const std::vector<TickValue>& bars) {
  Series out(L);
  if (params.size() != P) return {};
  fntest::Host<Fn> host;
  for (const TickValue& b : bars) {
    host.NewBar(fntest::Bar{b.high, b.low, b.close, b.open, b.volume});
    std::array<double, L> o{};
    [&]<std::size_t... I, std::size_t... J>(std::index_sequence<I...>, std::index_sequence<J...>) {
      host.fn.Calculate(params[I]..., o[J]...);
    }(std::make_index_sequence<P>{}, std::make_index_sequence<L>{});
    for (std::size_t j = 0; j < L; ++j) out[j].push_back(o[j]);
  }
  return out;
}

using ClassRunner = std::function<Series(const std::vector<double>&, const std::vector<TickValue>&)>;

// The run-time function classes a shipped call may name, with their numbers
// of parameters and outputs.
const std::map<std::string, ClassRunner>& Classes() {
  static const std::map<std::string, ClassRunner> classes = {
      {"MacdFun", RunClass<MacdFun, 3, 3>}, {"TrixFun", RunClass<TrixFun, 2, 2>},
      {"HclFun", RunClass<HclFun, 1, 3>},   {"PubuFun", RunClass<PubuFun, 6, 6>},
      {"MaFun", RunClass<MaFun, 5, 5>},
      {"MvFun", RunClass<MvFun, 2, 3>},
  };
  return classes;
}

// The row's line as the module names it: MACD's first line is DIF to the
// generator's conditions (DIF上穿DEA), DIFF on the chart.
std::string ModuleLine(const std::string& module, const std::string& line) {
  if (module == "MACD" && line == "DIF") return "DIFF";
  return line;
}

// What the class gives of the module's line: the language's MacdFun gives
// MACD as Diff - Dea, where the chart's bar is twice that (the same sign, so
// the same crossings of zero).
double ClassShare(const std::string& module, const std::string& line) {
  return module == "MACD" && line == "MACD" ? 0.5 : 1.0;
}

TEST(ShippedFunCall, EveryRowIsAShippedModuleItsClassDrawsBarForBar) {
  const Catalogue catalogue;
  ASSERT_TRUE(catalogue.Open());
  const std::vector<CallRow> rows = catalogue.Calls();
  ASSERT_FALSE(rows.empty());
  const std::vector<TickValue> bars = shippedtest::WalkBars(400);
  for (const CallRow& row : rows) {
    SCOPED_TRACE(row.display);
    // The display name names a shipped module, whose parameters the Function row lists.
    FunctionRow function;
    ASSERT_TRUE(catalogue.Function(row.display, function));
    Driver module(function.funcname);
    ASSERT_TRUE(module.Loaded()) << module.Error();
    const std::vector<std::string> names = module.Instance().ParamNames();
    const std::vector<std::string> listed =
        function.paraName.empty() ? std::vector<std::string>{} : Split(function.paraName, ',');
    EXPECT_EQ(listed, names);
    // The call format: a function class with the parameters, then the outputs.
    const std::size_t open = row.format.find('(');
    ASSERT_NE(open, std::string::npos);
    EXPECT_EQ(row.format.substr(open), names.empty() ? "(%s);" : "(%s,%s);");
    const auto cls = Classes().find(row.format.substr(0, open));
    ASSERT_NE(cls, Classes().end()) << row.format << ": no such run-time function class in this test's table";
    // Each line is one of the module's and the class gives it bar for bar.
    const std::vector<std::string> lines = Split(row.lines, '|');
    const std::vector<double> params = module.Instance().ParamValues();
    const Series drawn = cls->second(params, bars);
    ASSERT_EQ(drawn.size(), lines.size()) << "the class's outputs and the row's lines";
    module.Run(bars);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string line = ModuleLine(function.funcname, lines[i]);
      ASSERT_TRUE(module.HasLine(line)) << line;
      std::vector<double> expected = module.Values(line);
      for (double& v : expected) v *= ClassShare(function.funcname, line);
      ASSERT_EQ(expected.size(), bars.size()) << line;
      // The module leaves its warm-up bars undrawn (NaN); every drawn bar is compared.
      std::size_t compared = 0;
      for (std::size_t b = 0; b < bars.size(); ++b) {
        if (std::isnan(expected[b])) continue;
        ++compared;
        ASSERT_NEAR(drawn[i][b], expected[b], 1e-9 * std::max(1.0, std::fabs(expected[b]))) << line << " bar " << b;
      }
      EXPECT_GT(compared, bars.size() * 3 / 4) << line;
    }
  }
}

}  // namespace
