// chart_render: paints a chart of bar files and formula modules into a PNG,
// with the chart engine the terminal uses.
#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>

#include "platform/cli.h"
#include "platform/timezone.h"
#include "render_job.h"

namespace {

// Qt's own notes (fonts, platform) would mix into the error stream; only its
// failures are passed on.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "chart_render: %s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  CLI::App app{"Paints a chart of bars and formula results into a PNG, as the terminal's chart draws it.",
               "chart_render"};
  plat::SetUpCommandLine(app);
  chartrender::Options options;
  chartrender::AddCommandLine(app, options);
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;

  // Painted off screen; Qt takes no arguments of ours.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietQtMessages);
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication qt(qtArgc, qtArgv);
  plat::PinNumericLocale();  // Qt took the user's number format

  std::string error;
  const int status = chartrender::Run(options, error);
  if (status != 0) plat::PrintError(app, error);
  return status;
}
