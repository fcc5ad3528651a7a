// Libraries bound at run time (the stand-in for loading a DLL by name).
//
// A library is opened from exactly the path given, never through the
// library search path: a path without '/' is refused. Symbols bind at once
// (RTLD_NOW) and stay local to the library (RTLD_LOCAL).
//
// Load hooks stand on the library loading of the process: while a LoadHook
// exists, its step runs after every library opened and every function looked
// up through the suite's loaders (SharedLibrary here, the formula-module
// loader), so a program can keep what a library's start-up code undoes (the
// crash handler's signal actions) in force for libraries loaded later.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary() { Close(); }
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // False (with Error() telling why) when the file is missing or not a library.
  // With `stayResident` the library is opened with RTLD_NODELETE too: Close
  // drops the handle but the code stays mapped, so objects the library made
  // (Qt windows, their virtual tables) outlive the call that made them.
  bool Open(const std::string& path, bool stayResident = false);
  void Close();
  bool IsOpen() const { return m_handle != nullptr; }
  // Null when the library exports no such symbol.
  void* Symbol(const char* name) const;
  template <class Fn>
  Fn Function(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }
  const std::string& Error() const { return m_error; }

 private:
  void* m_handle = nullptr;
  std::string m_error;
};

// True while the library at this path is loaded in the process.
bool IsLibraryLoaded(const std::string& path);

// The loading functions a hook stands on, named by the system's load
// functions they take the place of: "LoadLibraryA" and "LoadLibraryW" a
// library opened by its path (paths are one UTF-8 text here, so both stand on
// the same opening), "LoadLibraryExA" and "LoadLibraryExW" a library opened
// with load flags (one kept loaded for the process's life), "GetProcAddress"
// a function looked up in an open library.
enum class LoadFunction { kOpen, kOpenWithFlags, kLookUp };

class LoadHook {
 public:
  // Stands on the loading function of that name; an unknown name leaves the
  // hook inactive (Active() false), its step never run. The step runs on the
  // thread that loaded, after the load succeeded; it must not end a hook.
  LoadHook(std::string function, std::function<void()> step);
  // Unhooks: the step never runs again once this returns.
  ~LoadHook();
  LoadHook(const LoadHook&) = delete;
  LoadHook& operator=(const LoadHook&) = delete;

  const std::string& Function() const { return m_function; }
  bool Active() const { return m_active; }

 private:
  friend void RunLoadHooks(LoadFunction done);
  std::string m_function;
  LoadFunction m_on = LoadFunction::kOpen;
  bool m_active = false;
  std::function<void()> m_step;
};

// Runs the steps of the active hooks on `done`, oldest hook first. Called by
// every loader of the suite after a library opened or a function was found.
// Any thread.
void RunLoadHooks(LoadFunction done);
// The functions of the hooks in force (active or not), oldest first.
std::vector<std::string> LoadHookFunctions();

}  // namespace plat
