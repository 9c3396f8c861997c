#include "os/list_pages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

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
