#pragma once

// The size check every reader of a data file makes before it reads: a file
// that cannot fit in memory is refused with the memory message rather than
// ending in the kernel's kill.

#include <cstdint>
#include <string>

namespace tamberlo::places {

// Thrown by a reader whose file is too big for the memory budget.
struct DataFileTooBig {
  std::string path;
};

// Throws DataFileTooBig when the regular file at `path` takes more than
// `maxBytes` once read, `bytesPerFileByte` for each of its bytes (0: no
// limit). A file that cannot be sized is left to the read to report.
//   5 MB file, 1 per byte, budget 4 MB  ->  throws
void CheckDataFileSize(const std::string& path, std::uintmax_t maxBytes,
                       std::uintmax_t bytesPerFileByte = 1);

}  // namespace tamberlo::places
