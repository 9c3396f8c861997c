#include "os/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "os/io.h"
#include "os/temporary_file.h"

namespace tamberlo::os {
namespace {

constexpr std::string_view kBlockDevice = "Is a block device";
constexpr std::string_view kFifoWithoutReader = "No process is reading the FIFO";

// "/dev/fd/3", "/proc/self/fd/3" -> 3: the process's own descriptors, named
// directly or as /dev/stdout and friends lead to them.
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

// Where a name leads: the open folder and the last name in it, once every
// link that may be followed has been; or one of our own descriptors.
struct Place {
  FileDescriptor folder;
  std::string name;
  int ownDescriptor = -1;
  bool exists = false;  // something other than a link to replace is at the name
  struct stat status {};
  int error = 0;
};

// A name that can only be a folder ("dir/", "dir/.", ".."): EISDIR when it is one.
int FolderNameError(int folder, const std::string& path) {
  const FileDescriptor fd(::openat(folder, path.c_str(), O_PATH | O_CLOEXEC));
  struct stat status {};
  if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? EISDIR : ENOTDIR;
}

// Moves `place` to the folder and last name of `path`, which is relative
// to the folder it is in now (or absolute). False with the error set.
bool MoveTo(Place& place, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.empty() || name == "." || name == "..") {
    place.error = FolderNameError(place.folder.get(), path);
    return false;
  }
  if (slash != std::string::npos) {
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::openat(place.folder.get(), folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      place.error = errno;
      return false;
    }
    place.folder.Reset(fd);
  }
  place.name = std::move(name);
  return true;
}

// The kernel's rule for following links in shared folders, wherever the
// link is: it is ours, or it belongs to the owner of its folder.
bool MayFollow(const struct stat& link, int folder) {
  struct stat status {};
  if (::fstat(folder, &status) != 0) return false;
  return link.st_uid == ::geteuid() || link.st_uid == status.st_uid;
}

std::optional<std::string> LinkText(int link) {
  char text[PATH_MAX];
  const ssize_t length = ::readlinkat(link, "", text, sizeof text);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof text) return std::nullopt;
  return std::string(text, static_cast<std::size_t>(length));
}

// Resolves `path` into `place` by the link rules, looking only through
// descriptors of what is there. Where nothing is (or a link that must not be
// followed), `exists` stays false: a new file goes there.
void Resolve(const std::string& path, Place& place) {
  if (const std::optional<int> fd = OwnDescriptor(path)) {
    place.ownDescriptor = *fd;
    return;
  }
  place.folder.Reset(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (place.folder.get() < 0) {
    place.error = errno;
    return;
  }
  if (!MoveTo(place, path)) return;
  constexpr int kMaxLinks = 40;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    const FileDescriptor probe(
        ::openat(place.folder.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (probe.get() < 0) {
      if (errno != ENOENT) place.error = errno;
      return;
    }
    if (::fstat(probe.get(), &place.status) != 0) {
      place.error = errno;
      return;
    }
    if (!S_ISLNK(place.status.st_mode)) {
      place.exists = true;
      return;
    }
    if (!MayFollow(place.status, place.folder.get())) return;
    const std::optional<std::string> target = LinkText(probe.get());
    if (!target) {
      place.error = ENAMETOOLONG;
      return;
    }
    if (const std::optional<int> fd = OwnDescriptor(*target)) {
      place.ownDescriptor = *fd;
      return;
    }
    if (!MoveTo(place, *target)) return;
  }
  place.error = ELOOP;
}

// What open(2) would give a new file: 0666 less the umask, read from
// /proc so that no other thread ever sees a umask of 0.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("Umask:")) continue;
    return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// An existing file's owner (best effort: only root may give a file away)
// and permissions carry over; a new file gets NewFileMode, not the 0600 the
// temporary file was made with.
void CopyPermissions(int fd, const struct stat* old) {
  if (old == nullptr) {
    ::fchmod(fd, NewFileMode());
    return;
  }
  if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
    [[maybe_unused]] const int ignored = ::fchown(fd, old->st_uid, old->st_gid);
  }
  ::fchmod(fd, old->st_mode & 0777);
}

}  // namespace

OutputFile::OutputFile(const std::string& path) {
  Place place;
  Resolve(path, place);
  if (place.error != 0) {
    Fail(place.error);
    return;
  }
  if (place.ownDescriptor >= 0) {
    kind_ = Kind::kOwnDescriptor;
    descriptor_ = place.ownDescriptor;
    return;
  }
  folder_.Reset(place.folder.get() >= 0 ? ::dup(place.folder.get()) : -1);
  name_ = std::move(place.name);
  if (!place.exists) {
    StartReplacing(nullptr);
  } else if (S_ISREG(place.status.st_mode)) {
    StartReplacing(&place.status);
  } else if (S_ISDIR(place.status.st_mode)) {
    Fail(EISDIR);
  } else if (S_ISBLK(place.status.st_mode)) {
    Fail(std::string(kBlockDevice));
  } else {
    OpenInPlace(place.status);
  }
}

OutputFile::~OutputFile() = default;

bool OutputFile::Fail(std::string reason) {
  if (failure_.empty()) failure_ = std::move(reason);
  return false;
}

bool OutputFile::Fail(int error) { return Fail(std::strerror(error)); }

// A device or a FIFO: opened without creating or truncating anything, and
// without waiting, so that a FIFO nobody reads is an error rather than a
// wait that may never end. What was opened decides, in case the name changed
// since it was looked at: a regular file is replaced after all, never
// written in place.
void OutputFile::OpenInPlace(const struct stat& status) {
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  const int fd = ::openat(folder_.get(), name_.c_str(), kFlags);
  if (fd < 0) {
    if (errno == ENXIO && S_ISFIFO(status.st_mode)) {
      Fail(std::string(kFifoWithoutReader));
    } else {
      Fail(errno);
    }
    return;
  }
  inPlace_.Reset(fd);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    Fail(errno);
    return;
  }
  if (S_ISREG(opened.st_mode)) {
    inPlace_.Reset();
    StartReplacing(&opened);
    return;
  }
  if (S_ISBLK(opened.st_mode)) {
    Fail(std::string(kBlockDevice));
    return;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  kind_ = Kind::kInPlace;
  descriptor_ = fd;
}

void OutputFile::StartReplacing(const struct stat* old) {
  temporary_ = std::make_unique<TemporaryFile>(folder_.get(), name_);
  if (temporary_->fd() < 0) {
    Fail(temporary_->error());
    return;
  }
  CopyPermissions(temporary_->fd(), old);
  kind_ = Kind::kReplace;
  descriptor_ = temporary_->fd();
}

bool OutputFile::Write(std::string_view bytes) {
  if (!ok()) return false;
  const int error = WriteAll(descriptor_, bytes);
  if (error != 0) return Fail(error);
  written_ += bytes.size();
  return true;
}

void OutputFile::Reserve(std::size_t bytes) {
  if (!ok() || kind_ != Kind::kReplace || bytes == 0) return;
  // fallocate, not posix_fallocate: where the file system has no such call
  // the latter writes zeros over the room, which would cost what it saves.
  if (::fallocate(descriptor_, 0, static_cast<off_t>(written_), static_cast<off_t>(bytes)) == 0) {
    reserved_ = std::max(reserved_, written_ + bytes);
  }
}

bool OutputFile::Finish() {
  if (!ok()) return false;
  switch (kind_) {
    case Kind::kReplace:
      if (reserved_ > written_ && ::ftruncate(descriptor_, static_cast<off_t>(written_)) != 0) {
        return Fail(errno);
      }
      // A file system that cannot sync says EINVAL; that is no failure of ours.
      if (::fsync(descriptor_) != 0 && errno != EINVAL) return Fail(errno);
      if (const int error = temporary_->Close(); error != 0) return Fail(error);
      break;
    case Kind::kInPlace:
      if (!inPlace_.Close()) return Fail(errno);
      break;
    case Kind::kOwnDescriptor:
    case Kind::kNone:
      break;
  }
  descriptor_ = -1;
  return true;
}

bool OutputFile::Commit() {
  if (!ok()) return false;
  if (kind_ != Kind::kReplace) return true;
  const int error = temporary_->RenameOver(name_);
  return error == 0 || Fail(error);
}

std::string WriteFile(const std::string& path, std::string_view bytes) {
  OutputFile file(path);
  if (file.Write(bytes) && file.Finish()) file.Commit();
  return file.failure();
}

OutputFile* CommitInOrder(std::span<OutputFile* const> files) {
  const CleanupSignalsHeld held;
  for (OutputFile* file : files) {
    if (!file->Commit()) return file;
  }
  return nullptr;
}

namespace {

// What a name writes, for telling two names apart.
struct Identity {
  bool resolved = false;
  bool placed = false;  // folder and name known
  struct stat folder {};
  std::string name;
  bool exists = false;  // `object` is what is there
  struct stat object {};
  bool inPlace = false;  // written where it is, not replaced
};

Identity IdentityOf(const std::string& path) {
  Identity identity;
  Place place;
  Resolve(path, place);
  if (place.error != 0) return identity;
  identity.resolved = true;
  if (place.ownDescriptor >= 0) {
    identity.exists = ::fstat(place.ownDescriptor, &identity.object) == 0;
    identity.inPlace = true;
    return identity;
  }
  identity.placed = ::fstat(place.folder.get(), &identity.folder) == 0;
  identity.name = place.name;
  identity.exists = place.exists;
  identity.object = place.status;
  identity.inPlace = place.exists && !S_ISREG(place.status.st_mode);
  return identity;
}

bool SameObject(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool SameOutput(const std::string& a, const std::string& b) {
  const Identity first = IdentityOf(a);
  const Identity second = IdentityOf(b);
  if (!first.resolved || !second.resolved) return a == b;
  if (first.placed && second.placed && SameObject(first.folder, second.folder) &&
      first.name == second.name) {
    return true;
  }
  return first.exists && second.exists && (first.inPlace || second.inPlace) &&
         SameObject(first.object, second.object);
}

bool LeadsToDescriptor(const std::string& path, int fd) {
  const Identity identity = IdentityOf(path);
  struct stat status {};
  if (!identity.resolved || !identity.exists || ::fstat(fd, &status) != 0) return false;
  // A device both may write (/dev/null, a terminal) is no clash.
  const bool descriptor = !identity.placed;
  return (descriptor || S_ISREG(status.st_mode)) && SameObject(identity.object, status);
}

}  // namespace tamberlo::os
