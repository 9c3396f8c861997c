#include "framework/module_path.h"

#include <filesystem>
#include <system_error>

namespace tamberlo::framework {

std::string GetModuleFileName() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::canonical("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace tamberlo::framework
