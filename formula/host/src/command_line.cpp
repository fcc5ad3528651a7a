// The command line of formularun.
#include <cmath>
#include <cstdlib>

#include "formula_host/runner.h"

namespace formula_host {
namespace {

bool ParseDouble(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out);
}

bool ParseInt(const std::string& text, int& out) {
  double v = 0;
  if (!ParseDouble(text, v) || v != std::floor(v) || std::fabs(v) > 1e9) return false;
  out = static_cast<int>(v);
  return true;
}

bool SplitAssignment(const std::string& text, std::string& name, double& value) {
  const auto eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0) return false;
  name = text.substr(0, eq);
  return ParseDouble(text.substr(eq + 1), value);
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, RunOptions& o, std::string& error) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      positional.push_back(a);
      continue;
    }
    if (a == "--no-quote") {
      o.noQuote = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    const std::string& v = args[++i];
    std::string name;
    double number = 0;
    bool ok = true;
    if (a == "--param" || a == "--quote" || a == "--account" || a == "--indicator") {
      ok = SplitAssignment(v, name, number);
      if (ok && a == "--param") o.params.emplace_back(name, number);
      if (ok && a == "--quote") o.quotes[name] = number;
      if (ok && a == "--account") o.account[name] = number;
      if (ok && a == "--indicator") o.indicators[name] = number;
    } else if (a == "--mode") {
      ok = v == "his" || v == "real";
      o.mode = v == "real" ? REAL_DATA : HIS_DATA;
    } else if (a == "--ticks-per-bar") {
      ok = ParseInt(v, o.ticksPerBar) && o.ticksPerBar >= 1 && o.ticksPerBar <= 10000;
    } else if (a == "--code") {
      ok = !v.empty() && v.size() < 32;
      o.code = v;
    } else if (a == "--period") {
      ok = ParseInt(v, o.period) && o.period >= 0;
    } else if (a == "--policy") {
      ok = ParseInt(v, o.policyId);
    } else if (a == "--money") {
      ok = ParseDouble(v, o.initMoney);
    } else if (a == "--price-money") {
      ok = ParseDouble(v, o.onePriceMoney);
    } else if (a == "--min-change") {
      ok = ParseDouble(v, o.minChange) && o.minChange > 0;
    } else if (a == "--spread") {
      ok = ParseDouble(v, o.spread) && o.spread >= 0;
    } else if (a == "--margin") {
      ok = ParseDouble(v, o.margin);
    } else {
      error = "unknown option " + a;
      return false;
    }
    if (!ok) {
      error = "bad value for " + a + ": " + v;
      return false;
    }
  }
  if (positional.size() != 2) {
    error = "expected MODULE.so and BARS.csv";
    return false;
  }
  o.modulePath = positional[0];
  o.barsPath = positional[1];
  return true;
}

}  // namespace formula_host
