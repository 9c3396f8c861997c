// The UTF-8 character split and the typo lower-casing against a decoder
// written the plain way: decode the code point, then reject overlong forms,
// surrogates and anything above U+10FFFF. The engine checks byte ranges
// instead; the two must agree on every input.
//
// The same bytes, as a list text, also go through the all-typos pass: its
// ASCII fast path must give what the general generator gives line by line
// (and, on short inputs, what the literal generator gives), and variants of
// valid text must stay valid text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input_parsing.h"
#include "engine/testing/one_shot.h"
#include "engine/typo_generator.h"
#include "engine/utf8.h"
#include "fuzz/fuzz_support.h"
#include "tests/reference/literal_typos.h"

namespace {

constexpr std::size_t kMaxInput = 4096;
// The literal generator is quadratic in the line, and checking every variant
// of a long line byte by byte costs more than generating it.
constexpr std::size_t kMaxLiteralTypos = 48;
constexpr std::size_t kMaxCheckedLine = 256;
// Long enough to reach the cap of 5000 variants, short enough to stay fast.
constexpr std::size_t kMaxTypoInput = 640;

struct Decoded {
  std::size_t length = 0;  // 0: no well-formed sequence starts here
  char32_t codePoint = 0;
};

Decoded Decode(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<std::uint8_t>(text[0]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t codePoint = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1FU;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0FU;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07U;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if ((byte & 0xC0) != 0x80) return {};
    codePoint = (codePoint << 6) | (byte & 0x3FU);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length]) return {};
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return {};
  if (codePoint > 0x10FFFF) return {};
  return {length, codePoint};
}

std::string Encode(char32_t codePoint) {
  std::string bytes;
  if (codePoint < 0x80) {
    bytes.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    bytes.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    bytes.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    bytes.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    bytes.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    bytes.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    bytes.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
  return bytes;
}

char32_t LowerForTypos(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  switch (c) {
    case 0x160:
      return 0x161;
    case 0x152:
      return 0x153;
    case 0x17D:
      return 0x17E;
    case 0x178:
      return 0xFF;
    default:
      return c;
  }
}

// Where each character starts, then text.size(): a well-formed sequence is
// one character, any other byte is one on its own.
std::vector<std::size_t> ReferenceBounds(std::string_view text) {
  std::vector<std::size_t> bounds;
  std::size_t at = 0;
  while (at < text.size()) {
    bounds.push_back(at);
    const Decoded decoded = Decode(text.substr(at));
    at += decoded.length == 0 ? 1 : decoded.length;
  }
  bounds.push_back(text.size());
  return bounds;
}

std::string ReferenceLowerCase(std::string_view text) {
  std::string lower;
  std::size_t at = 0;
  while (at < text.size()) {
    const Decoded decoded = Decode(text.substr(at));
    if (decoded.length == 0) {
      lower.push_back(text[at]);
      ++at;
      continue;
    }
    lower.append(Encode(LowerForTypos(decoded.codePoint)));
    at += decoded.length;
  }
  return lower;
}

std::size_t ReferenceFindInvalid(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const Decoded decoded = Decode(text.substr(at));
    if (decoded.length == 0) return at;
    at += decoded.length;
  }
  return std::string_view::npos;
}

bool HasAsciiCapital(std::string_view text) {
  for (const char c : text) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

void CheckVariants(std::string_view line, const tamberlo::TypoList& list) {
  const bool valid = ReferenceFindInvalid(line) == std::string_view::npos;
  const std::string base = ReferenceLowerCase(line);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string_view variant = list[i];
    TAMBERLO_FUZZ_CHECK(variant != base);
    TAMBERLO_FUZZ_CHECK(!HasAsciiCapital(variant));
    // Whole characters only: valid text never yields a split character.
    if (valid) TAMBERLO_FUZZ_CHECK(ReferenceFindInvalid(variant) == std::string_view::npos);
  }
}

void CheckTypos(std::string_view listText) {
  static tamberlo::TypoList list;  // reused line after line, as the pass reuses its own
  std::string lineByLine;
  for (const std::string_view line : tamberlo::SplitLines(listText)) {
    tamberlo::GenerateTypos(line, list);
    TAMBERLO_FUZZ_CHECK(list.size() <= tamberlo::TypoList::kCapacity);
    if (line.size() <= kMaxCheckedLine) CheckVariants(line, list);
    lineByLine.append(list.Text());
  }
  TAMBERLO_FUZZ_CHECK(tamberlo::MakeAllTypos(listText) == lineByLine);
  if (listText.size() <= kMaxLiteralTypos) {
    TAMBERLO_FUZZ_CHECK(lineByLine == tamberlo::reference::LiteralMakeAllTypos(listText));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;
  const std::string_view text = tamberlo::fuzzing::AsText(data, size);

  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::string_view rest = text.substr(at);
    TAMBERLO_FUZZ_CHECK(tamberlo::WellFormedSequenceLength(rest) == Decode(rest).length);
  }
  TAMBERLO_FUZZ_CHECK(tamberlo::reference::CharBounds(text) == ReferenceBounds(text));
  TAMBERLO_FUZZ_CHECK(tamberlo::FindInvalidUtf8(text) == ReferenceFindInvalid(text));

  const std::string lower = tamberlo::reference::LowerCased(text);
  TAMBERLO_FUZZ_CHECK(lower.size() == text.size());
  TAMBERLO_FUZZ_CHECK(lower == ReferenceLowerCase(text));

  if (text.size() <= kMaxTypoInput) CheckTypos(text);
  return 0;
}
