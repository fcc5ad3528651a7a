// Load hooks: each hook's step runs after the loads of its function, in the
// order the hooks were made, until the hook ends; an unknown function leaves
// its hook inactive.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/library.h"

namespace {

// A library of the process that loads again without running anything: the C library.
std::string CLibraryPath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&::getpid), &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

TEST(LoadHooks, EachHookRunsAfterTheLoadsOfItsFunctionUntilItEnds) {
  const std::string library = CLibraryPath();
  ASSERT_FALSE(library.empty());
  std::vector<std::string> ran;
  std::vector<std::unique_ptr<plat::LoadHook>> hooks;
  for (const char* function :
       {"LoadLibraryA", "LoadLibraryW", "LoadLibraryExA", "LoadLibraryExW", "GetProcAddress", "LoadModule"})
    hooks.push_back(std::make_unique<plat::LoadHook>(function, [&ran, function] { ran.push_back(function); }));
  EXPECT_EQ(plat::LoadHookFunctions(), (std::vector<std::string>{"LoadLibraryA", "LoadLibraryW", "LoadLibraryExA",
                                                                  "LoadLibraryExW", "GetProcAddress", "LoadModule"}));
  EXPECT_FALSE(hooks.back()->Active()) << "no such loading function";

  const struct {
    const char* what;
    std::function<void(plat::SharedLibrary&)> load;
    std::vector<std::string> ran;
  } kLoads[] = {
      {"opened by its path", [&](plat::SharedLibrary& l) { ASSERT_TRUE(l.Open(library)); },
       {"LoadLibraryA", "LoadLibraryW"}},
      {"opened to stay", [&](plat::SharedLibrary& l) { ASSERT_TRUE(l.Open(library, true)); },
       {"LoadLibraryExA", "LoadLibraryExW"}},
      {"a function found", [&](plat::SharedLibrary& l) {
         ASSERT_TRUE(l.Open(library));
         ran.clear();
         EXPECT_NE(l.Symbol("getpid"), nullptr);
       },
       {"GetProcAddress"}},
      {"a function not found", [&](plat::SharedLibrary& l) {
         ASSERT_TRUE(l.Open(library));
         ran.clear();
         EXPECT_EQ(l.Symbol("no_such_function_here"), nullptr);
       },
       {}},
      {"a file that is no library", [&](plat::SharedLibrary& l) { EXPECT_FALSE(l.Open("/dev/null")); }, {}},
  };
  for (const auto& load : kLoads) {
    ran.clear();
    plat::SharedLibrary opened;
    load.load(opened);
    EXPECT_EQ(ran, load.ran) << load.what;
  }

  hooks.erase(hooks.begin(), hooks.begin() + 2);  // the two hooks of the plain opening end
  ran.clear();
  plat::SharedLibrary again;
  ASSERT_TRUE(again.Open(library));
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(plat::LoadHookFunctions().size(), 4u);
  hooks.clear();
  EXPECT_TRUE(plat::LoadHookFunctions().empty());
}

}  // namespace
