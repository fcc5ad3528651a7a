// The suite's command-line conventions over CLI11; see cli.h.
#include "platform/cli.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#ifndef SUITE_VERSION_TEXT
#define SUITE_VERSION_TEXT "0.0.0"
#endif

namespace plat {

const char* SuiteVersion() { return SUITE_VERSION_TEXT; }

void SetUpCommandLine(CLI::App& app) {
  app.set_help_flag("-h,--help", "print this help and exit");
  app.set_version_flag("--version", app.get_name() + " (futures trading suite) " + SuiteVersion(),
                       "print the version and exit");
  app.option_defaults()->always_capture_default();
  app.get_formatter()->column_width(34);
  app.get_formatter()->label("REQUIRED", "(required)");
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv) {
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    return 0;
  } catch (const CLI::RequiredError& e) {
    // An unknown word is the first thing to name, before what is missing
    // (the library checks requirements first).
    const auto extras = app.remaining(true);
    return UsageError(app, extras.empty() ? e.what() : CLI::ExtrasError(extras).what());
  } catch (const CLI::ParseError& e) {
    return UsageError(app, e.what());
  }
}

namespace {

template <typename T>
std::string RangeText(const char* what, T low, T high) {
  std::ostringstream text;
  text << what;
  if (high == std::numeric_limits<T>::max())
    text << " of at least " << low;
  else
    text << " from " << low << " to " << high;
  return text.str();
}

}  // namespace

CLI::Validator WholeNumber(long long low, long long high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        long long v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && end == text.data() + text.size() && v >= low && v <= high) return {};
        return "not a " + RangeText("whole number", low, high) + ": \"" + text + "\"";
      },
      "");
}

CLI::Validator Number(double low, double high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        double v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(v) && v >= low && v <= high)
          return {};
        return "not a " + RangeText("number", low, high) + ": \"" + text + "\"";
      },
      "");
}

int UsageError(const CLI::App& app, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nRun '%s --help' for the options.\n", app.get_name().c_str(), message.c_str(),
               app.get_name().c_str());
  return kExitUsage;
}

void PrintError(const CLI::App& app, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), message.c_str());
}

}  // namespace plat
