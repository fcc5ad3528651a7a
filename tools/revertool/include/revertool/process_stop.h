// Stopping the main program before its files are replaced.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// Every process of this user (the caller itself excepted) whose executable is
// the file `program` (by /proc/<pid>/exe) gets SIGTERM; one still there after
// `grace` gets SIGKILL. A program of the same name elsewhere is never touched.
// Returns the pids found.
std::vector<int> Proc_StopProgram(const std::string& program,
                                  std::chrono::milliseconds grace = std::chrono::seconds(5));
