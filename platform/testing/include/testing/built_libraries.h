// The built installation's libraries beside a program a test places in an
// installation of its own.
#pragma once

#include <filesystem>

namespace suitetest {

// Links every library of the built installation folder (a name holding
// ".so") into the folder `to`; names already in `to` are left as they are.
void LinkBuiltLibraries(const std::filesystem::path& to);

}  // namespace suitetest
