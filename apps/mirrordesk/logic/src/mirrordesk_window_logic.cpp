#include "mirrordesk/logic/mirrordesk_window_logic.h"

#include <ctime>
#include <utility>

#include "foundation/text.h"

std::array<MirrordeskRect, 5> Mirrordesk_Layout(int w, int h) {
  const int c = (h - 45) / 3;
  const int half = h / 2;
  return {{{2, 45, 300, c + 45},
           {2, c + 50, 300, h - c - 5},
           {2, h - c, 300, h - 2},
           {302, 10, w - 2, half},
           {302, half + 5, w - 2, h - 2}}};
}

std::array<std::string, 4> Mirrordesk_RowTexts(int index, const AccountListEntry& e) {
  // A refused login shows the broker's text in place of "未登录".
  return {std::to_string(index + 1), e.id,
          e.loggedIn ? "已登录" : e.lastMessage.empty() ? std::string("未登录") : e.lastMessage,
          e.paused ? kMirrordeskStopped : kMirrordeskRunning};
}

std::int64_t Mirrordesk_CloseTime(std::int64_t now) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_hour = 23;
  local.tm_min = 30;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local));
}

MirrordeskWindowLogic::MirrordeskWindowLogic(std::string productTitle, std::string userId, std::int64_t now)
    : m_productTitle(std::move(productTitle)), m_userId(std::move(userId)), m_closeTime(Mirrordesk_CloseTime(now)) {}

std::string MirrordeskWindowLogic::Title() const {
  return m_productTitle + "-" + m_userId + (m_loggedIn ? "  [已登录]" : "  [未登录]");
}

void MirrordeskWindowLogic::SetList(int list, std::vector<AccountListEntry> entries) {
  if (list < 0 || list > 1) return;
  m_lists[list] = std::move(entries);
}

bool MirrordeskWindowLogic::CanAdd() const {
  return m_lists[0].size() + m_lists[1].size() < static_cast<std::size_t>(kMirrordeskMaxAccounts);
}

MirrordeskWindowLogic::Press MirrordeskWindowLogic::LeftDown(int list, int row, int column, bool mainLoggedIn) {
  Press press;
  if (list < 0 || list > 1 || row < 1 || row > static_cast<int>(m_lists[list].size()) || column < 0 || column > 3)
    return press;
  const AccountListEntry& entry = m_lists[list][row - 1];
  press.id = entry.id;
  if (column == 3) {
    if (!mainLoggedIn) {
      press.kind = Press::NeedLogin;
      return press;
    }
    press.kind = Press::SetPause;
    press.pause = !entry.paused;  // a running account stops, a stopped one runs
    return press;
  }
  press.kind = Press::Select;
  m_selected = entry.id;
  m_selectedList = list;
  return press;
}

bool MirrordeskWindowLogic::RightDown(int list, int row) {
  if (list < 0 || list > 1 || row < 1 || row > static_cast<int>(m_lists[list].size())) return false;
  m_menuId = m_lists[list][row - 1].id;
  m_menuList = list + 1;
  return true;
}

bool MirrordeskWindowLogic::Deleted(const std::string& id) {
  if (id.empty() || id != m_selected) return false;
  m_selected.clear();
  m_selectedList = -1;
  return true;
}

std::string MirrordeskWindowLogic::DetailLabel() const {
  return m_selected.empty() ? std::string() : "（" + m_selected + "-详细信息)";
}

MirrordeskWindowLogic::Tick MirrordeskWindowLogic::OnSecond(std::int64_t now, bool& listRefreshFlag,
                                                            bool& mainLoggedInFlag) {
  Tick tick;
  if (listRefreshFlag) {
    listRefreshFlag = false;
    tick.refillLists = true;
  }
  if (mainLoggedInFlag) {
    mainLoggedInFlag = false;
    m_loggedIn = true;
    tick.retitle = true;
  }
  if (now >= m_closeTime && now < m_closeTime + 3) {
    tick.close = true;
    tick.logLines.push_back("23:30 自动关闭" + m_productTitle);
  }
  if (m_count++ > 600) {
    tick.logLines.push_back(Str_Format("nCount++ > 3600, time = %lld, m_closeTime = %lld", static_cast<long long>(now),
                                       static_cast<long long>(m_closeTime)));
    m_count = 0;
  }
  return tick;
}
