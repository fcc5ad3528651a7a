// Room for long series of records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

namespace plat {

// Makes the kernel back the whole pages of [data, data + bytes) with memory
// now, instead of one page fault per 4 KiB page as the range is first
// written (a long series fills several times faster on a busy machine). It
// asks 4 MiB at a time: while the kernel fills a range it holds the
// process's memory map, and other threads' allocations of long rooms, or
// their new threads, would wait for the whole range. False when the kernel
// cannot (it then faults in as usual).
// A range of kHugeAdviceBytes or more is backed by huge pages (2 MiB on
// x86-64: one fault and one page-table entry where there were 512) when the
// kernel takes the advice and holds free blocks of that size for twice the
// range, no other thread of the process prefaults at the same time and no
// balloon hands the machine's free blocks to a host (see below); it never
// waits for the kernel to compact memory into such blocks.
bool PrefaultForWrite(void* data, std::size_t bytes);

// A range of kSplitPrefaultBytes or more is filled by up to kPrefaultThreads
// threads at once (the caller and short-lived helpers, joined before the
// call returns) when no other prefault of the process is in flight.
inline constexpr std::size_t kSplitPrefaultBytes = std::size_t{32} << 20;
inline constexpr std::size_t kPrefaultThreads = 4;
// The number of parts a prefault of `bytes` is cut into on `cores` cores
// (each part at least half of kSplitPrefaultBytes).
std::size_t PrefaultParts(std::size_t bytes, unsigned cores);

// The least range worth huge pages.
inline constexpr std::size_t kHugeAdviceBytes = std::size_t{16} << 20;

// Bytes the kernel holds free in blocks of at least `hugeBytes`, from the
// text of /proc/buddyinfo (free blocks of each order, per zone) with pages
// of `pageBytes`; 0 for a text without counts.
std::size_t HugeBlockBytesFree(std::string_view buddyinfo, std::size_t pageBytes, std::size_t hugeBytes);

// Whether a virtio device of type `deviceType` with the feature bits
// `featureBits` (the texts of its "device" and "features" files under
// /sys/bus/virtio/devices) is a balloon that reports free pages to its host.
bool BalloonReportsFreePages(std::string_view deviceType, std::string_view featureBits);

// Lets the heaps of the process's threads grow `bytes` at a time (the
// allocator's top padding) instead of a little past each request. Every
// growth of a thread's heap changes the process's memory map and waits for
// the page faults of all other threads in progress (and they for it); where
// many threads build long series at the same moment this keeps them from
// queueing on each other. Only pages written are backed; the price is that
// up to `bytes` of freed room a heap stays with the process. False when the
// allocator refuses.
bool SetHeapGrowthStep(std::size_t bytes);

// Hands the pages of the freed room of every thread's heap back to the
// system now (the allocator keeps them, up to the growth step a heap,
// until the process ends). A process whose last step would be to end with
// hundreds of megabytes, which the system frees page by page while whoever
// waits for it waits, can free them beside other work instead.
void ReturnFreedMemory();

// Backs a range with memory on helper threads while the caller goes on, say
// writing the range from its start: the kernel's backing never changes what
// the range holds, so the writes may meet it anywhere (a page the writer
// reaches first it faults in itself). The range must stay mapped until the
// helpers are joined: by Wait, or when the object goes. A range shorter than
// kPrefaultBytes, or one without a whole page, starts no helper; a longer one
// up to `helpers`, a part each (at most as PrefaultParts cuts it). One
// helper backs a range about twice as fast as a run over bars writes it;
// more only contend with the caller's own faults in the kernel's page
// allocator.
class PrefaultBeside {
 public:
  PrefaultBeside() = default;
  PrefaultBeside(void* data, std::size_t bytes, std::size_t helpers = 1);
  PrefaultBeside(PrefaultBeside&&) noexcept = default;
  PrefaultBeside& operator=(PrefaultBeside&&) noexcept = default;
  ~PrefaultBeside() = default;
  // Returns once the whole range is backed (or the kernel refused).
  void Wait();
  // Helpers still to be joined.
  std::size_t Helpers() const { return m_helpers.size(); }

 private:
  std::vector<std::jthread> m_helpers;
};

// Room of `bytes` (rounded up to whole pages) straight from the kernel,
// page-aligned and backed only where it is written; null when the kernel
// refuses. Freed with UnmapRoom of the same size. A room of kRoomAlign or
// more begins at a multiple of kRoomAlign (the huge-page size on x86-64): a
// file mapped into it from an offset of that multiple has its blocks of the
// kernel's cache of that size mapped whole, one fault and one page-table
// entry where there were 512 (and one entry to drop at the end).
inline constexpr std::size_t kRoomAlign = std::size_t{2} << 20;
void* MapRoom(std::size_t bytes);
void UnmapRoom(void* room, std::size_t bytes);
// Maps `bytes` of the open file `fd` from `offset` (a multiple of the page
// size) over the start of a room of MapRoom, privately: reads see the file's
// bytes as its pages lie in the kernel's cache (nothing copied, no fresh
// memory), a write takes a copy of its page. The file must keep at least
// offset + bytes bytes while the room lives (a mapped page past the file's
// end cannot be read). False when the kernel refuses; the room then holds
// fresh pages as before.
bool MapFileIntoRoom(void* room, std::size_t bytes, int fd, std::uint64_t offset);
// The system's page size.
std::size_t PageBytes();

// The least size of a series' room worth prefaulting.
inline constexpr std::size_t kPrefaultBytes = std::size_t{8} << 20;

// Room for `more` records after the present ones; fresh room of a long
// series is prefaulted before anything is written into it.
template <typename T, typename Allocator>
void ReserveLarge(std::vector<T, Allocator>& records, std::size_t more) {
  const std::size_t needed = records.size() + more;
  if (records.capacity() >= needed) return;
  records.reserve(needed);
  if (records.capacity() * sizeof(T) >= kPrefaultBytes)
    PrefaultForWrite(static_cast<void*>(records.data()), records.capacity() * sizeof(T));
}

// ReserveLarge whose fresh room is backed beside the caller: the records may
// be written at once, and the room must not move (no growth past it) until
// the result is joined.
template <typename T, typename Allocator>
[[nodiscard]] PrefaultBeside ReserveLargeBeside(std::vector<T, Allocator>& records, std::size_t more) {
  const std::size_t needed = records.size() + more;
  if (records.capacity() >= needed) return {};
  records.reserve(needed);
  return PrefaultBeside(static_cast<void*>(records.data()), records.capacity() * sizeof(T));
}

}  // namespace plat
