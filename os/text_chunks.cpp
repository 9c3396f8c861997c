#include "os/text_chunks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tamberlo::os {

std::size_t Latin1ChunkEnd(std::string_view utf8, std::size_t from, std::size_t max) {
  constexpr std::size_t kLongestSequence = 4;
  const std::size_t limit = std::min(utf8.size(), from + max);
  std::size_t end = limit;
  auto continues = [&](std::size_t at) {
    return (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80;
  };
  while (end < utf8.size() && end > from && limit - end < kLongestSequence - 1 && continues(end)) {
    --end;
  }
  return end > from && (end == utf8.size() || !continues(end)) ? end : limit;
}

namespace {

// The end of the run of ASCII bytes from `from` on, eight bytes at a time:
// lists are mostly ASCII, which Latin-1 shares byte for byte.
std::size_t AsciiRunEnd(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t at = from;
  while (at + sizeof(std::uint64_t) <= text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    if ((word & kHighBits) != 0) break;
    at += sizeof word;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

}  // namespace

void AppendLatin1(std::string_view utf8, std::string& out) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t ascii = AsciiRunEnd(utf8, i);
    if (ascii > i) {
      out.append(utf8.substr(i, ascii - i));
      i = ascii;
      continue;
    }
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                         : lead >= 0xE0                 ? 3
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                                                        : 0;
    if (lead >= 0xF5) length = 0;
    std::uint32_t code = length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    std::size_t taken = 1;
    while (length > 0 && taken < length && i + taken < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[i + taken]);
      if ((next & 0xC0) != 0x80) break;
      code = (code << 6) | (next & 0x3Fu);
      ++taken;
    }
    const bool complete = length > 0 && taken == length;
    // Only two-byte sequences can land in Latin-1; longer ones (overlong forms included) cannot.
    out.push_back(complete && length == 2 && code <= 0xFF ? static_cast<char>(code) : '?');
    i += complete ? length : std::max<std::size_t>(taken, 1);
  }
}

std::string_view NextTextChunk(std::string_view utf8, bool latin1, std::size_t max,
                               std::size_t& offset, std::string& scratch) {
  const std::size_t from = std::min(offset, utf8.size());
  if (!latin1) {
    const std::string_view chunk = utf8.substr(from, max);
    offset = from + chunk.size();
    return chunk;
  }
  const std::size_t end = Latin1ChunkEnd(utf8, from, max);
  scratch.clear();
  AppendLatin1(utf8.substr(from, end - from), scratch);
  offset = end;
  return scratch;
}

std::size_t TextChunkSize(std::size_t maxRequestBytes) {
  constexpr std::size_t kMaxChunk = std::size_t{1} << 20;
  return std::min(kMaxChunk, maxRequestBytes > 1024 ? maxRequestBytes - 512 : maxRequestBytes / 2);
}

std::uint32_t TextSizeLowerBound(std::size_t size, bool latin1) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(latin1 ? size / 4 : size, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace tamberlo::os
