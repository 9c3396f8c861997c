#include "os/list_pages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace tamberlo::os {
namespace {

using Backing = ListPages::Backing;

TEST(ListPagesTest, TheBudgetIsTheOneRefusalAndRoomIsGivenOnce) {
  struct Row {
    std::size_t budget;
    std::size_t asked;
    bool given;
  };
  const Row rows[] = {{0, 5 << 20, true}, {100, 100, true}, {100, 101, false}, {0, 0, true}};
  for (const Backing backing : {Backing::kAnonymous, Backing::kMemfd}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::to_string(row.budget) + " / " + std::to_string(row.asked));
      ListPages pages(backing, row.budget);
      char* room = pages.Allocate(row.asked);
      EXPECT_EQ(room != nullptr, row.given);
      if (room == nullptr) continue;
      std::memset(room, 'x', row.asked);  // every byte asked for is writable
      EXPECT_EQ(pages.Allocate(1), nullptr) << "a second allocation of the same list";
    }
  }
}

TEST(ListPagesTest, ASealedListIsWhatWasWrittenAndCannotChange) {
  // Over one huge page, cut back to an odd size inside the first.
  const std::string list = "hotel\r\nmotel\r\ninn";
  ListPages pages(Backing::kMemfd, 0);
  char* room = pages.Allocate(3 << 20);
  ASSERT_NE(room, nullptr);
  std::memcpy(room, list.data(), list.size());
  pages.Shrink(list.size());
  EXPECT_EQ(pages.Text(), list);
  FileDescriptor fd = pages.Seal();
  ASSERT_GE(fd.get(), 0);

  std::optional<SealedList> sealed = SealedList::Map(fd.get());
  ASSERT_TRUE(sealed.has_value());
  EXPECT_EQ(sealed->Text(), list);
  EXPECT_LT(pwrite(fd.get(), "X", 1, 0), 0);
  EXPECT_NE(ftruncate(fd.get(), 3), 0);
  EXPECT_EQ(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0), MAP_FAILED);
  EXPECT_EQ(sealed->Text(), list);
}

// This process's resident pages of shared memory (a memfd's mapped pages
// among them), from /proc/self/status.
std::size_t RssShmemBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "RssShmem:") {
      std::size_t kib = 0;
      status >> kib;
      return kib << 10;
    }
  }
  return 0;
}

TEST(ListPagesTest, ABigListFaultedInAheadOfTheWritesComesOutAsWritten) {
  // Over the size from which huge pages are tried, or a few threads fault
  // small pages in, written the way the build writes: zeros first, then the
  // text over them.
  const std::size_t size = (64 << 20) + 12345;
  std::string block;
  for (int line = 0; line < 997; ++line) block += "keyword " + std::to_string(line) + "\r\n";
  std::string list;
  list.reserve(size + block.size());
  while (list.size() < size) list += block;
  list.resize(size);
  for (const Backing backing : {Backing::kMemfd, Backing::kAnonymous}) {
    SCOPED_TRACE(backing == Backing::kMemfd ? "memfd" : "anonymous");
    ListPages pages(backing, 0);
    char* room = pages.Allocate(size + 100);
    ASSERT_NE(room, nullptr);
    std::memset(room, 0, size);
    std::memcpy(room, list.data(), size);
    pages.Shrink(size);
    if (backing == Backing::kAnonymous) {
      EXPECT_TRUE(pages.Text() == list);
      continue;
    }
    FileDescriptor fd = pages.Seal();
    std::optional<SealedList> sealed = SealedList::Map(fd.get());
    ASSERT_TRUE(sealed.has_value());
    EXPECT_TRUE(sealed->Text() == list);
  }
}

TEST(ListPagesTest, PagesAreFaultedInOnlyAShortWayAheadOfTheWrites) {
  // A loose bound: room for 512 MiB, a list of 16 MiB. Whatever the threads
  // have done by now, no more is mapped than the list and the 32 MiB the
  // faulting may run ahead (and a chunk of 2 MiB per thread under way).
  constexpr std::size_t kMiB = 1 << 20;
  const std::size_t before = RssShmemBytes();
  ListPages pages(Backing::kMemfd, 0);
  char* room = pages.Allocate(512 * kMiB);
  ASSERT_NE(room, nullptr);
  std::memset(room, 'x', 16 * kMiB);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::size_t mapped = RssShmemBytes() - before;
  EXPECT_GE(mapped, 16 * kMiB);
  EXPECT_LE(mapped, (16 + 32 + 4 * 2) * kMiB);
  pages.Shrink(16 * kMiB);
  EXPECT_EQ(pages.Text().size(), 16 * kMiB);
}

TEST(ListPagesTest, OnlyASealedMemfdIsMapped) {
  const int unsealed = memfd_create("unsealed", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  ASSERT_GE(unsealed, 0);
  FileDescriptor owner(unsealed);
  ASSERT_EQ(write(unsealed, "abc", 3), 3);
  EXPECT_FALSE(SealedList::Map(unsealed).has_value());
  EXPECT_FALSE(SealedList::Map(-1).has_value());

  ListPages empty(Backing::kMemfd, 0);
  ASSERT_NE(empty.Allocate(0), nullptr);
  FileDescriptor fd = empty.Seal();
  std::optional<SealedList> sealed = SealedList::Map(fd.get());
  ASSERT_TRUE(sealed.has_value());
  EXPECT_EQ(sealed->Text(), "");
}

}  // namespace
}  // namespace tamberlo::os
