#include "engine/typo_generator.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/input_parsing.h"
#include "engine/text.h"
#include "engine/utf8.h"
#include "engine/word_copy.h"

namespace tamberlo {

namespace {

// Upper bounds on a line's variants and the bytes they take, line ends of
// `lineEnd` bytes included, so the result is reserved once. Capitals count with their small forms'
// neighbours, as the base is lower-cased. Each variant is at most as long as
// the line, except a doubled one, which adds one character; those additions
// together are at most the line's length.
TextSize LineTyposBound(std::string_view line, std::size_t lineEnd) {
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
  return {variants * (line.size() + lineEnd) + line.size(), variants};
}

// The same for any options: a replacement or an insertion adds at most a
// two-byte key, a doubled character at most four bytes.
TextSize LineTyposBound(std::string_view line, std::size_t lineEnd, const TypoOptions& options) {
  const NeighbourTable& table = NeighbourTableOf(options.keyboard);
  const TypoKinds& kinds = options.kinds;
  std::string lower;
  LowerCaseCp1252Letters(line, lower);
  std::size_t candidates = 0;
  for (std::size_t at = 0; at < lower.size();) {
    const std::size_t length = CharLength(std::string_view(lower).substr(at));
    const std::string_view character = std::string_view(lower).substr(at, length);
    const std::size_t neighbours = table.Of(character).size();
    candidates += (kinds.replacedKey ? neighbours : 0) + (kinds.insertedKey ? 2 * neighbours : 0);
    candidates +=
        std::size_t{kinds.dropped} + std::size_t{kinds.swapped} + std::size_t{kinds.doubled};
    if (kinds.missingSpace && character == " ") ++candidates;
    if (kinds.wrongVowel && character.size() == 1 &&
        std::string_view("aeiou").find(character) != std::string_view::npos) {
      candidates += 4;
    }
    at += length;
  }
  const std::size_t variants = std::min(candidates, TypoList::kCapacity);
  return {variants * (line.size() + lineEnd + 4), variants};
}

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

// Lower-cases an ASCII line into `row` and puts `lineEnd` after it, followed
// by kWordCopySlack bytes that belong to no row; false, with `row`
// unspecified, when the line holds a byte of 128 or more.
bool AsciiRow(std::string_view line, std::string_view lineEnd, std::string& row) {
  row.resize(line.size() + lineEnd.size() + kWordCopySlack);
  for (std::size_t i = 0; i < line.size(); ++i) {
    auto byte = static_cast<unsigned char>(line[i]);
    if (byte >= 0x80) return false;
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte + ('a' - 'A'));
    row[i] = static_cast<char>(byte);
  }
  std::memcpy(row.data() + line.size(), lineEnd.data(), lineEnd.size());
  return true;
}

// A base followed by its line end, seen as characters. On an ASCII row every
// byte is a character.
class AsciiChars {
 public:
  // `row` as AsciiRow made it with a line end of `lineEnd` bytes, slack included.
  AsciiChars(const std::string& row, std::size_t lineEnd)
      : row_(std::string_view(row).substr(0, row.size() - kWordCopySlack)),
        count_(row_.size() - lineEnd) {}
  std::string_view row() const { return row_; }
  std::size_t count() const { return count_; }
  std::size_t Start(std::size_t j) const { return j; }
  std::string_view At(std::size_t j) const { return row_.substr(j, 1); }

 private:
  std::string_view row_;
  std::size_t count_;
};

class Utf8Chars {
 public:
  Utf8Chars(std::string_view row, const std::vector<std::size_t>& bounds)
      : row_(row), bounds_(bounds) {}
  std::string_view row() const { return row_; }
  std::size_t count() const { return bounds_.size() - 1; }
  std::size_t Start(std::size_t j) const { return bounds_[j]; }
  std::string_view At(std::size_t j) const {
    return row_.substr(bounds_[j], bounds_[j + 1] - bounds_[j]);
  }

 private:
  std::string_view row_;
  const std::vector<std::size_t>& bounds_;
};

// Writes the pieces one after another at `to`.
template <typename... Pieces>
char* Concatenate(char* to, Pieces... pieces) {
  ((std::memcpy(to, pieces.data(), pieces.size()), to += pieces.size()), ...);
  return to;
}

// The output policy for an ASCII line: every offer is written straight into
// the result, without a duplicate check, because on one-byte characters none
// can repeat or equal the base. A neighbour or a swap differs from the base
// at exactly one position, or two adjacent ones, and the set of positions
// names the variant; a drop shortens and a double lengthens the line, and two
// of them, at the first characters of different runs, differ where the
// earlier one was made. Only the cap is kept. Pieces are copied a word at a
// time: they are views into a row, which has the slack after it, and what is
// written past a piece's end is overwritten by the next piece. Every row ends
// with the line end of `kBreak`, fixed when compiled, as this is the inner
// loop of the largest lists.
template <LineBreak kBreak>
class DirectOutput {
 public:
  explicit DirectOutput(BlockWriter& writer, MatchTypeStreams* streams = nullptr)
      : writer_(writer), streams_(streams) {}

  bool full() const { return count_ == TypoList::kCapacity; }
  std::size_t count() const { return count_; }

  template <typename... Pieces>
  void Offer(Pieces... pieces) {
    const std::size_t size = (pieces.size() + ...);
    if (!Fits(size)) return;
    char* variant = nullptr;
    if (writer_.spare() >= size + kWordCopySlack) {
      variant = writer_.Room(size + kWordCopySlack);
      char* to = variant;
      ((to = CopyWords(to, pieces)), ...);
    } else {
      variant = writer_.Room(size);
      Concatenate(variant, pieces...);
    }
    Decorate(variant, size);
    writer_.Commit(size);
    ++count_;
  }
  // For pieces that are no views into a row, so have no slack after them.
  template <typename... Pieces>
  void OfferExact(Pieces... pieces) {
    const std::size_t size = (pieces.size() + ...);
    if (!Fits(size)) return;
    char* variant = writer_.Room(size);
    Concatenate(variant, pieces...);
    Decorate(variant, size);
    writer_.Commit(size);
    ++count_;
  }
  void OfferReplacedByte(std::string_view row, std::size_t at, char byte) {
    if (!Fits(row.size())) return;
    char* to = nullptr;
    if (writer_.spare() >= row.size() + kWordCopySlack) {
      to = writer_.Room(row.size() + kWordCopySlack);
      CopyWords(to, row);
    } else {
      to = writer_.Room(row.size());
      std::memcpy(to, row.data(), row.size());
    }
    to[at] = byte;
    Decorate(to, row.size());
    writer_.Commit(row.size());
    ++count_;
  }

 private:
  // With streams the string is sized already and must not grow, as the
  // streams point into it.
  bool Fits(std::size_t size) {
    if (streams_ == nullptr || writer_.used() + size <= streams_->plainLimit) return true;
    streams_->overran = true;
    return false;
  }
  // The variant, line end included, again in each block that is on. The
  // variant has the slack after it in the result, and so has each block:
  // what runs past one is written again later.
  void Decorate(const char* variant, std::size_t size) {
    if (streams_ == nullptr) return;
    const std::string_view line(variant, size - LineEndOf(kBreak).size());
    WriteDecorated(streams_->blocks.quotes, line);
    WriteDecorated(streams_->blocks.brackets, line);
  }
  void WriteDecorated(MatchTypeBlock& block, std::string_view line) {
    if (block.at == nullptr || WriteDecoratedLineEndedBy<kBreak>(block, line, true)) return;
    streams_->overran = true;
    block.at = nullptr;
  }

  BlockWriter& writer_;
  MatchTypeStreams* streams_;
  std::size_t count_ = 0;
};

// What DirectOutput would write for one line, counted without writing it.
class CountingOutput {
 public:
  bool full() const { return size_.lines == TypoList::kCapacity; }
  TextSize size() const { return size_; }

  template <typename... Pieces>
  void Offer(Pieces... pieces) {
    size_.bytes += (pieces.size() + ...);
    ++size_.lines;
  }
  template <typename... Pieces>
  void OfferExact(Pieces... pieces) {
    Offer(pieces...);
  }
  void OfferReplacedByte(std::string_view row, std::size_t, char) {
    size_.bytes += row.size();
    ++size_.lines;
  }

 private:
  TextSize size_;
};

// The output policy for every other line: each offer is written where the
// line's entries go and kept through AddTypoCandidate, which checks the base,
// the cap and the duplicate table.
class TableOutput {
 public:
  TableOutput(TypoList& list, BlockWriter& writer, Utf8Chars chars)
      : list_(list), writer_(writer), chars_(chars) {}

  bool full() const { return list_.full(); }
  const Utf8Chars& chars() const { return chars_; }

  template <typename... Pieces>
  void Offer(Pieces... pieces) {
    const std::size_t size = (pieces.size() + ...);
    char* to = writer_.Room(size);
    Concatenate(to, pieces...);
    AddTypoCandidate(list_, std::string_view(to, size - list_.lineEnd().size()), list_.base());
  }
  template <typename... Pieces>
  void OfferExact(Pieces... pieces) {
    Offer(pieces...);
  }
  void OfferReplacedByte(std::string_view row, std::size_t at, char byte) {
    char* to = writer_.Room(row.size());
    std::memcpy(to, row.data(), row.size());
    to[at] = byte;
    AddTypoCandidate(list_, std::string_view(to, row.size() - list_.lineEnd().size()),
                     list_.base());
  }

 private:
  TypoList& list_;
  BlockWriter& writer_;
  Utf8Chars chars_;
};

// The four steps, written once for both output policies. No offer is made
// that the list would certainly refuse: in a run of equal characters,
// dropping or doubling any one of them gives the same string as doing it to
// the first, which was offered already, and exchanging two equal characters
// gives the base back. Once the output is full every later offer would be
// refused, so each step stops there: a very long line costs 5000 variants,
// not nine per character.

// `table` null is US QWERTY, read straight from kNeighbourKeys. On another
// layout's table an ASCII line's variants stay distinct, so the direct
// output still holds: a key of two bytes makes a variant one byte longer
// than any other neighbour variant, and it differs from any other variant of
// that length, which is ASCII, at its first byte.
template <typename Chars, typename Output>
void AddNeighbourKeyTypos(const Chars& chars, Output& output,
                          const NeighbourTable* table = nullptr) {
  const std::string_view row = chars.row();
  for (std::size_t j = 0; j < chars.count(); ++j) {
    const std::string_view key = chars.At(j);
    if (table != nullptr) {
      for (const std::string_view neighbour : table->Of(key)) {
        if (output.full()) return;
        if (neighbour.size() == 1) {
          output.OfferReplacedByte(row, chars.Start(j), neighbour[0]);
        } else {
          output.OfferExact(row.substr(0, chars.Start(j)), neighbour,
                            row.substr(chars.Start(j + 1)));
        }
      }
      continue;
    }
    const auto byte = static_cast<unsigned char>(key[0]);
    if (key.size() != 1 || byte >= kNeighbourKeys.size()) continue;
    for (const char neighbour : kNeighbourKeys[byte]) {
      if (output.full()) return;
      output.OfferReplacedByte(row, chars.Start(j), neighbour);
    }
  }
}

template <typename Chars, typename Output>
void AddDroppedCharTypos(const Chars& chars, Output& output) {
  const std::string_view row = chars.row();
  for (std::size_t j = 0; j < chars.count() && !output.full(); ++j) {
    if (j > 0 && chars.At(j) == chars.At(j - 1)) continue;
    output.Offer(row.substr(0, chars.Start(j)), row.substr(chars.Start(j + 1)));
  }
}

template <typename Chars, typename Output>
void AddSwappedCharTypos(const Chars& chars, Output& output) {
  const std::string_view row = chars.row();
  for (std::size_t j = 0; j + 1 < chars.count() && !output.full(); ++j) {
    const std::string_view first = chars.At(j);
    const std::string_view second = chars.At(j + 1);
    if (first == second) continue;
    output.Offer(row.substr(0, chars.Start(j)), second, first, row.substr(chars.Start(j + 2)));
  }
}

template <typename Chars, typename Output>
void AddDoubledCharTypos(const Chars& chars, Output& output) {
  const std::string_view row = chars.row();
  for (std::size_t j = 0; j < chars.count() && !output.full(); ++j) {
    const std::string_view character = chars.At(j);
    if (j > 0 && character == chars.At(j - 1)) continue;
    output.Offer(row.substr(0, chars.Start(j + 1)), character, row.substr(chars.Start(j + 1)));
  }
}

template <typename Chars, typename Output>
void AddAllTypos(const Chars& chars, Output& output, const NeighbourTable* table = nullptr) {
  AddNeighbourKeyTypos(chars, output, table);
  AddDroppedCharTypos(chars, output);
  AddSwappedCharTypos(chars, output);
  AddDoubledCharTypos(chars, output);
}

// The kinds beyond the classic four, and the neighbour step on any
// keyboard, for the table output only: its duplicate table keeps each
// variant once whatever two kinds make it.

void AddReplacedKeyTypos(const Utf8Chars& chars, TableOutput& output, const NeighbourTable& table) {
  const std::string_view row = chars.row();
  for (std::size_t j = 0; j < chars.count(); ++j) {
    for (const std::string_view neighbour : table.Of(chars.At(j))) {
      if (output.full()) return;
      output.Offer(row.substr(0, chars.Start(j)), neighbour, row.substr(chars.Start(j + 1)));
    }
  }
}

void AddMissingSpaceTypos(const Utf8Chars& chars, TableOutput& output) {
  const std::string_view row = chars.row();
  for (std::size_t j = 0; j < chars.count() && !output.full(); ++j) {
    if (chars.At(j) != " " || (j > 0 && chars.At(j - 1) == " ")) continue;
    output.Offer(row.substr(0, chars.Start(j)), row.substr(chars.Start(j + 1)));
  }
}

void AddInsertedKeyTypos(const Utf8Chars& chars, TableOutput& output, const NeighbourTable& table) {
  const std::string_view row = chars.row();
  for (std::size_t j = 0; j < chars.count(); ++j) {
    for (const std::string_view neighbour : table.Of(chars.At(j))) {
      if (output.full()) return;
      output.Offer(row.substr(0, chars.Start(j)), neighbour, row.substr(chars.Start(j)));
      if (output.full()) return;
      output.Offer(row.substr(0, chars.Start(j + 1)), neighbour, row.substr(chars.Start(j + 1)));
    }
  }
}

void AddWrongVowelTypos(const Utf8Chars& chars, TableOutput& output) {
  constexpr std::string_view kVowels = "aeiou";
  const std::string_view row = chars.row();
  for (std::size_t j = 0; j < chars.count(); ++j) {
    const std::string_view character = chars.At(j);
    if (character.size() != 1 || kVowels.find(character) == std::string_view::npos) continue;
    for (std::size_t v = 0; v < kVowels.size(); ++v) {
      if (kVowels[v] == character[0]) continue;
      if (output.full()) return;
      output.Offer(row.substr(0, chars.Start(j)), kVowels.substr(v, 1),
                   row.substr(chars.Start(j + 1)));
    }
  }
}

void AddChosenTypos(const Utf8Chars& chars, TableOutput& output, const TypoOptions& options) {
  const NeighbourTable& table = NeighbourTableOf(options.keyboard);
  const TypoKinds& kinds = options.kinds;
  if (kinds.replacedKey) AddReplacedKeyTypos(chars, output, table);
  if (kinds.dropped) AddDroppedCharTypos(chars, output);
  if (kinds.swapped) AddSwappedCharTypos(chars, output);
  if (kinds.doubled) AddDoubledCharTypos(chars, output);
  if (kinds.missingSpace) AddMissingSpaceTypos(chars, output);
  if (kinds.insertedKey) AddInsertedKeyTypos(chars, output, table);
  if (kinds.wrongVowel) AddWrongVowelTypos(chars, output);
}

// Leaving a space out is one way of dropping a character: with dropped
// characters chosen it adds nothing, and the pass may stay direct.
TypoOptions Normalized(TypoOptions options) {
  if (options.kinds.dropped) options.kinds.missingSpace = false;
  return options;
}

// The table of the direct way, or null for US QWERTY's own.
const NeighbourTable* DirectTable(const TypoOptions& options) {
  return options.keyboard == KeyboardLayout::UsQwerty ? nullptr
                                                      : &NeighbourTableOf(options.keyboard);
}

bool IsNeighbour(const NeighbourTable& table, std::string_view key, std::string_view other) {
  const auto neighbours = table.Of(key);
  return std::find(neighbours.begin(), neighbours.end(), other) != neighbours.end();
}

// The kinds beyond the classic four on an ASCII line, offered only where no
// other kind has made the same variant, so the direct output holds for them
// too. A space left out is a drop at a space, which is not chosen with them
// (Normalized), and the first space of a run stands for it.
template <typename Output>
void AddMissingSpaceTyposDirect(const AsciiChars& chars, Output& output) {
  const std::string_view row = chars.row();
  for (std::size_t j = 0; j < chars.count() && !output.full(); ++j) {
    if (row[j] != ' ' || (j > 0 && row[j - 1] == ' ')) continue;
    output.Offer(row.substr(0, j), row.substr(j + 1));
  }
}

// Key c inserted into gap g (before character g) is the same string for every
// gap of the run of c's around g, and it is a doubled c when that run holds a
// c. Two keys can make it: the character before the run (c after it) and the
// one after the run (c before it). It is offered by the first of them in the
// order of making, and not at all when it is a doubled character that the
// doubling step made.
template <typename Output>
void AddInsertedKeyTyposDirect(const AsciiChars& chars, Output& output, const NeighbourTable& table,
                               bool doubled) {
  const std::string_view row = chars.row();
  const std::size_t n = chars.count();
  const auto offer = [&](std::size_t j, std::size_t gap, std::string_view key) {
    std::size_t low = gap;
    std::size_t high = gap;
    if (key.size() == 1) {
      while (low > 0 && row[low - 1] == key[0]) --low;
      while (high < n && row[high] == key[0]) ++high;
    }
    if (low != high && doubled) return;
    const bool madeBefore = j != low - 1 && low > 0 && IsNeighbour(table, chars.At(low - 1), key);
    if ((j == low - 1 || j == high) && !madeBefore) {
      output.OfferExact(row.substr(0, gap), key, row.substr(gap));
    }
  };
  for (std::size_t j = 0; j < n; ++j) {
    for (const std::string_view neighbour : table.Of(chars.At(j))) {
      if (output.full()) return;
      offer(j, j, neighbour);
      if (output.full()) return;
      offer(j, j + 1, neighbour);
    }
  }
}

// Another vowel at one position, unless it is a neighbouring key there that
// the replacing step made already.
template <typename Output>
void AddWrongVowelTyposDirect(const AsciiChars& chars, Output& output, const NeighbourTable& table,
                              bool replacedKey) {
  constexpr std::string_view kVowels = "aeiou";
  const std::string_view row = chars.row();
  for (std::size_t j = 0; j < chars.count(); ++j) {
    if (kVowels.find(row[j]) == std::string_view::npos) continue;
    for (std::size_t v = 0; v < kVowels.size(); ++v) {
      const std::string_view vowel = kVowels.substr(v, 1);
      if (vowel[0] == row[j] || (replacedKey && IsNeighbour(table, chars.At(j), vowel))) continue;
      if (output.full()) return;
      output.OfferReplacedByte(row, j, vowel[0]);
    }
  }
}

// Every chosen kind on an ASCII line, the direct way, in the order of
// AddChosenTypos; the classic four alone exactly as always.
template <typename Output>
void AddDirectTypos(const AsciiChars& chars, Output& output, const TypoOptions& options) {
  const NeighbourTable* direct = DirectTable(options);
  const TypoKinds& kinds = options.kinds;
  if (kinds == kClassicTypos) {
    AddAllTypos(chars, output, direct);
    return;
  }
  const NeighbourTable& table = NeighbourTableOf(options.keyboard);
  if (kinds.replacedKey) AddNeighbourKeyTypos(chars, output, direct);
  if (kinds.dropped) AddDroppedCharTypos(chars, output);
  if (kinds.swapped) AddSwappedCharTypos(chars, output);
  if (kinds.doubled) AddDoubledCharTypos(chars, output);
  if (kinds.missingSpace) AddMissingSpaceTyposDirect(chars, output);
  if (kinds.insertedKey) AddInsertedKeyTyposDirect(chars, output, table, kinds.doubled);
  if (kinds.wrongVowel) AddWrongVowelTyposDirect(chars, output, table, kinds.replacedKey);
}

// The direct way's variants of one ASCII row, written after what `writer`
// holds (and through `streams` when given); returns how many.
template <LineBreak kBreak>
std::size_t WriteDirectTypos(const AsciiChars& chars, BlockWriter& writer,
                             MatchTypeStreams* streams, const TypoOptions& options) {
  DirectOutput<kBreak> output(writer, streams);
  AddDirectTypos(chars, output, options);
  return output.count();
}

std::size_t WriteDirectTypos(LineBreak lineBreak, const AsciiChars& chars, BlockWriter& writer,
                             MatchTypeStreams* streams, const TypoOptions& options) {
  return lineBreak == LineBreak::Lf
             ? WriteDirectTypos<LineBreak::Lf>(chars, writer, streams, options)
             : WriteDirectTypos<LineBreak::CrLf>(chars, writer, streams, options);
}

}  // namespace

TypoList::TypoList(LineBreak lineBreak)
    : ownWriter_(ownText_),
      writer_(&ownWriter_),
      lineEnd_(LineEndOf(lineBreak)),
      slots_(kSlotCount),
      baseRow_(lineEnd_),
      charBounds_{0} {
  entryEnds_.reserve(kCapacity);
}

std::string_view TypoList::operator[](std::size_t i) const {
  const std::size_t start = i == 0 ? lineStart_ : entryEnds_[i - 1];
  return {writer_->data() + start, entryEnds_[i] - lineEnd_.size() - start};
}

std::string_view TypoList::Text() const {
  const std::size_t end = entryEnds_.empty() ? lineStart_ : entryEnds_.back();
  return {writer_->data() + lineStart_, end - lineStart_};
}

std::string_view TypoList::base() const {
  return std::string_view(baseRow_).substr(0, baseRow_.size() - lineEnd_.size());
}

void TypoList::StartLine(std::string_view line) {
  if (writer_ == &ownWriter_) {
    ownText_.clear();
    ownText_.reserve(
        LineTyposBound(line, lineEnd_.size()).bytes);  // one huge line is not copied while it grows
    ownWriter_ = BlockWriter(ownText_);
  }
  lineStart_ = writer_->used();
  entryEnds_.clear();
  NewGeneration();
  LowerCaseCp1252Letters(line, baseRow_);
  baseRow_.append(lineEnd_);
  SplitChars(base(), charBounds_);
}

void TypoList::WriteInto(BlockWriter* writer) {
  writer_ = writer != nullptr ? writer : &ownWriter_;
}

// A slot belongs to the current line only when it carries the current stamp,
// so a new line starts with an empty table without touching 16384 slots.
void TypoList::NewGeneration() {
  ++generation_;
  if (generation_ != 0) return;
  for (Slot& slot : slots_) slot.stamp = 0;
  generation_ = 1;
}

bool TypoList::InsertWritten(std::size_t size) {
  const std::string_view candidate(writer_->data() + writer_->used(), size);
  const std::uint64_t hash = HashBytes(candidate);
  std::size_t index = hash & (kSlotCount - 1);
  while (slots_[index].stamp == generation_) {
    const Slot& slot = slots_[index];
    if (slot.hash == hash && (*this)[slot.entry] == candidate) return false;
    index = (index + 1) & (kSlotCount - 1);
  }
  slots_[index] = Slot{generation_, static_cast<std::uint32_t>(this->size()), hash};
  writer_->Commit(size + lineEnd_.size());
  entryEnds_.push_back(writer_->used());
  return true;
}

// A candidate already written where the next entry goes, line end and all, is
// kept where it is; any other is copied there first. So `candidate` must not
// be a view of the list's own entries.
bool AddTypoCandidate(TypoList& list, std::string_view candidate, std::string_view base) {
  if (candidate == base || list.full()) return false;
  BlockWriter& writer = *list.writer_;
  if (candidate.data() != writer.data() + writer.used()) {
    Concatenate(writer.Room(candidate.size() + list.lineEnd().size()), candidate, list.lineEnd());
  }
  return list.InsertWritten(candidate.size());
}

void GenerateTypos(std::string_view line, TypoList& list) {
  list.StartLine(line);
  TableOutput output(list, *list.writer_, Utf8Chars(list.baseRow_, list.charBounds_));
  AddAllTypos(output.chars(), output);
}

void GenerateTypos(std::string_view line, TypoList& list, const TypoOptions& options) {
  list.StartLine(line);
  TableOutput output(list, *list.writer_, Utf8Chars(list.baseRow_, list.charBounds_));
  AddChosenTypos(output.chars(), output, options);
}

AllTyposPass::AllTyposPass(std::string_view listText, TypoOptions options, LineBreak lineBreak)
    : lines_(SplitLines(listText)), options_(Normalized(options)), lineBreak_(lineBreak) {
  const std::string_view lineEnd = LineEndOf(lineBreak_);
  const bool us = IsClassic(options_);
  std::string row;
  exact_ = true;
  for (const std::string_view line : lines_) {
    TextSize lineSize;
    if (exact_ && AsciiRow(line, lineEnd, row)) {
      CountingOutput output;
      AddDirectTypos(AsciiChars(row, lineEnd.size()), output, options_);
      lineSize = output.size();
    } else {
      exact_ = false;
      lineSize = us ? LineTyposBound(line, lineEnd.size())
                    : LineTyposBound(line, lineEnd.size(), options_);
    }
    bound_.bytes += lineSize.bytes;
    bound_.lines += lineSize.lines;
  }
}

std::size_t AllTyposPass::WriteWithMatchTypes(ListText& out, std::size_t start,
                                              MatchTypeStreams& streams,
                                              std::vector<std::uint32_t>* variantsPerLine) const {
  if (!exact_) {
    streams.overran = true;
    return start;
  }
  BlockWriter writer(out, start);
  const std::string_view lineEnd = LineEndOf(lineBreak_);
  std::string row;
  for (const std::string_view line : lines_) {
    AsciiRow(line, lineEnd, row);
    const std::size_t variants =
        WriteDirectTypos(lineBreak_, AsciiChars(row, lineEnd.size()), writer, &streams, options_);
    if (variantsPerLine != nullptr) {
      variantsPerLine->push_back(static_cast<std::uint32_t>(variants));
    }
  }
  return writer.used();
}

TextSize AllTyposPass::AppendTo(ListText& out, std::vector<std::uint32_t>* variantsPerLine) const {
  if (out.capacity() - out.size() < bound_.bytes) out.reserve(out.size() + bound_.bytes);
  const std::size_t start = out.size();
  BlockWriter writer(out);
  const std::string_view lineEnd = LineEndOf(lineBreak_);
  TextSize written;
  std::string row;
  // The pass's own store, made at its first line that is not ASCII: a build
  // shares nothing with another, so builds may run on several threads.
  std::optional<TypoList> store;
  const bool us = IsClassic(options_);
  for (const std::string_view line : lines_) {
    std::size_t variants = 0;
    if (AsciiRow(line, lineEnd, row)) {
      variants =
          WriteDirectTypos(lineBreak_, AsciiChars(row, lineEnd.size()), writer, nullptr, options_);
    } else {
      if (!store) store.emplace(lineBreak_).WriteInto(&writer);
      if (us) {
        GenerateTypos(line, *store);
      } else {
        GenerateTypos(line, *store, options_);
      }
      variants = store->size();
    }
    written.lines += variants;
    if (variantsPerLine != nullptr) {
      variantsPerLine->push_back(static_cast<std::uint32_t>(variants));
    }
  }
  writer.Finish();
  written.bytes = out.size() - start;
  return written;
}

}  // namespace tamberlo
