/*
 * Holds a fixed table of settings pages by class name and creates each page only when it is first
 * selected. Register attaches a factory to a name, Select uses it to build the page, and ShowOnly
 * then makes that page the visible one. A created page stays in its entry, and so keeps its state,
 * until Clear.
 */
#include "settings/ui/setting_page_list.h"

const std::vector<std::string>& SettingPageList::BuiltInNames() {
  static const std::vector<std::string> names = {
      "CDlgSettingQuotations", "CDlgSettingCapitalPWDModify", "CLikeSetDlg",     "CCapitalManageDlg",
      "CTransferDlg",          "CDlgNetWorkStat",             "CQRXModifyPwDlg", "CDlgSendErrInfo",
      "CDlgSendEmail",         "CDlgClearHisData",            "CDlgAboutSystem", "CDlgrevertool2"};
  return names;
}

SettingPageList::SettingPageList() {
  for (const std::string& name : BuiltInNames()) m_entries.push_back(Entry{nullptr, name, 1, {}});
}

SettingPageList::~SettingPageList() { Clear(); }

// Adds no entries: an unknown name returns false and its factory is dropped.
bool SettingPageList::Register(const std::string& className, Factory factory) {
  bool known = false;
  for (Entry& entry : m_entries) {
    if (entry.className.empty() || entry.className != className) continue;
    entry.factory = factory;
    known = true;
  }
  return known;
}

bool SettingPageList::Select(const std::string& className) {
  Entry* found = nullptr;
  for (Entry& entry : m_entries) {
    if (entry.className == className) found = &entry;
  }
  // False also means that the page already exists, so it is not by itself a failure.
  if (!found || found->page || className.empty() || !found->enabled) return false;
  std::shared_ptr<SettingPage> page = CreatePage(className);
  if (!page) return false;
  for (Entry& entry : m_entries) {
    if (entry.className == className) entry.page = page;
  }
  return true;
}

// A name without a page still hides all the enabled pages that exist.
void SettingPageList::ShowOnly(const std::string& className) {
  for (Entry& entry : m_entries) {
    if (!entry.page || !entry.enabled || entry.className.empty()) continue;
    entry.page->SetVisible(entry.className == className);
  }
}

SettingPage* SettingPageList::Find(const std::string& className) const {
  for (const Entry& entry : m_entries) {
    if (entry.className == className) return entry.page.get();
  }
  return nullptr;
}

std::unique_ptr<SettingPage> SettingPageList::CreatePage(const std::string& className) const {
  if (className.empty()) return nullptr;
  for (const Entry& entry : m_entries) {
    if (entry.className == className && entry.factory) return entry.factory();
  }
  return nullptr;
}

void SettingPageList::Clear() {
  for (Entry& entry : m_entries) {
    entry.page.reset();
    // With its name gone an entry can no longer be registered or selected, so the list is finished
    // after this.
    entry.className.clear();
  }
}
