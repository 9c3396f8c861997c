#include "engine/utf8.h"

#include <cstdint>
#include <cstring>

namespace tamberlo {

namespace {

std::uint8_t ByteAt(std::string_view text, std::size_t i) {
  return static_cast<std::uint8_t>(text[i]);
}

bool InRange(std::uint8_t byte, std::uint8_t low, std::uint8_t high) {
  return byte >= low && byte <= high;
}

// The range of the second byte that the lead byte allows. The narrowed
// ranges after E0, ED, F0 and F4 are what keep out overlong forms,
// surrogates and code points above U+10FFFF.
struct SecondByteRange {
  std::uint8_t low;
  std::uint8_t high;
};

SecondByteRange SecondByteRangeFor(std::uint8_t lead) {
  switch (lead) {
    case 0xE0:
      return {0xA0, 0xBF};
    case 0xED:
      return {0x80, 0x9F};
    case 0xF0:
      return {0x90, 0xBF};
    case 0xF4:
      return {0x80, 0x8F};
    default:
      return {0x80, 0xBF};
  }
}

std::size_t SequenceLengthForLead(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (InRange(lead, 0xC2, 0xDF)) return 2;
  if (InRange(lead, 0xE0, 0xEF)) return 3;
  if (InRange(lead, 0xF0, 0xF4)) return 4;
  return 0;  // a continuation byte, C0, C1 or F5 to FF
}

}  // namespace

std::size_t WellFormedSequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const std::uint8_t lead = ByteAt(text, 0);
  const std::size_t length = SequenceLengthForLead(lead);
  if (length <= 1) return length;
  if (text.size() < length) return 0;
  const SecondByteRange second = SecondByteRangeFor(lead);
  if (!InRange(ByteAt(text, 1), second.low, second.high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!InRange(ByteAt(text, i), 0x80, 0xBF)) return 0;
  }
  return length;
}

void SplitChars(std::string_view text, std::vector<std::size_t>& bounds) {
  bounds.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    bounds.push_back(at);
    at += CharLength(text.substr(at));
  }
  bounds.push_back(text.size());
}

namespace {

// Data files are mostly ASCII, so runs of it are passed over eight bytes a
// step.
std::size_t SkipAscii(std::string_view text, std::size_t at) {
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  while (text.size() - at >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    if ((word & kHighs) != 0) break;
    at += 8;
  }
  return at;
}

}  // namespace

std::size_t FindInvalidUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    at = SkipAscii(text, at);
    if (at == text.size()) break;
    const std::size_t length = WellFormedSequenceLength(text.substr(at));
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

// A byte scan is enough: C3 and C5 are lead bytes, never continuation bytes,
// so wherever one is followed by a byte from 80 to BF it starts a well-formed
// two-byte character, and every mapped pair has that form.
void LowerCaseCp1252Letters(std::string_view text, std::string& out) {
  out.assign(text);
  const std::size_t size = out.size();
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = static_cast<std::uint8_t>(out[i]);
    if (InRange(byte, 'A', 'Z')) {
      out[i] = static_cast<char>(byte + ('a' - 'A'));
      continue;
    }
    if (i + 1 == size || (byte != 0xC3 && byte != 0xC5)) continue;
    const std::uint8_t next = static_cast<std::uint8_t>(out[i + 1]);
    if (byte == 0xC3) {
      // U+00C0..U+00DE except U+00D7: C3 80..C3 9E except C3 97, plus 0x20.
      if (InRange(next, 0x80, 0x9E) && next != 0x97) {
        out[i + 1] = static_cast<char>(next + 0x20);
      }
    } else if (next == 0xA0 || next == 0x92 || next == 0xBD) {
      // U+0160, U+0152, U+017D: the small form is the next code point.
      out[i + 1] = static_cast<char>(next + 1);
    } else if (next == 0xB8) {
      // U+0178 (C5 B8) goes to U+00FF (C3 BF), also two bytes.
      out[i] = static_cast<char>(0xC3);
      out[i + 1] = static_cast<char>(0xBF);
    }
  }
}

}  // namespace tamberlo
