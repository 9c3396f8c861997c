#include "platforms/duplicate_key.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platforms/unicode_text.h"

namespace tamberlo::platforms {
namespace {

// What a character does to the key.
enum class Action : unsigned char { Keep, Break, Drop, Apostrophe };

Action ActionOf(char32_t c, const PlatformRules& rules) {
  if (IsWhiteSpace(c)) return Action::Break;
  const auto& ignored = rules.ignoredCharacters;
  const auto found =
      std::find_if(ignored.begin(), ignored.end(),
                   [c](const IgnoredCharacter& entry) { return entry.character == c; });
  if (found == ignored.end()) return Action::Keep;
  if (c == U'\'' && rules.keepsApostropheBeforeSOrT) return Action::Apostrophe;
  return found->as == IgnoredAs::Nothing ? Action::Drop : Action::Break;
}

// The ASCII half of a platform's actions, looked up by byte. Bytes from 0x80
// on are kept: the ASCII path sees them only in text that is not UTF-8.
using AsciiActions = std::array<Action, 256>;

AsciiActions AsciiActionsOf(const PlatformRules& rules) {
  AsciiActions actions{};
  for (std::size_t byte = 0; byte < 0x80; ++byte) {
    actions[byte] = ActionOf(static_cast<char32_t>(byte), rules);
  }
  return actions;
}

struct AsciiTables {
  AsciiActions google;
  AsciiActions microsoft;
  // The bytes the two platforms treat differently: a text with none of them
  // has one key for both.
  std::array<bool, 256> differ{};
};

const AsciiTables& Tables() {
  static const AsciiTables tables = [] {
    AsciiTables built{.google = AsciiActionsOf(RulesOf(Platform::GoogleAds)),
                      .microsoft = AsciiActionsOf(RulesOf(Platform::MicrosoftAdvertising))};
    for (std::size_t byte = 0; byte < 256; ++byte) {
      built.differ[byte] = built.google[byte] != built.microsoft[byte];
    }
    return built;
  }();
  return tables;
}

const AsciiActions& AsciiActionsOf(Platform platform) {
  return platform == Platform::MicrosoftAdvertising ? Tables().microsoft : Tables().google;
}

bool IsSOrT(char32_t c) { return c == U's' || c == U't' || c == U'S' || c == U'T'; }

// "'s" and "'t" at a word's end: the apostrophe stays. Dropped characters
// are not there for this ("men's." ends in 's), so a key is its own key.
template <typename Characters, typename ActionAt>
bool KeepsApostrophe(const Characters& text, std::size_t at, ActionAt actionAt) {
  const auto next = [&](std::size_t from) {
    while (from < text.size() && actionAt(from) == Action::Drop) ++from;
    return from;
  };
  const std::size_t letter = next(at + 1);
  if (letter == text.size() || !IsSOrT(static_cast<char32_t>(text[letter]))) return false;
  const std::size_t after = next(letter + 1);
  return after == text.size() || actionAt(after) != Action::Keep;
}

constexpr std::size_t kNotAscii = static_cast<std::size_t>(-1);

// The key of an ASCII text, written at `out`, which has room for text.size()
// bytes (a key is never longer than its text); its length, or kNotAscii at
// the first byte from 0x80 on. `differs` learns whether the text holds a
// byte the platforms treat differently.
std::size_t WriteAsciiKey(std::string_view text, const AsciiActions& actions, char* out,
                          bool& differs) {
  const auto& differ = Tables().differ;
  const auto actionAt = [&](std::size_t at) {
    return actions[static_cast<unsigned char>(text[at])];
  };
  char* const start = out;
  bool breakPending = false;
  bool anyDiffer = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) return kNotAscii;
    anyDiffer |= differ[byte];
    Action action = actions[byte];
    if (action == Action::Apostrophe) {
      action = KeepsApostrophe(text, at, actionAt) ? Action::Keep : Action::Break;
    }
    if (action == Action::Keep) {
      if (breakPending) *out++ = ' ';
      breakPending = false;
      *out++ = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
    } else if (action == Action::Break) {
      breakPending = out != start;
    }
  }
  differs = anyDiffer;
  return static_cast<std::size_t>(out - start);
}

// Writes kept characters, one space between words and none at the ends.
class KeyWriter {
 public:
  explicit KeyWriter(std::string& out) : out_(out) {}

  void Break() { breakPending_ = wroteAny_; }
  void Keep(char byte) {
    Start();
    out_.push_back(byte);
  }
  void Keep(char32_t c) {
    Start();
    AppendUtf8(c, out_);
  }

 private:
  void Start() {
    if (breakPending_) out_.push_back(' ');
    breakPending_ = false;
    wroteAny_ = true;
  }

  std::string& out_;
  bool breakPending_ = false;
  bool wroteAny_ = false;
};

// Bytes that are not UTF-8: the ASCII rules, other bytes kept as they are.
void AppendBytesKey(std::string_view text, Platform platform, std::string& out) {
  const AsciiActions& actions = AsciiActionsOf(platform);
  const auto actionAt = [&](std::size_t at) {
    return actions[static_cast<unsigned char>(text[at])];
  };
  KeyWriter writer(out);
  for (std::size_t at = 0; at < text.size(); ++at) {
    char byte = text[at];
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    Action action = actionAt(at);
    if (action == Action::Apostrophe) {
      action = KeepsApostrophe(text, at, actionAt) ? Action::Keep : Action::Break;
    }
    if (action == Action::Keep) {
      writer.Keep(byte);
    } else if (action == Action::Break) {
      writer.Break();
    }
  }
}

// `dropped` learns whether a character was dropped.
bool AppendUnicodeKey(std::string_view text, Platform platform, std::string& out, bool& dropped) {
  thread_local std::u32string folded;
  dropped = false;
  if (!FoldCaseNfc(text, folded)) return false;
  const PlatformRules& rules = RulesOf(platform);
  const AsciiActions& ascii = AsciiActionsOf(platform);
  const auto actionAt = [&](std::size_t at) {
    const char32_t c = folded[at];
    return c < 0x80 ? ascii[c] : ActionOf(c, rules);
  };
  KeyWriter writer(out);
  for (std::size_t at = 0; at < folded.size(); ++at) {
    Action action = actionAt(at);
    if (action == Action::Apostrophe) {
      action = KeepsApostrophe(folded, at, actionAt) ? Action::Keep : Action::Break;
    }
    if (action == Action::Keep) {
      writer.Keep(folded[at]);
    } else if (action == Action::Break) {
      writer.Break();
    } else {
      dropped = true;
    }
  }
  return true;
}

// The key of one word (a text without ASCII spaces) that is not all ASCII.
void AppendWordKey(std::string_view word, Platform platform, std::string& out) {
  const std::size_t start = out.size();
  bool dropped = false;
  if (!AppendUnicodeKey(word, platform, out, dropped)) {
    out.resize(start);
    AppendBytesKey(word, platform, out);
  } else if (dropped) {
    // A dropped character may leave combining marks on another letter
    // ("a.\u0308" is "a\u0308"), so the key is normalized once more.
    const std::string once = out.substr(start);
    out.resize(start);
    AppendUnicodeKey(once, platform, out, dropped);
  }
}

// Lists repeat their words thousands of times, so each thread keeps the keys
// of the words it met last, by platform; a word's slot is chosen by its hash.
class WordKeyCache {
 public:
  WordKeyCache() : entries_(2 * kEntries) {}

  std::string_view KeyOf(std::string_view word, Platform platform) {
    const std::size_t hash = std::hash<std::string_view>{}(word);
    const std::size_t half = platform == Platform::MicrosoftAdvertising ? kEntries : 0;
    Entry& entry = entries_[half + hash % kEntries];
    if (!entry.filled || entry.word != word) {
      entry.word.assign(word);
      entry.key.clear();
      AppendWordKey(word, platform, entry.key);
      entry.filled = true;
    }
    return entry.key;
  }

 private:
  static constexpr std::size_t kEntries = 1024;
  struct Entry {
    std::string word;
    std::string key;
    bool filled = false;
  };
  std::vector<Entry> entries_;  // Google's half, then Microsoft's
};

// The key of a text that is not all ASCII, word by word: the ASCII space
// starts no composition and takes no combining mark, so NFC and the case
// fold of a text are those of its words, and the key's rules end at it.
void AppendKey(std::string_view text, Platform platform, std::string& out) {
  thread_local WordKeyCache cache;
  thread_local std::string asciiWord;
  const std::size_t start = out.size();
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    std::string_view key;
    asciiWord.resize(word.size());
    bool differs = false;
    const std::size_t length =
        WriteAsciiKey(word, AsciiActionsOf(platform), asciiWord.data(), differs);
    key = length != kNotAscii ? std::string_view(asciiWord).substr(0, length)
                              : cache.KeyOf(word, platform);
    if (key.empty()) continue;
    if (out.size() != start) out.push_back(' ');
    out.append(key);
  }
}

// The two platforms' keys as one: a mark for "both the same" and that key,
// or the mark for "different", the length of Google's key, Google's key and
// Microsoft's. The mark and the length tell the parts apart, so no two pairs
// of keys give the same bytes.
constexpr char kOneKey = '\1';
constexpr char kTwoKeys = '\0';

void JoinKeys(std::string_view google, std::string_view microsoft, std::string& out) {
  out.clear();
  if (google == microsoft) {
    out.push_back(kOneKey);
    out.append(google);
    return;
  }
  const auto googleLength = static_cast<std::uint32_t>(google.size());
  out.push_back(kTwoKeys);
  out.append(reinterpret_cast<const char*>(&googleLength), sizeof googleLength);
  out.append(google).append(microsoft);
}

void BothPlatformsKey(std::string_view text, std::string& out) {
  thread_local std::string google;
  thread_local std::string microsoft;
  out.resize(text.size() + 1);
  bool differs = false;
  const std::size_t length = WriteAsciiKey(text, Tables().google, out.data() + 1, differs);
  if (length != kNotAscii && !differs) {
    out[0] = kOneKey;
    out.resize(length + 1);
    return;
  }
  google.clear();
  microsoft.clear();
  if (length != kNotAscii) {
    google.assign(out, 1, length);
    AppendBytesKey(text, Platform::MicrosoftAdvertising, microsoft);
  } else {
    AppendKey(text, Platform::GoogleAds, google);
    AppendKey(text, Platform::MicrosoftAdvertising, microsoft);
  }
  JoinKeys(google, microsoft, out);
}

// Nearly every keyword is ASCII letters and digits between single spaces,
// whose key for either platform, and for both, is the text lower-cased:
// writes that at `out` (room for text.size() bytes), and says whether the
// text is one. Branch-free, so that the loop is vectorized.
bool WritePlainKey(std::string_view text, char* out) {
  std::size_t plain = 0;
  unsigned char doubledSpace = 0;
  unsigned char before = ' ';  // a leading space counts as doubled
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const bool letter = static_cast<unsigned char>((byte | 0x20) - 'a') < 26;
    const bool digit = static_cast<unsigned char>(byte - '0') < 10;
    const bool space = byte == ' ';
    plain += static_cast<std::size_t>(letter | digit | space);
    doubledSpace |= static_cast<unsigned char>(space & (before == ' '));
    before = byte;
    out[at] = static_cast<char>(letter ? (byte | 0x20) : byte);
  }
  return plain == text.size() && doubledSpace == 0 && before != ' ';
}

// A quick hash of a key, eight bytes at a time. Keys are short, and
// std::hash's byte loop took a tenth of an export.
constexpr std::uint64_t kHashStart = 0x9E3779B97F4A7C15u;
std::uint64_t HashWord(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * 0xBF58476D1CE4E5B9u;
  return hash ^ (hash >> 31);
}
std::uint64_t HashLastWord(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * 0x94D049BB133111EBu;
  return hash ^ (hash >> 29);
}

std::uint64_t HashOfBytes(std::string_view bytes) {
  std::uint64_t hash = bytes.size() * kHashStart;
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= 8; at += 8, left -= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, 8);
    hash = HashWord(hash, word);
  }
  if (left != 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, left);
    hash = HashLastWord(hash, word);
  }
  return hash;
}

// Eight bytes at once, each below 0x80: bit 7 of a byte marks it.
constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t EveryByte(unsigned char byte) { return 0x0101010101010101u * byte; }
// Where a byte is `low` or more: no byte carries into the next.
constexpr std::uint64_t AtLeast(std::uint64_t word, unsigned char low) {
  return (word + EveryByte(static_cast<unsigned char>(0x80 - low))) & kHighBits;
}
constexpr std::uint64_t Within(std::uint64_t word, unsigned char low, unsigned char high) {
  return AtLeast(word, low) & ~AtLeast(word, static_cast<unsigned char>(high + 1));
}

// Lower-cases the letters of `word` where each of its bytes marked in
// `used` is an ASCII letter, digit or space and no space follows a space;
// false otherwise. `spaceBefore` marks byte 0 where the byte before the word
// was a space, and gets the same for the next word.
bool LowerPlainWord(std::uint64_t& word, std::uint64_t used, std::uint64_t& spaceBefore) {
  if ((word & kHighBits) != 0) return false;
  const std::uint64_t letters = Within(word | EveryByte(0x20), 'a', 'z');
  const std::uint64_t digits = Within(word, '0', '9');
  const std::uint64_t spaces = Within(word, ' ', ' ');
  const std::uint64_t afterSpace = (spaces << 8) | spaceBefore;
  if (((letters | digits | spaces) & used) != used || (spaces & afterSpace & used) != 0) {
    return false;
  }
  spaceBefore = (spaces >> 56) & 0x80;
  word |= letters >> 2;
  return true;
}

// The hash of a plain text's key (WritePlainKey), as HashOfBytes hashes the
// key; false for a text that is not plain.
bool HashPlainKey(std::string_view text, std::uint64_t& hash) {
  if (text.empty() || text.back() == ' ') return false;
  std::uint64_t state = text.size() * kHashStart;
  std::uint64_t spaceBefore = 0x80;  // a leading space counts as doubled
  const char* at = text.data();
  std::size_t left = text.size();
  for (; left >= 8; at += 8, left -= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, 8);
    if (!LowerPlainWord(word, kHighBits, spaceBefore)) return false;
    state = HashWord(state, word);
  }
  if (left != 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, left);
    if (!LowerPlainWord(word, kHighBits & ((std::uint64_t{1} << (8 * left)) - 1), spaceBefore)) {
      return false;
    }
    state = HashLastWord(state, word);
  }
  hash = state;
  return true;
}

}  // namespace

void DuplicateKey(std::string_view text, std::optional<Platform> platform, std::string& out) {
  // Without a platform the key starts with the mark for "both the same".
  const std::size_t mark = platform ? 0 : 1;
  out.resize(text.size() + mark);
  if (WritePlainKey(text, out.data() + mark)) {
    if (mark != 0) out[0] = kOneKey;
    return;
  }
  if (!platform) {
    BothPlatformsKey(text, out);
    return;
  }
  out.resize(text.size());
  bool differs = false;
  const std::size_t length = WriteAsciiKey(text, AsciiActionsOf(*platform), out.data(), differs);
  if (length != kNotAscii) {
    out.resize(length);
    return;
  }
  out.clear();
  AppendKey(text, *platform, out);
}

std::uint64_t DuplicateKeyHash(std::string_view text, std::optional<Platform> platform,
                               std::string& scratch) {
  std::uint64_t hash = 0;
  if (HashPlainKey(text, hash)) return hash;
  DuplicateKey(text, platform, scratch);
  if (platform) return HashOfBytes(scratch);
  // Both platforms' key starts with its mark, hashed apart from the rest, so
  // that a plain text's key needs no mark to be hashed.
  constexpr std::uint64_t kTwoKeysHash = 0xD6E8FEB86659FD93u;
  return HashOfBytes(std::string_view(scratch).substr(1)) ^
         (scratch.front() == kOneKey ? 0 : kTwoKeysHash);
}

}  // namespace tamberlo::platforms
