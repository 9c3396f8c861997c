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
