// Hot paths of the foundation services: a queued item reaching a loop
// thread, the message log under a long session, and database inserts with
// and without a transaction.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>

#include "foundation/log.h"
#include "foundation/loopthread.h"
#include "foundation/messagelog.h"
#include "foundation/scriptdb.h"
#include "platform/installdir.h"

#include <cstdlib>
#include <filesystem>

namespace {

// A throw-away installation folder for one benchmark.
class ScratchInstallDir {
 public:
  ScratchInstallDir() {
    char tmpl[] = "/tmp/foundation-bench-XXXXXX";
    m_path = mkdtemp(tmpl);
    std::filesystem::create_directories(m_path + "/system/error");
    plat::SetProgramDirOverride(m_path);
  }
  ~ScratchInstallDir() {
    plat::SetProgramDirOverride("");
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }

 private:
  std::string m_path;
};

// Push-to-callback latency: one item in flight at a time.
void BM_QueueToLoopThreadLatency(benchmark::State& state) {
  SafeQueue<int> queue;
  std::atomic<int> handled{0};
  LoopThreadClass worker;
  worker.Start(
      [&](void*) {
        int v;
        if (queue.WaitPop(v, std::chrono::milliseconds(50))) handled.fetch_add(1);
        return true;
      },
      "bench");
  int sent = 0;
  for (auto _ : state) {
    queue.Push(++sent);
    while (handled.load(std::memory_order_acquire) != sent) {
    }
  }
  worker.Stop();
}
BENCHMARK(BM_QueueToLoopThreadLatency)->UseRealTime();

// Throughput: producers push as fast as they can, one loop thread drains.
void BM_QueueThroughput(benchmark::State& state) {
  const int producers = static_cast<int>(state.range(0));
  constexpr int kEach = 20000;
  for (auto _ : state) {
    SafeQueue<int> queue;
    std::atomic<int> handled{0};
    LoopThreadClass worker;
    worker.Start(
        [&](void*) {
          int v;
          while (queue.WaitPop(v, std::chrono::milliseconds(5))) handled.fetch_add(1);
          return handled.load() < producers * kEach;
        },
        "drain");
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
      threads.emplace_back([&] {
        for (int i = 0; i < kEach; ++i) queue.Push(i);
      });
    }
    for (auto& t : threads) t.join();
    worker.Stop();
  }
  state.SetItemsProcessed(state.iterations() * producers * kEach);
}
BENCHMARK(BM_QueueThroughput)->Arg(1)->Arg(8)->UseRealTime();

// One message added to a log that already holds range(0) messages.
void BM_MessageLogAdd(benchmark::State& state) {
  ScratchInstallDir dir;
  File_SetLogFilePath("system/error/formula.txt");
  MessagePublicClass log;
  for (int i = 0; i < state.range(0); ++i) log.Add("下单成功 IF2412 %d", i);
  for (auto _ : state) log.Add("撤单成功 %s", "IF2412");
}
BENCHMARK(BM_MessageLogAdd)->Arg(0)->Arg(100000);

// range(0) rows inserted, with (1) or without (0) one transaction around them.
void BM_SQLiteInserts(benchmark::State& state) {
  ScratchInstallDir dir;
  const bool transaction = state.range(1) != 0;
  int round = 0;
  for (auto _ : state) {
    const std::string name = "bench" + std::to_string(++round) + ".db";
    ScriptDB::CreateCatalogue(name);
    ScriptDB db;
    db.Open(name);
    if (transaction) db.BeginTransaction();
    for (int i = 0; i < state.range(0); ++i) {
      db.ExecuteDML("insert into SortIndicator values(?, ?)", {"MA" + std::to_string(i), i});
    }
    if (transaction) db.CommitTransaction();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SQLiteInserts)->Args({100000, 1})->Args({1000, 0})->Unit(benchmark::kMillisecond);

}  // namespace
