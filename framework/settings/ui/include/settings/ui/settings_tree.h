// The settings centre's items and what a click on one does, without a window:
// SettingsTree holds the item lists in tree order and the item map (item
// text to page class name, or to the link markers "help" and "bzj");
// SettingsCentre is the centre's state (the page list, the caption) and its
// decisions on start, on a click and on OK. The window (CDlgSettingMain)
// shows what it decides and forwards clicks. Window thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings/ui/setting_page_list.h"

class SettingsTree {
 public:
  // One list per root item: the root's text, then its children in order;
  // the last list ("帮助") only while `showRegisterButton` is on.
  static std::vector<std::vector<std::string>> ItemLists(bool showRegisterButton);
  // The twelve pairs of the items that lead somewhere ("银期管理" has none).
  static const std::map<std::string, std::string>& ItemMap();
  // The items that need the broker account logged in.
  static bool NeedsRealLogin(const std::string& itemText);
};

// The help pages' address: "http://<business server>/help/Index.aspx".
std::string SettingsCentre_HelpAddress(const std::string& businessHost);

class SettingsCentre {
 public:
  struct Hooks {
    // Whether the broker account is logged in; none: not logged in.
    std::function<bool()> isRealLogin;
    // Tells the user something (text, caption).
    std::function<void(const std::string& text, const std::string& caption)> message;
    // Opens a web address (the opener of the desktop in the programs).
    std::function<int(const std::string& address)> openUrl;
    // The business web server's host ("" when none is known).
    std::function<std::string()> businessHost;
    // The statement site's address (a setting).
    std::string statementAddress;
  };

  SettingsCentre(Hooks hooks, SettingPageList& pages);

  // Start: shows "关于" when its page can be made; caption "关于" then.
  void Start();
  // A mouse click on the item of that text: a refusal without the broker
  // login, a link, or the item's page shown with the item's text as caption
  // (also when the page could not be made: then no page shows).
  void Click(const std::string& itemText);
  // OK with the tree's selected item (none: nothing happens, false). With
  // "声音设置" the order-sound page saves when a click created it. True: the
  // window closes.
  bool Ok(const std::optional<std::string>& selectedItem);
  // Close (OK or Cancel): every page is destroyed.
  void Close();

  const std::string& Caption() const { return m_caption; }

 private:
  void OpenLink(const std::string& address);

  Hooks m_hooks;
  SettingPageList& m_pages;
  std::string m_caption = "设置";
};
