/*
 * Loads shared libraries through dlopen, looks up their symbols, and runs registered steps after a
 * load or lookup succeeds. Hooks enter one process-wide list when constructed and leave it when
 * destroyed. Open and Symbol pass the kind of call to RunLoadHooks, which runs the matching steps
 * on the calling thread before they return.
 */
#include "platform/library.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <dlfcn.h>

namespace plat {
namespace {

// The hooks in force, oldest first. A step runs outside the lock (it may be
// long); a hook's destructor waits for the steps running, so none runs after it.
struct HookList {
  std::mutex lock;
  std::vector<LoadHook*> hooks;
  std::condition_variable idle;
  // Counts RunLoadHooks calls in progress, not single steps; guarded by `lock`.
  int running = 0;
};

HookList& Hooks() {
  static HookList list;
  return list;
}

}  // namespace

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
  // A library held before is let go even if the new load then fails.
  Close();
  m_error.clear();
  // Given a bare name, dlopen would search the system's library directories: "libx.so" is refused,
  // "./libx.so" is taken.
  if (path.find('/') == std::string::npos) {
    m_error = "not a path: " + path;
    return false;
  }
  // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_NODELETE
  // keeps the library mapped after Close.
  m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | (stayResident ? RTLD_NODELETE : 0));
  if (!m_handle) {
    // Reading dlerror also clears it, so it is called once and kept.
    const char* why = ::dlerror();
    m_error = why ? why : "cannot load " + path;
    return false;
  }
  RunLoadHooks(stayResident ? LoadFunction::kOpenWithFlags : LoadFunction::kOpen);
  return true;
}

void SharedLibrary::Close() {
  if (m_handle) ::dlclose(std::exchange(m_handle, nullptr));
}

void* SharedLibrary::Symbol(const char* name) const {
  void* found = m_handle ? ::dlsym(m_handle, name) : nullptr;
  if (found) RunLoadHooks(LoadFunction::kLookUp);
  return found;
}

bool IsLibraryLoaded(const std::string& path) {
  // RTLD_NOLOAD loads nothing, but a handle it returns adds a reference, which has to be given
  // back.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  ::dlclose(handle);
  return true;
}

LoadHook::LoadHook(std::string function, std::function<void()> step)
    : m_function(std::move(function)), m_step(std::move(step)) {
  static const std::pair<const char*, LoadFunction> kFunctions[] = {
      {"LoadLibraryA", LoadFunction::kOpen},
      {"LoadLibraryW", LoadFunction::kOpen},
      {"LoadLibraryExA", LoadFunction::kOpenWithFlags},
      {"LoadLibraryExW", LoadFunction::kOpenWithFlags},
      {"GetProcAddress", LoadFunction::kLookUp},
  };
  for (const auto& [name, on] : kFunctions) {
    if (m_function == name) {
      m_on = on;
      m_active = static_cast<bool>(m_step);
    }
  }
  HookList& list = Hooks();
  std::lock_guard held(list.lock);
  // The list holds this object's address, and names outside the table are listed too.
  list.hooks.push_back(this);
}

LoadHook::~LoadHook() {
  HookList& list = Hooks();
  std::unique_lock held(list.lock);
  std::erase(list.hooks, this);
  // Waits for the running steps of other hooks as well, so a step must not destroy a hook: its own
  // run would keep the count above zero.
  list.idle.wait(held, [&] { return list.running == 0; });
}

void RunLoadHooks(LoadFunction done) {
  HookList& list = Hooks();
  std::vector<std::function<void()>*> steps;
  {
    std::lock_guard held(list.lock);
    for (LoadHook* hook : list.hooks)
      if (hook->m_active && hook->m_on == done) steps.push_back(&hook->m_step);
    if (steps.empty()) return;
    // Raised under the lock that gathered the pointers, so no destructor can finish between the
    // two and leave a step dangling.
    ++list.running;
  }
  for (std::function<void()>* step : steps) (*step)();
  std::lock_guard held(list.lock);
  if (--list.running == 0) list.idle.notify_all();
}

std::vector<std::string> LoadHookFunctions() {
  HookList& list = Hooks();
  std::lock_guard held(list.lock);
  std::vector<std::string> names;
  for (const LoadHook* hook : list.hooks) names.push_back(hook->Function());
  return names;
}

}  // namespace plat
