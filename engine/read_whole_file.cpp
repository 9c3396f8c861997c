#include "engine/read_whole_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ios>
#include <limits>
#include <new>

#include "engine/messages.h"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

// The bytes, or nullopt on any failure but memory; the caller shows the one
// message.
std::optional<std::string> TryReadRegularFile(const fs::path& path, std::size_t maxBytes) {
  std::error_code error;
  if (!fs::is_regular_file(fs::status(path, error)) || error) return std::nullopt;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return std::nullopt;

  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (!in.is_open()) return std::nullopt;

  std::string bytes;
  constexpr auto kMaxStream =
      static_cast<std::uintmax_t>(std::numeric_limits<std::streamsize>::max());
  if (size > kMaxStream || size > bytes.max_size() || (maxBytes != 0 && size > maxBytes)) {
    throw std::bad_alloc();
  }
  bytes.resize(static_cast<std::size_t>(size));
  const auto wanted = static_cast<std::streamsize>(size);
  in.read(bytes.data(), wanted);
  if (in.gcount() != wanted) return std::nullopt;
  in.close();
  if (in.fail()) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> ReadWholeFile(std::string_view path, MessageSink& sink,
                                         std::size_t maxBytes) {
  std::optional<std::string> bytes = TryReadRegularFile(fs::path(path), maxBytes);
  if (!bytes) ShowErrorMessage(kUnableToReadFileMessage, path, sink);
  return bytes;
}

}  // namespace tamberlo
