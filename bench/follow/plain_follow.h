// The plain C++ follow road, the follow benchmark's baseline: the same steps
// as the copy-trading program's engine without its rules, records or logs. A
// followed account's fill (its CTP gateway's call-back) is handed to one
// worker thread, which asks the tick server for the contract's latest quote
// (the same HTTP route), prices the order at the best counter price (the
// fill's price without one) and sends it through the main account's CTP
// gateway. Both gateways are the suite's own, as the engine's are.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gateways/tradebase.h"
#include "tradeapi/records.h"

class PlainFollow {
 public:
  struct Account {
    std::string front, broker, user, password;
  };
  // `onFill`: a followed fill arrived (its gateway's thread); `onMainOrder`:
  // a message of a main-account order with its reference (its gateway's thread).
  PlainFollow(std::function<void()> onFill, std::function<void(int orderRef)> onMainOrder);
  ~PlainFollow();
  PlainFollow(const PlainFollow&) = delete;
  PlainFollow& operator=(const PlainFollow&) = delete;

  // Logs both accounts in and starts the worker; false when a login did not
  // come through within `seconds`.
  bool Start(const Account& followed, const Account& main, int seconds);
  // The reference the next order takes.
  int NextOrderRef() const;

 private:
  struct Fill {
    std::string code;
    int direction = 0;
    int lots = 0;
    double price = 0;
  };
  void Worker();

  std::function<void()> m_onFill;
  std::function<void(int)> m_onMainOrder;
  std::unique_ptr<TradeBaseClass> m_followed, m_main;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<Fill> m_queue;
  bool m_stop = false;
  bool m_followedIn = false, m_mainIn = false;
  int m_nextRef = 100001;
  std::thread m_worker;
};
