#include "platforms/export.h"

#include <algorithm>
#include <array>
#include <new>
#include <numeric>
#include <optional>

#include "platforms/duplicate_filter.h"
#include "platforms/writers.h"

namespace tamberlo::platforms {
namespace {

std::optional<DropReason> ReasonFor(KeywordProblem problem) {
  switch (problem) {
    case KeywordProblem::Empty:
      return DropReason::Empty;
    case KeywordProblem::TooLong:
      return DropReason::TooLong;
    case KeywordProblem::TooManyWords:
      return DropReason::TooManyWords;
    case KeywordProblem::CharacterNotAccepted:
      return DropReason::CharacterNotAccepted;
    case KeywordProblem::CharacterMayNotBeAccepted:
      return DropReason::CharacterMayNotBeAccepted;
    case KeywordProblem::BroadMatchModifier:
      return DropReason::BroadMatchModifier;
    case KeywordProblem::None:
      break;
  }
  return std::nullopt;
}

std::optional<Platform> TargetPlatform(const ExportOptions& options) {
  if (const auto platform = PlatformOf(options.format)) return platform;
  return options.check;
}

std::size_t CountLines(std::string_view list) {
  return static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1;
}

// Every keyword's own bytes plus what its record adds around them, at most:
// a keyword's quotes may double and gain a pair around them in a CSV field.
std::size_t OutputBound(std::string_view list, std::size_t lines, const ExportOptions& options) {
  constexpr std::size_t kHeaders = 160;
  // Beside the names and the keyword: commas, the field quotes, the longest
  // criterion ("Negative Phrase") or record type ("Ad Group Negative
  // Keyword", "Active", "Phrase"), the line end.
  constexpr std::size_t kGoogleRow = 21;
  constexpr std::size_t kMicrosoftRow = 52;
  if (options.format == ExportFormat::KeywordList) return list.size() + lines;  // the '-'
  const std::size_t quotes = static_cast<std::size_t>(std::count(list.begin(), list.end(), '"'));
  const std::size_t names = CsvNameFields({options.campaign, options.adGroup}).size();
  const std::size_t row =
      options.format == ExportFormat::GoogleAdsEditor ? kGoogleRow : kMicrosoftRow;
  return list.size() + quotes + kHeaders + lines * (names + row);
}

// What an export holds beside the list and its output at most: the
// duplicate table (8 to 16 bytes a line) and the rejected lines.
std::size_t WorkingMemoryBound(std::string_view list, std::size_t lines,
                               const ExportOptions& options, bool withRejected) {
  constexpr std::size_t kDuplicateSlots = 16;
  constexpr std::size_t kRejectedFrame = 40;  // match type, reason, tabs
  std::size_t bound = 0;
  if (options.removeDuplicates) bound += lines * kDuplicateSlots;
  if (withRejected) bound += list.size() + lines * kRejectedFrame;
  return bound;
}

class Exporter {
 public:
  Exporter(std::string_view list, const ExportOptions& options, std::string& out,
           std::string* rejected)
      : options_(options),
        target_(TargetPlatform(options)),
        nameFields_(CsvNameFields({options.campaign, options.adGroup})),
        out_(out),
        rejected_(rejected) {
    const std::size_t lines = CountLines(list);
    const std::size_t output = OutputBound(list, lines, options);
    if (options.memoryBudget != 0 &&
        output + WorkingMemoryBound(list, lines, options, rejected != nullptr) >
            options.memoryBudget) {
      throw std::bad_alloc();
    }
    if (options.removeDuplicates) duplicates_.emplace(list, lines, target_);
    out_.reserve(out_.size() + output);
  }

  void Begin() {
    if (options_.format == ExportFormat::GoogleAdsEditor) {
      AppendGoogleAdsEditorHeader(out_, options_.lineEnd);
    } else if (options_.format == ExportFormat::MicrosoftAdvertising) {
      AppendMicrosoftBulkHeader(out_, options_.lineEnd);
    }
    if (rejected_ != nullptr) rejected_->append("Keyword\tMatch Type\tReason\n");
  }

  // With repeats to find, a line waits here while the next few are read, so
  // that its slot in the table has arrived from memory when it is decided.
  void Take(std::string_view line) {
    if (!duplicates_) {
      Decide({line, 0});
      return;
    }
    const Pending next{line, duplicates_->HashOf(line)};
    duplicates_->Prefetch(next.hash);
    if (pendingCount_ < kLookahead) {
      pending_[(pendingStart_ + pendingCount_++) % kLookahead] = next;
      return;
    }
    Decide(pending_[pendingStart_]);
    pending_[pendingStart_] = next;
    pendingStart_ = (pendingStart_ + 1) % kLookahead;
  }

  void Finish() {
    for (; pendingCount_ > 0; --pendingCount_) {
      Decide(pending_[pendingStart_]);
      pendingStart_ = (pendingStart_ + 1) % kLookahead;
    }
  }

  const ExportResult& result() const { return result_; }

 private:
  struct Pending {
    std::string_view line;
    std::size_t hash = 0;
  };
  // Enough lines ahead to cover a trip to memory, few enough to stay in cache.
  static constexpr std::size_t kLookahead = 16;

  void Decide(Pending pending) {
    const Keyword keyword = ParseKeywordLine(pending.line);
    if (const auto reason = ReasonToDrop(pending, keyword)) {
      Drop(keyword, *reason);
    } else {
      Write(keyword);
    }
  }

  std::optional<DropReason> ReasonToDrop(Pending pending, Keyword keyword) {
    if (options_.check) {
      if (const auto reason = ReasonFor(CheckKeyword(keyword.text, *options_.check))) {
        return reason;
      }
    }
    if (options_.negative && keyword.matchType == MatchType::Broad &&
        target_ == Platform::MicrosoftAdvertising) {
      return DropReason::BroadNegative;
    }
    // Last, so the filter remembers only keywords that are written.
    if (duplicates_ && !duplicates_->IsFirst(pending.line, pending.hash)) {
      return DropReason::Duplicate;
    }
    return std::nullopt;
  }

  void Write(Keyword keyword) {
    switch (options_.format) {
      case ExportFormat::KeywordList:
        if (result_.written != 0) out_.append(options_.lineEnd);
        AppendListLine(out_, keyword, options_.negative);
        break;
      case ExportFormat::GoogleAdsEditor:
        AppendGoogleAdsEditorRow(out_, nameFields_, keyword, options_.negative, options_.lineEnd);
        break;
      case ExportFormat::MicrosoftAdvertising:
        AppendMicrosoftBulkRow(out_, nameFields_, keyword, options_.negative, options_.lineEnd);
        break;
    }
    ++result_.written;
  }

  void Drop(Keyword keyword, DropReason reason) {
    ++result_.dropped[static_cast<std::size_t>(reason)];
    if (rejected_ == nullptr) return;
    // A tab inside a keyword would shift the columns of the rejected file.
    const std::size_t start = rejected_->size();
    rejected_->append(keyword.text);
    std::replace(rejected_->begin() + static_cast<std::ptrdiff_t>(start), rejected_->end(), '\t',
                 ' ');
    rejected_->append("\t")
        .append(MatchTypeName(keyword.matchType))
        .append("\t")
        .append(DropReasonText(reason))
        .append("\n");
  }

  const ExportOptions& options_;
  const std::optional<Platform> target_;
  const std::string nameFields_;
  std::string& out_;
  std::string* rejected_;
  std::optional<DuplicateFilter> duplicates_;
  std::array<Pending, kLookahead> pending_{};
  std::size_t pendingStart_ = 0;
  std::size_t pendingCount_ = 0;
  ExportResult result_;
};

}  // namespace

std::optional<Platform> PlatformOf(ExportFormat format) {
  switch (format) {
    case ExportFormat::GoogleAdsEditor:
      return Platform::GoogleAds;
    case ExportFormat::MicrosoftAdvertising:
      return Platform::MicrosoftAdvertising;
    case ExportFormat::KeywordList:
      break;
  }
  return std::nullopt;
}

bool ChangesTheList(const ExportOptions& options) {
  return options.format != ExportFormat::KeywordList || options.check || options.removeDuplicates ||
         options.negative;
}

std::string_view DropReasonText(DropReason reason) {
  switch (reason) {
    case DropReason::Empty:
      return "empty";
    case DropReason::TooLong:
      return "too long";
    case DropReason::TooManyWords:
      return "too many words";
    case DropReason::CharacterNotAccepted:
      return "character not accepted";
    case DropReason::CharacterMayNotBeAccepted:
      return "character the platform may not accept";
    case DropReason::BroadMatchModifier:
      return "broad match modifier (retired)";
    case DropReason::BroadNegative:
      return "broad negative not accepted";
    case DropReason::Duplicate:
      break;
  }
  return "duplicate";
}

std::size_t ExportResult::DroppedTotal() const {
  return std::accumulate(dropped.begin(), dropped.end(), std::size_t{0});
}

ExportResult ExportList(std::string_view list, const ExportOptions& options, std::string& out,
                        std::string* rejected) {
  Exporter exporter(list, options, out, rejected);
  exporter.Begin();
  ForEachLine(list, [&exporter](std::string_view line) { exporter.Take(line); });
  exporter.Finish();
  return exporter.result();
}

}  // namespace tamberlo::platforms
