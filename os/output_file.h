#pragma once

// The one way Tamberlo writes a file it is asked to write (tamberlo-cli's
// --output and --rejected, the Export dialog's file). What is at the name
// is learnt from descriptors, never from a name looked at earlier:
//  - a symlink at the name is followed only when it belongs to the user or
//    to the owner of the folder it is in (the kernel's rule for links in
//    shared folders); any other link is replaced, never followed;
//  - a regular file, or nothing, gets a temporary file made with O_EXCL in
//    the same folder, synced and renamed over the name, so the old file stays
//    whole on any failure or signal; an existing file's owner (where we may)
//    and mode carry over, a new one gets 0666 less the umask;
//  - a character device or a FIFO is written as it is, as cat would (a
//    FIFO that no process reads yet is an error, not an endless wait);
//  - a block device or a directory is refused;
//  - the process's own descriptors (/dev/stdout, /dev/fd/3) are written at
//    their own offset and in their own mode.

#include <sys/stat.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "os/file_descriptor.h"

namespace tamberlo::os {

class TemporaryFile;

// One file being written. Each step returns false once something failed;
// `failure()` then says why, in words that end a message.
//   OutputFile list("keywords.csv");
//   if (!list.Write(bytes) || !list.Finish() || !list.Commit()) Report(list.failure());
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  bool ok() const { return failure_.empty(); }
  // "" while all is well, else "No space left on device", "Is a block device"...
  const std::string& failure() const { return failure_; }

  // Appends `bytes` to what is written.
  bool Write(std::string_view bytes);
  // Sets room for about `bytes` more aside in a new file of our own (the
  // temporary file), so that the writes into it then only copy: on tmpfs
  // that halves them. Finish gives back what was not written. Where the file
  // system cannot, nothing is set aside; nothing fails here.
  void Reserve(std::size_t bytes);
  // Everything written is on disk and the file closed; nothing replaced yet.
  bool Finish();
  // The finished file takes the name (a file written in place has it already).
  bool Commit();

 private:
  enum class Kind { kNone, kReplace, kInPlace, kOwnDescriptor };

  bool Fail(std::string reason);
  bool Fail(int error);
  void OpenInPlace(const struct stat& status);
  void StartReplacing(const struct stat* old);

  Kind kind_ = Kind::kNone;
  FileDescriptor folder_;
  std::string name_;
  // Declared after the folder, which must outlive it.
  std::unique_ptr<TemporaryFile> temporary_;
  FileDescriptor inPlace_;
  int descriptor_ = -1;
  std::size_t written_ = 0;
  std::size_t reserved_ = 0;  // the file's length once room was set aside
  std::string failure_;
};

// Writes `bytes` to `path` by OutputFile's rules: "" or why not.
//   WriteFile("/tmp/keywords.csv", "Campaign,...")  ->  ""
//   WriteFile("/no/such/dir/k.csv", "...")          ->  "No such file or directory"
std::string WriteFile(const std::string& path, std::string_view bytes);

// Commits `files` in order with the cleanup signals held over them all, so
// that no signal lands between two renames. The first that fails, or null.
//   CommitInOrder({&rejected, &list})  ->  nullptr, both in place
OutputFile* CommitInOrder(std::span<OutputFile* const> files);

// Whether two names lead to one file by the rules above: the same folder
// (its device and inode, so a bind mount of it is the same) and the same
// last name, whether or not the file exists yet; or one object that one of
// them writes in place. Names that cannot be resolved are compared as text.
//   SameOutput("r.tsv", "sub/../r.tsv")  ->  true, r.tsv existing or not
bool SameOutput(const std::string& a, const std::string& b);

// Whether writing `path` would write what descriptor `fd` writes: the
// descriptor itself (/dev/stdout, /dev/fd/1) or the regular file it has open.
//   LeadsToDescriptor("/dev/stdout", 1)  ->  true
bool LeadsToDescriptor(const std::string& path, int fd);

}  // namespace tamberlo::os
