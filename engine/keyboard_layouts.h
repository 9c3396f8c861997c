#pragma once

// The keyboards whose neighbouring keys the typo pass can hit: US QWERTY,
// the one the classic list uses, and the layouts of other markets, each
// built from its rows of keys.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tamberlo {

enum class KeyboardLayout { UsQwerty, UkQwerty, GermanQwertz, FrenchAzerty, SpanishQwerty };

inline constexpr std::array<KeyboardLayout, 5> kKeyboardLayouts = {
    KeyboardLayout::UsQwerty, KeyboardLayout::UkQwerty, KeyboardLayout::GermanQwertz,
    KeyboardLayout::FrenchAzerty, KeyboardLayout::SpanishQwerty};

// Each layout's name, in KeyboardLayout order: what tamberlo-cli --keyboard
// takes and what the dialog remembers.
inline constexpr std::array<std::string_view, 5> kKeyboardLayoutNames = {"us", "uk", "de", "fr",
                                                                         "es"};

// The layout a name stands for, if any.
//   "de"  ->  GermanQwertz        "qwertz"  ->  none
constexpr std::optional<KeyboardLayout> KeyboardLayoutNamed(std::string_view name) {
  for (std::size_t i = 0; i < kKeyboardLayoutNames.size(); ++i) {
    if (kKeyboardLayoutNames[i] == name) return kKeyboardLayouts[i];
  }
  return std::nullopt;
}

// For each key that types a letter or digit (as one UTF-8 character, small
// letters only), the keys that touch it, in the order their typos are made:
// left, below left, below right, right, above right, above left.
class NeighbourTable {
 public:
  // The neighbours of the character `key`; empty for a character on no key.
  //   German QWERTZ: Of("z")  ->  {"t", "g", "h", "u", "7", "6"}
  std::span<const std::string_view> Of(std::string_view key) const;
  // Every key of the table, in no particular order.
  std::vector<std::string_view> Keys() const;

  void Add(std::string_view key, std::vector<std::string_view> neighbours);

 private:
  std::array<std::vector<std::string_view>, 128> ascii_{};
  std::vector<std::pair<std::string_view, std::vector<std::string_view>>> others_;
};

// The table of `layout`. US QWERTY's is kNeighbourKeys, in its order.
const NeighbourTable& NeighbourTableOf(KeyboardLayout layout);

}  // namespace tamberlo
