// The UI event registry: a multimap from key (event name + signature name)
// to shared handler slots. A raise copies the slots of its key and skips any
// slot that was removed while it ran, so handlers may change the registry.
#include "foundation/ui_events.h"

#include <iostream>
#include <typeinfo>

namespace {

template <class F>
std::string KeyOf(const std::string& name) {
  return UiEvent_Key<F>(name);
}

// std::bad_cast with the registry's own text.
struct AnyBadCast : std::bad_cast {
  const char* what() const noexcept override { return "bad cast"; }
};

}  // namespace

void Any::Fail(const char* wanted) const {
  std::cout << "can not cast " << wanted << " to " << type().name() << std::endl;
  throw AnyBadCast();
}

UiEventRegistry& UiEventRegistry::Instance() {
  static UiEventRegistry registry;
  return registry;
}

void UiEventRegistry::Add(std::string key, Any handler, Owner owner) {
  auto entry = std::make_shared<Entry>();
  entry->handler = std::move(handler);
  entry->owner = owner;
  entry->serial = m_nextSerial++;
  // A multimap inserts after the existing elements of an equal key.
  m_entries.emplace(std::move(key), std::move(entry));
}

void UiEventRegistry::Register(const std::string& name, std::function<void()> handler, Owner owner) {
  using F = std::function<void()>;
  Add(KeyOf<F>(name), Any(F(std::move(handler))), owner);
}
void UiEventRegistry::Register(const std::string& name, std::function<void(int&)> handler, Owner owner) {
  using F = std::function<void(int&)>;
  Add(KeyOf<F>(name), Any(F(std::move(handler))), owner);
}
void UiEventRegistry::Register(const std::string& name, std::function<void(std::string&)> handler,
                               Owner owner) {
  using F = std::function<void(std::string&)>;
  Add(KeyOf<F>(name), Any(F(std::move(handler))), owner);
}
void UiEventRegistry::Register(const std::string& name, std::function<void(bool&)> handler, Owner owner) {
  using F = std::function<void(bool&)>;
  Add(KeyOf<F>(name), Any(F(std::move(handler))), owner);
}
void UiEventRegistry::Register(const std::string& name, std::function<void(std::vector<std::string>&)> handler,
                               Owner owner) {
  using F = std::function<void(std::vector<std::string>&)>;
  Add(KeyOf<F>(name), Any(F(std::move(handler))), owner);
}

std::vector<UiEventRegistry::Slot> UiEventRegistry::Snapshot(const std::string& key) const {
  std::vector<Slot> slots;
  auto [first, last] = m_entries.equal_range(key);
  for (auto it = first; it != last; ++it) slots.push_back(it->second);
  return slots;
}

std::vector<Any> UiEventRegistry::FindHandlers(const std::string& key) const {
  std::vector<Any> handlers;
  for (const Slot& slot : Snapshot(key)) handlers.push_back(slot->handler);
  return handlers;
}

template <class F, class... A>
void UiEventRegistry::Run(const std::string& key, A&... args) {
  for (const Slot& slot : Snapshot(key)) {
    if (slot->serial == 0) continue;  // removed by an earlier handler of this raise
    F handler = slot->handler.cast<F>();
    handler(args...);
  }
}

void UiEventRegistry::Emit(const std::string& name) {
  Run<std::function<void()>>(KeyOf<std::function<void()>>(name));
}
void UiEventRegistry::Emit(const std::string& name, int& value) {
  Run<std::function<void(int&)>>(KeyOf<std::function<void(int&)>>(name), value);
}
void UiEventRegistry::Emit(const std::string& name, std::string& value) {
  Run<std::function<void(std::string&)>>(KeyOf<std::function<void(std::string&)>>(name), value);
}
void UiEventRegistry::Emit(const std::string& name, bool& value) {
  Run<std::function<void(bool&)>>(KeyOf<std::function<void(bool&)>>(name), value);
}
void UiEventRegistry::Emit(const std::string& name, std::vector<std::string>& value) {
  using F = std::function<void(std::vector<std::string>&)>;
  Run<F>(KeyOf<F>(name), value);
}

void UiEventRegistry::Unregister(Owner owner) {
  if (owner == nullptr) return;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->second->owner == owner) {
      it->second->serial = 0;
      it = m_entries.erase(it);
    } else {
      ++it;
    }
  }
}

void UiEventRegistry::Clear() {
  for (auto& [key, slot] : m_entries) slot->serial = 0;
  m_entries.clear();
}

std::size_t UiEventRegistry::Count(const std::string& name) const {
  if (name.empty()) return m_entries.size();
  return m_entries.count(KeyOf<std::function<void()>>(name)) + m_entries.count(KeyOf<std::function<void(int&)>>(name)) +
         m_entries.count(KeyOf<std::function<void(std::string&)>>(name)) +
         m_entries.count(KeyOf<std::function<void(bool&)>>(name)) +
         m_entries.count(KeyOf<std::function<void(std::vector<std::string>&)>>(name));
}
