// What every satellite program's compose.cpp installs for the first steps of
// its start (ProgramStartSteps): the log-in box and server messages under the
// program's caption, the product's name, the settings files, the one
// instance of its edition, the log, the user and the server table.
#pragma once

#include <memory>
#include <string>

#include "foundation/program_instance.h"

// Fills `steps` (all but readArgument). The instance lock is made in
// `*instance` (which `keep` keeps alive while the steps live); a second start
// asks the first to come forward and ends.
void Satellite_ComposeStartSteps(ProgramStartSteps& steps, const std::string& caption,
                                 const std::string& instanceName, std::shared_ptr<void> keep,
                                 std::unique_ptr<ProgramInstance>* instance);
