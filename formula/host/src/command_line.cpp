// The command line of formularun.
#include <charconv>
#include <cmath>

#include "formula/runner.h"

namespace formula_host {
namespace {

// Succeeds only when the whole text is one finite number: "9e4" passes, while "12x" fails because
// parsing stops before the end. from_chars takes no leading space or plus sign and ignores the
// locale. It does accept "inf" and "nan", so isfinite has to turn those away. On failure `out` may
// already hold a partial result, as 12 for "12x", so callers must go by the return value.
bool ParseDouble(std::string_view text, double& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// "NAME=VALUE" with a number for VALUE (the name may hold '=' itself: the last one splits).
bool SplitAssignment(const std::string& text, std::string& name, double& value) {
  // Splitting at the last '=' turns "a=b=3" into the name "a=b" and the value 3. A position of 0
  // would leave an empty name and is refused.
  const auto eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0) return false;
  name = text.substr(0, eq);
  // For "X=" the view starts at the very end of the text, which substr allows, and ParseDouble
  // refuses the empty rest.
  return ParseDouble(std::string_view(text).substr(eq + 1), value);
}

// CLI11 takes an empty string from a validator as acceptance and any other string as the error
// message to show.
const CLI::Validator kAssignment(
    [](std::string& text) {
      std::string name;
      double value = 0;
      return SplitAssignment(text, name, value) ? std::string() : "expected NAME=NUMBER, got \"" + text + "\"";
    },
    "");

// A repeatable NAME=NUMBER option whose values land in `store`.
template <typename Store>
void AddAssignments(CLI::App& app, const std::string& flag, const std::string& help, Store store) {
  // The library runs the check before this callback. Extra arguments are off so that each flag
  // takes one value: in "--param A=1 module bars" the two positionals are not swallowed as further
  // assignments.
  app.add_option_function<std::vector<std::string>>(
         flag,
         [store](const std::vector<std::string>& values) {
           for (const auto& v : values) {
             std::string name;
             double value = 0;
             // The result can be ignored because kAssignment has already accepted the same text
             // through the same function.
             SplitAssignment(v, name, value);
             store(name, value);
           }
         },
         help)
      ->check(kAssignment)
      ->type_name("NAME=NUMBER")
      ->allow_extra_args(false);
}

}  // namespace

// Options are bound to `o` by reference and filled during parsing, so `o` must outlive the parse
// of `app`.
void AddCommandLine(CLI::App& app, RunOptions& o) {
  app.add_option("module", o.modulePath, "formula module to run (.so)")->required()->type_name("MODULE");
  // Positionals fill in the order they are added, so this must stay after the module.
  app.add_option("bars", o.barsPath, "bar file (CSV with a header naming the columns)")
      ->required()
      ->type_name("BARS");
  // Repeats are appended in command-line order, duplicates included; the three keyed stores below
  // keep the last value for a name instead.
  AddAssignments(app, "--param", "parameter value by name (repeatable)",
                 [&o](const std::string& n, double v) { o.params.emplace_back(n, v); });
  // default_str only sets the text shown in the help. Without the flag the callback does not run
  // and `o.mode` keeps its initial value.
  app.add_option_function<std::string>(
         "--mode", [&o](const std::string& v) { o.mode = v == "real" ? REAL_DATA : HIS_DATA; },
         "run on history (his) or as live data (real)")
      ->check(CLI::IsMember({"his", "real"}))
      ->default_str("his");
  app.add_option("--ticks-per-bar", o.ticksPerBar, "passes per bar: a new-bar pass, then update passes")
      ->check(plat::WholeNumber(1, 10000))
      ->type_name("N");
  AddAssignments(app, "--quote", "answer of a quote query by name, e.g. AskPrice=3501 (repeatable)",
                 [&o](const std::string& n, double v) { o.quotes[n] = v; });
  AddAssignments(app, "--account", "answer of an account query by name, e.g. FreeMargin=9e4 (repeatable)",
                 [&o](const std::string& n, double v) { o.account[n] = v; });
  // The '@' is not checked here: "MA@0=12.5" stores 12.5 under the whole key "MA@0".
  AddAssignments(app, "--indicator", "indicator value by NAME@LINE=NUMBER (repeatable)",
                 [&o](const std::string& n, double v) { o.indicators[n] = v; });
  app.add_option("--code", o.code, "instrument code of the bound series")
      ->check([](const std::string& v) { return !v.empty() && v.size() < 32 ? "" : "1 to 31 characters"; })
      ->type_name("CODE");
  app.add_option("--period", o.period, "bar period in seconds")->check(plat::WholeNumber(0))->type_name("SECONDS");
  app.add_option("--policy", o.policyId, "policy id passed to the host callbacks")->type_name("ID");
  // Money, the money of a price step and the margin rate are finite amounts, never below 0 (a price change
  // is worth some money).
  app.add_option("--money", o.initMoney, "initial money of the strategy")->check(plat::Number(0))->type_name("AMOUNT");
  app.add_option("--price-money", o.onePriceMoney, "money of a price change of 1 for one lot")
      ->check(plat::Number(1e-12))
      ->type_name("AMOUNT");
  app.add_option("--min-change", o.minChange, "minimum price change")->check(plat::Number(1e-12))->type_name("STEP");
  app.add_option("--margin", o.margin, "margin rate")->check(plat::Number(0))->type_name("RATE");
  // A spread of 2 on a close of 3500 means ask 3502 and bid 3498, so the two lie 4 apart.
  app.add_option("--spread", o.spread, "ask = close + spread, bid = close - spread")
      ->check(plat::Number(0))
      ->type_name("PRICE");
  app.add_flag("--no-quote", o.noQuote, "ticks carry no ask and bid");
  app.add_flag("--no-plots", o.noPlots, "write no plot points, texts or icons: callbacks, trades and the summary only");
  // This is help text only. The exit statuses are not set here, so a change to them must be
  // repeated in this wording.
  app.footer(
      "Prints one JSON object per line: every host callback in the order they\n"
      "happened, then plot points, texts, icons, trades and a summary. Nothing is\n"
      "printed when the bar file is refused.\n\n"
      "Exit status: 0 run done; 2 misuse (unknown option, bad value, a parameter the\n"
      "formula does not have); 3 a file refused (the module or the bar file is not a\n"
      "regular file, or above 4 GiB: named, never opened) or the bar file cannot be\n"
      "read or is malformed;\n"
      "4 the module cannot be loaded or refused the data binding.");
}

}  // namespace formula_host
