#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/text.h"

namespace tamberlo {

// Writes at the end of a string that the caller has reserved. The string is
// grown a block at a time just ahead of the writes, so the zero fill that
// resize does lands in cache lines about to be overwritten; a block never
// runs past the reserved capacity, which would copy the whole string.
// Finish() cuts the string back to what was written.
class BlockWriter {
 public:
  explicit BlockWriter(ListText& out) : out_(&out), used_(out.size()) {}
  // Writes from `used` on, over what the string holds there.
  BlockWriter(ListText& out, std::size_t used) : out_(&out), used_(used) {}

  // Room for `bytes` more; valid until the next call.
  char* Room(std::size_t bytes) {
    if (out_->size() - used_ < bytes) Grow(bytes);
    return out_->data() + used_;
  }
  void Commit(std::size_t bytes) { used_ += bytes; }
  std::size_t used() const { return used_; }
  // What the reserve still holds.
  std::size_t spare() const { return out_->capacity() - used_; }
  const char* data() const { return out_->data(); }
  void Finish() { out_->resize(used_); }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

  // Once a block: kept out of Room, which the typo passes call for every
  // variant, so that Room stays small enough to be inlined there.
  [[gnu::noinline]] void Grow(std::size_t bytes) {
    const std::size_t block = std::min(kBlockBytes, out_->capacity() - used_);
    out_->resize(used_ + std::max(bytes, block));
  }
  ListText* out_;
  std::size_t used_;
};

}  // namespace tamberlo
