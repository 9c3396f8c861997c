// The neighbour tables of the keyboard layouts, and the typo kinds beyond the
// classic four.

#include "engine/keyboard_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/list_builder.h"
#include "engine/testing/one_shot.h"
#include "engine/typo_generator.h"
#include "tests/engine/recording_sink.h"

namespace tamberlo {
namespace {

using Keys = std::vector<std::string_view>;

std::string_view NameOf(KeyboardLayout layout) {
  return kKeyboardLayoutNames[static_cast<std::size_t>(layout)];
}

std::vector<std::string> Variants(std::string_view line, const TypoOptions& options) {
  TypoList list;
  GenerateTypos(line, list, options);
  std::vector<std::string> variants;
  for (std::size_t i = 0; i < list.size(); ++i) variants.emplace_back(list[i]);
  return variants;
}

TypoOptions Only(TypoKinds kinds, KeyboardLayout keyboard = KeyboardLayout::UsQwerty) {
  return {kinds, keyboard};
}

// Keys that touch are each other's neighbours; no key is its own or repeats
// one. The counts are each layout's letters and digits, its own letters too.
TEST(KeyboardLayouts, EveryTableIsSymmetricFreeOfRepeatsAndOwnKeys) {
  const std::size_t keyCounts[] = {36, 36, 40, 31, 37};
  for (const KeyboardLayout layout : kKeyboardLayouts) {
    SCOPED_TRACE(NameOf(layout));
    const NeighbourTable& table = NeighbourTableOf(layout);
    const Keys keys = table.Keys();
    EXPECT_EQ(keys.size(), keyCounts[static_cast<int>(layout)]);
    for (const std::string_view key : keys) {
      SCOPED_TRACE(key);
      const auto neighbours = table.Of(key);
      EXPECT_FALSE(neighbours.empty());
      for (std::size_t i = 0; i < neighbours.size(); ++i) {
        SCOPED_TRACE(neighbours[i]);
        EXPECT_NE(neighbours[i], key);
        EXPECT_EQ(std::count(neighbours.begin(), neighbours.end(), neighbours[i]), 1);
        const auto back = table.Of(neighbours[i]);
        EXPECT_NE(std::find(back.begin(), back.end(), key), back.end());
      }
    }
  }
}

// Rows of each layout, a key at each edge and each of the layout's own
// letters: left, below left, below right, right, above right, above left.
TEST(KeyboardLayouts, NeighboursFollowEachLayoutsRows) {
  const struct {
    KeyboardLayout layout;
    std::string_view key;
    Keys neighbours;
  } rows[] = {
      {KeyboardLayout::UsQwerty, "a", {"z", "s", "w", "q"}},
      {KeyboardLayout::UkQwerty, "q", {"a", "w", "2", "1"}},
      {KeyboardLayout::UkQwerty, "g", {"f", "v", "b", "h", "y", "t"}},
      {KeyboardLayout::UkQwerty, "m", {"n", "k", "j"}},
      {KeyboardLayout::GermanQwertz, "z", {"t", "g", "h", "u", "7", "6"}},
      {KeyboardLayout::GermanQwertz, "y", {"x", "s", "a"}},
      {KeyboardLayout::GermanQwertz, "ü", {"p", "ö", "ä", "ß"}},
      {KeyboardLayout::GermanQwertz, "ö", {"l", "ä", "ü", "p"}},
      {KeyboardLayout::GermanQwertz, "ä", {"ö", "ü"}},
      {KeyboardLayout::GermanQwertz, "ß", {"0", "p", "ü"}},
      {KeyboardLayout::FrenchAzerty, "a", {"q", "z", "é"}},
      {KeyboardLayout::FrenchAzerty, "é", {"a", "z"}},
      {KeyboardLayout::FrenchAzerty, "m", {"l", "ù", "p"}},
      {KeyboardLayout::FrenchAzerty, "ù", {"m"}},
      {KeyboardLayout::FrenchAzerty, "w", {"x", "s", "q"}},
      {KeyboardLayout::FrenchAzerty, "ç", {"i", "o", "à"}},
      {KeyboardLayout::SpanishQwerty, "ñ", {"l", "p"}},
      {KeyboardLayout::SpanishQwerty, "l", {"k", "ñ", "p", "o"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(NameOf(row.layout)) + " " + std::string(row.key));
    const auto neighbours = NeighbourTableOf(row.layout).Of(row.key);
    EXPECT_EQ(Keys(neighbours.begin(), neighbours.end()), row.neighbours);
  }
  // US QWERTY is the classic table, in its order.
  for (std::size_t code = 0; code < kNeighbourKeys.size(); ++code) {
    const std::string key(1, static_cast<char>(code));
    std::string joined;
    for (const std::string_view n : NeighbourTableOf(KeyboardLayout::UsQwerty).Of(key)) {
      joined += n;
    }
    EXPECT_EQ(joined, kNeighbourKeys[code]) << key;
  }
}

TEST(KeyboardLayouts, WordsGetTheirLayoutsNeighbourTypos) {
  const TypoKinds replaced = {.replacedKey = true};
  const struct {
    KeyboardLayout layout;
    std::string_view word;
    std::vector<std::string> variants;
  } rows[] = {
      {KeyboardLayout::GermanQwertz, "Öl", {"ll", "äl", "ül", "pl", "ök", "öö", "öp", "öo"}},
      {KeyboardLayout::GermanQwertz,
       "ja",
       {"ha", "na", "ma", "ka", "ia", "ua", "jy", "js", "jw", "jq"}},
      {KeyboardLayout::FrenchAzerty, "à", {"ç", "o", "p"}},
      {KeyboardLayout::SpanishQwerty, "ño", {"lo", "po", "ñi", "ñk", "ñl", "ñp", "ñ0", "ñ9"}},
      {KeyboardLayout::UkQwerty, "qm", {"am", "wm", "2m", "1m", "qn", "qk", "qj"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(NameOf(row.layout)) + " " + std::string(row.word));
    EXPECT_EQ(Variants(row.word, Only(replaced, row.layout)), row.variants);
  }
}

TEST(TypoKinds, EachKindOnItsOwn) {
  const struct {
    const char* name;
    TypoKinds kinds;
    std::string_view line;
    std::vector<std::string> variants;
  } rows[] = {
      {"missing space", {.missingSpace = true}, "cheap hotels", {"cheaphotels"}},
      {"missing space, a run of spaces once", {.missingSpace = true}, "a  b c", {"a b c", "a  bc"}},
      {"missing space, none to miss", {.missingSpace = true}, "hotel", {}},
      {"inserted key, before then after each character",
       {.insertedKey = true},
       "ab",
       {"zab", "azb", "sab", "asb", "wab", "awb", "qab", "aqb", "avb", "abv", "anb", "abn", "ahb",
        "abh", "agb", "abg"}},
      // The second "a"'s z before it is the first's z after it.
      {"inserted key, repeats kept once",
       {.insertedKey = true},
       "aa",
       {"zaa", "aza", "saa", "asa", "waa", "awa", "qaa", "aqa", "aaz", "aas", "aaw", "aaq"}},
      {"wrong vowel",
       {.wrongVowel = true},
       "Hotel",
       {"hatel", "hetel", "hitel", "hutel", "hotal", "hotil", "hotol", "hotul"}},
      // The classic kinds chosen alone keep their own order.
      {"dropped and doubled", {.dropped = true, .doubled = true}, "ab", {"b", "a", "aab", "abb"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Variants(row.line, Only(row.kinds)), row.variants);
  }
  // "hotrel": r is a neighbour of t and of e, so two insertions make it, once.
  const auto hotel = Variants("hotel", Only({.insertedKey = true}));
  EXPECT_EQ(std::count(hotel.begin(), hotel.end(), "hotrel"), 1);
}

TEST(TypoKinds, TheClassicOptionsAreTheClassicPassAndTheCapHolds) {
  for (const std::string_view line : {"ab", "cheap hotels", "Hôtel Zürich", "x"}) {
    SCOPED_TRACE(line);
    TypoList classic;
    GenerateTypos(line, classic);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < classic.size(); ++i) expected.emplace_back(classic[i]);
    EXPECT_EQ(Variants(line, TypoOptions{}), expected);
  }
  // Every kind on a long line: the first 5000 distinct variants, the classic
  // ones first.
  std::string line;
  for (int i = 0; i < 300; ++i) line += "hotel ";
  const TypoKinds all =
      kClassicTypos | TypoKinds{.missingSpace = true, .insertedKey = true, .wrongVowel = true};
  const auto variants = Variants(line, Only(all, KeyboardLayout::GermanQwertz));
  EXPECT_EQ(variants.size(), TypoList::kCapacity);
  EXPECT_EQ(variants.front(), "gotel " + line.substr(6));
}

// The direct way of ASCII lines, counted exactly and written with the match
// types as it goes, gives what the duplicate table gives, for every kind on
// every keyboard: keys of two bytes ("p" has "ü" and "ö" on QWERTZ), runs of
// a letter that an inserted key joins, vowels that are neighbouring keys.
TEST(KeyboardLayouts, TheDirectWayIsTheTablesWayForEveryKind) {
  const std::vector<std::string_view> lines = {
      "pool party", "zug", "aa", "ooo", "mississippi", "cheap  hotels", "a b", "hotel", "x"};
  std::string list;
  for (const std::string_view line : lines) list.append(line).append("\r\n");
  const TypoKinds kindSets[] = {
      kClassicTypos | TypoKinds{.missingSpace = true, .insertedKey = true, .wrongVowel = true},
      {.insertedKey = true},
      {.doubled = true, .insertedKey = true},
      {.replacedKey = true, .wrongVowel = true},
      {.missingSpace = true, .wrongVowel = true},
      {.swapped = true, .missingSpace = true, .insertedKey = true},
  };
  for (const KeyboardLayout layout : kKeyboardLayouts) {
    for (const TypoKinds& kinds : kindSets) {
      SCOPED_TRACE(std::string(NameOf(layout)) + " " + std::to_string(&kinds - kindSets));
      const TypoOptions options = Only(kinds, layout);
      std::string expected;
      for (const std::string_view line : lines) {
        for (const std::string& variant : Variants(line, options)) expected += variant + "\r\n";
      }
      const AllTyposPass pass(list, options);
      EXPECT_TRUE(pass.Exact());
      ListText out;
      EXPECT_EQ(pass.AppendTo(out).bytes, pass.Bound().bytes);
      EXPECT_EQ(std::string_view(out), expected);
    }
  }
}

// The same, with a line that is not ASCII in the list and through BuildList
// with both match types.
TEST(KeyboardLayouts, EveryLayoutsPassIsTheTablesVariants) {
  const std::string list = "pool party\r\nzug\r\nÖl\r\na\r\n";
  for (const KeyboardLayout layout : kKeyboardLayouts) {
    SCOPED_TRACE(NameOf(layout));
    const TypoOptions options = Only(kClassicTypos, layout);
    std::string expected;
    for (const std::string_view line : {"pool party", "zug", "Öl", "a"}) {
      for (const std::string& variant : Variants(line, options)) expected += variant + "\r\n";
    }
    const AllTyposPass pass(list, options);
    ListText out;
    pass.AppendTo(out);
    EXPECT_EQ(std::string_view(out), expected);
    const AllTyposPass ascii("pool party\r\nzug\r\n", options);
    EXPECT_TRUE(ascii.Exact());
    ListText asciiOut;
    EXPECT_EQ(ascii.AppendTo(asciiOut).bytes, ascii.Bound().bytes);

    ListRequest request;
    request.keywordsText = "pool party\r\nzug";
    request.allTypos = true;
    request.quoted = true;
    request.bracketed = true;
    request.keyboard = layout;
    testing::RecordingSink sink;
    const std::string plain = "pool party\r\nzug\r\n" + std::string(asciiOut);
    const std::string built = BuildList(request, sink).listText;
    EXPECT_EQ(built, std::string(TrimRight(plain + DecorateMatchTypes(plain, true, true))));
  }
}

ListRequest TypoRequest(std::string keywords) {
  ListRequest request;
  request.keywordsText = std::move(keywords);
  return request;
}

TEST(TypoKinds, BuildListRunsThePassForAnyKind) {
  const struct {
    const char* name;
    ListRequest request;
    std::string list;
  } rows[] = {
      {"a new kind without all typos",
       [] {
         ListRequest r = TypoRequest("cheap hotels");
         r.typoKinds.missingSpace = true;
         r.bracketed = true;
         return r;
       }(),
       "cheap hotels\r\ncheaphotels\r\n[cheap hotels]\r\n[cheaphotels]"},
      {"all typos on another keyboard",
       [] {
         ListRequest r = TypoRequest("z");
         r.allTypos = true;
         r.keyboard = KeyboardLayout::GermanQwertz;
         return r;
       }(),
       "z\r\nt\r\ng\r\nh\r\nu\r\n7\r\n6\r\n\r\nzz"},
      {"all typos and a new kind",
       [] {
         ListRequest r = TypoRequest("a");
         r.allTypos = true;
         r.typoKinds.wrongVowel = true;
         return r;
       }(),
       "a\r\nz\r\ns\r\nw\r\nq\r\n\r\naa\r\ne\r\ni\r\no\r\nu"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::RecordingSink sink;
    const BuildOutcome outcome = BuildList(row.request, sink);
    EXPECT_TRUE(outcome.created);
    EXPECT_EQ(outcome.listText, row.list);
  }
}

}  // namespace
}  // namespace tamberlo
