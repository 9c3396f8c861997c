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

#include "cli/file_descriptor.h"
#include "cli/report.h"
#include "engine/utf8.h"

namespace tamberlo::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads until end of file; 0 on success, else the errno of the failure.
int ReadToEnd(int fd, std::string& text) {
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  for (;;) {
    const std::size_t held = text.size();
    text.resize(held + kChunk);
    const ssize_t got = ::read(fd, text.data() + held, kChunk);
    if (got < 0) {
      text.resize(held);
      if (errno == EINTR) continue;
      return errno;
    }
    text.resize(held + static_cast<std::size_t>(got));
    if (got == 0) return 0;
  }
}

// Regular files, pipes and character devices (/dev/null) are read like cat
// would; a directory or anything else is refused up front.
std::optional<std::string> ReadNamedFile(const std::string& file, std::ostream& err) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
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
  if (const int error = ReadToEnd(fd.get(), text); error != 0) {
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

// The directory of the running executable with symlinks resolved, ending in
// "/"; empty if the kernel will not say.
std::string ExecutableDirectory() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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
  if (!options.dataDir) return ExecutableDirectory();
  std::string directory = *options.dataDir;
  if (!directory.ends_with('/')) directory.push_back('/');
  return directory;
}

}  // namespace tamberlo::cli
