#include "places/data_file.h"

#include <filesystem>
#include <system_error>

namespace tamberlo::places {

void CheckDataFileSize(const std::string& path, std::uintmax_t maxBytes,
                       std::uintmax_t bytesPerFileByte) {
  if (maxBytes == 0) return;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return;
  if (size > maxBytes / bytesPerFileByte) throw DataFileTooBig{path};
}

}  // namespace tamberlo::places
