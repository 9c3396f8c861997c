#include "cli/output.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/report.h"
#include "os/output_file.h"

namespace tamberlo::cli {
namespace {

bool ReportWriteFailure(const std::string& target, const os::OutputFile& file, std::ostream& err) {
  ReportFileError("cannot write", target, file.failure(), err);
  return false;
}

// The whole of `bytes` in `file`, on disk; nothing replaced yet.
bool WriteWhole(os::OutputFile& file, std::string_view bytes, const std::string& target,
                std::ostream& err) {
  return (file.Write(bytes) && file.Finish()) || ReportWriteFailure(target, file, err);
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

bool WriteTogether(const std::vector<FileOutput>& files, std::optional<std::string_view> toStream,
                   std::ostream& out, std::ostream& err) {
  std::vector<std::unique_ptr<os::OutputFile>> opened;
  std::vector<os::OutputFile*> inOrder;
  for (const FileOutput& file : files) {
    opened.push_back(std::make_unique<os::OutputFile>(file.name));
    inOrder.push_back(opened.back().get());
    if (!WriteWhole(*opened.back(), file.bytes, file.name, err)) return false;
  }
  if (toStream && !WriteToStream(*toStream, out, err)) return false;
  const os::OutputFile* failed = os::CommitInOrder(inOrder);
  if (failed == nullptr) return true;
  const auto at =
      static_cast<std::size_t>(std::find(inOrder.begin(), inOrder.end(), failed) - inOrder.begin());
  return ReportWriteFailure(files[at].name, *failed, err);
}

}  // namespace tamberlo::cli
