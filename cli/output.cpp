#include "cli/output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "cli/report.h"
#include "cli/temporary_file.h"
#include "os/file_descriptor.h"
#include "os/io.h"

namespace tamberlo::cli {
namespace {

// "dir/list.txt" -> "dir/.list.txt.XXXXXX", in the target's directory so the
// rename stays on one file system and is atomic.
std::string TemporaryTemplate(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Short enough that the suffix cannot push it past the file-name limit.
  constexpr std::size_t kMaxNameKept = 200;
  std::string name = target.substr(0, nameStart);
  name.append(".").append(target.substr(nameStart, kMaxNameKept)).append(".XXXXXX");
  return name;
}

// An existing file keeps its permissions (and owner, where we may); a new
// one gets what open(2) would give it, 0666 less the umask, not mkstemp's 0600.
void CopyPermissions(int fd, const std::string& target) {
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    if (status.st_uid != ::geteuid() || status.st_gid != ::getegid()) {
      // Best effort: only root may give a file away.
      [[maybe_unused]] const int ignored = ::fchown(fd, status.st_uid, status.st_gid);
    }
    ::fchmod(fd, status.st_mode & 0777);
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
}

// Where the list goes: a file to replace through a temporary file beside it,
// or something that is only ever written to (a device, a FIFO, a descriptor).
enum class TargetKind { kFile, kWrittenInPlace, kDescriptor, kDirectory, kUnusable };

struct Target {
  TargetKind kind = TargetKind::kUnusable;
  int descriptor = -1;  // for kDescriptor
  int error = 0;        // for kUnusable
};

// "/dev/fd/3", "/proc/self/fd/3" -> 3: the process's own descriptors, named
// directly or as /dev/stdout and friends name them.
std::optional<int> OwnDescriptor(std::string_view path) {
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
    if (!path.starts_with(prefix)) continue;
    const std::string_view digits = path.substr(prefix.size());
    int fd = 0;
    const auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (problem == std::errc() && end == digits.data() + digits.size() && !digits.empty()) {
      return fd;
    }
  }
  return std::nullopt;
}

// Follows the symlinks at `path` as far as they lead to one of our own
// descriptors; /dev/stdout is a link to /proc/self/fd/1.
std::optional<int> DescriptorBehind(std::string path) {
  constexpr int kMaxLinks = 40;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    if (const std::optional<int> fd = OwnDescriptor(path)) return fd;
    char link[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), link, sizeof link);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof link) return std::nullopt;
    std::string next(link, static_cast<std::size_t>(length));
    if (!next.starts_with('/')) {
      const std::size_t slash = path.rfind('/');
      next.insert(0, slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
    }
    path = std::move(next);
  }
  return std::nullopt;
}

Target Classify(const std::string& target) {
  if (const std::optional<int> fd = DescriptorBehind(target)) {
    return {.kind = TargetKind::kDescriptor, .descriptor = *fd};
  }
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    // Not there yet (or a dangling symlink): a new file.
    if (errno == ENOENT) return {.kind = TargetKind::kFile};
    return {.error = errno};
  }
  if (S_ISREG(status.st_mode)) return {.kind = TargetKind::kFile};
  if (S_ISDIR(status.st_mode)) return {.kind = TargetKind::kDirectory};
  return {.kind = TargetKind::kWrittenInPlace};
}

// Reports the failure; false, so that `return error == 0 || WriteFailed(...)` reads right.
bool WriteFailed(const std::string& target, int error, std::ostream& err) {
  ReportFileError("cannot write", target, std::strerror(error), err);
  return false;
}

// The list goes to a new file that is renamed over the target only once every
// byte is on disk, so a failure at any point leaves the old file as it was.
bool ReplaceFile(std::string_view list, const std::string& target, std::ostream& err) {
  TemporaryFile temporary(TemporaryTemplate(target));
  if (temporary.fd() < 0) return WriteFailed(target, temporary.error(), err);
  CopyPermissions(temporary.fd(), target);

  int error = os::WriteAll(temporary.fd(), list);
  // A file system that cannot sync says EINVAL; that is no failure of ours.
  if (error == 0 && ::fsync(temporary.fd()) != 0 && errno != EINVAL) error = errno;
  if (error == 0) error = temporary.Close();
  if (error == 0) error = temporary.RenameTo(target);
  return error == 0 || WriteFailed(target, error, err);
}

// A device, a FIFO or a socket is written as it is, as cat would: nothing is
// created, renamed or truncated.
bool WriteInPlace(std::string_view list, const std::string& target, std::ostream& err) {
  os::FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return WriteFailed(target, errno, err);
  int error = os::WriteAll(fd.get(), list);
  if (error == 0 && !fd.Close()) error = errno;
  return error == 0 || WriteFailed(target, error, err);
}

// Our own descriptor, at its own offset and in its own mode (an append of the
// shell's >> included).
bool WriteToDescriptor(std::string_view list, int fd, const std::string& target,
                       std::ostream& err) {
  const int error = os::WriteAll(fd, list);
  return error == 0 || WriteFailed(target, error, err);
}

}  // namespace

// In place, so a list of hundreds of megabytes needs no second buffer; the
// runs between CRs move with memmove, which beats a byte loop several times.
// Only CR LF pairs are line breaks: a lone CR inside a line stays.
void UseLfLineBreaks(std::string& list) {
  char* const data = list.data();
  const std::size_t size = list.size();
  std::size_t kept = 0;
  std::size_t at = 0;
  while (at < size) {
    const void* found = std::memchr(data + at, '\r', size - at);
    const std::size_t cr =
        found == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(found) - data);
    if (kept != at) std::memmove(data + kept, data + at, cr - at);
    kept += cr - at;
    if (cr == size) break;
    const bool lineBreak = cr + 1 < size && data[cr + 1] == '\n';
    if (!lineBreak) data[kept++] = '\r';
    at = cr + 1;
  }
  list.resize(kept);
}

bool WriteToStream(std::string_view list, std::ostream& out, std::ostream& err) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  errno = 0;
  for (std::size_t at = 0; at < list.size() && out; at += kChunk) {
    const std::size_t count = std::min(kChunk, list.size() - at);
    out.write(list.data() + at, static_cast<std::streamsize>(count));
  }
  out.flush();
  if (out) return true;
  const int error = errno;
  err << kProgram << ": cannot write to standard output";
  if (error != 0) err << ": " << std::strerror(error);
  err << '\n';
  return false;
}

bool WriteToFile(std::string_view list, const std::string& target, std::ostream& err) {
  const Target kind = Classify(target);
  switch (kind.kind) {
    case TargetKind::kFile:
      return ReplaceFile(list, target, err);
    case TargetKind::kWrittenInPlace:
      return WriteInPlace(list, target, err);
    case TargetKind::kDescriptor:
      return WriteToDescriptor(list, kind.descriptor, target, err);
    case TargetKind::kDirectory:
      return WriteFailed(target, EISDIR, err);
    case TargetKind::kUnusable:
      return WriteFailed(target, kind.error, err);
  }
  return false;
}

}  // namespace tamberlo::cli
