#include "cli/inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/report.h"
#include "engine/utf8.h"
#include "os/file_descriptor.h"
#include "os/io.h"
#include "os/program_path.h"

namespace tamberlo::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Regular files, pipes and character devices (/dev/null) are read like cat
// would; a directory or anything else is refused up front.
std::optional<std::string> ReadNamedFile(const std::string& file, std::ostream& err) {
  os::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    ReportFileError("cannot read", file, std::strerror(errno), err);
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    ReportFileError("cannot read", file, std::strerror(errno), err);
    return std::nullopt;
  }
  if (S_ISDIR(status.st_mode)) {
    ReportFileError("cannot read", file, std::strerror(EISDIR), err);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode)) {
    ReportFileError("cannot read", file, "not a regular file", err);
    return std::nullopt;
  }
  std::string text;
  if (S_ISREG(status.st_mode) && status.st_size > 0) {
    text.reserve(static_cast<std::size_t>(status.st_size) + 1);
  }
  if (const int error = os::ReadToEnd(fd.get(), text); error != 0) {
    ReportFileError("cannot read", file, std::strerror(error), err);
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> ReadStream(std::istream& in, std::ostream& err) {
  std::string text;
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  while (in) {
    const std::size_t held = text.size();
    text.resize(held + kChunk);
    in.read(text.data() + held, static_cast<std::streamsize>(kChunk));
    text.resize(held + static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    ReportFileError("cannot read", kStandardStream, "read error", err);
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::optional<std::string> ReadInputText(const std::optional<std::string>& file, std::istream& in,
                                         std::ostream& err) {
  if (!file) return std::string();
  std::optional<std::string> text =
      *file == kStandardStream ? ReadStream(in, err) : ReadNamedFile(*file, err);
  if (!text) return std::nullopt;

  std::size_t bomSize = 0;
  if (std::string_view(*text).starts_with(kByteOrderMark)) {
    bomSize = kByteOrderMark.size();
    text->erase(0, bomSize);
  }
  if (const std::size_t bad = FindInvalidUtf8(*text); bad != std::string_view::npos) {
    // The offset counts from the start of the file, BOM included, so it
    // matches what a hex viewer shows.
    ReportFileError("invalid UTF-8 in", *file,
                    "first bad byte at offset " + std::to_string(bad + bomSize), err);
    return std::nullopt;
  }
  return text;
}

std::string ProgramDirectory(const Options& options) {
  if (!options.dataDir) return os::ExecutableDirectory();
  std::string directory = *options.dataDir;
  if (!directory.ends_with('/')) directory.push_back('/');
  return directory;
}

}  // namespace tamberlo::cli
