#include "platforms/row_blocks.h"

#include <algorithm>
#include <atomic>

#include "platforms/keyword_extras.h"
#include "platforms/run_tasks.h"

namespace tamberlo::platforms {
namespace {

void WriteRow(const BlockLine& blockLine, const BlockFormat& format, BlockRows& rows) {
  ListLine line = ParseListLine(blockLine.text);
  line.negative = line.negative || format.allNegative;
  if (blockLine.verdict != kWritten) {
    const auto reason = static_cast<DropReason>(blockLine.verdict - 1);
    ++rows.dropped[static_cast<std::size_t>(reason)];
    if (format.withRejected) AppendRejectedLine(rows.rejected, line.keyword, reason);
    return;
  }
  if (format.format == ExportFormat::KeywordList) {
    if (line.negative && line.keyword.matchType == MatchType::Broad &&
        format.broadNegativesAsPhrase) {
      line.keyword.matchType = MatchType::Phrase;
      ++rows.broadNegativesAsPhrase;
    }
    rows.out.append(format.end.lineEnd);
    AppendListLine(rows.out, line.keyword, line.negative);
  } else {
    const RowExtras extras{.maxCpc =
                               format.maxCpc != nullptr
                                   ? std::string_view(format.maxCpc->For(line.keyword.matchType))
                                   : std::string_view()};
    AppendGoogleAdsEditorRow(rows.out, *blockLine.nameFields, line.keyword, false, format.status,
                             extras, format.end);
  }
  ++rows.written;
}

void Clear(BlockRows& rows) {
  rows.out.clear();
  rows.rejected.clear();
  rows.written = 0;
  rows.dropped = {};
  rows.broadNegativesAsPhrase = 0;
}

void WriteBlock(const std::vector<BlockLine>& block, const BlockFormat& format, BlockRows& rows) {
  Clear(rows);
  for (const BlockLine& line : block) WriteRow(line, format, rows);
}

}  // namespace

void WriteBlocks(const std::vector<std::vector<BlockLine>>& blocks, const BlockFormat& format,
                 std::vector<BlockRows>& rows, std::size_t threads) {
  rows.resize(std::max(rows.size(), blocks.size()));
  std::atomic<std::size_t> next{0};
  RunTasks(std::min(std::max<std::size_t>(threads, 1), blocks.size()), [&](std::size_t) {
    for (std::size_t block = next++; block < blocks.size(); block = next++) {
      WriteBlock(blocks[block], format, rows[block]);
    }
  });
}

// Whether a list line is written as it stands: nothing around it or inside
// its notation to trim, and no "-" or phrase quotes for the format to add.
// What the line is written as is made of its own bytes, less the blanks
// trimmed, so the same length means the same bytes.
bool WrittenAsItStands(std::string_view text, const BlockFormat& format) {
  const ListLine line = ParseListLine(text);
  if (format.allNegative && !line.negative) return false;
  const bool broad = line.keyword.matchType == MatchType::Broad;
  if (line.negative && broad && format.broadNegativesAsPhrase) return false;
  const std::size_t written = (line.negative ? std::size_t{1} : 0) + (broad ? 0 : std::size_t{2}) +
                              line.keyword.text.size();
  return written == text.size();
}

void WriteListStretch(std::string_view stretch, const LineVerdict* verdicts,
                      const BlockFormat& format, BlockRows& rows) {
  Clear(rows);
  // Written lines that stand as they are and end in the output's line end
  // are copied together: the line end before the first, then the stretch's
  // bytes from the first to the end of the last.
  const std::string_view lineEnd = format.end.lineEnd;
  const char* runBegin = nullptr;
  const char* runEnd = nullptr;
  const auto copyRun = [&] {
    if (runBegin == nullptr) return;
    rows.out.append(lineEnd).append(runBegin, runEnd);
    runBegin = nullptr;
  };
  ForEachLine(stretch, [&](std::string_view line) {
    const LineVerdict verdict = *verdicts++;
    if (verdict != kWritten || !WrittenAsItStands(line, format)) {
      copyRun();
      WriteRow({.text = line, .verdict = verdict}, format, rows);
      return;
    }
    ++rows.written;
    const bool joins = runBegin != nullptr &&
                       static_cast<std::size_t>(line.data() - runEnd) == lineEnd.size() &&
                       std::string_view(runEnd, lineEnd.size()) == lineEnd;
    if (!joins) {
      copyRun();
      runBegin = line.data();
    }
    runEnd = line.data() + line.size();
  });
  copyRun();
}

void AppendRejectedLine(std::string& rejected, Keyword keyword, DropReason reason) {
  const std::size_t start = rejected.size();
  rejected.append(keyword.text);
  std::replace(rejected.begin() + static_cast<std::ptrdiff_t>(start), rejected.end(), '\t', ' ');
  rejected.append("\t")
      .append(MatchTypeName(keyword.matchType))
      .append("\t")
      .append(DropReasonText(reason))
      .append("\n");
}

}  // namespace tamberlo::platforms
