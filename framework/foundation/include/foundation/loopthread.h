// Named loop threads and the queues that feed them.
//
// A LoopThreadClass owns one thread that calls a callback over and over until
// the callback returns false or the owner stops it; work reaches such threads
// through a SafeQueue. The order sound player is the smallest complete user
// of both: the trading core queues sound names, a loop thread plays them one
// after another. With the crash handler installed, each loop thread gets an
// alternate signal stack, so a stack overflow on it is reported too.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class LoopThreadClass {
 public:
  using Callback = std::function<bool(void*)>;

  LoopThreadClass() = default;
  // Stops the loop and waits for the thread: the thread never outlives the object.
  ~LoopThreadClass();
  LoopThreadClass(const LoopThreadClass&) = delete;
  LoopThreadClass& operator=(const LoopThreadClass&) = delete;

  // CreateLoopThread with normal priority.
  int Start(Callback callback, const std::string& name, void* argument = nullptr);
  // Starts the thread: 1 on success, -1 when it could not be started or the
  // object's previous thread is still running.
  int CreateLoopThread(Callback callback, const std::string& name, int priority, void* argument);
  // Ends the loop after the callback's current call and waits for the thread.
  // Returns at once when no thread runs. Called from the loop's own callback
  // it only ends the loop.
  void Stop();
  // As Stop, but waits at most `limit` for the callback's current call to
  // return. False when it did not: the thread is then left to end on its own
  // (it keeps what it uses alive) and the object is free for a new Start.
  bool StopWithin(std::chrono::milliseconds limit);

  // True while the loop is to go on.
  bool IsRunning() const { return m_state && m_state->running.load(); }
  // True from the start until the thread routine has ended.
  bool HasThread() const { return m_state && m_state->alive.load(); }
  const std::string& Name() const { return m_name; }
  int Priority() const { return m_priority; }

 private:
  // What the thread uses; shared with it, so an owner destroyed from its own
  // callback leaves the thread nothing dangling.
  struct State {
    Callback callback;
    void* argument = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> alive{false};
    std::atomic<std::thread::id> loopId{};
    std::atomic<bool> started{false};  // the owner holds the thread handle
  };
  static void Routine(std::shared_ptr<State> state);
  bool OnLoopThread() const;
  void Join();

  std::shared_ptr<State> m_state;
  int m_priority = 0;
  std::string m_name;
  std::thread m_thread;
};

// A double-ended queue with its own lock. Items are copied out under the lock
// and processed outside it.
template <typename T>
class SafeQueue {
 public:
  void Push(T item) {
    {
      std::lock_guard lock(m_mutex);
      m_items.push_back(std::move(item));
    }
    m_ready.notify_one();
  }
  // Two items one after the other, under one lock (nothing comes between).
  void Push(T first, T second) {
    {
      std::lock_guard lock(m_mutex);
      m_items.push_back(std::move(first));
      m_items.push_back(std::move(second));
    }
    m_ready.notify_one();
  }

  // Takes the front item; false (out unchanged) when the queue is empty.
  bool TryPop(T& out) {
    std::lock_guard lock(m_mutex);
    if (m_items.empty()) return false;
    out = std::move(m_items.front());
    m_items.pop_front();
    return true;
  }

  // As TryPop, but waits up to `timeout` for an item to arrive.
  bool WaitPop(T& out, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (!m_ready.wait_for(lock, timeout, [&] { return !m_items.empty(); })) return false;
    out = std::move(m_items.front());
    m_items.pop_front();
    return true;
  }

  // Empties the queue; the removed items are destroyed after the lock is left.
  void Clear() {
    std::deque<T> removed;
    {
      std::lock_guard lock(m_mutex);
      removed.swap(m_items);
    }
  }

  size_t Size() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
  }
  bool Empty() const { return Size() == 0; }

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<T> m_items;
};

// Plays "resource/sound/<name>.wav" of the installation folder to its end
// through the process's sound player (plat::SetSoundPlayer); false when the
// name is not a bare file name or nothing could be played.
bool OrderSound_PlayFile(const std::string& name);

// Plays the sounds of sent orders one after another on the thread "声音处理".
class OrderSoundPlayer {
 public:
  OrderSoundPlayer() = default;
  ~OrderSoundPlayer() { Stop(); }

  // Starts the player thread and enables the player.
  void Start();
  // Stops the thread and drops the queued names.
  void Stop();
  // Queues a sound name when the player is enabled; ignored otherwise.
  void Add(std::string name);
  // Two names queued together (an order's sound and its direction's).
  void Add(std::string first, std::string second);
  // Muting drops queued names as they are taken and queues no new ones.
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsEnabled() const { return m_enabled; }
  // One step of the loop: plays the next queued name, if any; always true.
  bool Step();

  SafeQueue<std::string>& Queue() { return m_queue; }

 private:
  std::atomic<bool> m_enabled{true};
  SafeQueue<std::string> m_queue;
  LoopThreadClass m_thread;
};
