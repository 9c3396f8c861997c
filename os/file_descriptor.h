#pragma once

// Owns one file descriptor and closes it on every way out.

namespace tamberlo::os {

// -1 means nothing to close.
//   FileDescriptor fd(open(path, O_RDONLY | O_CLOEXEC));
//   if (fd.get() < 0) ...;  // closed when fd goes out of scope
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  int get() const { return fd_; }
  // Closes the one held, if any, and takes `fd`.
  void Reset(int fd = -1);
  // Closes now and says whether that worked: close is where some file
  // systems first report a failed write.
  bool Close();
  // Gives the descriptor up without closing it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace tamberlo::os
