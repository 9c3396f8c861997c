#include "places/mo_catalog.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "places/data_file.h"

namespace tamberlo::places {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;

class CatalogBytes {
 public:
  explicit CatalogBytes(std::string bytes) : bytes_(std::move(bytes)) {}

  bool ReadHeader() {
    const auto magic = Word(0, false);
    if (!magic) return false;
    if (*magic == kSwappedMagic) swapped_ = true;
    return *magic == kMagic || *magic == kSwappedMagic;
  }
  std::optional<std::uint32_t> Word(std::size_t at) const { return Word(at, swapped_); }
  // The string that the table entry at `at` (length, offset) points to.
  std::optional<std::string_view> String(std::size_t at) const {
    const auto length = Word(at);
    const auto offset = Word(at + 4);
    if (!length || !offset || *offset > bytes_.size() || *length > bytes_.size() - *offset) {
      return std::nullopt;
    }
    return std::string_view(bytes_).substr(*offset, *length);
  }

 private:
  std::optional<std::uint32_t> Word(std::size_t at, bool swapped) const {
    if (at > bytes_.size() || bytes_.size() - at < 4) return std::nullopt;
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto byte = static_cast<unsigned char>(bytes_[at + (swapped ? i : 3 - i)]);
      word = (word << 8) | byte;
    }
    return word;
  }

  std::string bytes_;
  bool swapped_ = false;
};

}  // namespace

std::map<std::string, std::string, std::less<>> ReadTranslations(
    const std::string& path, const std::set<std::string, std::less<>>& wanted,
    std::size_t maxBytes) {
  std::map<std::string, std::string, std::less<>> translations;
  CheckDataFileSize(path, maxBytes);
  std::ifstream file(path, std::ios::binary);
  if (!file) return translations;
  CatalogBytes catalog(std::string(std::istreambuf_iterator<char>(file), {}));
  if (!catalog.ReadHeader()) return translations;
  const auto count = catalog.Word(8);
  const auto originals = catalog.Word(12);
  const auto translated = catalog.Word(16);
  if (!count || !originals || !translated) return translations;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto original = catalog.String(*originals + 8 * std::size_t{i});
    if (!original) break;
    if (!wanted.contains(*original)) continue;
    const auto translation = catalog.String(*translated + 8 * std::size_t{i});
    if (!translation) break;
    if (!translation->empty()) translations.emplace(*original, *translation);
  }
  return translations;
}

}  // namespace tamberlo::places
