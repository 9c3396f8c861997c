#include "engine/typo_generator.h"

#include <algorithm>
#include <cstring>

#include "engine/input_parsing.h"
#include "engine/text.h"
#include "engine/utf8.h"

namespace tamberlo {

namespace {

// Past this, a store that one huge line has grown gives its memory back at
// the end of the pass instead of holding it for the rest of the run.
constexpr std::size_t kRetainedBufferBytes = std::size_t{1} << 20;

// Constructed at program start, like the application object.
TypoList theTypoList;

template <typename String>
void ReleaseIfLarge(String& buffer) {
  if (buffer.capacity() > kRetainedBufferBytes) String().swap(buffer);
}

// Upper bounds on a line's variants and the bytes they take, CR LF included,
// so the result is reserved once. Capitals count with their small forms'
// neighbours, as the base is lower-cased. Each variant is at most as long as
// the line, except a doubled one, which adds one character; those additions
// together are at most the line's length.
TypoTextBound LineTyposBound(std::string_view line) {
  std::size_t candidates = 0;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = CharLength(line.substr(at));
    auto byte = static_cast<unsigned char>(line[at]);
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte + ('a' - 'A'));
    if (length == 1 && byte < kNeighbourKeys.size()) candidates += kNeighbourKeys[byte].size();
    candidates += 3;  // dropped, swapped, doubled
    at += length;
  }
  const std::size_t variants = std::min(candidates, TypoList::kCapacity);
  return {variants * (line.size() + kLineEnd.size()) + line.size(), variants};
}

std::size_t TypoBytesBound(std::string_view line) { return LineTyposBound(line).bytes; }

std::uint64_t LoadWord(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

std::uint32_t LoadHalfWord(const char* at) {
  std::uint32_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Millions of short variants are hashed, so this one reads eight bytes a
// step, covers the tail with one overlapping read instead of a byte loop, and
// mixes once at the end (MurmurHash3's finaliser). The length goes in first,
// so overlapping reads cannot make two lengths agree.
std::uint64_t HashBytes(std::string_view text) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  const char* at = text.data();
  const std::size_t size = text.size();
  std::uint64_t hash = size * kMultiplier;
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 < size; i += 8) {
      hash = (hash ^ LoadWord(at + i)) * kMultiplier;
      hash ^= hash >> 29;
    }
    hash = (hash ^ LoadWord(at + size - 8)) * kMultiplier;
  } else if (size >= 4) {
    const std::uint64_t word =
        (std::uint64_t{LoadHalfWord(at)} << 32) | LoadHalfWord(at + size - 4);
    hash = (hash ^ word) * kMultiplier;
  } else if (size > 0) {
    const auto byte = [&](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(at[i])};
    };
    hash = (hash ^ ((byte(0) << 16) | (byte(size / 2) << 8) | byte(size - 1))) * kMultiplier;
  }
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 33;
  return hash;
}

}  // namespace

TypoList::TypoList() : entryStarts_{0}, slots_(kSlotCount), generation_(1), charBounds_{0} {}

std::string_view TypoList::operator[](std::size_t i) const {
  const std::size_t start = entryStarts_[i];
  const std::size_t end = entryStarts_[i + 1] - kLineEnd.size();
  return std::string_view(arena_).substr(start, end - start);
}

std::string_view TypoList::CharAt(std::size_t j) const {
  return std::string_view(base_).substr(charBounds_[j], charBounds_[j + 1] - charBounds_[j]);
}

void TypoList::StartLine(std::string_view line) {
  arena_.clear();
  arena_.reserve(TypoBytesBound(line));  // one huge line is not copied while it grows
  entryStarts_.resize(1);
  NewGeneration();
  LowerCaseForTypos(line, base_);
  SplitChars(base_, charBounds_);
}

void TypoList::ReleaseLargeBuffers() {
  StartLine({});
  ReleaseIfLarge(arena_);
  ReleaseIfLarge(base_);
  ReleaseIfLarge(scratch_);
}

// A slot belongs to the current line only when it carries the current stamp,
// so a new line starts with an empty table without touching 16384 slots.
void TypoList::NewGeneration() {
  ++generation_;
  if (generation_ != 0) return;
  for (Slot& slot : slots_) slot.stamp = 0;
  generation_ = 1;
}

bool TypoList::OfferVariant(std::string_view variant) { return !full() && Insert(variant); }

bool TypoList::Insert(std::string_view candidate) {
  const std::uint64_t hash = HashBytes(candidate);
  std::size_t index = hash & (kSlotCount - 1);
  while (slots_[index].stamp == generation_) {
    const Slot& slot = slots_[index];
    if (slot.hash == hash && (*this)[slot.entry] == candidate) return false;
    index = (index + 1) & (kSlotCount - 1);
  }
  slots_[index] = Slot{generation_, static_cast<std::uint32_t>(size()), hash};
  arena_.append(candidate).append(kLineEnd);
  entryStarts_.push_back(arena_.size());
  return true;
}

TypoList& SharedTypoList() { return theTypoList; }

bool AddTypoCandidate(TypoList& list, std::string_view candidate, std::string_view base) {
  if (candidate == base || list.full()) return false;
  return list.Insert(candidate);
}

bool AddTypoCandidate(std::string_view candidate, std::string_view base) {
  return AddTypoCandidate(theTypoList, candidate, base);
}

// The steps below offer what AddTypoCandidate would keep, in the same order,
// but skip what it would certainly refuse: no table entry holds its own key,
// a dropped or doubled character changes the length, and a swap changes the
// base unless the two characters are equal; so no offer equals the base and
// the comparison with it is left out. Once the list is full every later offer
// is refused, so each step stops there: a very long line costs 5000 variants,
// not nine per character.

void AddNeighbourKeyTypos(TypoList& list) {
  std::string& candidate = list.scratch_;
  candidate.assign(list.base());
  for (std::size_t j = 0; j < list.charCount() && !list.full(); ++j) {
    const std::string_view key = list.CharAt(j);
    const auto byte = static_cast<unsigned char>(key[0]);
    if (key.size() != 1 || byte >= kNeighbourKeys.size()) continue;
    const std::size_t at = list.CharStart(j);
    for (const char neighbour : kNeighbourKeys[byte]) {
      candidate[at] = neighbour;
      list.OfferVariant(candidate);
    }
    candidate[at] = key[0];
  }
}

// In a run of equal characters, dropping or doubling any one of them gives
// the same string as doing it to the first, which was offered already; so
// only the first of a run is tried.
void AddDroppedCharTypos(TypoList& list) {
  const std::string_view base = list.base();
  std::string& candidate = list.scratch_;
  for (std::size_t j = 0; j < list.charCount() && !list.full(); ++j) {
    if (j > 0 && list.CharAt(j) == list.CharAt(j - 1)) continue;
    candidate.assign(base.substr(0, list.CharStart(j)));
    candidate.append(base.substr(list.CharStart(j + 1)));
    list.OfferVariant(candidate);
  }
}

// Exchanging two equal characters gives the base back, which is never kept.
void AddSwappedCharTypos(TypoList& list) {
  const std::string_view base = list.base();
  std::string& candidate = list.scratch_;
  for (std::size_t j = 0; j + 1 < list.charCount() && !list.full(); ++j) {
    const std::string_view first = list.CharAt(j);
    const std::string_view second = list.CharAt(j + 1);
    if (first == second) continue;
    candidate.assign(base.substr(0, list.CharStart(j)));
    candidate.append(second).append(first);
    candidate.append(base.substr(list.CharStart(j + 2)));
    list.OfferVariant(candidate);
  }
}

void AddDoubledCharTypos(TypoList& list) {
  const std::string_view base = list.base();
  std::string& candidate = list.scratch_;
  for (std::size_t j = 0; j < list.charCount() && !list.full(); ++j) {
    const std::string_view character = list.CharAt(j);
    if (j > 0 && character == list.CharAt(j - 1)) continue;
    candidate.assign(base.substr(0, list.CharStart(j + 1)));
    candidate.append(character);
    candidate.append(base.substr(list.CharStart(j + 1)));
    list.OfferVariant(candidate);
  }
}

void GenerateTypos(std::string_view line, TypoList& list) {
  list.StartLine(line);
  AddNeighbourKeyTypos(list);
  AddDroppedCharTypos(list);
  AddSwappedCharTypos(list);
  AddDoubledCharTypos(list);
}

void GenerateTypos(std::string_view line) { GenerateTypos(line, theTypoList); }

TypoTextBound AllTyposBound(std::string_view listText) {
  TypoTextBound bound;
  for (const std::string_view line : SplitLineViews(listText)) {
    const TypoTextBound lineBound = LineTyposBound(line);
    bound.bytes += lineBound.bytes;
    bound.lines += lineBound.lines;
  }
  return bound;
}

namespace {

// Writes the pass's text straight into the result. The string is grown a
// block at a time just ahead of the writes, so the zero fill that resize
// does lands in cache lines about to be overwritten, and cut back at the end.
class OutputWriter {
 public:
  explicit OutputWriter(std::string& out) : out_(out), used_(out.size()) {}
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;
  ~OutputWriter() { out_.resize(used_); }

  // Room for `bytes` more; valid until the next call. A block never runs past
  // the reserved capacity, which would copy the whole result.
  char* Room(std::size_t bytes) {
    if (out_.size() - used_ < bytes) {
      const std::size_t block = std::min(kBlockBytes, out_.capacity() - used_);
      out_.resize(used_ + std::max(bytes, block));
    }
    return out_.data() + used_;
  }
  void Commit(std::size_t bytes) { used_ += bytes; }
  void Append(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    Commit(text.size());
  }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  std::string& out_;
  std::size_t used_;
};

// Lower-cases an ASCII line into `row` and puts CR LF after it; false, with
// `row` unspecified, when the line holds a byte of 128 or more.
bool AsciiRow(std::string_view line, std::string& row) {
  row.resize(line.size() + kLineEnd.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    auto byte = static_cast<unsigned char>(line[i]);
    if (byte >= 0x80) return false;
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte + ('a' - 'A'));
    row[i] = static_cast<char>(byte);
  }
  row[line.size()] = '\r';
  row[line.size() + 1] = '\n';
  return true;
}

// The variants of an ASCII line, written in GenerateTypos' order without a
// duplicate check, because on one-byte characters none can repeat or equal
// the base. A neighbour or a swap differs from the base at exactly one
// position, or two adjacent ones, and the set of positions names the variant;
// a drop shortens and a double lengthens the line, and two of them, at the
// first characters of different runs, differ where the earlier one was made.
// `row` is the base followed by CR LF; returns the number of variants.
std::size_t AppendAsciiTypos(std::string_view row, OutputWriter& writer) {
  const std::size_t n = row.size() - kLineEnd.size();
  const char* base = row.data();
  std::size_t left = TypoList::kCapacity;
  for (std::size_t j = 0; j < n && left > 0; ++j) {
    const auto byte = static_cast<unsigned char>(base[j]);
    for (const char neighbour : kNeighbourKeys[byte]) {
      char* at = writer.Room(row.size());
      std::memcpy(at, base, row.size());
      at[j] = neighbour;
      writer.Commit(row.size());
      if (--left == 0) break;
    }
  }
  for (std::size_t j = 0; j < n && left > 0; ++j) {
    if (j > 0 && base[j] == base[j - 1]) continue;
    char* at = writer.Room(row.size() - 1);
    std::memcpy(at, base, j);
    std::memcpy(at + j, base + j + 1, row.size() - j - 1);
    writer.Commit(row.size() - 1);
    --left;
  }
  for (std::size_t j = 0; j + 1 < n && left > 0; ++j) {
    if (base[j] == base[j + 1]) continue;
    char* at = writer.Room(row.size());
    std::memcpy(at, base, row.size());
    std::swap(at[j], at[j + 1]);
    writer.Commit(row.size());
    --left;
  }
  for (std::size_t j = 0; j < n && left > 0; ++j) {
    if (j > 0 && base[j] == base[j - 1]) continue;
    char* at = writer.Room(row.size() + 1);
    std::memcpy(at, base, j + 1);
    std::memcpy(at + j + 1, base + j, row.size() - j);
    writer.Commit(row.size() + 1);
    --left;
  }
  return TypoList::kCapacity - left;
}

}  // namespace

std::size_t AppendAllTypos(std::string_view listText, std::string& out) {
  const std::vector<std::string_view> lines = SplitLineViews(listText);
  std::size_t bound = 0;
  for (const std::string_view line : lines) bound += TypoBytesBound(line);
  if (out.capacity() - out.size() < bound) out.reserve(out.size() + bound);
  std::size_t appended = 0;
  {
    OutputWriter writer(out);
    std::string row;
    for (const std::string_view line : lines) {
      if (AsciiRow(line, row)) {
        appended += AppendAsciiTypos(row, writer);
      } else {
        GenerateTypos(line, theTypoList);
        writer.Append(theTypoList.Text());
        appended += theTypoList.size();
      }
    }
  }
  theTypoList.ReleaseLargeBuffers();
  return appended;
}

std::string MakeAllTypos(std::string_view listText) {
  std::string result;
  AppendAllTypos(listText, result);
  return result;
}

}  // namespace tamberlo
