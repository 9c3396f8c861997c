#pragma once

// Every text the engine shows, in one place so hosts and tests use the same
// bytes. The odd wordings ("are are", "prefix/append word") are what users
// have always seen; keep them.

#include <cstddef>
#include <string>
#include <string_view>

namespace tamberlo {

inline constexpr std::string_view kNoKeywordsMessage = "There are no original keywords";

inline constexpr std::string_view kTooManyKeywordsMessage =
    "There are too many original keywords (maximum is 120)";

inline constexpr std::string_view kTooManyAffixWordsMessage =
    "There are too many original prefix/append word (maximum is 120)";

// A substitution line without "=" is shown as
// kSubstituteLineNoEqualsBefore + line + kSubstituteLineNoEqualsAfter.
inline constexpr std::string_view kSubstituteLineNoEqualsBefore = "Substitute line \"";
inline constexpr std::string_view kSubstituteLineNoEqualsAfter =
    "\" does not contain \"=\"\n\nThis substitution has been ignored";

//   SubstituteLineNoEqualsMessage("colour color")
//   -> "Substitute line \"colour color\" does not contain \"=\"\n\nThis ..."
inline std::string SubstituteLineNoEqualsMessage(std::string_view line) {
  std::string text;
  text.reserve(kSubstituteLineNoEqualsBefore.size() + line.size() +
               kSubstituteLineNoEqualsAfter.size());
  text.append(kSubstituteLineNoEqualsBefore).append(line).append(kSubstituteLineNoEqualsAfter);
  return text;
}

inline constexpr std::string_view kTooManySubstitutionsMessage =
    "There are too many substitutions (maximum is 120)";

inline constexpr std::string_view kTooManyPermutationsMessage =
    "There are are too many possible keywords\n\nOnly 10,000 permutations are allowed";

// A template for ShowErrorMessage: the path goes in place of "%s".
inline constexpr std::string_view kUnableToReadFileMessage = "Unable to read file: %s";

// A data file that is not UTF-8 text is not used: its bytes would end up in
// the list. Shown as "Not valid UTF-8 at byte 17 of file: /opt/x/Misspellings.text".
inline std::string InvalidUtf8FileMessage(std::string_view path, std::size_t offset) {
  std::string text = "Not valid UTF-8 at byte ";
  text.append(std::to_string(offset)).append(" of file: ").append(path);
  return text;
}

// Word groups (tamberlo-cli --group): group numbers count from 1.
//   EmptyWordGroupMessage(2)  ->  "Word group 2 has no words"
inline std::string EmptyWordGroupMessage(std::size_t group) {
  return "Word group " + std::to_string(group) + " has no words";
}

inline constexpr std::string_view kTooManyMixedLinesMessage =
    "There are too many possible keywords\n\nWord groups may mix at most 100,000,000 lines";

inline constexpr std::string_view kNotEnoughMemoryMessage =
    "There is not enough memory to create the list";

}  // namespace tamberlo
