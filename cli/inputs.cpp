#include "cli/inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "cli/report.h"
#include "engine/messages.h"
#include "engine/utf8.h"
#include "os/file_descriptor.h"
#include "os/memory_budget.h"
#include "os/program_path.h"

namespace tamberlo::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t kChunk = std::size_t{1} << 16;
// The longest UTF-8 sequence: a shorter invalid tail may just be cut short.
constexpr std::size_t kMaxSequence = 4;

// Checks UTF-8 as the text arrives, so a file that is not text stops at its
// first bad byte instead of being read to the end.
class Utf8Checker {
 public:
  // False once `text` holds a byte that can never be part of valid UTF-8.
  bool Check(std::string_view text, bool atEnd) {
    const std::size_t found = FindInvalidUtf8(text.substr(checked_));
    if (found == npos) {
      checked_ = text.size();
      return true;
    }
    checked_ += found;
    // A sequence the last read cut in two is completed by the next one.
    return !atEnd && text.size() - checked_ < kMaxSequence;
  }
  std::size_t badByte() const { return checked_; }

 private:
  std::size_t checked_ = 0;
};

struct Reading {
  std::string text;
  int error = 0;  // errno of a failed read
  bool invalidUtf8 = false;
  std::size_t badByte = 0;  // where the UTF-8 went wrong
  bool tooBig = false;      // more than the memory budget allows
};

// Whether a text of `size` bytes that grows by appending still fits `limit`
// (0: no limit): growing doubles the room and copies the text into it, so for
// a moment the old room and the new, three times the text, are mapped.
bool GrowingTextFits(std::size_t size, std::size_t limit) {
  return limit == 0 || size <= limit / 3;
}

// `readSome(buffer, size)` gives the count read, 0 at the end, or -1 with
// errno set. A known size is read into an exact buffer, so a file costs its
// size once; whatever is still unread then (a file that grew, a pipe) is
// appended a chunk at a time. Reading stops, `tooBig` set, before a text
// outgrows `limit` bytes (0: no limit): a known size is checked before
// anything is read, and an endless input (/dev/zero, yes) ends there.
template <class ReadSome>
Reading ReadChecked(ReadSome readSome, std::size_t knownSize, std::size_t limit) {
  Reading reading;
  std::string& text = reading.text;
  if (limit != 0 && knownSize > limit) {
    reading.tooBig = true;
    return reading;
  }
  Utf8Checker checker;
  // False when reading must stop: a failed read or a bad byte.
  const auto arrived = [&](ssize_t got, std::size_t held, bool& atEnd) {
    if (got < 0) {
      reading.error = errno;
      return false;
    }
    atEnd = got == 0;
    if (checker.Check(std::string_view(text).substr(0, held), atEnd)) return true;
    reading.invalidUtf8 = true;
    reading.badByte = checker.badByte();
    return false;
  };

  text.resize(knownSize);
  std::size_t held = 0;
  bool atEnd = false;
  while (held < knownSize) {
    const ssize_t got = readSome(text.data() + held, std::min(kChunk, knownSize - held));
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) held += static_cast<std::size_t>(got);
    if (!arrived(got, held, atEnd) || atEnd) {
      text.resize(held);
      return reading;
    }
  }

  char chunk[kChunk];
  while (!atEnd) {
    const ssize_t got = readSome(chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got > 0 && !GrowingTextFits(text.size() + static_cast<std::size_t>(got), limit)) {
      reading.tooBig = true;
      break;
    }
    if (got > 0) text.append(chunk, static_cast<std::size_t>(got));
    if (!arrived(got, text.size(), atEnd)) break;
  }
  return reading;
}

Reading ReadDescriptor(int fd, const struct stat& status, std::size_t limit) {
  const std::size_t knownSize =
      S_ISREG(status.st_mode) && status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0;
  return ReadChecked([fd](char* buffer, std::size_t size) { return ::read(fd, buffer, size); },
                     knownSize, limit);
}

Reading ReadIstream(std::istream& in, std::size_t limit) {
  return ReadChecked(
      [&in](char* buffer, std::size_t size) -> ssize_t {
        if (!in) return in.bad() ? (errno = EIO, -1) : 0;
        in.read(buffer, static_cast<std::streamsize>(size));
        if (in.bad()) return errno = EIO, -1;
        return static_cast<ssize_t>(in.gcount());
      },
      0, limit);
}

std::optional<Reading> Refuse(const std::string& file, std::string_view reason, std::ostream& err) {
  ReportFileError("cannot read", file, reason, err);
  return std::nullopt;
}

// Regular files, pipes and character devices (/dev/null) are read like cat
// would; a directory or anything else is refused up front.
std::optional<Reading> ReadNamedFile(const std::string& file, std::size_t limit,
                                     std::ostream& err) {
  os::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return Refuse(file, std::strerror(errno), err);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return Refuse(file, std::strerror(errno), err);
  if (S_ISDIR(status.st_mode)) return Refuse(file, std::strerror(EISDIR), err);
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode)) {
    return Refuse(file, "not a regular file", err);
  }
  return ReadDescriptor(fd.get(), status, limit);
}

// The process's own standard input is read from descriptor 0, so that a
// closed descriptor or a directory is an error and not an empty text; any
// other stream (a test's) through the stream.
std::optional<Reading> ReadStandardInput(std::istream& in, std::size_t limit, std::ostream& err) {
  const std::string name(kStandardStream);
  if (&in != &std::cin) return ReadIstream(in, limit);
  struct stat status {};
  if (::fstat(STDIN_FILENO, &status) != 0) return Refuse(name, std::strerror(errno), err);
  if (S_ISDIR(status.st_mode)) return Refuse(name, std::strerror(EISDIR), err);
  return ReadDescriptor(STDIN_FILENO, status, limit);
}

// The line and paragraph separators, U+2028 and U+2029, as UTF-8.
constexpr std::string_view kSeparatorLead = "\xE2\x80";
constexpr std::size_t kSeparatorSize = 3;

bool IsLineOrParagraphSeparator(std::string_view text, std::size_t at) {
  return text.substr(at, kSeparatorLead.size()) == kSeparatorLead &&
         at + kSeparatorSize <= text.size() && (text[at + 2] == '\xA8' || text[at + 2] == '\xA9');
}

// Line breaks as the dialog's editor makes them: a lone CR, U+2028 and
// U+2029 each end a line there, so they do here. In place: the text never
// grows, and one without separators is not moved at all.
void UseEditorLineBreaks(std::string& text) {
  for (std::size_t cr = text.find('\r'); cr != npos; cr = text.find('\r', cr + 1)) {
    if (cr + 1 == text.size() || text[cr + 1] != '\n') text[cr] = '\n';
  }
  std::size_t at = text.find(kSeparatorLead);
  while (at != npos && !IsLineOrParagraphSeparator(text, at))
    at = text.find(kSeparatorLead, at + 1);
  if (at == npos) return;
  std::size_t kept = at;
  while (at < text.size()) {
    if (IsLineOrParagraphSeparator(text, at)) {
      text[kept++] = '\n';
      at += kSeparatorSize;
      continue;
    }
    std::size_t next = text.find(kSeparatorLead, at + 1);
    if (next == npos) next = text.size();
    std::memmove(text.data() + kept, text.data() + at, next - at);
    kept += next - at;
    at = next;
  }
  text.resize(kept);
}

}  // namespace

std::optional<std::string> ReadInputText(const std::optional<std::string>& file, std::istream& in,
                                         std::ostream& err) {
  if (!file) return std::string();
  // Asked anew for each input, with those read before counted as in use.
  const std::size_t limit = os::MemoryBudget();
  std::optional<Reading> reading = *file == kStandardStream ? ReadStandardInput(in, limit, err)
                                                            : ReadNamedFile(*file, limit, err);
  if (!reading) return std::nullopt;
  if (reading->tooBig) {
    err << kNotEnoughMemoryMessage << ": " << DisplayName(*file) << " is too big to read\n";
    throw InputTooBig();
  }
  if (reading->error != 0) {
    ReportFileError("cannot read", *file, std::strerror(reading->error), err);
    return std::nullopt;
  }
  if (reading->invalidUtf8) {
    // The offset counts from the start of the file, BOM included, so it
    // matches what a hex viewer shows.
    ReportFileError("cannot read", *file,
                    "not valid UTF-8 at byte " + std::to_string(reading->badByte), err);
    return std::nullopt;
  }
  std::string& text = reading->text;
  if (std::string_view(text).starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  UseEditorLineBreaks(text);
  return std::move(text);
}

std::string ProgramDirectory(const Options& options) {
  if (!options.dataDir) return os::ExecutableDirectory();
  std::string directory = *options.dataDir;
  if (!directory.ends_with('/')) directory.push_back('/');
  return directory;
}

}  // namespace tamberlo::cli
