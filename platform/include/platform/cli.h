// The command line of the suite's programs.
//
// Every program of ours reads its arguments through CLI11 set up one way:
// -h/--help prints the described options with their defaults on standard
// output and exits 0; --version prints the suite's version and exits 0;
// "--opt value" and "--opt=value" both work; an unknown option, a missing
// argument or a bad value is named on standard error and the program exits 2.
//
//   CLI::App app{"What the program does.", "formularun"};
//   plat::SetUpCommandLine(app);
//   app.add_option("--ticks-per-bar", n, "update passes per bar")->check(CLI::Range(1, 10000));
//   if (auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
#pragma once

#include <CLI/CLI.hpp>

#include <limits>
#include <optional>
#include <string>

namespace plat {

// Exit status of a misused command line (unknown option, bad value, missing argument).
inline constexpr int kExitUsage = 2;

// The suite's version ("0.1.0").
const char* SuiteVersion();

// Help and version flags, defaults shown in the help, a wider option column.
void SetUpCommandLine(CLI::App& app);

// Parse the command line into `app`. Nothing when the program goes on;
// otherwise the status to exit with: 0 after --help or --version (printed on
// standard output), kExitUsage after a misuse (named on standard error).
std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv);

// Checks of a folder argument without their own words in the help (the type
// name already says DIR).
inline const CLI::Validator kExistingDir = CLI::Validator(CLI::ExistingDirectory).description("");

// A whole number from `low` to `high`; the message names the value when it
// is not one ("not a whole number from 1 to 10000: \"abc\"").
CLI::Validator WholeNumber(long long low, long long high = std::numeric_limits<long long>::max());
// A finite number from `low` to `high`, likewise.
CLI::Validator Number(double low, double high = std::numeric_limits<double>::max());

// A misuse found after parsing (a combination of options, a value only the
// program can judge): "PROGRAM: message" and a pointer to --help on standard
// error. Returns kExitUsage.
int UsageError(const CLI::App& app, const std::string& message);

// "PROGRAM: message" on standard error, for failures that are not misuse.
void PrintError(const CLI::App& app, const std::string& message);

}  // namespace plat
