#include "platforms/duplicate_filter.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>

#include "platforms/duplicate_key.h"

namespace tamberlo::platforms {
namespace {

// The low 16 bits of a slot hold the top 16 bits of the hash, so most
// probes that meet another keyword are settled without reading the list.
constexpr int kTagBits = 16;
constexpr std::uint64_t kTagMask = (std::uint64_t{1} << kTagBits) - 1;

std::uint64_t TagOf(std::size_t hash) {
  return static_cast<std::uint64_t>(hash >> (sizeof(std::size_t) * 8 - kTagBits)) & kTagMask;
}

// At most two thirds full: probe runs stay short, and a run's neighbours
// mostly share its cache line.
bool TooFull(std::size_t used, std::size_t slots) { return used * 3 > slots * 2; }

std::size_t TableSizeFor(std::size_t lines) {
  return std::bit_ceil(std::max<std::size_t>(16, lines + lines / 2 + 1));
}

// Transparent huge pages come in 2 MB, aligned; a table that size or larger
// is mapped on that boundary so that all of it can have them.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

// Fresh anonymous pages are zero and are only backed once touched, so a
// table that is never filled costs little.
DuplicateFilter::Slots::Slots(std::size_t count) : count_(count) {
  const std::size_t bytes = count * sizeof(std::uint64_t);
  const bool huge = bytes >= kHugePage;
  mappedBytes_ = huge ? bytes + kHugePage : bytes;
  void* mapped =
      mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* start = static_cast<char*>(mapped);
  if (huge) {
    // Give back the unaligned head and the tail beyond the table.
    const std::size_t head =
        (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
    if (head != 0) munmap(start, head);
    const std::size_t tail = mappedBytes_ - head - bytes;
    if (tail != 0) munmap(start + head + bytes, tail);
    start += head;
    mappedBytes_ = bytes;
    madvise(start, bytes, MADV_HUGEPAGE);  // a hint: without it, 4 KB pages
  }
  data_ = reinterpret_cast<std::uint64_t*>(start);
}

DuplicateFilter::Slots::~Slots() {
  if (data_ != nullptr) munmap(data_, mappedBytes_);
}

DuplicateFilter::Slots::Slots(Slots&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      mappedBytes_(std::exchange(other.mappedBytes_, 0)) {}

DuplicateFilter::Slots& DuplicateFilter::Slots::operator=(Slots&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) munmap(data_, mappedBytes_);
    data_ = std::exchange(other.data_, nullptr);
    count_ = std::exchange(other.count_, 0);
    mappedBytes_ = std::exchange(other.mappedBytes_, 0);
  }
  return *this;
}

DuplicateFilter::DuplicateFilter(std::string_view list, std::size_t expectedLines,
                                 std::optional<Platform> platform, bool allNegative)
    : list_(list),
      platform_(platform),
      allNegative_(allNegative),
      slots_(TableSizeFor(expectedLines)) {}

// The keyword as the export writes it: Microsoft Advertising's broad
// negatives go out as phrase, so they are repeats of phrase negatives there.
ListLine DuplicateFilter::Parsed(std::string_view line) const {
  ListLine parsed = ParseListLine(line);
  parsed.negative = parsed.negative || allNegative_;
  if (parsed.negative && parsed.keyword.matchType == MatchType::Broad &&
      platform_ == Platform::MicrosoftAdvertising) {
    parsed.keyword.matchType = MatchType::Phrase;
  }
  return parsed;
}

std::size_t DuplicateFilter::HashOfKeyword(const ListLine& line) {
  DuplicateKey(line.keyword.text, platform_, key_);
  const std::size_t kind =
      static_cast<std::size_t>(line.keyword.matchType) * 2 + (line.negative ? 1 : 0);
  return std::hash<std::string_view>{}(key_) ^ ((kind + 1) * 0x9E3779B97F4A7C15u);
}

std::size_t DuplicateFilter::HashOf(std::string_view line) { return HashOfKeyword(Parsed(line)); }

void DuplicateFilter::Prefetch(std::size_t hash) const {
#if defined(__GNUC__)
  __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
#else
  static_cast<void>(hash);
#endif
}

ListLine DuplicateFilter::LineAt(std::uint64_t slot) const {
  const std::size_t start = static_cast<std::size_t>((slot >> kTagBits) - 1);
  std::string_view rest = list_.substr(start);
  rest = rest.substr(0, rest.find('\n'));
  return Parsed(rest);
}

// Reached only when the tags agree, so mostly for true repeats. A negative is
// never the same as a keyword it excludes.
bool DuplicateFilter::Same(const ListLine& stored, const ListLine& line) {
  if (stored.negative != line.negative) return false;
  if (stored.keyword.matchType != line.keyword.matchType) return false;
  if (stored.keyword.text == line.keyword.text) return true;
  DuplicateKey(stored.keyword.text, platform_, storedKey_);
  DuplicateKey(line.keyword.text, platform_, key_);
  return storedKey_ == key_;
}

bool DuplicateFilter::IsFirst(std::string_view line, std::size_t hash) {
  if (TooFull(used_ + 1, slots_.size())) Grow();
  const ListLine parsed = Parsed(line);
  const std::uint64_t tag = TagOf(hash);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = slots_[at];
    if (slot == 0) {
      const auto offset = static_cast<std::uint64_t>(line.data() - list_.data());
      slots_[at] = ((offset + 1) << kTagBits) | tag;
      ++used_;
      return true;
    }
    if ((slot & kTagMask) == tag && Same(LineAt(slot), parsed)) return false;
  }
}

void DuplicateFilter::Grow() {
  Slots old(slots_.size() * 2);
  std::swap(old, slots_);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t from = 0; from < old.size(); ++from) {
    const std::uint64_t slot = old[from];
    if (slot == 0) continue;
    std::size_t at = HashOfKeyword(LineAt(slot)) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace tamberlo::platforms
