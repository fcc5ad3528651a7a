// The UI event registry: named events through which windows that hold no
// pointer to each other signal (the real-time curve window, its title bar,
// tabs and dialogs, the navigation bar; the editor's panes in its own
// process). One registry per program (`UiEventRegistry::Instance`).
//
// - A handler has one of four signatures: void(), void(int&),
//   void(std::string&), void(bool&). The key is the event name followed by a
//   text that names the signature, so an event raised with an `int&` never
//   reaches a `void()` handler of the same name.
// - Handlers of one key run in registration order; the argument is passed by
//   reference, so a handler may change the caller's variable.
// - Every handler carries an owner token (the window it acts on, or any
//   other address). `UiEvent_Unregister(owner)` removes that owner's
//   handlers; a window removes its own when it is destroyed, so a raise
//   never reaches a destroyed window. Other windows' handlers stay.
// - A raise takes a copy of the key's handlers first: a handler may register,
//   unregister or empty the registry while the raise runs; a handler removed
//   during the raise (also by emptying) is not called afterwards.
//
// Window thread only: there is no lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UiEventRegistry {
 public:
  using Owner = const void*;

  // The program's registry (created on first use, lives until exit).
  static UiEventRegistry& Instance();

  // Adds a handler after the existing handlers of its name and signature.
  // Window thread; never fails short of memory.
  void Register(const std::string& name, std::function<void()> handler, Owner owner = nullptr);
  void Register(const std::string& name, std::function<void(int&)> handler, Owner owner = nullptr);
  void Register(const std::string& name, std::function<void(std::string&)> handler, Owner owner = nullptr);
  void Register(const std::string& name, std::function<void(bool&)> handler, Owner owner = nullptr);

  // Calls every handler of the name and the argument's signature, in
  // registration order; no handler: nothing. An empty handler function
  // throws std::bad_function_call to the raiser. Window thread.
  void Emit(const std::string& name);
  void Emit(const std::string& name, int& value);
  void Emit(const std::string& name, std::string& value);
  void Emit(const std::string& name, bool& value);

  // Removes every handler of the owner (a null owner removes nothing).
  void Unregister(Owner owner);
  // Removes every handler.
  void Clear();
  // Number of handlers of a name, all signatures (of every name when the
  // name is empty); for tests and diagnostics.
  std::size_t Count(const std::string& name = {}) const;

 private:
  struct Entry {
    std::shared_ptr<void> handler;  // a std::function of the key's signature
    Owner owner = nullptr;
    std::uint64_t serial = 0;       // registration number; 0 once removed
  };
  using Slot = std::shared_ptr<Entry>;

  void Add(std::string key, std::shared_ptr<void> handler, Owner owner);
  std::vector<Slot> Snapshot(const std::string& key) const;
  template <class F, class... A>
  void Run(const std::string& key, A&... args);

  std::multimap<std::string, Slot> m_entries;
  std::uint64_t m_nextSerial = 1;
};

// The registry's functions by the names the windows use.
template <class Handler>
void UiEvent_Register(Handler handler, const std::string& name, UiEventRegistry::Owner owner = nullptr) {
  UiEventRegistry::Instance().Register(name, std::move(handler), owner);
}
inline void UiEvent_Subscribe(const std::string& name, std::function<void()> handler,
                              UiEventRegistry::Owner owner = nullptr) {
  UiEventRegistry::Instance().Register(name, std::move(handler), owner);
}
inline void UiEvent_Emit(const std::string& name) { UiEventRegistry::Instance().Emit(name); }
inline void UiEvent_Emit(int& value, const std::string& name) { UiEventRegistry::Instance().Emit(name, value); }
inline void UiEvent_Emit(std::string& value, const std::string& name) {
  UiEventRegistry::Instance().Emit(name, value);
}
inline void UiEvent_Emit(bool& value, const std::string& name) { UiEventRegistry::Instance().Emit(name, value); }
inline void UiEvent_Unregister(UiEventRegistry::Owner owner) { UiEventRegistry::Instance().Unregister(owner); }
inline void UiEvent_Clear() { UiEventRegistry::Instance().Clear(); }
