// The window bus: replies, queued delivery on the window's thread, copies,
// windows that go away.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include "ui/window_bus.h"
#include "testing/gui_test.h"

namespace {

// Attaches recording handlers to plain QObjects and reaches them through the bus by pointer, from
// a worker thread and by name. Send hands back the handler's own result, while Post only reports
// whether the message was accepted and leaves the handling to the event loop. Each record includes
// the thread the handler ran on, which is how the worker test proves where delivery happened. The
// bus is a single instance shared by the tests, so each one attaches its own window before
// sending.
struct Seen {
  int message;
  std::intptr_t code;
  std::string word;
  std::string payload;
  QThread* thread;
};

struct Record {
  std::string text;
};

// A window that records what reaches it and answers code * 10.
std::vector<Seen>* Listen(QObject& window) {
  // The window owns this list: its destroyed signal deletes it, so the returned pointer must not
  // be read after the window is gone.
  auto* seen = new std::vector<Seen>;
  QObject::connect(&window, &QObject::destroyed, [seen] { delete seen; });
  WindowBus::Instance().Attach(&window, [seen](const WindowMessage& m) {
    // The payload pointer is null when a message carries no Record, and the entry then stores an
    // empty string.
    const Record* r = m.Payload<Record>();
    seen->push_back({m.message, m.code, m.word, r ? r->text : "", QThread::currentThread()});
    return m.code * 10;
  });
  return seen;
}

}  // namespace

TEST(WindowBus, SendAnswersAtOncePostWaitsForTheEventLoop) {
  QObject window;
  auto* seen = Listen(window);
  WindowBus& bus = WindowBus::Instance();
  // The handler runs inside Send, so the reply 4 * 10 = 40 and the recorded entry are there
  // without running the event loop.
  EXPECT_EQ(bus.Send(&window, WindowMessage{WND_NOTIFY, 4, "", Record{"点"}}), 40);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ((*seen)[0].payload, "点");

  Record record{"first"};
  ASSERT_TRUE(bus.Post(&window, WindowMessage{WND_CHART_WORDS, 1, "TOOL_DOWN", record}));
  record.text = "changed after posting";
  ASSERT_TRUE(bus.Post(&window, WindowMessage{WND_CHART_WORDS, 2, "ADDTIME", {}}));
  EXPECT_EQ(seen->size(), 1u) << "nothing posted is handled before the event loop runs";
  // Three entries are the one sent earlier plus the two posted, which arrive in posting order.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return seen->size() == 3; }));
  EXPECT_EQ((*seen)[1].word, "TOOL_DOWN");
  EXPECT_EQ((*seen)[1].payload, "first") << "the payload travels as a copy";
  EXPECT_EQ((*seen)[2].word, "ADDTIME");

  bus.Detach(&window);
  // With no handler attached Send yields 0 instead of 40, and Post refuses the message.
  EXPECT_EQ(bus.Send(&window, WindowMessage{WND_NOTIFY, 4}), 0);
  EXPECT_FALSE(bus.Post(&window, WindowMessage{WND_NOTIFY, 4}));
}

TEST(WindowBus, WorkerThreadsReachTheWindowOnItsThread) {
  QObject window;
  auto* seen = Listen(window);
  // -1 marks "no reply yet"; it cannot be mistaken for the real reply, which is 8 * 10 = 80.
  std::atomic<std::intptr_t> reply{-1};
  std::thread worker([&] {
    WindowBus::Instance().Post(&window, WindowMessage{WND_MAIN_COMMAND, 7});
    reply = WindowBus::Instance().Send(&window, WindowMessage{WND_MAIN_COMMAND, 8});
  });
  // The worker's Send waits until this thread's event loop has handled it.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return reply.load() != -1; }));
  // Join only once the reply is in: joining earlier would block the event loop that the worker's
  // Send is waiting for, and neither thread could go on.
  worker.join();
  EXPECT_EQ(reply.load(), 80);
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_EQ((*seen)[0].code, 7);
  EXPECT_EQ((*seen)[1].code, 8);
  for (const Seen& s : *seen) EXPECT_EQ(s.thread, QCoreApplication::instance()->thread());
}

TEST(WindowBus, MessagesToWindowsThatWentAreDropped) {
  WindowBus& bus = WindowBus::Instance();
  // The handler holds its own share of the counter, so the count can still be read after the
  // window and its handler are gone.
  auto handled = std::make_shared<int>(0);
  auto window = std::make_unique<QObject>();
  bus.Attach(window.get(), [handled](const WindowMessage&) { return ++*handled; });
  bus.SetNamed("main", window.get());
  EXPECT_EQ(bus.Send("main", WindowMessage{WND_MAIN_WORDS}), 1);
  ASSERT_TRUE(bus.Post("main", WindowMessage{WND_MAIN_WORDS}));
  window.reset();  // with a message still queued
  // Both calls flush the queue, so a message that had outlived its window would be handled here
  // and raise the count to 2.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(*handled, 1);
  EXPECT_FALSE(bus.Post("main", WindowMessage{WND_MAIN_WORDS})) << "the name ends with the window";
  EXPECT_EQ(bus.Send("main", WindowMessage{WND_MAIN_WORDS}), 0);
}
