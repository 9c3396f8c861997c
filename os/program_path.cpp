#include "os/program_path.h"

#include <filesystem>
#include <system_error>

namespace tamberlo::os {

std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::canonical("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string GetFileDirectory(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExecutableDirectory() { return GetFileDirectory(ExecutablePath()); }

}  // namespace tamberlo::os
