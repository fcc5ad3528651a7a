// A first-in first-out queue of plain records, kept in batches of at most N,
// for a hand-off from one thread to another under the owner's lock. The
// writer appends each record to the newest batch; the reader takes the
// oldest batch whole (a pointer moved, however many records it holds), reads
// it after the lock is let go and gives it back for reuse at its next take.
// So the reader holds the lock for moments only (a writer that found it held
// had to sleep and lost its caches), and once the queue has reached its usual
// length nothing is allocated (a std::deque of records this size allocates
// one node a record). At the cap (records queued) the oldest record gives way
// to the new one.
//
// Each record has a slot of whole cache lines, written with streaming stores
// where the processor has them: the slot's lines were last read by the other
// thread, and fetching them back before writing cost the writer more than the
// copy itself.
//
//   RecordBatches<Record, 30> queue(200000);        // under the owner's lock
//   if (!queue.Push(record)) ++dropped;              // the oldest went
//   auto batch = queue.Take();                       // the oldest batch, or null
//   for (std::size_t i = 0; i < batch->Size(); ++i) Use((*batch)[i]);   // lock let go
//   queue.GiveBack(std::move(batch));                // under the lock again
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brokerlink {

template <typename T, std::size_t N>
class RecordBatches {
  static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");
  static_assert(N > 0);

  struct alignas(64) Slot {
    T record;
  };

 public:
  // Empty batches kept for reuse; more are freed.
  static constexpr std::size_t kKeptSpares = 16;

  class Batch {
   public:
    std::size_t Size() const { return m_end - m_first; }
    const T& operator[](std::size_t i) const { return m_slots[m_first + i].record; }

   private:
    friend class RecordBatches;
    std::array<Slot, N> m_slots;
    std::size_t m_first = 0, m_end = 0;  // the records are m_slots[m_first, m_end)
  };
  using BatchPtr = std::unique_ptr<Batch>;

  // A cap of 0 holds one record (the newest), as 1 does.
  explicit RecordBatches(std::size_t cap) : m_cap(std::max<std::size_t>(cap, 1)) {}

  // Appends `record`; false when the queue was at its cap and its oldest
  // record was dropped to make room.
  bool Push(const T& record) {
    bool kept = true;
    if (m_size == m_cap) {
      Batch& oldest = *m_batches.front();
      ++oldest.m_first;  // the oldest goes
      --m_size;
      if (oldest.Size() == 0) Recycle();
      kept = false;
    }
    if (m_batches.empty() || m_batches.back()->m_end == N) m_batches.push_back(NewBatch());
    Batch& newest = *m_batches.back();
    Store(newest.m_slots[newest.m_end++], record);
    ++m_size;
    return kept;
  }

  // The oldest batch (at most N records, in order), off the queue; null when
  // the queue is empty.
  BatchPtr Take() {
    if (m_batches.empty()) return nullptr;
    BatchPtr batch = std::move(m_batches.front());
    m_batches.pop_front();
    m_size -= batch->Size();
    return batch;
  }

  // A batch taken earlier, once read: kept for reuse.
  void GiveBack(BatchPtr batch) {
    if (batch && m_spares.size() < kKeptSpares) m_spares.push_back(std::move(batch));
  }

  std::size_t Size() const { return m_size; }
  bool Empty() const { return m_size == 0; }
  std::size_t Cap() const { return m_cap; }
  std::size_t Spares() const { return m_spares.size(); }

 private:
  BatchPtr NewBatch() {
    if (m_spares.empty()) return std::make_unique<Batch>();
    BatchPtr batch = std::move(m_spares.back());
    m_spares.pop_back();
    batch->m_first = batch->m_end = 0;
    return batch;
  }

  // The oldest batch, emptied by drops, back to the spares.
  void Recycle() {
    BatchPtr batch = std::move(m_batches.front());
    m_batches.pop_front();
    GiveBack(std::move(batch));
  }

  static void Store(Slot& slot, const T& record) {
#if defined(__SSE2__)
    constexpr std::size_t kChunks = sizeof(Slot) / 16, kWhole = sizeof(T) / 16;
    auto* to = reinterpret_cast<__m128i*>(&slot);
    const char* from = reinterpret_cast<const char*>(&record);
    for (std::size_t i = 0; i < kWhole; ++i)
      _mm_stream_si128(to + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i)));
    alignas(16) char rest[16] = {};
    std::memcpy(rest, from + 16 * kWhole, sizeof(T) - 16 * kWhole);
    const __m128i tail = _mm_load_si128(reinterpret_cast<const __m128i*>(rest));
    for (std::size_t i = kWhole; i < kChunks; ++i) _mm_stream_si128(to + i, i == kWhole ? tail : __m128i{});
    _mm_sfence();  // seen by the reader before the owner's unlock
#else
    std::memcpy(&slot.record, &record, sizeof(T));
#endif
  }

  const std::size_t m_cap;
  std::deque<BatchPtr> m_batches;  // oldest first; only the newest is written to
  std::vector<BatchPtr> m_spares;
  std::size_t m_size = 0;
};

}  // namespace brokerlink
