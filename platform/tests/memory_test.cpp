// Room for long series: prefaulted pages are resident before the first write.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/memory.h"

namespace {

// Resident pages among the whole pages of [data, data + bytes), and their number.
std::pair<size_t, size_t> Resident(const void* data, size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t from = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t to = (begin + bytes) & ~(page - 1);
  std::vector<unsigned char> in((to - from) / page);
  if (::mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return {0, 0};
  size_t resident = 0;
  for (unsigned char c : in) resident += c & 1;
  return {resident, in.size()};
}

TEST(Memory, PrefaultedRoomIsResidentBeforeAnythingIsWritten) {
  constexpr size_t kBytes = size_t{4} << 20;
  void* room = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(room, MAP_FAILED);
  EXPECT_EQ(Resident(room, kBytes).first, 0u) << "fresh anonymous memory has no pages yet";
  if (!plat::PrefaultForWrite(room, kBytes)) {
    ::munmap(room, kBytes);
    GTEST_SKIP() << "the kernel cannot prefault (before 5.14)";
  }
  const auto [resident, pages] = Resident(room, kBytes);
  EXPECT_EQ(resident, pages);
  EXPECT_EQ(pages, kBytes / static_cast<size_t>(::sysconf(_SC_PAGESIZE)));
  ::munmap(room, kBytes);
  EXPECT_FALSE(plat::PrefaultForWrite(nullptr, kBytes));
  char small[16];
  EXPECT_FALSE(plat::PrefaultForWrite(small, sizeof small)) << "no whole page inside";
}

TEST(Memory, LongSeriesRoomKeepsItsRecordsAndComesResident) {
  std::vector<std::uint64_t> series{7, 8, 9};
  plat::ReserveLarge(series, size_t{2} << 20);  // 16 MiB of room
  ASSERT_GE(series.capacity(), (size_t{2} << 20) + 3);
  EXPECT_EQ(series, (std::vector<std::uint64_t>{7, 8, 9}));
  const auto [resident, pages] = Resident(series.data(), series.capacity() * sizeof(std::uint64_t));
  EXPECT_GT(pages, 4000u);
  EXPECT_EQ(resident, pages);
  const std::uint64_t* before = series.data();
  plat::ReserveLarge(series, 100);
  EXPECT_EQ(series.data(), before) << "room enough already: nothing moves";
}

}  // namespace
