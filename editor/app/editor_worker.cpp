// The build worker (see editor_worker.h).
#include "editor_worker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

EditorWorker::EditorWorker() : m_thread([this] { Loop(); }) {}

EditorWorker::~EditorWorker() {
  {
    std::lock_guard lock(m_lock);
    m_stop = true;
    m_tasks.clear();
  }
  m_wake.notify_all();
  m_thread.join();
}

void EditorWorker::Run(QObject* context, std::function<void()> job, std::function<void()> done) {
  QPointer<QObject> guard(context);
  {
    std::lock_guard lock(m_lock);
    m_tasks.push_back([guard, job = std::move(job), done = std::move(done)]() mutable {
      job();
      // The completion runs on the window thread (the application object
      // lives there to the end); a window gone by then drops it.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [guard, done = std::move(done)] { if (guard) done(); },
          Qt::QueuedConnection);
    });
  }
  m_wake.notify_one();
}

void EditorWorker::Loop() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(m_lock);
      m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
      if (m_stop) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    task();
  }
}
