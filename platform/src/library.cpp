#include "platform/library.h"

#include "platform/crash.h"

#include <utility>

#include <dlfcn.h>

namespace plat {

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    m_handle = std::exchange(other.m_handle, nullptr);
    m_error = std::move(other.m_error);
  }
  return *this;
}

bool SharedLibrary::Open(const std::string& path, bool stayResident) {
  Close();
  m_error.clear();
  if (path.find('/') == std::string::npos) {
    m_error = "not a path: " + path;
    return false;
  }
  m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | (stayResident ? RTLD_NODELETE : 0));
  if (!m_handle) {
    const char* why = ::dlerror();
    m_error = why ? why : "cannot load " + path;
    return false;
  }
  // A library's start-up code may install signal handlers of its own.
  ReassertCrashHandler();
  return true;
}

void SharedLibrary::Close() {
  if (m_handle) ::dlclose(std::exchange(m_handle, nullptr));
}

void* SharedLibrary::Symbol(const char* name) const {
  return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

bool IsLibraryLoaded(const std::string& path) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  ::dlclose(handle);
  return true;
}

}  // namespace plat
