#include "engine/keyboard_layouts.h"

#include "engine/typo_generator.h"

namespace tamberlo {

namespace {

// One row of a layout: the characters its keys type unshifted, from the left,
// "" for a key that types no letter or digit, and where the row's first key
// stands, in key widths from the left of the digit row's "1". Rows are the
// ISO 105-key geometry: each row starts a quarter or half key further right
// than the one above.
struct KeyRow {
  double offset;
  std::array<std::string_view, 12> keys;
};

using Layout = std::array<KeyRow, 4>;

constexpr double kTopRow = 0.5;
constexpr double kHomeRow = 0.75;
constexpr double kBottomRow = 1.25;

// UK QWERTY (BS 4822): its letters and digits sit where US QWERTY's do; the
// keys that differ (# beside Enter, \ beside Z) type no letter.
constexpr Layout kUkQwerty = {{
    {0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}},
    {kTopRow, {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"}},
    {kHomeRow, {"a", "s", "d", "f", "g", "h", "j", "k", "l"}},
    {kBottomRow, {"z", "x", "c", "v", "b", "n", "m"}},
}};

// German QWERTZ (DIN 2137): Z and Y exchanged, ß after the digits, ü after
// P, ö and ä after L.
constexpr Layout kGermanQwertz = {{
    {0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "ß"}},
    {kTopRow, {"q", "w", "e", "r", "t", "z", "u", "i", "o", "p", "ü"}},
    {kHomeRow, {"a", "s", "d", "f", "g", "h", "j", "k", "l", "ö", "ä"}},
    {kBottomRow, {"y", "x", "c", "v", "b", "n", "m"}},
}};

// French AZERTY (the common layout, not NF Z71-300): unshifted, the digit
// row types & é " ' ( - è _ ç à and the digits need Shift, so only its
// letters are keys here; A and Q, Z and W exchanged, M after L, ù after M.
constexpr Layout kFrenchAzerty = {{
    {0, {"", "é", "", "", "", "", "è", "", "ç", "à"}},
    {kTopRow, {"a", "z", "e", "r", "t", "y", "u", "i", "o", "p"}},
    {kHomeRow, {"q", "s", "d", "f", "g", "h", "j", "k", "l", "m", "ù"}},
    {kBottomRow, {"w", "x", "c", "v", "b", "n"}},
}};

// Spanish QWERTY (Spain): ñ after L.
constexpr Layout kSpanishQwerty = {{
    {0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}},
    {kTopRow, {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"}},
    {kHomeRow, {"a", "s", "d", "f", "g", "h", "j", "k", "l", "ñ"}},
    {kBottomRow, {"z", "x", "c", "v", "b", "n", "m"}},
}};

// The key of `row` whose centre is within one key width of `x` on the side
// `left` says, if it types a letter or digit.
std::string_view KeyBeside(const KeyRow& row, double x, bool left) {
  for (std::size_t i = 0; i < row.keys.size(); ++i) {
    const double dx = row.offset + static_cast<double>(i) - x;
    const bool near = left ? (dx < 0 && dx > -1) : (dx >= 0 && dx < 1);
    if (near) return row.keys[i];
  }
  return {};
}

// Keys touch when they are side by side in a row, or in rows next to each
// other less than a key width apart; so the table is symmetric.
NeighbourTable TableFromRows(const Layout& layout) {
  NeighbourTable table;
  for (std::size_t r = 0; r < layout.size(); ++r) {
    const KeyRow& row = layout[r];
    for (std::size_t i = 0; i < row.keys.size(); ++i) {
      if (row.keys[i].empty()) continue;
      const double x = row.offset + static_cast<double>(i);
      std::vector<std::string_view> neighbours;
      const auto add = [&neighbours](std::string_view key) {
        if (!key.empty()) neighbours.push_back(key);
      };
      if (i > 0) add(row.keys[i - 1]);
      if (r + 1 < layout.size()) {
        add(KeyBeside(layout[r + 1], x, true));
        add(KeyBeside(layout[r + 1], x, false));
      }
      if (i + 1 < row.keys.size()) add(row.keys[i + 1]);
      if (r > 0) {
        add(KeyBeside(layout[r - 1], x, false));
        add(KeyBeside(layout[r - 1], x, true));
      }
      table.Add(row.keys[i], std::move(neighbours));
    }
  }
  return table;
}

// Every ASCII code as a character to view: the keys of the US table.
constexpr std::array<char, 128> kCodes = [] {
  std::array<char, 128> codes{};
  for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<char>(i);
  return codes;
}();

// kNeighbourKeys as a table: one view per neighbour, into the constant.
NeighbourTable UsTable() {
  NeighbourTable table;
  for (std::size_t code = 0; code < kNeighbourKeys.size(); ++code) {
    const std::string_view entry = kNeighbourKeys[code];
    if (entry.empty()) continue;
    std::vector<std::string_view> neighbours;
    for (std::size_t i = 0; i < entry.size(); ++i) neighbours.push_back(entry.substr(i, 1));
    table.Add(std::string_view(&kCodes[code], 1), std::move(neighbours));
  }
  return table;
}

}  // namespace

std::span<const std::string_view> NeighbourTable::Of(std::string_view key) const {
  if (key.size() == 1) {
    const auto code = static_cast<unsigned char>(key[0]);
    return code < ascii_.size() ? std::span<const std::string_view>(ascii_[code])
                                : std::span<const std::string_view>();
  }
  for (const auto& [other, neighbours] : others_) {
    if (other == key) return neighbours;
  }
  return {};
}

std::vector<std::string_view> NeighbourTable::Keys() const {
  static constexpr std::string_view kDigitsAndLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::vector<std::string_view> keys;
  for (std::size_t i = 0; i < kDigitsAndLetters.size(); ++i) {
    const std::string_view key = kDigitsAndLetters.substr(i, 1);
    if (!Of(key).empty()) keys.push_back(key);
  }
  for (const auto& entry : others_) keys.push_back(entry.first);
  return keys;
}

void NeighbourTable::Add(std::string_view key, std::vector<std::string_view> neighbours) {
  if (key.size() == 1 && static_cast<unsigned char>(key[0]) < ascii_.size()) {
    ascii_[static_cast<unsigned char>(key[0])] = std::move(neighbours);
    return;
  }
  others_.emplace_back(key, std::move(neighbours));
}

const NeighbourTable& NeighbourTableOf(KeyboardLayout layout) {
  // Built once, before any build could use them on another thread.
  static const std::array<NeighbourTable, 5> kTables = {
      UsTable(), TableFromRows(kUkQwerty), TableFromRows(kGermanQwertz),
      TableFromRows(kFrenchAzerty), TableFromRows(kSpanishQwerty)};
  return kTables[static_cast<std::size_t>(layout)];
}

}  // namespace tamberlo
