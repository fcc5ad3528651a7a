// Room for long series: prefaulted pages are resident before the first write.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "testing/suite_test.h"

namespace {

using suitetest::ResidentPages;

TEST(Memory, PrefaultedRoomIsResidentBeforeAnythingIsWritten) {
  constexpr size_t kBytes = size_t{4} << 20;
  void* room = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(room, MAP_FAILED);
  EXPECT_EQ(ResidentPages(room, kBytes).first, 0u) << "fresh anonymous memory has no pages yet";
  if (!plat::PrefaultForWrite(room, kBytes)) {
    ::munmap(room, kBytes);
    GTEST_SKIP() << "the kernel cannot prefault (before 5.14)";
  }
  const auto [resident, pages] = ResidentPages(room, kBytes);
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
  const auto [resident, pages] = ResidentPages(series.data(), series.capacity() * sizeof(std::uint64_t));
  EXPECT_GT(pages, 4000u);
  EXPECT_EQ(resident, pages);
  const std::uint64_t* before = series.data();
  plat::ReserveLarge(series, 100);
  EXPECT_EQ(series.data(), before) << "room enough already: nothing moves";
}

TEST(Memory, FreeHugeBlocksAreCountedFromTheKernelsBuddyTable) {
  // Free blocks of 4 KiB << order, orders 0 to 10, per zone.
  const std::string text =
      "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
      "Node 0, zone    DMA32      2      0      3      1      2      2      2      0      2      3    752 \n"
      "Node 0, zone   Normal  32172  20014  14321   8259   3057   1421    729    565    501    157    115 \n";
  constexpr size_t kKiB = 1024, kMiB = 1024 * kKiB;
  // 2 MiB blocks are order 9, 4 MiB order 10.
  EXPECT_EQ(plat::HugeBlockBytesFree(text, 4 * kKiB, 2 * kMiB),
            (1 + 3 + 157) * 2 * kMiB + (3 + 752 + 115) * 4 * kMiB);
  EXPECT_EQ(plat::HugeBlockBytesFree(text, 4 * kKiB, 4 * kMiB), (3 + 752 + 115) * 4 * kMiB);
  EXPECT_EQ(plat::HugeBlockBytesFree(text, 4 * kKiB, 8 * kMiB), 0u) << "no order above 10";
  EXPECT_EQ(plat::HugeBlockBytesFree("", 4 * kKiB, 2 * kMiB), 0u);
  EXPECT_EQ(plat::HugeBlockBytesFree("Node 0, zone Normal 1 2 x 4\nnonsense\n", 4 * kKiB, 8 * kKiB), 2 * 8 * kKiB)
      << "counts up to the first that is not a number";
}

TEST(Memory, OnlyABalloonWithFreePageReportingCountsAsHandingFreeBlocksToTheHost) {
  // Feature bits as the kernel lists them: bit 0 first.
  const std::string reporting = "0110010100000000000000000000000010000000";
  const std::string statsOnly = "0110000100000000000000000000000010000000";
  EXPECT_TRUE(plat::BalloonReportsFreePages("0x0005\n", reporting));
  EXPECT_FALSE(plat::BalloonReportsFreePages("0x0005\n", statsOnly));
  EXPECT_FALSE(plat::BalloonReportsFreePages("0x0001\n", reporting)) << "a network device";
  EXPECT_FALSE(plat::BalloonReportsFreePages("0x0005", "0110")) << "too few bits";
  EXPECT_FALSE(plat::BalloonReportsFreePages("", ""));
}

TEST(Memory, RoomLargeEnoughForHugePagesComesResidentAndHoldsWhatIsWritten) {
  const size_t bytes = plat::kHugeAdviceBytes + (size_t{3} << 20);
  void* room = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(room, MAP_FAILED);
  if (!plat::PrefaultForWrite(room, bytes)) {
    ::munmap(room, bytes);
    GTEST_SKIP() << "the kernel cannot prefault (before 5.14)";
  }
  const auto [resident, pages] = ResidentPages(room, bytes);
  EXPECT_EQ(resident, pages);
  auto* words = static_cast<std::uint64_t*>(room);
  const size_t count = bytes / sizeof(std::uint64_t);
  for (size_t i = 0; i < count; i += 4096) words[i] = i;
  for (size_t i = 0; i < count; i += 4096) ASSERT_EQ(words[i], i);
  ::munmap(room, bytes);
}

TEST(Memory, ALongRangeIsCutIntoAFewPartsOnlyWhereCoresAreThere) {
  constexpr size_t kMiB = size_t{1} << 20;
  EXPECT_EQ(plat::PrefaultParts(plat::kSplitPrefaultBytes - 1, 15), 1u);
  EXPECT_EQ(plat::PrefaultParts(plat::kSplitPrefaultBytes, 15), 2u) << "parts of at least half the least size";
  EXPECT_EQ(plat::PrefaultParts(48 * kMiB, 15), 3u);
  EXPECT_EQ(plat::PrefaultParts(240 * kMiB, 15), plat::kPrefaultThreads);
  EXPECT_EQ(plat::PrefaultParts(240 * kMiB, 2), 2u);
  EXPECT_EQ(plat::PrefaultParts(240 * kMiB, 1), 1u);
  EXPECT_EQ(plat::PrefaultParts(240 * kMiB, 0), 1u) << "core count unknown";
}

TEST(Memory, ARangeFilledInPartsIsResidentToItsLastPageAndKeepsWhatItHeld) {
  // Not on page or 2 MiB boundaries at either end, and what was written
  // before the prefault stays.
  const size_t bytes = plat::kSplitPrefaultBytes * 2 + (size_t{5} << 20) + 12345;
  void* room = ::mmap(nullptr, bytes + 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(room, MAP_FAILED);
  auto* start = static_cast<unsigned char*>(room) + 777;
  start[0] = 0x5a;
  start[bytes / 2] = 0xa5;
  if (!plat::PrefaultForWrite(start, bytes)) {
    ::munmap(room, bytes + 8192);
    GTEST_SKIP() << "the kernel cannot prefault (before 5.14)";
  }
  const auto [resident, pages] = ResidentPages(start, bytes);
  EXPECT_EQ(resident, pages);
  EXPECT_GT(pages, bytes / 4096 - 2);
  EXPECT_EQ(start[0], 0x5a);
  EXPECT_EQ(start[bytes / 2], 0xa5);
  EXPECT_EQ(start[bytes - 4096], 0);
  ::munmap(room, bytes + 8192);
}

TEST(Memory, ARangeBackedBesideTheWriterKeepsEveryWriteAndIsResidentOnceJoined) {
  // Written from its start while the helpers fill it, as a run writes its
  // bars: every value written stays, and the whole range is resident after.
  const size_t bytes = plat::kSplitPrefaultBytes * 2 + (size_t{3} << 20) + 4321;
  void* room = ::mmap(nullptr, bytes + 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(room, MAP_FAILED);
  char probe[3 * 4096];
  if (!plat::PrefaultForWrite(probe, sizeof probe)) {
    ::munmap(room, bytes + 8192);
    GTEST_SKIP() << "the kernel cannot prefault (before 5.14)";
  }
  auto* words = reinterpret_cast<std::uint64_t*>(static_cast<unsigned char*>(room) + 1000);
  const size_t count = (bytes - 1000) / sizeof(std::uint64_t);
  plat::PrefaultBeside backing(words, count * sizeof(std::uint64_t), plat::kPrefaultThreads);
  EXPECT_GE(backing.Helpers(), 2u) << "a long range is filled in parts";
  for (size_t i = 0; i < count; i += 97) words[i] = i * 2654435761u + 1;
  backing.Wait();
  EXPECT_EQ(backing.Helpers(), 0u);
  size_t wrong = 0;
  for (size_t i = 0; i < count; ++i) wrong += words[i] != (i % 97 == 0 ? i * 2654435761u + 1 : 0);
  EXPECT_EQ(wrong, 0u);
  const auto [resident, pages] = ResidentPages(words, count * sizeof(std::uint64_t));
  EXPECT_EQ(resident, pages);
  ::munmap(room, bytes + 8192);

  EXPECT_EQ(plat::PrefaultBeside(nullptr, bytes).Helpers(), 0u);
  EXPECT_EQ(plat::PrefaultBeside(words, bytes / 2, 0).Helpers(), 0u);
  std::vector<char> shortRoom(plat::kPrefaultBytes - 1);
  EXPECT_EQ(plat::PrefaultBeside(shortRoom.data(), shortRoom.size()).Helpers(), 0u) << "not worth a thread";
}

TEST(Memory, ReservingBesideKeepsTheRecordsAndMovesNothingWhenThereIsRoom) {
  std::vector<std::uint64_t> series{7, 8, 9};
  {
    const plat::PrefaultBeside backing = plat::ReserveLargeBeside(series, size_t{2} << 20);  // 16 MiB
    ASSERT_GE(series.capacity(), (size_t{2} << 20) + 3);
    EXPECT_EQ(backing.Helpers(), 1u) << "one helper unless more are asked for";
    for (std::uint64_t i = 0; i < 1000; ++i) series.push_back(i);
  }
  EXPECT_EQ(series.size(), 1003u);
  EXPECT_EQ(series[0], 7u);
  EXPECT_EQ(series[1002], 999u);
  const std::uint64_t* before = series.data();
  EXPECT_EQ(plat::ReserveLargeBeside(series, 100).Helpers(), 0u);
  EXPECT_EQ(series.data(), before);
}

TEST(Memory, ALongRoomBeginsAtAHugePageBoundaryAndHoldsNoMoreThanAsked) {
  const std::size_t page = plat::PageBytes();
  // The process's mapped pages (the test runs no other thread meanwhile).
  const auto mappedPages = [] {
    char text[128] = {};
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::size_t{0};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) : std::size_t{0};
  };
  struct Case {
    std::size_t bytes;
    bool aligned;
  };
  for (const Case c : {Case{plat::kRoomAlign - page, false}, Case{plat::kRoomAlign, true},
                       Case{plat::kRoomAlign * 3 + 5 * page + 1, true}, Case{std::size_t{120} << 20, true}}) {
    const std::size_t before = mappedPages();
    void* room = plat::MapRoom(c.bytes);
    const std::size_t after = mappedPages();
    ASSERT_NE(room, nullptr) << c.bytes;
    const auto at = reinterpret_cast<std::uintptr_t>(room);
    EXPECT_EQ(at % page, 0u) << c.bytes;
    if (c.aligned) {
      EXPECT_EQ(at % plat::kRoomAlign, 0u) << c.bytes;
    }
    // What was taken beside the room to align it went back at once.
    EXPECT_EQ(after - before, (c.bytes + page - 1) / page) << c.bytes;
    static_cast<char*>(room)[0] = 1;
    static_cast<char*>(room)[c.bytes - 1] = 2;
    EXPECT_EQ(static_cast<char*>(room)[c.bytes - 1], 2);
    plat::UnmapRoom(room, c.bytes);
    EXPECT_EQ(mappedPages(), before) << c.bytes << ": freed whole";
  }
  EXPECT_EQ(plat::MapRoom(0), nullptr);
}

}  // namespace
