// The copy-trading main window's plain rules: the five areas for a client
// size, the title, the automatic close at 23:30, the account limit, what a
// press on an account list means, the selected account and its detail label.
// The window (ui/) shows and forwards; every decision is made here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MirrordeskRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const MirrordeskRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// The areas, in client pixels: 0 the platform-account list, 1 the futures
// accounts, 2 the curve, 3 the account tabs, 4 the order tabs.
std::array<MirrordeskRect, 5> Mirrordesk_Layout(int width, int height);

// One account of a list as the registry reports it.
struct AccountListEntry {
  std::string id;
  bool loggedIn = false;
  bool paused = true;
  std::string lastMessage;  // the broker's last refusal or error text
};

// The texts of one list row: number, id, login state, run state.
std::array<std::string, 4> Mirrordesk_RowTexts(int index, const AccountListEntry& entry);

inline constexpr int kMirrordeskMaxAccounts = 20;
inline constexpr const char* kMirrordeskNeedLogin = "还没有启动跟单,请启动跟单并登陆主账户再重试!";
inline constexpr const char* kMirrordeskTooMany = "最多可添加20个用户";
inline constexpr const char* kMirrordeskBoxCaption = "温馨提示";
inline constexpr const char* kMirrordeskDbFailed = "跟单数据库初始化失败!";
inline constexpr const char* kMirrordeskRunning = "运行中";
inline constexpr const char* kMirrordeskStopped = "已停止";

// Today's 23:30:00 local time for a moment `now` (seconds since 1970).
std::int64_t Mirrordesk_CloseTime(std::int64_t now);

class MirrordeskWindowLogic {
 public:
  // `productTitle` "<product>跟单系统"; `now` when the window is made (the close time's day).
  MirrordeskWindowLogic(std::string productTitle, std::string userId, std::int64_t now);

  std::string Title() const;
  std::int64_t CloseTime() const { return m_closeTime; }

  // The lists as refilled (0 platform accounts, 1 futures accounts).
  void SetList(int list, std::vector<AccountListEntry> entries);
  const std::vector<AccountListEntry>& List(int list) const { return m_lists[list]; }
  // True when another account may be added (fewer than 20 shown).
  bool CanAdd() const;

  // What a left press on a list row and column asks for.
  struct Press {
    enum Kind { Nothing, NeedLogin, SetPause, Select } kind = Nothing;
    std::string id;
    bool pause = false;
  };
  Press LeftDown(int list, int row, int column, bool mainLoggedIn);
  // A right press: true (and the account remembered) when it may open the menu.
  bool RightDown(int list, int row);
  const std::string& MenuAccount() const { return m_menuId; }
  int MenuList() const { return m_menuList; }
  // The menu's delete: true when it was the selected account (selection and label emptied).
  bool Deleted(const std::string& id);
  // A run-all or stop-all button: true when the main account is logged in.
  bool MayChangeRunStates(bool mainLoggedIn) const { return mainLoggedIn; }

  const std::string& Selected() const { return m_selected; }
  int SelectedList() const { return m_selectedList; }
  // "（<id>-详细信息)", or empty when nothing is selected.
  std::string DetailLabel() const;

  // One tick of the 1000 ms timer.
  struct Tick {
    bool refillLists = false;
    bool retitle = false;
    bool close = false;
    std::vector<std::string> logLines;
  };
  Tick OnSecond(std::int64_t now, bool& listRefreshFlag, bool& mainLoggedInFlag);
  bool LoggedIn() const { return m_loggedIn; }

 private:
  std::string m_productTitle;
  std::string m_userId;
  std::int64_t m_closeTime;
  std::array<std::vector<AccountListEntry>, 2> m_lists;
  std::string m_selected;
  int m_selectedList = -1;
  std::string m_menuId;
  int m_menuList = 0;
  bool m_loggedIn = false;
  int m_count = 0;
};
