#include "engine/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/reference/literal_typos.h"

namespace tamberlo {
namespace {

constexpr std::size_t npos = std::string::npos;

struct SplitCase {
  std::string text;
  std::vector<std::size_t> bounds;
  std::size_t firstInvalid;
};

TEST(Utf8Test, SplitsIntoWellFormedSequencesAndSingleBytes) {
  const SplitCase cases[] = {
      {"", {0}, npos},
      {"ab", {0, 1, 2}, npos},
      // well-formed, including the edges of each row of the table
      {"caf\xC3\xA9", {0, 1, 2, 3, 5}, npos},
      {"\xC2\x80\xDF\xBF", {0, 2, 4}, npos},
      {"\xE6\x97\xA5\xE6\x9C\xAC", {0, 3, 6}, npos},
      {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", {0, 3, 6, 9, 12}, npos},
      {"\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", {0, 4, 8, 12}, npos},
      // overlong forms
      {"\xC0\x80", {0, 1, 2}, 0},
      {"\xC1\xBF", {0, 1, 2}, 0},
      {"\xE0\x80\x80", {0, 1, 2, 3}, 0},
      {"\xE0\x9F\xBF", {0, 1, 2, 3}, 0},
      {"\xF0\x80\x80\x80", {0, 1, 2, 3, 4}, 0},
      {"\xF0\x8F\xBF\xBF", {0, 1, 2, 3, 4}, 0},
      // surrogates and code points above U+10FFFF
      {"\xED\xA0\x80", {0, 1, 2, 3}, 0},
      {"x\xED\xBF\xBF", {0, 1, 2, 3, 4}, 1},
      {"\xF4\x90\x80\x80", {0, 1, 2, 3, 4}, 0},
      // stray continuation bytes
      {"\x80", {0, 1}, 0},
      {"a\xBF\x80z", {0, 1, 2, 3, 4}, 1},
      {"\xC3\xA9\xA9", {0, 2, 3}, 2},
      // truncated sequences: each byte of the stump stands alone
      {"\xC3", {0, 1}, 0},
      {"ab\xE6\x97", {0, 1, 2, 3, 4}, 2},
      {"\xF0\x9F\x98", {0, 1, 2, 3}, 0},
      {"\xE6\x97z", {0, 1, 2, 3}, 0},
      {"\xC3\xC3\xA9", {0, 1, 3}, 0},
      {"\xF0\x9F\x98\xE6\x97\xA5", {0, 1, 2, 3, 6}, 0},
      // bytes that never start a sequence
      {"\xF5\x80\x80\x80", {0, 1, 2, 3, 4}, 0},
      {"\xF8\x88\x80\x80\x80", {0, 1, 2, 3, 4, 5}, 0},
      {"\xFE\xFF", {0, 1, 2}, 0},
      {std::string("a\0b", 3), {0, 1, 2, 3}, npos},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(reference::CharBounds(c.text), c.bounds);
    EXPECT_EQ(FindInvalidUtf8(c.text), c.firstInvalid);
  }
}

// The table of well-formed sequences, stated the other way round: decode the
// bits, then require the shortest form, no surrogate and nothing past
// U+10FFFF.
std::size_t DecodedLength(const std::uint8_t* bytes, std::size_t size) {
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (size < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (bytes[i] & 0x3Fu);
  }
  const std::uint32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code < shortest || code > 0x10FFFF) return 0;
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  return length;
}

TEST(Utf8Test, AgreesWithADecoderOnEveryShortSequence) {
  // Every one-, two- and three-byte text, and every four-byte one whose last
  // byte is at an edge of the continuation range.
  const std::uint8_t lastBytes[] = {0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xFF};
  std::size_t mismatches = 0;
  const auto check = [&](const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    if (WellFormedSequenceLength(text) != DecodedLength(bytes, size)) ++mismatches;
  };
  std::uint8_t bytes[4] = {};
  for (unsigned a = 0; a < 256; ++a) {
    bytes[0] = static_cast<std::uint8_t>(a);
    check(bytes, 1);
    for (unsigned b = 0; b < 256; ++b) {
      bytes[1] = static_cast<std::uint8_t>(b);
      check(bytes, 2);
      for (unsigned c = 0; c < 256; ++c) {
        bytes[2] = static_cast<std::uint8_t>(c);
        check(bytes, 3);
        if (a < 0xF0 || a > 0xF7) continue;
        for (const std::uint8_t d : lastBytes) {
          bytes[3] = d;
          check(bytes, 4);
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(Utf8Test, LowerCasesTheTypoBase) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"HOTEL", "hotel"},
      {"New York 42!", "new york 42!"},
      {"@[`{ az", "@[`{ az"},
      {"CAF\xC3\x89", "caf\xC3\xA9"},                            // É
      {"\xC3\x80\xC3\x9E", "\xC3\xA0\xC3\xBE"},                  // À Þ, the ends of the range
      {"\xC3\x97\xC3\x9F\xC3\xBF", "\xC3\x97\xC3\x9F\xC3\xBF"},  // × ß ÿ stay
      {"\xC5\xA0\xC5\x92\xC5\xBD", "\xC5\xA1\xC5\x93\xC5\xBE"},  // Š Œ Ž
      {"\xC5\xB8", "\xC3\xBF"},                                  // Ÿ to ÿ
      {"\xC5\xA1\xC5\xB9\xC4\x80", "\xC5\xA1\xC5\xB9\xC4\x80"},  // š Ź Ā stay
      {"\xCE\x91\xD0\x96", "\xCE\x91\xD0\x96"},                  // Greek and Cyrillic stay
      // only well-formed characters are mapped; ASCII beside a stray byte is
      {"\xC3", "\xC3"},
      {"\xC3"
       "A\xC5",
       "\xC3"
       "a\xC5"},
      {"\x80\xC3\x80", "\x80\xC3\xA0"},
      {"\xE0\xC3\x89", "\xE0\xC3\xA9"},
      {std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(reference::LowerCased(c.text), c.expected);
  }
}

std::string Encode(std::uint32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

TEST(Utf8Test, LowerCasingLeavesEveryOtherCodePointBelowU0800Alone) {
  for (std::uint32_t code = 0; code < 0x800; ++code) {
    std::uint32_t lower = code;
    if (code >= 'A' && code <= 'Z') lower = code + 0x20;
    if (code >= 0xC0 && code <= 0xDE && code != 0xD7) lower = code + 0x20;
    if (code == 0x160 || code == 0x152 || code == 0x17D) lower = code + 1;
    if (code == 0x178) lower = 0xFF;
    SCOPED_TRACE(code);
    EXPECT_EQ(reference::LowerCased(Encode(code)), Encode(lower));
  }
}

}  // namespace
}  // namespace tamberlo
