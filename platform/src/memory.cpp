#include "platform/memory.h"

#include "platform/thread.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace plat {

namespace {

// The text of a small kernel file (read with one call; procfs and sysfs
// files give no size).
bool ReadSmallFile(const char* path, std::string& text) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[16384];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return false;
  text.assign(buffer, static_cast<std::size_t>(n));
  return true;
}

// Prefaults in progress in the process.
std::atomic<int> g_prefaulting{0};

// The huge-page size when the kernel takes MADV_HUGEPAGE advice (its mode is
// "always" or "madvise"), else 0. Read once.
std::size_t AdvisedHugePageBytes() {
  static const std::size_t bytes = [] {
    std::string mode, size;
    if (!ReadSmallFile("/sys/kernel/mm/transparent_hugepage/enabled", mode) ||
        (mode.find("[always]") == std::string::npos && mode.find("[madvise]") == std::string::npos))
      return std::size_t{0};
    if (!ReadSmallFile("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", size)) return std::size_t{0};
    return static_cast<std::size_t>(std::strtoull(size.c_str(), nullptr, 10));
  }();
  return bytes;
}

// Whether a virtio balloon of this machine reports free memory to its host
// (read once). Looks at every virtio device's type and feature bits.
bool HostTakesFreeBlocks() {
  static const bool reported = [] {
    std::error_code ec;
    for (const auto& device : std::filesystem::directory_iterator("/sys/bus/virtio/devices", ec)) {
      std::string type, features;
      if (ReadSmallFile((device.path() / "device").c_str(), type) &&
          ReadSmallFile((device.path() / "features").c_str(), features) && BalloonReportsFreePages(type, features))
        return true;
    }
    return false;
  }();
  return reported;
}

#ifdef MADV_POPULATE_WRITE
// Counts a prefault in progress while it lives; `others` were in progress
// when it began.
struct InFlight {
  InFlight() : others(g_prefaulting.fetch_add(1, std::memory_order_relaxed)) {}
  ~InFlight() { g_prefaulting.fetch_sub(1, std::memory_order_relaxed); }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
  const int others;
};

// The whole pages of [data, data + bytes): [from, to), empty when there is none.
struct WholePages {
  WholePages(const void* data, std::size_t bytes)
      : page(static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE))),
        from((reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1)),
        to((reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1)) {}
  bool Empty(const void* data) const { return data == nullptr || to <= from; }
  std::uintptr_t page, from, to;
};

// [from, to) cut into `parts` at multiples of `align` (fewer where two cuts
// would meet): the parts' bounds, `from` and `to` included.
std::vector<std::uintptr_t> CutParts(std::uintptr_t from, std::uintptr_t to, std::size_t parts, std::uintptr_t align) {
  std::vector<std::uintptr_t> cuts{from};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::uintptr_t at = (from + (to - from) / parts * k) & ~(align - 1);
    if (at > cuts.back() && at < to) cuts.push_back(at);
  }
  cuts.push_back(to);
  return cuts;
}

// Backs [at, at + length) with memory a few MiB per call. The kernel holds
// the process's memory map for reading while it fills a range; a thread that
// maps or unmaps meanwhile (an allocation of a long series, a new thread's
// stack) waits until the call returns, and every later fault waits behind
// it. Short steps keep that wait to a millisecond or two.
bool PopulateInSteps(std::uintptr_t at, std::size_t length) {
  constexpr std::size_t kStep = std::size_t{4} << 20;
  for (std::size_t done = 0; done < length;) {
    const std::size_t n = std::min(kStep, length - done);
    if (::madvise(reinterpret_cast<void*>(at + done), n, MADV_POPULATE_WRITE) != 0) return false;
    done += n;
  }
  return true;
}
#endif

}  // namespace

bool BalloonReportsFreePages(std::string_view deviceType, std::string_view featureBits) {
  // The balloon is virtio device 5; free page reporting is its feature 5 (the
  // kernel lists the features as one character per bit, bit 0 first).
  constexpr std::size_t kReporting = 5;
  while (!deviceType.empty() && (deviceType.back() == '\n' || deviceType.back() == ' ')) deviceType.remove_suffix(1);
  if (deviceType != "0x0005") return false;
  return featureBits.size() > kReporting && featureBits[kReporting] == '1';
}

std::size_t HugeBlockBytesFree(std::string_view buddyinfo, std::size_t pageBytes, std::size_t hugeBytes) {
  std::size_t total = 0;
  while (!buddyinfo.empty()) {
    const std::size_t end = std::min(buddyinfo.find('\n'), buddyinfo.size());
    std::string_view line = buddyinfo.substr(0, end);
    buddyinfo.remove_prefix(std::min(end + 1, buddyinfo.size()));
    // "Node 0, zone   Normal  c0 c1 ... c10": the counts follow the zone's name.
    const std::size_t zone = line.find("zone");
    if (zone == std::string_view::npos) continue;
    line.remove_prefix(zone + 4);
    const auto skipBlanks = [&line] {
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skipBlanks();
    while (!line.empty() && line.front() != ' ' && line.front() != '\t') line.remove_prefix(1);  // the name
    for (std::size_t block = pageBytes; ; block *= 2) {
      skipBlanks();
      if (line.empty()) break;
      std::size_t count = 0;
      const auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), count);
      if (error != std::errc()) break;
      line.remove_prefix(static_cast<std::size_t>(next - line.data()));
      if (block >= hugeBytes) total += count * block;
    }
  }
  return total;
}

std::size_t PrefaultParts(std::size_t bytes, unsigned cores) {
  if (bytes < kSplitPrefaultBytes || cores < 2) return 1;
  return std::min<std::size_t>({kPrefaultThreads, cores, bytes / (kSplitPrefaultBytes / 2)});
}

bool PrefaultForWrite(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  const WholePages pages(data, bytes);
  if (pages.Empty(data)) return false;
  const std::uintptr_t page = pages.page, from = pages.from, to = pages.to;
  // Huge pages only from blocks the kernel holds free: where it would first
  // have to compact memory into them, the fault would wait far longer than
  // the 4 KiB pages take. And only while no other thread of the process
  // prefaults: fresh 2 MiB blocks filled side by side (the optimiser's
  // runners starting together) queue on each other in the kernel (and on a
  // virtual machine in its host) where 4 KiB pages, mostly reused ones, do not.
  const InFlight inFlight;
  // Nor on a virtual machine whose balloon hands free memory back to its
  // host: the kernel reports free blocks of huge-page size and larger, the
  // host drops their backing, and a huge page taken from one waits for the
  // host to back all of it again (240 MB came in 350 to 630 ms that way
  // where 4 KiB pages, taken from smaller blocks, came in 130 ms).
  if (const std::size_t huge = AdvisedHugePageBytes(); huge != 0 && to - from >= kHugeAdviceBytes &&
                                                       inFlight.others == 0 && !HostTakesFreeBlocks()) {
    std::string buddyinfo;
    if (ReadSmallFile("/proc/buddyinfo", buddyinfo) &&
        HugeBlockBytesFree(buddyinfo, static_cast<std::size_t>(page), huge) >= 2 * (to - from))
      ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  }
  // Kernels before 5.14 refuse the advice (EINVAL): the pages then come one
  // fault at a time.
  // A long range is filled by a few threads side by side, a part each: the
  // kernel zeroes fresh pages on every core at once (240 MB here in 112-185
  // ms on one thread, 35-89 on four). Not while another prefault of the
  // process is in flight: runners starting together fill theirs side by
  // side already.
  const std::size_t parts = PrefaultParts(to - from, inFlight.others == 0 ? std::thread::hardware_concurrency() : 1);
  if (parts <= 1) return PopulateInSteps(from, to - from);
  // Parts cut at 2 MiB boundaries, so that no huge page is filled by two.
  const std::vector<std::uintptr_t> cuts = CutParts(from, to, parts, std::uintptr_t{2} << 20);
  std::atomic<bool> ok{true};
  RunSideBySide(cuts.size() - 1, [&](std::size_t k) {
    if (!PopulateInSteps(cuts[k], cuts[k + 1] - cuts[k])) ok = false;
  });
  return ok;
#else
  (void)data;
  (void)bytes;
  return false;
#endif
}

PrefaultBeside::PrefaultBeside(void* data, std::size_t bytes, std::size_t helpers) {
#ifdef MADV_POPULATE_WRITE
  const WholePages pages(data, bytes);
  if (bytes < kPrefaultBytes || pages.Empty(data)) return;
  // One helper a part, the first part at the range's start where the
  // caller writes first; no huge pages (a huge page the caller faults in
  // while a helper fills it would be filled twice).
  const std::size_t parts =
      std::min(helpers, PrefaultParts(pages.to - pages.from, std::thread::hardware_concurrency()));
  if (parts == 0) return;
  const std::vector<std::uintptr_t> cuts = CutParts(pages.from, pages.to, parts, pages.page);
  m_helpers.reserve(cuts.size() - 1);
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const std::uintptr_t at = cuts[k];
    const std::size_t length = cuts[k + 1] - cuts[k];
    try {
      m_helpers.emplace_back([at, length] {
        const InFlight inFlight;
        PopulateInSteps(at, length);
      });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the rest faults in as it is written
    }
  }
#else
  (void)data;
  (void)bytes;
  (void)helpers;
#endif
}

std::size_t PageBytes() {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

namespace {
std::size_t WholePagesOf(std::size_t bytes) {
  const std::size_t page = PageBytes();
  return (bytes + page - 1) / page * page;
}
}  // namespace

void* MapRoom(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  const std::size_t length = WholePagesOf(bytes);
  if (length < kRoomAlign) {
    void* room = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return room == MAP_FAILED ? nullptr : room;
  }
  // A little more than asked, then the ends past the aligned room handed back.
  const std::size_t span = length + kRoomAlign;
  void* taken = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (taken == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(taken);
  const std::uintptr_t room = (start + kRoomAlign - 1) & ~std::uintptr_t{kRoomAlign - 1};
  if (room > start) ::munmap(taken, room - start);
  if (const std::uintptr_t end = start + span, used = room + length; end > used)
    ::munmap(reinterpret_cast<void*>(used), end - used);
  return reinterpret_cast<void*>(room);
}

void UnmapRoom(void* room, std::size_t bytes) {
  if (room != nullptr && bytes != 0) ::munmap(room, WholePagesOf(bytes));
}

bool MapFileIntoRoom(void* room, std::size_t bytes, int fd, std::uint64_t offset) {
  if (room == nullptr || bytes == 0 || offset % PageBytes() != 0) return false;
  const std::size_t length = WholePagesOf(bytes);
  void* at = ::mmap(room, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, static_cast<off_t>(offset));
  if (at == room) return true;
  // A refused fixed mapping may have taken the room's pages away: fresh ones
  // in their place, so the room stays whole.
  if (::mmap(room, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != room)
    std::abort();  // the room's range is gone and cannot be had again
  return false;
}

void PrefaultBeside::Wait() { m_helpers.clear(); }

bool SetHeapGrowthStep(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(INT_MAX)) return false;
  return ::mallopt(M_TOP_PAD, static_cast<int>(bytes)) == 1;
}

void ReturnFreedMemory() { ::malloc_trim(0); }

}  // namespace plat
