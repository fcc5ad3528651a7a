// A pool of large blocks of one fixed size, handed out and taken back for
// reuse (last in, first out), so that history readers do not allocate
// multi-megabyte blocks for every contract and cycle they load.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

class CMemPoolFix {
 public:
  // `maxCount` 0 means no limit.
  CMemPoolFix(int blockSize, int initialCount, int maxCount);
  ~CMemPoolFix();
  CMemPoolFix(const CMemPoolFix&) = delete;
  CMemPoolFix& operator=(const CMemPoolFix&) = delete;

  // A block, or null when the pool has made its maximum and none is free.
  // `caller` appears only in the log.
  char* Get(const char* caller);
  // Gives back a block that Get returned.
  void Release(char* block);

  int BlockSize() const { return m_blockSize; }
  int Allocated();
  int FreeCount();

 private:
  int m_blockSize;
  int m_maxBlocks;
  int m_allocated;
  std::vector<std::unique_ptr<char[]>> m_free;
  std::mutex m_lock;
};

// The process-wide pool: blocks of 40,001 bar records (4,800,120 bytes), at most 30.
inline constexpr int kBigBufferSize = 4800120;
CMemPoolFix& Pm_GetMemPool();

// Lends the pool to market data's replay database and the progress counters
// to its history requests (called once at program start).
void Pm_ConnectMarketData();
