#pragma once

// Where BuildList writes the finished list when the host gives it storage of
// its own: pages it maps itself, say, or a memfd it hands to another process.

#include <cstddef>
#include <string>

namespace tamberlo {

// BuildList asks once for room, when it knows the list's size or an upper
// bound of it, and says once at the end how much of the room the list took;
// the rest may go back. The storage's refusal is the memory budget: the build
// then stops with the out-of-memory message, as if memory had run out.
//   char* room = storage.Allocate(bound);  // nullptr: it does not fit
//   ... the list is written at room ...
//   storage.Shrink(written);
class ListStorage {
 public:
  virtual ~ListStorage() = default;
  // Room for `bytes`, or nullptr when they do not fit.
  virtual char* Allocate(std::size_t bytes) = 0;
  // The list took the first `bytes` of the room.
  virtual void Shrink(std::size_t bytes) = 0;
};

// Storage on the heap, in a std::string: what BuildList uses when the host
// gives none, and what tests look into.
//   StringListStorage storage(0);  // no budget
//   request.storage = &storage;  BuildList(request, sink);  // storage.text holds the list
// Storage over any object with Allocate and Shrink of the same meaning
// (os::ListPages, say), so that a host need not wrap one by hand.
//   os::ListPages pages(...);  ListStorageOf storage(pages);  request.storage = &storage;
template <typename Pages>
class ListStorageOf final : public ListStorage {
 public:
  explicit ListStorageOf(Pages& pages) : pages_(pages) {}
  char* Allocate(std::size_t bytes) override { return pages_.Allocate(bytes); }
  void Shrink(std::size_t bytes) override { pages_.Shrink(bytes); }

 private:
  Pages& pages_;
};

class StringListStorage final : public ListStorage {
 public:
  // `budget`: the most bytes the room may take, 0 for no limit.
  explicit StringListStorage(std::size_t budget) : budget_(budget) {}
  char* Allocate(std::size_t bytes) override;
  void Shrink(std::size_t bytes) override;

  std::string text;

 private:
  std::size_t budget_;
};

}  // namespace tamberlo
