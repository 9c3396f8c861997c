#pragma once

// Pages for one finished list, mapped by us rather than taken from the heap:
// the room is asked for once, when the list's size is known, and shrunk once
// to what was written. The memory budget is checked here and nowhere else. A
// list on a memfd can be sealed and handed to another process, which then
// serves it without a copy.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "os/file_descriptor.h"

namespace tamberlo::os {

class ListPages {
 public:
  enum class Backing {
    kAnonymous,  // private pages of this process (tamberlo-cli)
    kMemfd,      // a memfd that can be sealed and handed over (the dialog)
  };

  // `budget` is the most the list may take, 0 for no limit.
  //   ListPages pages(ListPages::Backing::kMemfd, budget);
  //   char* room = pages.Allocate(bound);   // nullptr: over the budget
  //   ... write n bytes ...; pages.Shrink(n); FileDescriptor fd = pages.Seal();
  ListPages(Backing backing, std::size_t budget);
  ~ListPages();
  ListPages(const ListPages&) = delete;
  ListPages& operator=(const ListPages&) = delete;

  // Maps room for `bytes`, asking for transparent huge pages where the system
  // allows them and the first few come in fast; once per list. nullptr when
  // `bytes` is over the budget or the system refuses the memory. Where the
  // room gets only 4 KiB pages, a few threads fault them in just ahead of
  // the writes until Shrink (never more than 32 MiB ahead, so a loose bound
  // costs no more memory).
  char* Allocate(std::size_t bytes);

  // Keeps the first `bytes` (at most what was allocated) and gives the rest
  // back to the system.
  void Shrink(std::size_t bytes);

  // What the list holds now.
  std::string_view Text() const;

  // Whether the system gives transparent huge pages to private memory that
  // asks for them (transparent_hugepage/enabled is "always" or "madvise").
  static bool HugePagesAdvised();

  // kMemfd only: seals the memfd against writes and size changes and gives
  // up this process's writable mapping (on a thread of its own, joined by
  // the destructor), so that whoever maps it sees the whole list and nothing
  // can change it any more. Returns the descriptor
  // (invalid after an error; the list is then gone).
  FileDescriptor Seal();

 private:
  class PagesAhead;
  void Unmap();
  bool LargePagesOnAdvice() const;
  void UnmapBehind();

  Backing backing_;
  std::size_t budget_;
  FileDescriptor memfd_;
  char* base_ = nullptr;
  std::size_t mapped_ = 0;
  std::size_t size_ = 0;
  std::unique_ptr<PagesAhead> ahead_;
  std::thread unmapping_;
};

// A sealed list mapped read-only, as the process it was handed to sees it.
class SealedList {
 public:
  // Maps the list behind `fd` when it is a memfd sealed against writes and
  // size changes; nullopt otherwise (an unsealed list may still be written).
  static std::optional<SealedList> Map(int fd);
  ~SealedList();
  SealedList(SealedList&& other) noexcept;
  SealedList& operator=(SealedList&&) = delete;
  SealedList(const SealedList&) = delete;
  SealedList& operator=(const SealedList&) = delete;

  std::string_view Text() const { return {base_, size_}; }

 private:
  SealedList(const char* base, std::size_t size) : base_(base), size_(size) {}
  const char* base_;
  std::size_t size_;
};

}  // namespace tamberlo::os
