// What the terminal plugs together (compose.cpp): the start-up list, the
// services of the main window and the hooks of the start.
#pragma once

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
