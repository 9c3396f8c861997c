#include "app/file_directory.h"

namespace tamberlo {

std::string GetFileDirectory(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace tamberlo
