#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/message_sink.h"

namespace tamberlo {

// Exactly the bytes of the regular file at `path`, or nullopt after showing
// "Unable to read file: <path>" through the sink. Anything that is not a
// regular file (a directory, FIFO, device or socket) is refused before it is
// opened, so a FIFO in the file's place cannot block the build. The file is
// opened for reading only and never created. An empty file gives "".
// A file larger than `maxBytes` (0: no limit), or one there is no memory
// for, throws std::bad_alloc before it is read: that is a memory problem,
// not an unreadable file.
//   ReadWholeFile("/opt/tamberlo/Misspellings.text", sink)  ->  "Misspellings\r\n..."
std::optional<std::string> ReadWholeFile(std::string_view path, MessageSink& sink,
                                         std::size_t maxBytes = 0);

}  // namespace tamberlo
