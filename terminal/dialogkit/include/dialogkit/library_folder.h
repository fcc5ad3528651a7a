// The installation the library's dialogs read. A host started on another
// installation (`--dir`) loads that installation's dialogkit.so; the library's
// own copy of the program folder then answers the folder the library was
// loaded from, so its pickers and browsers read that installation's files.
// Linked into a program (the tests), the program's folder stays as it is.
#pragma once

// Called on entry of every export; cheap when nothing changed.
void DialogKit_UseLibraryFolder();
