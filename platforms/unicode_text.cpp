#include "platforms/unicode_text.h"

#include <utf8proc.h>

#include <cstdint>
#include <vector>

namespace tamberlo::platforms {
namespace {

const utf8proc_uint8_t* Bytes(std::string_view text) {
  return reinterpret_cast<const utf8proc_uint8_t*>(text.data());
}

auto Length(std::string_view text) { return static_cast<utf8proc_ssize_t>(text.size()); }

// Decomposes and folds into `buffer`, growing it once when the first try is
// too small; the number of code points, or a negative utf8proc error.
utf8proc_ssize_t DecomposeFolded(std::string_view text, std::vector<utf8proc_int32_t>& buffer) {
  constexpr auto kOptions =
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD);
  if (buffer.size() < text.size() + 8) buffer.resize(text.size() + 8);
  utf8proc_ssize_t length =
      utf8proc_decompose(Bytes(text), Length(text), buffer.data(),
                         static_cast<utf8proc_ssize_t>(buffer.size()), kOptions);
  if (length > static_cast<utf8proc_ssize_t>(buffer.size())) {
    buffer.resize(static_cast<std::size_t>(length));
    length = utf8proc_decompose(Bytes(text), Length(text), buffer.data(), length, kOptions);
  }
  return length;
}

}  // namespace

bool DecodeFirstMultibyte(std::string_view text, char32_t& character, std::size_t& length) {
  utf8proc_int32_t c = 0;
  const utf8proc_ssize_t bytes = utf8proc_iterate(Bytes(text), Length(text), &c);
  if (bytes <= 0) return false;
  character = static_cast<char32_t>(c);
  length = static_cast<std::size_t>(bytes);
  return true;
}

bool DecodeUtf8(std::string_view text, std::u32string& out) {
  out.clear();
  while (!text.empty()) {
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t length = utf8proc_iterate(Bytes(text), Length(text), &c);
    if (length <= 0) return false;
    out.push_back(static_cast<char32_t>(c));
    text.remove_prefix(static_cast<std::size_t>(length));
  }
  return true;
}

bool FoldCaseNfc(std::string_view text, std::u32string& out) {
  // One buffer per thread: builds may run side by side.
  thread_local std::vector<utf8proc_int32_t> buffer;
  const utf8proc_ssize_t decomposed = DecomposeFolded(text, buffer);
  if (decomposed < 0) return false;
  const utf8proc_ssize_t composed =
      utf8proc_normalize_utf32(buffer.data(), decomposed,
                               static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (composed < 0) return false;
  out.assign(buffer.begin(), buffer.begin() + composed);
  return true;
}

bool IsWhiteSpace(char32_t c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85) return true;
  if (c < 0xA0) return false;
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
         category == UTF8PROC_CATEGORY_ZP;
}

bool IsLetterMarkOrDigit(char32_t c) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
      return true;
    default:
      return false;
  }
}

void AppendUtf8(char32_t c, std::string& out) {
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

}  // namespace tamberlo::platforms
