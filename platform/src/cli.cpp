// The suite's command-line conventions over CLI11; see cli.h.
#include "platform/cli.h"

#include <cstdio>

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

int UsageError(const CLI::App& app, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nRun '%s --help' for the options.\n", app.get_name().c_str(), message.c_str(),
               app.get_name().c_str());
  return kExitUsage;
}

void PrintError(const CLI::App& app, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), message.c_str());
}

}  // namespace plat
