// What the terminal plugs together (compose.cpp): the start-up list, the
// services of the main window and the hooks of the start.
#pragma once

#include <cstdint>
#include <QPoint>

#include <functional>
#include <optional>
#include <string>

#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/startup_rows.h"

// Every subsystem's rows of the start-up list, in one place.
void Dedizirez_ComposeStartupRows(StartupRows& rows);
// The main window's services of this build.
CDedizirezDlg::Services Dedizirez_ComposeMainWindow();
// The login window's services of this build.
CQRXLoaderDlg::Services Dedizirez_ComposeLogin();

// What the drive file's "wait-quotes" and "wait-fill" count: the quotes the
// chart of that object name received, the fills booked to the running models
// of that strategy. Window thread.
std::function<std::int64_t(const std::string& kind, const std::string& name)> Dedizirez_DriveCounter();

// Where the drive file's "click-at" clicks: on a chart, "last+N" or "last-N"
// is the middle of its main window at N minimum price moves above or below
// the last price it received (nullopt before its first quote or outside the
// window's price range). Window thread.
std::function<std::optional<QPoint>(QWidget* widget, const std::string& where)> Dedizirez_DriveLocator();
