// The fixed-block pool.
#include "strategyhost/mempool.h"

#include <algorithm>
#include <cstdio>

#include "foundation/log.h"
#include "marketdata/history.h"
#include "marketdata/replaydb.h"
#include "strategyhost/policyids.h"

// Lends out char blocks of one size and takes them back for reuse. Get pops the block returned
// last or allocates a new one below the cap, and Release puts it back without freeing it. The
// count of allocated blocks covers lent and free ones alike, so a block that is not returned keeps
// using up the cap.
CMemPoolFix::CMemPoolFix(int blockSize, int initialCount, int maxCount)
    : m_blockSize(blockSize), m_maxBlocks(maxCount), m_allocated(initialCount) {
  if (initialCount < 0 || maxCount == 0 || maxCount < initialCount)
    std::puts("CMemPoolFix::CMemPoolFix parameter error.");
  size_t reserve = std::max(32, initialCount);
  if (maxCount > 0) reserve = std::min(reserve, static_cast<size_t>(maxCount));
  m_free.reserve(reserve);
  for (int i = 0; i < initialCount; ++i) m_free.push_back(std::make_unique<char[]>(static_cast<size_t>(blockSize)));
}

CMemPoolFix::~CMemPoolFix() = default;

// Returns null once the cap is reached and no block is free. A reused block still holds its
// earlier bytes.
char* CMemPoolFix::Get(const char* caller) {
  std::lock_guard guard(m_lock);
  const size_t before = m_free.size();
  if (before > 3) {
    Log_Default("CMemPoolFix::Get", "CMemPoolFix::Get()=%s", caller != nullptr ? caller : "");
    Log_Default("CMemPoolFix::Get", "1Get大数据分配的个数m_blocks =%d", static_cast<int>(before));
  }
  if (m_free.empty()) {
    // A cap of 0 turns the limit off. With 30, a request while 30 blocks are out gets null.
    if (m_maxBlocks != 0 && m_allocated >= m_maxBlocks) return nullptr;
    ++m_allocated;
    Log_Default("CMemPoolFix::Get", "无内存分配了,重新new  m_allocated=%d", m_allocated);
    return std::make_unique<char[]>(static_cast<size_t>(m_blockSize)).release();
  }
  char* block = m_free.back().release();
  m_free.pop_back();
  if (before > 3)
    Log_Default("CMemPoolFix::Get", "2Get大数据分配的个数m_blocks =%d ptr=%p", static_cast<int>(before),
                static_cast<void*>(block));
  return block;
}

void CMemPoolFix::Release(char* block) {
  if (block == nullptr) return;
  std::lock_guard guard(m_lock);
  // The list owns the block from here and frees it with delete[], so it must come from Get and be
  // returned once.
  m_free.emplace_back(block);
  if (m_free.size() > 3)
    Log_Default("CMemPoolFix::Release", "Release释放 大数据分配的个数m_blocks =%d ptr=%p",
                static_cast<int>(m_free.size()), static_cast<void*>(block));
}

int CMemPoolFix::Allocated() {
  std::lock_guard guard(m_lock);
  return m_allocated;
}

int CMemPoolFix::FreeCount() {
  std::lock_guard guard(m_lock);
  return static_cast<int>(m_free.size());
}

CMemPoolFix& Pm_GetMemPool() {
  static CMemPoolFix pool(kBigBufferSize, 0, 30);
  return pool;
}

void Pm_ConnectMarketData() {
  Data_SetReplayBlockHooks([](const char* caller) { return Pm_GetMemPool().Get(caller); },
                           [](char* block) { Pm_GetMemPool().Release(block); });
  Data_SetProgressHook([](int key) { Pm_AddProgress(key); });
}
