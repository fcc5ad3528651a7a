// The settings centre's pages: SettingPage is what the centre needs of a page
// (shown or hidden, asked to save), SettingPageList the table of page class
// names that makes each page once through the factory registered for its
// name, shows one page and hides the others, and destroys them all at the
// end. Plain C++; the window side wraps its widgets in SettingPage objects.
// Window thread only; no call throws.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A page of the settings centre as the centre sees it.
class SettingPage {
 public:
  virtual ~SettingPage() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  // The centre's OK asks only the order-sound page; other pages keep this.
  virtual void Save() {}
};

class SettingPageList {
 public:
  // Makes the page of one class name; null when it cannot be made.
  using Factory = std::function<std::unique_ptr<SettingPage>()>;

  // The twelve built-in class names in their order, enabled, no pages and
  // no factories.
  SettingPageList();
  ~SettingPageList();
  SettingPageList(const SettingPageList&) = delete;
  SettingPageList& operator=(const SettingPageList&) = delete;

  // The twelve built-in class names, in table order.
  static const std::vector<std::string>& BuiltInNames();

  // Gives the entries of `className` their factory (a later call replaces
  // it). False when the name is none of the table's.
  bool Register(const std::string& className, Factory factory);

  // Creates the page of that name when it does not exist yet (the last
  // entry of the name decides) and answers true; false when the page
  // exists already, the name is empty or unknown, or no page could be made.
  bool Select(const std::string& className);
  // Shows the created page of that name and hides every other created page.
  void ShowOnly(const std::string& className);
  // The page of the first entry of that name, or null.
  SettingPage* Find(const std::string& className) const;
  // Makes a page through the name's factory without storing it; null for a
  // name without a factory or when the factory made nothing.
  std::unique_ptr<SettingPage> CreatePage(const std::string& className) const;
  // Destroys every page and empties every name.
  void Clear();

 private:
  struct Entry {
    std::shared_ptr<SettingPage> page;  // shared by the entries of one name
    std::string className;
    int enabled = 1;
    Factory factory;
  };
  std::vector<Entry> m_entries;
};
