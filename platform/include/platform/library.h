// Libraries bound at run time (the stand-in for loading a DLL by name).
//
// A library is opened from exactly the path given, never through the
// library search path: a path without '/' is refused. Symbols bind at once
// (RTLD_NOW) and stay local to the library (RTLD_LOCAL).
#pragma once

#include <string>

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

}  // namespace plat
