/*
 * Defines the items of the settings tree and carries out what a click on one does. Click looks the
 * item text up in ItemMap: a class name is selected and shown through the page list, while "help"
 * and "bzj" lead to a web address. Everything outside, such as the login state, the messages and
 * the opener, comes in through the hooks.
 */
#include "settings/ui/settings_tree.h"

#include "controls/public_rules.h"
#include "foundation/log.h"

std::vector<std::vector<std::string>> SettingsTree::ItemLists(bool showRegisterButton) {
  std::vector<std::vector<std::string>> lists = {
      {"关于"},     {"银期管理", "期银转账", "密码修改"}, {"中国保证金监控中心账单查询"},
      {"声音设置"}, {"密码"},     {"网络状态"},          {"发送报告"},
      {"邮件监控"}, {"回滚版本"}, {"历史数据清理"},      {"帮助"}};
  // Removes the help item, which therefore has to stay last in the lists.
  if (!showRegisterButton) lists.pop_back();
  return lists;
}

// 银期管理 has no entry, so a click on that parent item does nothing.
const std::map<std::string, std::string>& SettingsTree::ItemMap() {
  static const std::map<std::string, std::string> map = {
      {"关于", "CDlgAboutSystem"},
      {"期银转账", "CTransferDlg"},
      {"密码修改", "CDlgSettingCapitalPWDModify"},
      {"中国保证金监控中心账单查询", "bzj"},
      {"声音设置", "CLikeSetDlg"},
      {"密码", "CQRXModifyPwDlg"},
      {"网络状态", "CDlgNetWorkStat"},
      {"发送报告", "CDlgSendErrInfo"},
      {"邮件监控", "CDlgSendEmail"},
      {"回滚版本", "CDlgrevertool2"},
      {"历史数据清理", "CDlgClearHisData"},
      {"帮助", "help"}};
  return map;
}

bool SettingsTree::NeedsRealLogin(const std::string& itemText) {
  return itemText == "期银转账" || itemText == "密码修改";
}

std::string SettingsCentre_HelpAddress(const std::string& businessHost) {
  return "http://" + businessHost + "/help/Index.aspx";
}

SettingsCentre::SettingsCentre(Hooks hooks, SettingPageList& pages) : m_hooks(std::move(hooks)), m_pages(pages) {}

void SettingsCentre::Start() {
  const auto& map = SettingsTree::ItemMap();
  const auto it = map.find("关于");
  if (it == map.end() || it->second.empty()) return;
  m_pages.Select(it->second);
  m_pages.ShowOnly(it->second);
  m_caption = "关于";
}

void SettingsCentre::Click(const std::string& itemText) {
  // Without an isRealLogin hook the user counts as not logged in, and the guarded items stay
  // closed.
  if (SettingsTree::NeedsRealLogin(itemText) && !(m_hooks.isRealLogin && m_hooks.isRealLogin())) {
    if (m_hooks.message) m_hooks.message("请先登录实盘！", "温馨提示");
    return;
  }
  const auto& map = SettingsTree::ItemMap();
  const auto it = map.find(itemText);
  if (it == map.end() || it->second.empty()) return;
  if (it->second == "help") {
    OpenLink(SettingsCentre_HelpAddress(m_hooks.businessHost ? m_hooks.businessHost() : std::string()));
    return;
  }
  if (it->second == "bzj") {
    OpenLink(m_hooks.statementAddress);
    return;
  }
  // The result is ignored because Select also returns false for a page that already exists. If no
  // page could be created, ShowOnly hides the others and the caption still changes.
  m_pages.Select(it->second);
  m_pages.ShowOnly(it->second);
  m_caption = itemText;
}

// False means that nothing is selected. Only the sound page is saved, and only while its item is
// the selected one.
bool SettingsCentre::Ok(const std::optional<std::string>& selectedItem) {
  if (!selectedItem) return false;
  if (*selectedItem == "声音设置") {
    if (SettingPage* page = m_pages.Find("CLikeSetDlg")) page->Save();
  }
  return true;
}

void SettingsCentre::Close() { m_pages.Clear(); }

void SettingsCentre::OpenLink(const std::string& address) {
  // The address comes from a setting or a server: it is opened only as a web
  // address, never handed on as something to run.
  if (!HyperLink_IsWebAddress(address)) {
    Log_Default("SettingsCentre::OpenLink", "not a web address, not opened: %s", address.c_str());
    return;
  }
  if (m_hooks.openUrl) m_hooks.openUrl(address);
}
