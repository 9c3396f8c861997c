#include "os/list_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace tamberlo::os {

namespace {

constexpr std::size_t kPage = 4096;
// A transparent huge page on x86-64: one fault instead of 512.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr unsigned kListSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

// `length` bytes of address space starting on a huge-page boundary, so that
// the kernel can back it with huge pages from the first byte; the slack
// around it goes back at once.
char* ReserveAligned(std::size_t length) {
  const std::size_t slack = length >= kHugePage ? kHugePage : 0;
  void* raw = mmap(nullptr, length + slack, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* start = static_cast<char*>(raw);
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  char* aligned = slack == 0 ? start : start + (RoundUp(address, kHugePage) - address);
  if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
  const std::size_t after = static_cast<std::size_t>(start + length + slack - (aligned + length));
  if (after > 0) munmap(aligned + length, after);
  return aligned;
}

// Huge pages where the system allows them for this kind of memory
// (transparent_hugepage/enabled for private pages, shmem_enabled for a
// memfd); elsewhere the advice is refused and 4 KiB pages serve.
void AdviseHugePages(char* base, std::size_t length) {
  if (length >= kHugePage) madvise(base, length, MADV_HUGEPAGE);
}

}  // namespace

bool ListPages::HugePagesAdvised() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(in, modes);
  return modes.find("[always]") != std::string::npos ||
         modes.find("[madvise]") != std::string::npos;
}

ListPages::ListPages(Backing backing, std::size_t budget) : backing_(backing), budget_(budget) {}

ListPages::~ListPages() { Unmap(); }

void ListPages::Unmap() {
  if (base_ != nullptr) munmap(base_, mapped_);
  base_ = nullptr;
  mapped_ = 0;
}

char* ListPages::Allocate(std::size_t bytes) {
  if (base_ != nullptr || (budget_ != 0 && bytes > budget_)) return nullptr;
  const std::size_t length = RoundUp(std::max<std::size_t>(bytes, 1), kPage);
  char* base = ReserveAligned(length);
  if (base == nullptr) return nullptr;
  void* mapped = MAP_FAILED;
  if (backing_ == Backing::kMemfd) {
    memfd_.Reset(memfd_create("tamberlo-list", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (memfd_.get() >= 0 && ftruncate(memfd_.get(), static_cast<off_t>(bytes)) == 0) {
      mapped = mmap(base, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, memfd_.get(), 0);
    }
  } else {
    mapped =
        mmap(base, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  }
  if (mapped == MAP_FAILED) {
    munmap(base, length);
    memfd_.Reset();
    return nullptr;
  }
  AdviseHugePages(base, length);
  base_ = base;
  mapped_ = length;
  size_ = bytes;
  return base_;
}

void ListPages::Shrink(std::size_t bytes) {
  if (base_ == nullptr || bytes >= size_) return;
  size_ = bytes;
  // The pages past the list go back now: the rest of the bound of an
  // all-typos list can be most of what was mapped.
  const std::size_t keep = RoundUp(std::max<std::size_t>(bytes, 1), kPage);
  if (backing_ == Backing::kMemfd) ftruncate(memfd_.get(), static_cast<off_t>(bytes));
  if (keep < mapped_) {
    munmap(base_ + keep, mapped_ - keep);
    mapped_ = keep;
  }
}

std::string_view ListPages::Text() const {
  return base_ == nullptr ? std::string_view() : std::string_view(base_, size_);
}

FileDescriptor ListPages::Seal() {
  if (backing_ != Backing::kMemfd || base_ == nullptr) return FileDescriptor();
  // A writable shared mapping would make F_SEAL_WRITE fail.
  Unmap();
  size_ = 0;
  if (fcntl(memfd_.get(), F_ADD_SEALS, kListSeals | F_SEAL_SEAL) != 0) {
    memfd_.Reset();
    return FileDescriptor();
  }
  return FileDescriptor(memfd_.Release());
}

std::optional<SealedList> SealedList::Map(int fd) {
  const int seals = fcntl(fd, F_GET_SEALS);
  struct stat status {};
  if (seals < 0 || (static_cast<unsigned>(seals) & kListSeals) != kListSeals ||
      fstat(fd, &status) != 0 || status.st_size < 0) {
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  if (size == 0) return SealedList(nullptr, 0);
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) return std::nullopt;
  return SealedList(static_cast<const char*>(mapped), size);
}

SealedList::SealedList(SealedList&& other) noexcept : base_(other.base_), size_(other.size_) {
  other.base_ = nullptr;
  other.size_ = 0;
}

SealedList::~SealedList() {
  if (base_ != nullptr) munmap(const_cast<char*>(base_), size_);
}

}  // namespace tamberlo::os
