// Loop threads and the order sound player.
#include "foundation/loopthread.h"

#include <system_error>

#include "foundation/install.h"

LoopThreadClass::~LoopThreadClass() {
  m_running = false;
  // An owner destroyed from its own callback cannot wait for itself.
  if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) {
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
  if (m_alive.load()) return -1;
  Join();  // a thread that ended by itself
  m_priority = priority;
  m_argument = argument;
  m_callback = std::move(callback);
  m_name = name;
  m_running = true;
  m_alive = true;
  try {
    m_thread = std::thread(&LoopThreadClass::Routine, this);
  } catch (const std::system_error&) {
    m_running = false;
    m_alive = false;
    return -1;
  }
  return 1;
}

void LoopThreadClass::Routine() {
  while (m_running.load()) {
    if (!m_callback || !m_callback(m_argument)) m_running = false;
  }
  m_alive = false;
}

void LoopThreadClass::Join() {
  if (m_thread.joinable()) m_thread.join();
}

void LoopThreadClass::Stop() {
  m_running = false;
  if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) return;
  Join();
}

namespace {

std::mutex g_playerMutex;
SoundPlayFn g_player;

}  // namespace

void OrderSound_SetPlayer(SoundPlayFn player) {
  std::lock_guard lock(g_playerMutex);
  g_player = std::move(player);
}

bool OrderSound_PlayFile(const std::string& name) {
  SoundPlayFn player;
  {
    std::lock_guard lock(g_playerMutex);
    player = g_player;
  }
  if (!player) return false;
  return player(File_GetFullPath("resource/sound/" + name + ".wav"));
}

void OrderSoundPlayer::Start() {
  m_thread.Start([this](void*) { return Step(); }, "声音处理");
  m_enabled = true;
}

void OrderSoundPlayer::Stop() {
  m_thread.Stop();
  m_queue.Clear();
}

void OrderSoundPlayer::Add(const std::string& name) {
  if (m_enabled) m_queue.Push(name);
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
