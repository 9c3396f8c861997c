#include "app/list_summary.h"

#include <algorithm>
#include <array>

#include "engine/text.h"

namespace tamberlo {

namespace {

std::uint64_t RoundedDivision(std::uint64_t value, std::uint64_t divisor) {
  return (value + divisor / 2) / divisor;
}

std::string Plural(std::uint64_t count, std::string_view one, std::string_view many) {
  return GroupThousands(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string FormatSize(std::uint64_t bytes) {
  struct Unit {
    std::uint64_t size;
    std::string_view name;
  };
  constexpr std::array<Unit, 3> kUnits = {
      {{1'000, "KB"}, {1'000'000, "MB"}, {1'000'000'000, "GB"}}};
  if (bytes < 1'000) return Plural(bytes, "byte", "bytes");
  for (std::size_t i = 0; i < kUnits.size(); ++i) {
    const Unit& unit = kUnits[i];
    const std::uint64_t tenths = RoundedDivision(bytes, unit.size / 10);
    if (tenths < 100) {
      return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " +
             std::string(unit.name);
    }
    const std::uint64_t whole = RoundedDivision(bytes, unit.size);
    if (whole < 1'000 || i + 1 == kUnits.size()) {
      return GroupThousands(whole) + " " + std::string(unit.name);
    }
  }
  return {};  // not reached: the last unit always answers
}

std::uint64_t CountKeywords(std::string_view listText) {
  return listText.empty() ? 0 : static_cast<std::uint64_t>(std::ranges::count(listText, '\n')) + 1;
}

std::string KeywordsText(std::uint64_t count) { return Plural(count, "keyword", "keywords"); }

std::string ListSummary(std::string_view listText) {
  return ListSummary(CountKeywords(listText), listText.size());
}

std::string ListSummary(std::uint64_t keywords, std::uint64_t bytes) {
  return KeywordsText(keywords) + ", " + FormatSize(bytes) + " on the clipboard";
}

}  // namespace tamberlo
