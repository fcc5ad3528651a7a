// The UI event registry: named events through which windows that hold no
// pointer to each other signal (the real-time curve window, its title bar,
// tabs and dialogs, the navigation bar; the editor's panes in its own
// process). One registry per program (`UiEventRegistry::Instance`).
//
// - A handler has one of five signatures: void(), void(int&),
//   void(std::string&), void(bool&), void(std::vector<std::string>&). The key is the event name followed by a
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
#include <typeinfo>
#include <vector>

// A type-erased holder of one value (a registry entry holds its handler in
// one). Copies share the held value. Any thread that owns it.
class Any {
 public:
  Any() = default;
  template <class T>
  explicit Any(T value) : m_value(std::make_shared<Derived<T>>(std::move(value))), m_type(&typeid(T)) {}

  // The held value when it is exactly a T. Otherwise writes "can not cast <T>
  // to <held type>" and an end of line to the standard output and throws
  // std::bad_cast ("bad cast"); an empty holder counts as holding void.
  template <class T>
  T& cast() const {
    if (!m_value || *m_type != typeid(T)) {
      Fail(typeid(T).name());
    }
    return static_cast<Derived<T>*>(m_value.get())->value;
  }
  const std::type_info& type() const { return m_type ? *m_type : typeid(void); }
  bool empty() const { return !m_value; }

 private:
  struct Base {
    virtual ~Base() = default;
  };
  template <class T>
  struct Derived : Base {
    explicit Derived(T v) : value(std::move(v)) {}
    T value;
  };
  [[noreturn]] void Fail(const char* wanted) const;

  std::shared_ptr<Base> m_value;
  const std::type_info* m_type = nullptr;
};

// The registry key of an event name for handlers of type F (a std::function):
// the name followed by the type's run-time name.
template <class F>
std::string UiEvent_Key(const std::string& name) {
  return name + typeid(F).name();
}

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
  void Register(const std::string& name, std::function<void(std::vector<std::string>&)> handler,
                Owner owner = nullptr);

  // Calls every handler of the name and the argument's signature, in
  // registration order; no handler: nothing. An empty handler function
  // throws std::bad_function_call to the raiser. Window thread.
  void Emit(const std::string& name);
  void Emit(const std::string& name, int& value);
  void Emit(const std::string& name, std::string& value);
  void Emit(const std::string& name, bool& value);
  void Emit(const std::string& name, std::vector<std::string>& value);

  // The handlers stored under `key` (UiEvent_Key), in registration order, as
  // copies of their holders (empty when none). Window thread.
  std::vector<Any> FindHandlers(const std::string& key) const;

  // Removes every handler of the owner (a null owner removes nothing).
  void Unregister(Owner owner);
  // Removes every handler.
  void Clear();
  // Number of handlers of a name, all signatures (of every name when the
  // name is empty); for tests and diagnostics.
  std::size_t Count(const std::string& name = {}) const;

 private:
  struct Entry {
    Any handler;  // a std::function of the key's signature
    Owner owner = nullptr;
    std::uint64_t serial = 0;       // registration number; 0 once removed
  };
  using Slot = std::shared_ptr<Entry>;

  void Add(std::string key, Any handler, Owner owner);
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
// The same for handlers that take a list of texts: they never meet the
// no-argument handlers of the same name.
inline void UiEvent_Subscribe(const std::string& name, std::function<void(std::vector<std::string>&)> handler,
                              UiEventRegistry::Owner owner = nullptr) {
  UiEventRegistry::Instance().Register(name, std::move(handler), owner);
}
inline void UiEvent_Emit(const std::string& name) { UiEventRegistry::Instance().Emit(name); }
inline void UiEvent_Emit(int& value, const std::string& name) { UiEventRegistry::Instance().Emit(name, value); }
inline void UiEvent_Emit(std::string& value, const std::string& name) {
  UiEventRegistry::Instance().Emit(name, value);
}
inline void UiEvent_Emit(bool& value, const std::string& name) { UiEventRegistry::Instance().Emit(name, value); }
inline void UiEvent_Emit(std::vector<std::string>& value, const std::string& name) {
  UiEventRegistry::Instance().Emit(name, value);
}
inline std::vector<Any> UiEvent_FindHandlers(const std::string& key) {
  return UiEventRegistry::Instance().FindHandlers(key);
}
inline void UiEvent_Unregister(UiEventRegistry::Owner owner) { UiEventRegistry::Instance().Unregister(owner); }
inline void UiEvent_Clear() { UiEventRegistry::Instance().Clear(); }
