#pragma once

// The Unicode the platform rules need, through utf8proc: decoding, NFC with
// a full case fold, and the character classes the rules are stated in.

#include <cstddef>
#include <string>
#include <string_view>

namespace tamberlo::platforms {

// The code points of `text`; false (and `out` unspecified) when `text` is
// not well-formed UTF-8. `out` is overwritten, so a caller can reuse it.
//   "caf\xC3\xA9"  ->  U"café", true
bool DecodeUtf8(std::string_view text, std::u32string& out);

// The character at the front of `text` and its length in bytes; false for
// an empty text or one that does not start with well-formed UTF-8.
//   "\xC3\xA9t\xC3\xA9"  ->  U'é', 2
bool DecodeFirstMultibyte(std::string_view text, char32_t& character, std::size_t& length);
inline bool DecodeFirst(std::string_view text, char32_t& character, std::size_t& length) {
  if (text.empty()) return false;
  const auto first = static_cast<unsigned char>(text.front());
  if (first >= 0x80) return DecodeFirstMultibyte(text, character, length);
  character = first;
  length = 1;
  return true;
}

// The NFC form of the full case fold of `text` (Unicode's default caseless
// match: "ß" folds to "ss", "Σ" and "ς" to "σ", "İ" to "i" + U+0307, and
// the dotless "ı" stays itself); false when `text` is not UTF-8.
//   "E\xCC\x81TE"  ->  U"été", true
bool FoldCaseNfc(std::string_view text, std::u32string& out);

// Unicode's White_Space property: U+0009-U+000D, the space, U+0085 and the
// space, line and paragraph separators (U+00A0, U+3000, U+2028, ...).
bool IsWhiteSpace(char32_t c);

// Letters and combining marks of any script, and decimal digits.
//   U'é', U'ж', U'日', U'\u0301', U'٣'  ->  true     U'²', U'€', U'😀'  ->  false
bool IsLetterMarkOrDigit(char32_t c);

// Appends the UTF-8 form of `c`.
void AppendUtf8(char32_t c, std::string& out);

}  // namespace tamberlo::platforms
