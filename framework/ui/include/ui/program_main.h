// What every windowed program's main does before its first window: Qt's own
// remarks to the program log (only its errors reach the user on standard
// error, after the program's name), and the check that a picture asked for
// can be written.
#pragma once

#include <string>

#include "platform/cli.h"

// Qt's messages go to the program log; critical and fatal ones also to
// standard error as "<program>: <text>".
void Ui_SendQtMessagesToLog();
// True when the folder of `file` exists and may be written.
bool Ui_FolderWritable(const std::string& file);
// The options every windowed program takes: --screenshot FILE and --drive
// FILE (into "the <whose> windows", e.g. "terminal's").
void Ui_AddPictureAndDriveOptions(CLI::App& app, std::string& screenshot, std::string& drive, const std::string& whose);
