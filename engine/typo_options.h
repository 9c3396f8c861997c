#pragma once

// What the typo pass makes: which kinds of typo, on which keyboard.

#include "engine/keyboard_layouts.h"

namespace tamberlo {

// The kinds of one-keystroke typo, each chosen on its own. "Add all typos"
// is the first four on US QWERTY.
struct TypoKinds {
  bool replacedKey = false;  // a neighbouring key hit instead: "hptel"
  bool dropped = false;      // a character left out: "hoel"
  bool swapped = false;      // two neighbours exchanged: "hoetl"
  bool doubled = false;      // a character written twice: "hootel"
  // The space bar missed between two words: "cheaphotels". Keyword typo
  // generators list it beside the four above ("skip spaces").
  bool missingSpace = false;
  // A neighbouring key hit as well, before or after the right one: "hotrel".
  // The python package typo documents it as extra_char, dnstwist as its
  // insertion fuzzer.
  bool insertedKey = false;
  // Another vowel for a vowel, as someone unsure of the spelling types it:
  // "hotal". dnstwist documents it as its vowel-swap fuzzer.
  bool wrongVowel = false;

  bool Any() const {
    return replacedKey || dropped || swapped || doubled || missingSpace || insertedKey ||
           wrongVowel;
  }
  TypoKinds operator|(const TypoKinds& other) const {
    return {replacedKey || other.replacedKey,   dropped || other.dropped,
            swapped || other.swapped,           doubled || other.doubled,
            missingSpace || other.missingSpace, insertedKey || other.insertedKey,
            wrongVowel || other.wrongVowel};
  }
  bool operator==(const TypoKinds&) const = default;
};

inline constexpr TypoKinds kClassicTypos = {
    .replacedKey = true, .dropped = true, .swapped = true, .doubled = true};

// What the typo pass makes: which kinds, on which keyboard. The default is
// the classic pass, exactly as "Add all typos" has always made it.
struct TypoOptions {
  TypoKinds kinds = kClassicTypos;
  KeyboardLayout keyboard = KeyboardLayout::UsQwerty;
  bool operator==(const TypoOptions&) const = default;
};

inline bool IsClassic(const TypoOptions& options) { return options == TypoOptions{}; }

}  // namespace tamberlo
