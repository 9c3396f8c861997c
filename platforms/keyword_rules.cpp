#include "platforms/keyword_rules.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/utf8.h"
#include "platforms/unicode_text.h"

namespace tamberlo::platforms {
namespace {

// What an ASCII byte is to a platform's character rules. Bytes from 0x80 on
// start or continue other characters, which are looked up decoded.
enum class ByteClass : unsigned char { Accepted, Refused, NotListed, NonAscii };
using ByteClasses = std::array<ByteClass, 256>;

ByteClasses ClassesOf(const PlatformRules& rules) {
  ByteClasses classes{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const auto c = static_cast<char32_t>(byte);
    if (byte >= 0x80) {
      classes[byte] = ByteClass::NonAscii;
    } else if (rules.refusedCharacters.find(static_cast<char>(byte)) != std::string_view::npos) {
      classes[byte] = ByteClass::Refused;
    } else if (!rules.onlyListedCharacters || IsLetterMarkOrDigit(c) ||
               rules.listedCharacters.find(c) != std::u32string_view::npos) {
      classes[byte] = ByteClass::Accepted;
    } else {
      classes[byte] = ByteClass::NotListed;
    }
  }
  return classes;
}

bool IsWordSeparator(char32_t c, const PlatformRules& rules) {
  return rules.wordSeparators.empty() ? IsWhiteSpace(c)
                                      : rules.wordSeparators.find(c) != std::u32string_view::npos;
}

// The same, as bit flags for one pass over an ASCII text.
enum ByteFlag : unsigned char {
  kRefused = 1,
  kNotListed = 2,
  kNonAscii = 4,
  kSeparator = 8,
  kPlus = 16,
};
using ByteFlags = std::array<unsigned char, 256>;

ByteFlags FlagsOf(const PlatformRules& rules, const ByteClasses& classes) {
  ByteFlags flags{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    unsigned char f = 0;
    if (classes[byte] == ByteClass::Refused) f |= kRefused;
    if (classes[byte] == ByteClass::NotListed) f |= kNotListed;
    if (classes[byte] == ByteClass::NonAscii) f |= kNonAscii;
    if (byte < 0x80 && IsWordSeparator(static_cast<char32_t>(byte), rules)) f |= kSeparator;
    if (byte == '+') f |= kPlus;
    flags[byte] = f;
  }
  return flags;
}

bool IsPlainByte(std::size_t byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == ' ';
}

struct PlatformTables {
  ByteClasses classes;
  ByteFlags flags;
  // ASCII letters and digits are accepted and the space parts words, so
  // keywords of those alone take the short way.
  bool plainIsAccepted = false;
};

PlatformTables TablesFor(Platform platform) {
  const ByteClasses classes = ClassesOf(RulesOf(platform));
  PlatformTables tables{classes, FlagsOf(RulesOf(platform), classes)};
  tables.plainIsAccepted = (tables.flags[' '] & kSeparator) != 0;
  for (std::size_t byte = 0; byte < 0x80; ++byte) {
    if (IsPlainByte(byte) && byte != ' ' && classes[byte] != ByteClass::Accepted) {
      tables.plainIsAccepted = false;
    }
  }
  return tables;
}

// Made when the program starts (the rules are constants), so that a check
// pays no guard for them.
const PlatformTables kGoogleTables = TablesFor(Platform::GoogleAds);
const PlatformTables kMicrosoftTables = TablesFor(Platform::MicrosoftAdvertising);

const PlatformTables& TablesOf(Platform platform) {
  return platform == Platform::MicrosoftAdvertising ? kMicrosoftTables : kGoogleTables;
}

const ByteClasses& ByteClassesOf(Platform platform) { return TablesOf(platform).classes; }

bool IsBlank(std::string_view text, const PlatformRules& rules) {
  while (!text.empty()) {
    char32_t character = 0;
    std::size_t length = 0;
    if (!DecodeFirst(text, character, length) || !IsWordSeparator(character, rules)) return false;
    text.remove_prefix(length);
  }
  return true;
}

// Every byte's flags, or-ed (`any`) and and-ed (`all`).
struct FlagsFound {
  unsigned char any = 0;
  unsigned char all = 0xFF;
};

FlagsFound FlagsIn(std::string_view text, const ByteFlags& flags) {
  FlagsFound found;
  for (const char c : text) {
    const unsigned char f = flags[static_cast<unsigned char>(c)];
    found.any |= f;
    found.all &= f;
  }
  return found;
}

// No text has more characters than bytes, so most texts are settled by size.
bool IsTooLong(std::string_view text, std::size_t maxCharacters) {
  return text.size() > maxCharacters && CountCharacters(text) > maxCharacters;
}

// Nor more words than separators plus one; most texts are settled by
// counting the bytes that may start a separator.
bool HasTooManyWords(std::string_view text, Platform platform, std::size_t maxWords) {
  if (maxWords == 0) return false;
  std::size_t candidates = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Unicode's white space outside ASCII starts with C2, E1, E2 or E3.
    // Branch-free, so that the loop is vectorized.
    candidates +=
        static_cast<std::size_t>((byte == ' ') | (static_cast<unsigned char>(byte - 0x09) < 5) |
                                 (byte == 0xC2) | (static_cast<unsigned char>(byte - 0xE1) < 3));
  }
  if (candidates < maxWords) return false;
  return CountWords(text, platform) > maxWords;
}

bool IsListed(char32_t c, const PlatformRules& rules) {
  return IsLetterMarkOrDigit(c) || rules.listedCharacters.find(c) != std::u32string_view::npos;
}

// Whether each character of the Basic Multilingual Plane is in a platform's
// list, worked out once: most texts are in it, and a lookup there is a read.
class ListedInPlane {
 public:
  explicit ListedInPlane(const PlatformRules& rules) : rules_(rules), listed_(0x10000) {
    for (char32_t c = 0; c < 0x10000; ++c) listed_[c] = IsListed(c, rules);
  }
  bool operator()(char32_t c) const { return c < 0x10000 ? listed_[c] != 0 : IsListed(c, rules_); }

 private:
  const PlatformRules& rules_;
  std::vector<unsigned char> listed_;
};

bool IsListed(char32_t c, Platform platform) {
  static const ListedInPlane google(RulesOf(Platform::GoogleAds));
  static const ListedInPlane microsoft(RulesOf(Platform::MicrosoftAdvertising));
  return platform == Platform::MicrosoftAdvertising ? microsoft(c) : google(c);
}

// The worse of the two character problems wins: a refused character.
KeywordProblem CharacterProblem(std::string_view text, Platform platform) {
  const PlatformRules& rules = RulesOf(platform);
  const ByteClasses& classes = ByteClassesOf(platform);
  KeywordProblem found = KeywordProblem::None;
  while (!text.empty()) {
    const ByteClass byteClass = classes[static_cast<unsigned char>(text.front())];
    if (byteClass == ByteClass::Refused) return KeywordProblem::CharacterNotAccepted;
    std::size_t length = 1;
    bool notListed = byteClass == ByteClass::NotListed;
    if (byteClass == ByteClass::NonAscii) {
      char32_t character = 0;
      if (!DecodeFirst(text, character, length)) {
        length = 1;
        notListed = true;
      } else if (rules.onlyListedCharacters) {
        notListed = !IsListed(character, platform);
      }
    }
    if (notListed) found = KeywordProblem::CharacterMayNotBeAccepted;
    text.remove_prefix(length);
  }
  return found;
}

bool EndsWithSeparator(std::string_view text, const PlatformRules& rules) {
  if (text.empty()) return true;
  for (std::size_t back = 1; back <= std::min<std::size_t>(4, text.size()); ++back) {
    char32_t character = 0;
    std::size_t length = 0;
    if (DecodeFirst(text.substr(text.size() - back), character, length) && length == back) {
      return IsWordSeparator(character, rules);
    }
  }
  return false;
}

// A word that starts with "+" and goes on with something else: "+cheap",
// not "c++" or a lone "+".
bool HasBroadMatchModifier(std::string_view text, const PlatformRules& rules) {
  for (std::size_t at = text.find('+'); at != std::string_view::npos; at = text.find('+', at + 1)) {
    const bool startsWord = EndsWithSeparator(text.substr(0, at), rules);
    const bool goesOn = at + 1 < text.size() && text[at + 1] != ' ' && text[at + 1] != '+';
    if (startsWord && goesOn) return true;
  }
  return false;
}

// Only ASCII letters, digits and spaces, as nearly every keyword is.
// Branch-free, so that the loop is vectorized.
bool IsPlainAscii(std::string_view text) {
  std::size_t plain = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const auto letter = static_cast<unsigned char>((byte | 0x20) - 'a');
    const auto digit = static_cast<unsigned char>(byte - '0');
    plain += static_cast<std::size_t>((letter < 26) | (digit < 10) | (byte == ' '));
  }
  return plain == text.size();
}

KeywordProblem CheckPlainAscii(std::string_view text, Platform platform) {
  const PlatformRules& rules = RulesOf(platform);
  if (text.find_first_not_of(' ') == std::string_view::npos) return KeywordProblem::Empty;
  if (text.size() > rules.maxKeywordCharacters) return KeywordProblem::TooLong;
  if (rules.maxKeywordWords != 0 &&
      static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')) >=
          rules.maxKeywordWords &&
      CountWords(text, platform) > rules.maxKeywordWords) {
    return KeywordProblem::TooManyWords;
  }
  return KeywordProblem::None;
}

// An ASCII text has as many characters as bytes, and a word starts at most
// after each separator; its words are counted only when that could be too
// many.
KeywordProblem CheckAscii(std::string_view text, FlagsFound found, Platform platform) {
  const PlatformRules& rules = RulesOf(platform);
  const unsigned char flags = found.any;
  if ((found.all & kSeparator) != 0) return KeywordProblem::Empty;  // also for ""
  if (text.size() > rules.maxKeywordCharacters) return KeywordProblem::TooLong;
  if ((flags & kSeparator) != 0 && HasTooManyWords(text, platform, rules.maxKeywordWords)) {
    return KeywordProblem::TooManyWords;
  }
  if ((flags & kRefused) != 0) return KeywordProblem::CharacterNotAccepted;
  if ((flags & kNotListed) != 0) return KeywordProblem::CharacterMayNotBeAccepted;
  if ((flags & kPlus) != 0 && rules.refusesBroadMatchModifier &&
      HasBroadMatchModifier(text, rules)) {
    return KeywordProblem::BroadMatchModifier;
  }
  return KeywordProblem::None;
}

}  // namespace

std::size_t CountCharacters(std::string_view text) {
  std::size_t count = 0;
  while (!text.empty()) {
    text.remove_prefix(CharLength(text));
    ++count;
  }
  return count;
}

std::size_t CountWords(std::string_view text, Platform platform) {
  const PlatformRules& rules = RulesOf(platform);
  std::size_t count = 0;
  bool inWord = false;
  while (!text.empty()) {
    char32_t character = static_cast<unsigned char>(text.front());
    std::size_t length = 1;
    const bool separator = (character < 0x80 || DecodeFirst(text, character, length)) &&
                           IsWordSeparator(character, rules);
    if (!separator && !inWord) ++count;
    inWord = !separator;
    text.remove_prefix(length);
  }
  return count;
}

KeywordProblem CheckKeyword(std::string_view text, Platform platform) {
  if (TablesOf(platform).plainIsAccepted && IsPlainAscii(text)) {
    return CheckPlainAscii(text, platform);
  }
  const PlatformRules& rules = RulesOf(platform);
  const FlagsFound flags = FlagsIn(text, TablesOf(platform).flags);
  if ((flags.any & kNonAscii) == 0) return CheckAscii(text, flags, platform);
  if (IsBlank(text, rules)) return KeywordProblem::Empty;
  if (IsTooLong(text, rules.maxKeywordCharacters)) return KeywordProblem::TooLong;
  if (HasTooManyWords(text, platform, rules.maxKeywordWords)) return KeywordProblem::TooManyWords;
  if (const KeywordProblem problem = CharacterProblem(text, platform);
      problem != KeywordProblem::None) {
    return problem;
  }
  if (rules.refusesBroadMatchModifier && HasBroadMatchModifier(text, rules)) {
    return KeywordProblem::BroadMatchModifier;
  }
  return KeywordProblem::None;
}

}  // namespace tamberlo::platforms
