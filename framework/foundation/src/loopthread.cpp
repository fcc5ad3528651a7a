// Loop threads and the order sound player.
#include "foundation/loopthread.h"

#include <system_error>
#include <utility>

#include "foundation/install.h"
#include "platform/crash.h"
#include "platform/sound.h"

LoopThreadClass::~LoopThreadClass() {
  if (!m_state) return;
  m_state->running = false;
  // An owner destroyed from its own callback cannot wait for itself; the
  // thread ends after that call and keeps its state alive until then.
  if (OnLoopThread()) {
    m_thread.detach();
    return;
  }
  Join();
}

int LoopThreadClass::Start(Callback callback, const std::string& name, void* argument) {
  return CreateLoopThread(std::move(callback), name, 0, argument);
}

int LoopThreadClass::CreateLoopThread(Callback callback, const std::string& name, int priority,
                                      void* argument) {
  if (HasThread()) return -1;
  Join();  // a thread that ended by itself
  m_priority = priority;
  m_name = name;
  auto state = std::make_shared<State>();
  state->callback = std::move(callback);
  state->argument = argument;
  state->running = true;
  state->alive = true;
  m_state = state;
  try {
    m_thread = std::thread(&LoopThreadClass::Routine, state);
  } catch (const std::system_error&) {
    state->running = false;
    state->alive = false;
    return -1;
  }
  // The loop begins once the handle is stored, so a callback may stop or
  // destroy its owner from its very first call (the object is not touched
  // from here on).
  state->started = true;
  state->started.notify_one();
  return 1;
}

bool LoopThreadClass::OnLoopThread() const {
  return m_state && m_state->loopId.load() == std::this_thread::get_id();
}

void LoopThreadClass::Routine(std::shared_ptr<State> state) {
  state->started.wait(false);
  state->loopId = std::this_thread::get_id();
  // A stack overflow in the callback still reaches the crash handler.
  if (plat::CrashHandlerInstalled()) plat::PrepareCrashStack();
  while (state->running.load()) {
    if (!state->callback || !state->callback(state->argument)) state->running = false;
  }
  state->loopId = std::thread::id();
  state->alive = false;
}

void LoopThreadClass::Join() {
  if (m_thread.joinable()) m_thread.join();
}

void LoopThreadClass::Stop() {
  if (!m_state) return;
  m_state->running = false;
  if (OnLoopThread()) return;
  Join();
}

bool LoopThreadClass::StopWithin(std::chrono::milliseconds limit) {
  if (!m_state) return true;
  m_state->running = false;
  if (OnLoopThread()) return true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (m_state->alive.load()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      if (m_thread.joinable()) m_thread.detach();
      m_state.reset();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Join();
  return true;
}

bool OrderSound_PlayFile(const std::string& name) {
  if (!File_IsPlainName(name)) return false;
  return plat::GetSoundPlayer()->PlayFile(File_GetFullPath("resource/sound/" + name + ".wav"), false);
}

void OrderSoundPlayer::Start() {
  m_thread.Start([this](void*) { return Step(); }, "声音处理");
  m_enabled = true;
}

void OrderSoundPlayer::Stop() {
  m_thread.Stop();
  m_queue.Clear();
}

void OrderSoundPlayer::Add(std::string name) {
  if (m_enabled) m_queue.Push(std::move(name));
}

void OrderSoundPlayer::Add(std::string first, std::string second) {
  if (m_enabled) m_queue.Push(std::move(first), std::move(second));
}

bool OrderSoundPlayer::Step() {
  // Waiting on the queue in place of a fixed 50 ms sleep: a sound starts as
  // soon as it is queued, and an idle player still wakes every 50 ms.
  std::string name;
  if (m_queue.WaitPop(name, std::chrono::milliseconds(50)) && m_enabled && !name.empty()) {
    OrderSound_PlayFile(name);
  }
  return true;
}
