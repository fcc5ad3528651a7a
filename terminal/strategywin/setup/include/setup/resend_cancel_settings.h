// The re-send and cancel settings, without widgets: what the dialog
// "重发撤单设置" shows of the trading object's order-control record and what
// its two buttons store there (the trading object writes the user's
// "user/<id>/policyControlSetting.json").
//
// Saving changes only the three values the dialog shows (and the user who
// saved); the user's sound, e-mail and split settings stay as they were.
// "使用默认设置" stores the built-in defaults in full (cancel after 6 s,
// re-send, at most 4 times) whatever the shipped defaults file holds.
// Window thread; the trading object locks its own record.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "trading/policy_trade.h"

// The dialog's three values: "委托成功后 N 秒不成交即撤单" (0: never), " 重发" or
// " 不重发", "重发次数 N 次".
struct ResendCancelForm {
  int nCancelTime = 0;
  bool bAfterCancelReSend = false;
  int nReSendNum = 0;
  bool operator==(const ResendCancelForm&) const = default;
};

// Where the record lives (the default: the process's trading object and the
// logged-in user).
struct ResendCancelPort {
  std::function<void(PolicyControlConfig&)> current;
  std::function<bool(const PolicyControlConfig&)> save;
  std::function<std::string()> userId;
  static ResendCancelPort Live();
};

class ResendCancelSettings {
 public:
  // The texts of the re-send box, index 0 and 1.
  static constexpr const char* kResend = " 重发";
  static constexpr const char* kNoResend = " 不重发";
  // The up-down ranges of both numbers.
  static constexpr int kMaxValue = 10000;

  explicit ResendCancelSettings(ResendCancelPort port = ResendCancelPort::Live());

  // The values of the trading object's record now.
  ResendCancelForm Open() const;
  // 保存: the three values (clamped to 0..10000) into a copy of the current
  // record with this user as the last to save; false when the file could
  // not be written.
  bool Save(const ResendCancelForm& form);
  // 使用默认设置: the built-in defaults stored in full; the values to show.
  ResendCancelForm UseDefaults(bool* saved = nullptr);
  // The built-in defaults: sound on 3 times, no user, no e-mail, split on,
  // 6 s, re-send, 4 times.
  static void BuiltInDefaults(PolicyControlConfig& record);

 private:
  ResendCancelPort m_port;
};
