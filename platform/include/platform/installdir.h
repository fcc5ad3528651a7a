// The folder of the running program: the suite's installation folder.
//
// Programs find their installation folder from /proc/self/exe, never from the
// working directory. Tests point it at a throw-away folder with
// SetProgramDirOverride().
#pragma once

#include <string>

namespace plat {

// Full path of the running executable ("" when /proc/self/exe cannot be read).
std::string ExecutablePath();

// Folder of the running program without a trailing '/', or the override when one is set.
std::string ProgramDir();

// Make ProgramDir() answer `dir` (trailing '/' removed); an empty text restores
// the real folder. Meant for tests and for tools that serve another folder.
void SetProgramDirOverride(const std::string& dir);

// How many times the override was set so far: a caller that keeps a path made
// from ProgramDir() makes it again when this has moved. Any thread; no lock.
unsigned ProgramDirChanges();

}  // namespace plat
