// The editor's build worker: one thread that runs the documents' checks and
// builds one after the other, away from the window thread, and hands each
// completion back to the window thread (a queued call). The window thread
// never waits for a job, except at the end: the destructor lets the job
// that runs finish (a build of a few seconds) and drops the ones queued.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

class EditorWorker {
 public:
  EditorWorker();
  ~EditorWorker();
  EditorWorker(const EditorWorker&) = delete;
  EditorWorker& operator=(const EditorWorker&) = delete;

  // Runs `job` on the worker, then `done` on `context`'s thread; `done` is
  // dropped when `context` has gone by then. Window thread.
  void Run(QObject* context, std::function<void()> job, std::function<void()> done);

 private:
  void Loop();

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_tasks;
  bool m_stop = false;
  std::thread m_thread;
};
