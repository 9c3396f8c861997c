#pragma once

// Rows of an export made on several threads: where a line's row depends on
// nothing but the line, its verdict and its ad group's name, blocks of lines
// are written each on a thread of its own and joined in list order.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platforms/export.h"
#include "platforms/line_verdicts.h"
#include "platforms/writers.h"

namespace tamberlo::platforms {

// One line of a block: its text as ForEachLine gives it, its verdict and, in
// an editor file, the CSV fields of the ad group part it goes in (held by
// the caller until the block is written).
struct BlockLine {
  std::string_view text;
  const std::string* nameFields = nullptr;
  LineVerdict verdict = kWritten;
};

// How every row of the blocks is written: a list line, or a Google Ads
// Editor keyword row (no negatives, no final URLs or labels).
struct BlockFormat {
  ExportFormat format = ExportFormat::KeywordList;
  bool allNegative = false;
  bool broadNegativesAsPhrase = false;  // Microsoft Advertising's rule
  CreatedStatus status = CreatedStatus::Paused;
  const MaxCpc* maxCpc = nullptr;
  RecordEnd end{};
  bool withRejected = false;
};

// What a block gave: its rows (a list line starts with its line end, which
// the caller drops before the first line of the whole list), its rejected
// lines, and its counts.
struct BlockRows {
  std::string out;
  std::string rejected;
  std::size_t written = 0;
  std::array<std::size_t, kDropReasonCount> dropped{};
  std::size_t broadNegativesAsPhrase = 0;
};

// Writes each block into its rows, on up to `threads` threads.
//   {"a", kWritten}, {"b", kDuplicateVerdict}, list  ->  out "\r\na", 1 duplicate
void WriteBlocks(const std::vector<std::vector<BlockLine>>& blocks, const BlockFormat& format,
                 std::vector<BlockRows>& rows, std::size_t threads);

// The list's own lines of `stretch` (whole lines, as ForEachLine gives
// them), `verdicts` theirs in order, into `rows` as WriteBlocks writes a
// block of them.
//   "a\r\nb", {kWritten, kWritten}  ->  out "\r\na\r\nb"
void WriteListStretch(std::string_view stretch, const LineVerdict* verdicts,
                      const BlockFormat& format, BlockRows& rows);

// The line of the rejected file for a keyword left out: "text TAB match type
// TAB reason" and LF, a tab inside the text made a space (it would shift the
// columns).
void AppendRejectedLine(std::string& rejected, Keyword keyword, DropReason reason);

}  // namespace tamberlo::platforms
