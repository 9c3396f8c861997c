#include "cli/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "cli/report.h"
#include "os/file_descriptor.h"
#include "os/io.h"

namespace tamberlo::cli {
namespace {

// The temporary file beside the target, removed unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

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
  std::string pattern = TemporaryTemplate(target);
  os::FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    ReportFileError("cannot write", target, std::strerror(errno), err);
    return false;
  }
  TemporaryFile temporary(pattern);
  CopyPermissions(fd.get(), target);

  int error = os::WriteAll(fd.get(), list);
  // A file system that cannot sync says EINVAL; that is no failure of ours.
  if (error == 0 && ::fsync(fd.get()) != 0 && errno != EINVAL) error = errno;
  if (error == 0 && !fd.Close()) error = errno;
  if (error == 0 && ::rename(temporary.path().c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ReportFileError("cannot write", target, std::strerror(error), err);
    return false;
  }
  temporary.Release();
  return true;
}

}  // namespace tamberlo::cli
