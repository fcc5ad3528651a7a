// The generator's headless road (no window, no display): --generate and --build.
#pragma once

// True when the command line asks for the headless road (--generate or --build).
bool Stratforge_IsHeadless(int argc, char** argv);
// Runs it: 0 done, 1 a failure (its message on standard error), 2 misuse.
int Stratforge_HeadlessMain(int argc, char** argv);
