#include "platforms/export.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/text.h"
#include "platforms/background_sink.h"
#include "platforms/duplicate_key.h"
#include "platforms/line_verdicts.h"
#include "platforms/row_blocks.h"
#include "platforms/run_tasks.h"
#include "platforms/writers.h"

namespace tamberlo::platforms {
namespace {

// A verdict is the reason + 1, in the check's order of problems.
static_assert(kEmptyVerdict == static_cast<LineVerdict>(DropReason::Empty) + 1 &&
              kDuplicateVerdict == static_cast<LineVerdict>(DropReason::Duplicate) + 1 &&
              static_cast<int>(KeywordProblem::BroadMatchModifier) ==
                  static_cast<int>(DropReason::BroadMatchModifier) + 1);

std::optional<DropReason> ReasonFor(LineVerdict verdict) {
  if (verdict == kWritten) return std::nullopt;
  return static_cast<DropReason>(verdict - 1);
}

// The threads for an export of about `lines` lines.
std::size_t ThreadsOf(const ExportOptions& options, std::size_t lines) {
  return options.threads != 0 ? options.threads : ThreadsFor(lines);
}

// Few lines are shorter, so a list has about its size / this many lines.
constexpr std::size_t kShortestLine = 16;

std::optional<Platform> TargetPlatform(const ExportOptions& options) {
  if (const auto platform = PlatformOf(options.format)) return platform;
  return options.check;
}

std::size_t CountLines(std::string_view list) {
  return static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1;
}

// The names as the platform would take them, with the longest name a split
// could give (its last part's, whose number is the largest): a name that
// fits now but not once " (N)" is added is refused up front too, since
// nothing may be written once the file has begun.
std::optional<NameProblem> CheckNames(const ExportOptions& options, const AdGroupPlan& plan) {
  const auto platform = PlatformOf(options.format);
  if (!platform) return std::nullopt;
  if (auto problem = CheckName(NameKind::Campaign, options.campaign, *platform)) return problem;
  for (std::size_t group = 0; group < plan.Count(); ++group) {
    if (auto problem = CheckName(NameKind::AdGroup, plan.Name(group), *platform)) return problem;
    const std::size_t parts = plan.MostParts(group);
    if (parts > 1) {
      if (auto problem = CheckName(NameKind::AdGroup, plan.PartName(group, parts), *platform)) {
        return problem;
      }
    }
  }
  return std::nullopt;
}

std::size_t Occurrences(std::string_view text, std::string_view of) {
  std::size_t count = 0;
  for (std::size_t at = text.find(of); at != std::string_view::npos; at = text.find(of, at + 1)) {
    ++count;
  }
  return count;
}

std::size_t LongestOf(std::span<const std::string> texts) {
  std::size_t longest = 0;
  for (const std::string& text : texts) longest = std::max(longest, text.size());
  return longest;
}

// A filled final URL's field at most: the template with each placeholder
// given the longest value percent-encoded (three bytes a byte), no longer
// than the platform lets a URL be (a longer one stops the export), the
// template's quotes doubled and a pair around them, and its comma.
std::size_t FinalUrlFieldBound(const ExportOptions& options) {
  if (options.finalUrl.empty()) return 0;
  const std::string_view url = options.finalUrl;
  const std::size_t filled =
      url.size() + Occurrences(url, kKeywordPlaceholder) * 3 * LongestOf(options.origins.seeds) +
      Occurrences(url, kWordPlaceholder) * 3 * LongestOf(options.origins.affixWords) +
      Occurrences(url, kMatchPlaceholder) * MatchTypeName(MatchType::Phrase).size();
  // Microsoft Advertising counts characters, up to four bytes each.
  const std::size_t longest = options.format == ExportFormat::GoogleAdsEditor
                                  ? kGoogleFinalUrlBytes
                                  : 4 * kMicrosoftFinalUrlCharacters;
  return std::min(filled, longest) + Occurrences(url, "\"") + 3;
}

// What a row may have past the fields every row has: the optional columns'
// commas, a bid, a final URL and Google Ads Editor's labels ("append;
// substitution"; Microsoft Advertising's labels are records of their own).
std::size_t ExtrasBound(const ExportOptions& options) {
  const std::size_t bid = std::max({options.maxCpc.broad.size(), options.maxCpc.phrase.size(),
                                    options.maxCpc.exact.size()}) +
                          1;
  constexpr std::size_t kGoogleLabels = 1 + 6 + 1 + 12;
  const std::size_t labels = !options.labels                                   ? 0
                             : options.format == ExportFormat::GoogleAdsEditor ? kGoogleLabels
                                                                               : 1;
  return bid + FinalUrlFieldBound(options) + labels;
}

// An ad group split into parts has each of its negatives in every part, so
// a negative may be written once more for each part after the first, with
// (Microsoft Advertising) the Ad Group record of an earlier part again
// before it. The parts are counted from the positive keywords, which alone
// split an ad group.
struct SplitNegatives {
  std::size_t rows = 0;
  std::size_t bytes = 0;
};
SplitNegatives SplitNegativesBound(std::string_view list, const ExportOptions& options,
                                   const AdGroupPlan& plan, std::size_t rowBytes) {
  if (options.negative) return {};  // no positive keyword, nothing split
  bool anySplit = false;
  for (std::size_t group = 0; group < plan.Count() && !anySplit; ++group) {
    anySplit = plan.LinesIn(group) > options.limits.keywordsPerAdGroup;
  }
  if (!anySplit) return {};
  std::vector<std::size_t> positives(plan.Count());
  std::vector<std::size_t> negativeBytes(plan.Count());
  std::vector<std::size_t> negatives(plan.Count());
  std::size_t index = 0;
  ForEachLine(list, [&](std::string_view line) {
    const std::size_t group = plan.GroupOf(index++);
    if (TrimLeft(line).starts_with('-')) {
      ++negatives[group];
      negativeBytes[group] += 2 * line.size() + 2;  // quotes doubled, a pair around
    } else {
      ++positives[group];
    }
  });
  SplitNegatives bound;
  for (std::size_t group = 0; group < plan.Count(); ++group) {
    const std::size_t copies =
        MostAdGroupParts(positives[group], options.limits.keywordsPerAdGroup) - 1;
    bound.rows += copies * negatives[group] * 2;
    bound.bytes += copies * (negativeBytes[group] + negatives[group] * 2 * rowBytes);
  }
  return bound;
}

// Every keyword's own bytes plus what its record adds around them, at most:
// a keyword's quotes may double and gain a pair around them in a CSV field.
std::size_t OutputBound(std::string_view list, std::size_t lines, const ExportOptions& options,
                        const AdGroupPlan& plan) {
  constexpr std::size_t kHeaders = 160;
  // Beside the names and the keyword: commas, the field quotes, the longest
  // criterion ("Negative Phrase") and status, or record type ("Ad Group
  // Negative Keyword", "Paused", "Phrase"), the line end.
  constexpr std::size_t kGoogleRow = 29;
  constexpr std::size_t kMicrosoftRow = 52;
  if (options.format == ExportFormat::KeywordList) return list.size() + lines;  // the '-'
  const std::size_t quotes = static_cast<std::size_t>(std::count(list.begin(), list.end(), '"'));
  // The longest ad group name a split gives, with its record; each file of a
  // split bulk file repeats the headers and the record of its ad group.
  std::size_t parts = 0;
  std::size_t names = 0;
  for (std::size_t group = 0; group < plan.Count(); ++group) {
    const std::size_t groupParts = plan.MostParts(group);
    parts += groupParts;
    names =
        std::max(names, CsvNameFields({options.campaign, plan.PartName(group, groupParts)}).size());
  }
  const std::size_t extras = ExtrasBound(options);
  const std::size_t row =
      (options.format == ExportFormat::GoogleAdsEditor ? kGoogleRow : kMicrosoftRow) + extras;
  const SplitNegatives splitNegatives =
      SplitNegativesBound(list, options, plan, names + kMicrosoftRow + extras);
  const std::size_t campaignNegatives =
      (options.campaignNegatives.size() + CountLines(options.campaignNegatives)) * 2 +
      CountLines(options.campaignNegatives) * (names + kMicrosoftRow + extras);
  // Microsoft Advertising's labels: a Label record for each ("Label,,-4,"
  // and its name), a keyword's Id and its two Keyword Label records
  // ("Keyword Label,,-6,-4000006," and the empty fields).
  constexpr std::size_t kLabelRecords = kOriginLabels.size() * 48;
  constexpr std::size_t kLabelledKeyword = 96;
  const std::size_t labels = options.labels && options.format == ExportFormat::MicrosoftAdvertising
                                 ? kLabelRecords + lines * kLabelledKeyword
                                 : 0;
  const std::size_t body = list.size() + quotes + lines * (names + row) + splitNegatives.bytes +
                           campaignNegatives + labels;
  // A bulk file is started once the next record would take the last over
  // its rows or bytes, so each but the last holds at least half of either.
  const std::size_t files =
      std::max(
          (lines + splitNegatives.rows) / std::max<std::size_t>(options.limits.bulkFileRows / 2, 1),
          body / std::max<std::size_t>(options.limits.bulkFileBytes / 2, 1)) +
      1;
  const std::size_t parents = (parts + files) * (names + kMicrosoftRow);
  return body + kHeaders * files + parents;
}

// What a rejected line adds to its keyword at most: two tabs, the longest
// match type and reason, the line end.
std::size_t RejectedLineFrame() {
  std::size_t reason = 0;
  for (std::size_t r = 0; r < kDropReasonCount; ++r) {
    reason = std::max(reason, DropReasonText(static_cast<DropReason>(r)).size());
  }
  std::size_t matchType = 0;
  for (const MatchType type : {MatchType::Broad, MatchType::Phrase, MatchType::Exact}) {
    matchType = std::max(matchType, MatchTypeName(type).size());
  }
  return 2 + matchType + reason + 1;
}

// What an export holds beside the list and its output at most: the lines'
// verdicts (a byte each), what finds the repeats (12 to 24 bytes a keyword,
// 16 counted: 24 only for a list of 4 GB, whose lines are longer than 8
// bytes) and the rejected lines. A keyword
// left out is not written to the output, whose bound counts every keyword's
// bytes already, so a rejected line adds only its frame.
std::size_t WorkingMemoryBound(std::size_t lines, const ExportOptions& options, bool withRejected) {
  constexpr std::size_t kDuplicateSlots = 16;
  std::size_t bound = 0;
  bound += lines;
  if (options.removeDuplicates) bound += lines * kDuplicateSlots;
  // The campaign negatives' keys, each a string in a set.
  if (options.removeDuplicates) {
    bound += options.campaignNegatives.size() + CountLines(options.campaignNegatives) * 64;
  }
  if (withRejected) bound += lines * RejectedLineFrame();
  return bound;
}

// The campaign's negatives seen so far, by match type as written and the
// platform's duplicate key, as the list's keywords are told apart.
class CampaignNegativeKeys {
 public:
  // False when an alike negative came before.
  bool Add(std::string_view text, MatchType written, std::optional<Platform> platform) {
    DuplicateKey(text, platform, key_);
    key_.insert(key_.begin(), static_cast<char>('0' + static_cast<int>(written)));
    return seen_.insert(key_).second;
  }

 private:
  std::string key_;
  std::unordered_set<std::string> seen_;
};

// An ad group of the file, as it is split at the keyword limit.
struct AdGroupPart {
  std::size_t part = 1;
  std::size_t keywords = 0;  // positive keywords in this part
  std::string nameFields;
  std::size_t recordFile = 0;  // Microsoft: the file (from 1) with its Ad Group record, or 0
  bool written = false;        // it has a row in the file
  std::size_t negativesWritten = 0;
  // An ad group's negatives apply to all of it, so one that may be split
  // keeps them for each part to have them all, and where each earlier
  // part's Ad Group record is (by part - 1).
  bool maySplit = false;
  std::vector<Keyword> negatives;
  std::vector<std::size_t> earlierRecordFiles;
};

class Exporter {
 public:
  Exporter(std::string_view list, const ExportOptions& options, std::string& out,
           BackgroundSink* sink, std::string* rejected, ExportResult& result)
      : options_(options),
        target_(TargetPlatform(options)),
        out_(out),
        sink_(sink),
        rejected_(rejected),
        result_(result),
        stretches_(StretchesOf(list, ThreadsOf(options, list.size() / kShortestLine))),
        lines_(LinesCounted(list, stretches_)),
        plan_(options.adGroup, options.groupBy, options.origins, lines_, PlatformOf(options.format),
              options.limits.keywordsPerAdGroup) {
    end_.lineEnd = options.lineEnd;
    end_.columns = {
        .maxCpc = options.maxCpc.Any() && options.format == ExportFormat::GoogleAdsEditor,
        .finalUrl = !options.finalUrl.empty(),
        .labels = options.labels && PlatformOf(options.format).has_value()};
    const std::size_t lines = lines_;
    result_.nameProblem = CheckNames(options, plan_);
    if (result_.nameProblem) return;
    // Into a sink only a chunk is held, and a record past it.
    const std::size_t output =
        sink != nullptr ? kChunk + list.size() / std::max<std::size_t>(lines, 1) * 4 + 4096
                        : OutputBound(list, lines, options, plan_);
    if (options.memoryBudget != 0 &&
        output + WorkingMemoryBound(lines, options, rejected != nullptr) > options.memoryBudget) {
      throw std::bad_alloc();
    }
    threads_ = ThreadsOf(options, lines);
    inBlocks_ = threads_ > 1 && RowsInBlocks(options);
    DecideLines(list);
    out_.reserve(out_.size() + output);
    adGroups_.resize(plan_.Count());
    for (std::size_t group = 0; group < plan_.Count(); ++group) {
      adGroups_[group].nameFields = CsvNameFields({options.campaign, plan_.Name(group)});
      adGroups_[group].maySplit = plan_.LinesIn(group) > options.limits.keywordsPerAdGroup;
    }
    if (inBlocks_) StartBlocks(rejected != nullptr);
  }

  bool Refused() const { return result_.nameProblem.has_value(); }

  // A write failed, or what is written could not be imported: nothing more.
  bool Stopped() const {
    return sinkFailed_ || result_.finalUrlProblem || result_.labelsOverOneFile ||
           result_.negativesProblem;
  }

  void Begin() {
    fileStart_ = out_.size();
    AppendFileHeader();
    if (rejected_ != nullptr) rejected_->append("Keyword\tMatch Type\tReason\n");
    WriteMicrosoftLabels();
    WriteCampaignNegatives();
  }

  // Every line of the list, in order.
  void TakeAll(std::string_view list) {
    if (inBlocks_ && options_.format == ExportFormat::KeywordList && plan_.Count() == 1) {
      WriteListInStretches();
      return;
    }
    ForEachLine(list, [this](std::string_view line) { Take(line); });
  }

  void Take(std::string_view line) {
    const std::size_t index = lineIndex_++;
    const std::size_t group = plan_.GroupOf(index);
    if (inBlocks_ && TakeIntoBlock(line, group, index)) return;
    WriteBlocksSoFar();
    Decide({line, group, index});
  }

  void Finish() {
    WriteBlocksSoFar();
    if (sink_ != nullptr && !Stopped()) Flush();
    if (sink_ != nullptr && !sink_->Finish()) sinkFailed_ = true;
    result_.sinkFailed = sinkFailed_;
    for (std::size_t group = 0; group < adGroups_.size(); ++group) {
      const AdGroupPart& adGroup = adGroups_[group];
      if (adGroup.written) result_.adGroups += adGroup.part;
      if (adGroup.part == 1) continue;
      if (result_.adGroupsSplit++ == 0) result_.splitAdGroup = plan_.Name(group);
      result_.adGroupsFromSplits += adGroup.part;
    }
  }

 private:
  struct Pending {
    std::string_view line;
    std::size_t group = 0;
    std::size_t index = 0;  // of the line in the list
  };

  // With a check or repeats to find, every line is decided up front, on
  // several threads; repeats within each ad group, or across the campaign.
  void DecideLines(std::string_view list) {
    if (!options_.check && !options_.removeDuplicates && !inBlocks_) return;
    const bool perAdGroup = !options_.dedupeAcrossCampaign && plan_.Count() > 1;
    verdicts_ = platforms::DecideLines(list, stretches_,
                                       {.check = options_.check,
                                        .removeDuplicates = options_.removeDuplicates,
                                        .keyPlatform = target_,
                                        .allNegative = options_.negative,
                                        .adGroups = perAdGroup ? &plan_ : nullptr,
                                        .origins = perAdGroup ? options_.origins.lines : nullptr,
                                        .threads = threads_});
  }

  // The list in stretches of a megabyte, or less where that would leave
  // threads without a few, their lines counted on `threads`.
  static std::vector<ListStretch> StretchesOf(std::string_view list, std::size_t threads) {
    const std::size_t bytes =
        std::clamp<std::size_t>(list.size() / (threads * 4), 4096, std::size_t{1} << 20);
    return SplitIntoStretches(list, bytes, threads);
  }

  // LF counted, and one: a list that ends in a line end counts an empty line.
  static std::size_t LinesCounted(std::string_view list,
                                  const std::vector<ListStretch>& stretches) {
    const std::size_t lines =
        stretches.empty() ? 0 : stretches.back().firstLine + stretches.back().lines;
    return lines + (list.empty() || list.back() == '\n' ? 1 : 0);
  }

  // The list's lines, and Google Ads Editor's keyword rows without final
  // URLs or labels, depend on nothing but their line, verdict and ad group
  // part: they are written in blocks on threads (row_blocks.h).
  static bool RowsInBlocks(const ExportOptions& options) {
    if (options.format == ExportFormat::KeywordList) return true;
    return options.format == ExportFormat::GoogleAdsEditor && options.finalUrl.empty() &&
           !options.labels && !options.negative;
  }

  void StartBlocks(bool withRejected) {
    blockFormat_ = {.format = options_.format,
                    .allNegative = options_.negative,
                    .broadNegativesAsPhrase = target_ == Platform::MicrosoftAdvertising,
                    .status = options_.status,
                    .maxCpc = &options_.maxCpc,
                    .end = end_,
                    .withRejected = withRejected};
    blocks_.resize(threads_);
    for (const AdGroupPart& adGroup : adGroups_) {
      partNames_.push_back(adGroup.nameFields);
      partName_.push_back(&partNames_.back());
      partOf_.push_back(adGroup.part);
    }
  }

  // False for a line the blocks cannot write: a Google Ads Editor negative,
  // or a keyword that starts a part whose ad group has negatives to repeat.
  bool TakeIntoBlock(std::string_view line, std::size_t group, std::size_t index) {
    if (Stopped()) return true;
    const LineVerdict verdict = verdicts_[index];
    AdGroupPart& adGroup = adGroups_[group];
    if (verdict == kWritten && options_.format == ExportFormat::GoogleAdsEditor) {
      if (TrimLeft(line).starts_with('-')) return false;  // as ParseListLine reads it
      if (adGroup.keywords == options_.limits.keywordsPerAdGroup && !adGroup.negatives.empty()) {
        return false;
      }
      CountPositiveKeyword(group);
      // A new part, here or on the way for the other lines.
      if (partOf_[group] != adGroup.part) {
        partNames_.push_back(adGroup.nameFields);
        partName_[group] = &partNames_.back();
        partOf_[group] = adGroup.part;
      }
    }
    if (verdict == kWritten) adGroup.written = true;
    if (blocks_[blocksUsed_].size() == kBlockLines && ++blocksUsed_ == blocks_.size()) {
      WriteBlocksSoFar();
    }
    blocks_[blocksUsed_].push_back({line, partName_[group], verdict});
    return true;
  }

  // The blocks gathered so far, written and added to the output in order.
  void WriteBlocksSoFar() {
    if (!inBlocks_) return;
    if (blocksUsed_ < blocks_.size() && !blocks_[blocksUsed_].empty()) ++blocksUsed_;
    blocks_.resize(blocksUsed_);
    WriteBlocks(blocks_, blockFormat_, blockRows_, threads_);
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
      AddBlockRows(blockRows_[block]);
      blocks_[block].clear();
    }
    blocks_.resize(threads_);
    blocksUsed_ = 0;
  }

  // The list's own lines need nothing of the lines before them but whether
  // one was written: the export's threads take the list's stretches one at a
  // time, each into a slot of a ring, and this thread adds the slots to the
  // output in list order as they are done, so that no thread walks every
  // line and none waits for the slowest of a batch.
  void WriteListInStretches() {
    const std::size_t count = stretches_.size();
    const std::size_t slots = std::max<std::size_t>(std::min(count, 2 * threads_), 1);
    std::vector<BlockRows> rows(slots);
    std::vector<std::size_t> done(slots, count);  // the stretch each slot holds, once written
    std::size_t added = 0;                        // stretches in the output
    bool stop = false;
    std::mutex mutex;
    std::condition_variable changed;
    const auto stopAll = [&] {
      {
        const std::lock_guard lock(mutex);
        stop = true;
      }
      changed.notify_all();
    };
    std::atomic<std::size_t> next{0};
    const auto write = [&] {
      for (std::size_t at = next++; at < count; at = next++) {
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return stop || at < added + slots; });
          if (stop) return;
        }
        const ListStretch& stretch = stretches_[at];
        WriteListStretch(stretch.text, verdicts_.data() + stretch.firstLine, blockFormat_,
                         rows[at % slots]);
        {
          const std::lock_guard lock(mutex);
          done[at % slots] = at;
        }
        changed.notify_all();
      }
    };
    const auto add = [&] {
      for (std::size_t at = 0; at < count; ++at) {
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return stop || done[at % slots] == at; });
          if (stop) return;
        }
        BlockRows& slot = rows[at % slots];
        if (slot.written != 0) adGroups_[0].written = true;
        AddBlockRows(slot);
        if (Stopped()) return;
        {
          const std::lock_guard lock(mutex);
          added = at + 1;
        }
        changed.notify_all();
      }
    };
    // The first task is this thread's; whichever ends, or throws, first
    // lets the others go.
    RunTasks(threads_ + 1, [&](std::size_t task) {
      try {
        task == 0 ? add() : write();
      } catch (...) {
        stopAll();
        throw;
      }
      if (task == 0) stopAll();
    });
  }

  void AddBlockRows(BlockRows& rows) {
    if (Stopped()) return;
    // A list line goes after a line end, unless it is the first.
    const std::size_t skip =
        options_.format == ExportFormat::KeywordList && result_.written == 0 && rows.written != 0
            ? options_.lineEnd.size()
            : 0;
    if (sink_ != nullptr && rows.out.size() >= kChunk / 8) {
      // A big block goes to the sink as it is, after what came before it.
      rows.out.erase(0, skip);
      Flush();
      if (!sinkFailed_) {
        fileBytesSent_ += rows.out.size();
        if (!sink_->Write(rows.out)) sinkFailed_ = true;
      }
    } else {
      out_.append(std::string_view(rows.out).substr(skip));
    }
    if (rejected_ != nullptr) rejected_->append(rows.rejected);
    result_.written += rows.written;
    for (std::size_t reason = 0; reason < kDropReasonCount; ++reason) {
      result_.dropped[reason] += rows.dropped[reason];
    }
    result_.broadNegativesAsPhrase += rows.broadNegativesAsPhrase;
    if (sink_ != nullptr && out_.size() >= kChunk) Flush();
  }
  // What a sink gets at a time: large enough that the writes cost nothing
  // beside the export, small enough to stay a small part of memory.
  static constexpr std::size_t kChunk = std::size_t{4} << 20;

  // The chunk so far to the sink, which writes it while the next is made;
  // the current file's bytes sent are counted.
  void Flush() {
    if (sinkFailed_ || out_.empty()) return;
    fileBytesSent_ += out_.size() - fileStart_;
    fileStart_ = 0;
    if (!sink_->Write(out_)) sinkFailed_ = true;
    out_.clear();
  }

  void AppendFileHeader() {
    if (options_.format == ExportFormat::GoogleAdsEditor) {
      AppendGoogleAdsEditorHeader(out_, end_);
    } else if (options_.format == ExportFormat::MicrosoftAdvertising) {
      AppendMicrosoftBulkHeader(out_, end_);
      fileRows_ = 2;
    }
  }

  void WriteCampaignNegatives() {
    if (!PlatformOf(options_.format)) return;
    std::string campaignField;
    AppendCsvField(campaignField, options_.campaign);
    CampaignNegativeKeys keys;
    ForEachLine(options_.campaignNegatives, [&](std::string_view text) {
      if (Stopped()) return;
      Keyword keyword = ParseListLine(text).keyword;
      if (keyword.text.empty()) return;
      // Checked as the list's keywords are: the platform would refuse the
      // import of a negative it does not take as much as a keyword's.
      if (const auto reason = CheckReason(keyword.text)) {
        Drop(keyword, *reason);
        return;
      }
      // Microsoft Advertising takes no broad negatives: phrase, as written.
      const MatchType written = options_.format == ExportFormat::MicrosoftAdvertising &&
                                        keyword.matchType == MatchType::Broad
                                    ? MatchType::Phrase
                                    : keyword.matchType;
      if (options_.removeDuplicates && !keys.Add(keyword.text, written, target_)) {
        Drop(keyword, DropReason::Duplicate);
        return;
      }
      if (OverNegativesLimit(result_.campaignNegativesWritten, "")) return;
      if (options_.format == ExportFormat::GoogleAdsEditor) {
        AppendGoogleCampaignNegativeRow(out_, campaignField, keyword, end_);
      } else {
        if (keyword.matchType != written) {
          keyword.matchType = written;
          ++result_.broadNegativesAsPhrase;
        }
        record_.clear();
        AppendMicrosoftCampaignNegativeRecord(record_, campaignField, keyword, end_);
        AppendMicrosoftRecord();
      }
      ++result_.campaignNegativesWritten;
    });
  }

  void Decide(Pending pending) {
    if (Stopped()) return;
    DecideLine(pending);
    if (sink_ != nullptr && out_.size() >= kChunk) Flush();
  }

  void DecideLine(Pending pending) {
    ListLine line = ParseListLine(pending.line);
    line.negative = line.negative || options_.negative;
    if (const auto reason = ReasonToDrop(pending, line)) {
      Drop(line.keyword, *reason);
      return;
    }
    if (line.negative && line.keyword.matchType == MatchType::Broad &&
        target_ == Platform::MicrosoftAdvertising) {
      line.keyword.matchType = MatchType::Phrase;
      ++result_.broadNegativesAsPhrase;
    }
    Write(line, pending.group, pending.index);
  }

  // Why --check leaves this text out, if it does.
  std::optional<DropReason> CheckReason(std::string_view text) const {
    if (!options_.check) return std::nullopt;
    return ReasonFor(static_cast<LineVerdict>(CheckKeyword(text, *options_.check)));
  }

  std::optional<DropReason> ReasonToDrop(Pending pending, const ListLine& line) const {
    if (!verdicts_.empty()) return ReasonFor(verdicts_[pending.index]);
    return ReasonFor(VerdictBeforeDuplicates(line, options_.check));
  }

  // The bid, final URL and labels of a keyword, in scratch strings that
  // the next call reuses.
  RowExtras ExtrasOf(const ListLine& line, std::size_t index) {
    if (line.negative) return {};
    RowExtras extras{.maxCpc = options_.maxCpc.For(line.keyword.matchType)};
    const LineOrigins* origins = options_.origins.lines;
    const bool known = origins != nullptr && index < origins->size();
    const LineOrigin origin = known ? (*origins)[index] : LineOrigin{};
    // Neighbouring lines mostly share a seed, word and match type (a line's
    // variants follow it), so a URL or labels made for the last line are
    // used again rather than made anew.
    if (!options_.finalUrl.empty()) {
      const UrlKey key{known, origin.seed, origin.word, line.keyword.matchType};
      if (!urlKey_ || !(*urlKey_ == key)) {
        const std::string_view seed =
            known ? std::string_view(options_.origins.seeds[origin.seed]) : "";
        const std::string_view word =
            known && origin.word != kNoAffixWord
                ? std::string_view(options_.origins.affixWords[origin.word])
                : "";
        url_ = FillFinalUrl(options_.finalUrl, seed, word, MatchTypeName(key.match));
        urlKey_ = key;
        urlChecked_ = false;
      }
      extras.finalUrl = url_;
    }
    if (options_.labels && known) {
      if (labels_.empty() || origin.side != labelled_.side || origin.kind != labelled_.kind) {
        labelNames_ = OriginLabelNames(origin);
        labels_ = OriginLabels(origin);
        labelled_ = origin;
      }
      extras.labels = labels_;
    }
    return extras;
  }

  // What a final URL is made from.
  struct UrlKey {
    bool known = false;
    std::uint16_t seed = 0;
    std::uint16_t word = 0;
    MatchType match = MatchType::Broad;
    bool operator==(const UrlKey&) const = default;
  };

  // Microsoft Advertising: a Label record for each label the list's
  // keywords have, before the keywords that name them.
  void WriteMicrosoftLabels() {
    const LineOrigins* origins = options_.origins.lines;
    if (!microsoftLabels_ || origins == nullptr) return;
    std::array<bool, kOriginLabels.size()> used{};
    for (std::size_t line = 0; line < origins->size(); ++line) {
      for (const std::string_view name : OriginLabelNames((*origins)[line])) {
        if (!name.empty()) used[LabelIndex(name)] = true;
      }
    }
    for (std::size_t label = 0; label < kOriginLabels.size(); ++label) {
      if (!used[label]) continue;
      record_.clear();
      AppendMicrosoftLabelRecord(record_, LabelId(label), kOriginLabels[label], end_);
      AppendMicrosoftRecord();
    }
  }

  static std::size_t LabelIndex(std::string_view name) {
    return static_cast<std::size_t>(std::find(kOriginLabels.begin(), kOriginLabels.end(), name) -
                                    kOriginLabels.begin());
  }

  // The reference keys: -1 to -6 for the labels, then -7, -8, ... for the
  // keywords that have them.
  static std::string LabelId(std::size_t label) { return "-" + std::to_string(label + 1); }
  std::string NextKeywordId() {
    return "-" + std::to_string(kOriginLabels.size() + ++labelledKeywords_);
  }

  void Write(const ListLine& line, std::size_t group, std::size_t index) {
    AdGroupPart& adGroup = adGroups_[group];
    adGroup.written = true;
    switch (options_.format) {
      case ExportFormat::KeywordList:
        if (result_.written != 0) out_.append(options_.lineEnd);
        AppendListLine(out_, line.keyword, line.negative);
        break;
      case ExportFormat::GoogleAdsEditor:
      case ExportFormat::MicrosoftAdvertising: {
        if (line.negative && OverNegativesLimit(adGroup.negativesWritten++, plan_.Name(group))) {
          return;
        }
        if (!line.negative) CountPositiveKeyword(group);
        const RowExtras extras = ExtrasOf(line, index);
        if (FinalUrlRefused(extras.finalUrl, group)) return;
        if (options_.format == ExportFormat::GoogleAdsEditor) {
          AppendGoogleAdsEditorRow(out_, adGroup.nameFields, line.keyword, line.negative,
                                   options_.status, extras, end_);
        } else {
          WriteMicrosoftKeyword(line, adGroup, extras);
        }
        if (line.negative && adGroup.maySplit) KeepNegative(line.keyword, group);
        break;
      }
    }
    ++result_.written;
  }

  // Microsoft Advertising takes so many negatives in an ad group or the
  // campaign (`adGroup` empty), whose parts all have them: one more, after
  // `written`, stops the export.
  bool OverNegativesLimit(std::size_t written, std::string_view adGroup) {
    const std::size_t limit = options_.limits.negativesPerAdGroupOrCampaign;
    if (options_.format != ExportFormat::MicrosoftAdvertising || written < limit) return false;
    result_.negativesProblem = NegativesProblem{.adGroup = std::string(adGroup), .limit = limit};
    return true;
  }

  // A final URL the platform would refuse stops the export: the file could
  // only be imported without it.
  bool FinalUrlRefused(std::string_view url, std::size_t group) {
    if (url.empty() || urlChecked_) return false;  // the URL before, used again
    auto problem = CheckFinalUrl(url, {}, *PlatformOf(options_.format));
    urlChecked_ = !problem;
    if (!problem) return false;
    problem->adGroup = plan_.PartName(group, adGroups_[group].part);
    result_.finalUrlProblem = std::move(problem);
    return true;
  }

  // A keyword past the limit starts the ad group's next part, which begins
  // with the negatives the ad group has had so far.
  void CountPositiveKeyword(std::size_t group) {
    AdGroupPart& adGroup = adGroups_[group];
    if (adGroup.keywords == options_.limits.keywordsPerAdGroup) {
      adGroup.earlierRecordFiles.push_back(adGroup.recordFile);
      ++adGroup.part;
      adGroup.keywords = 0;
      adGroup.nameFields = CsvNameFields({options_.campaign, plan_.PartName(group, adGroup.part)});
      adGroup.recordFile = 0;
      for (const Keyword& negative : adGroup.negatives) WriteNegative(negative, adGroup);
    }
    ++adGroup.keywords;
  }

  // A negative of an ad group that may be split goes into the parts before
  // the current one too, and is kept for the parts to come.
  void KeepNegative(Keyword negative, std::size_t group) {
    AdGroupPart& adGroup = adGroups_[group];
    adGroup.negatives.push_back(negative);
    for (std::size_t part = 1; part < adGroup.part; ++part) {
      const std::string fields = CsvNameFields({options_.campaign, plan_.PartName(group, part)});
      if (options_.format == ExportFormat::GoogleAdsEditor) {
        AppendGoogleAdsEditorRow(out_, fields, negative, true, options_.status, {}, end_);
      } else {
        WriteMicrosoftRecordIn(fields, adGroup.earlierRecordFiles[part - 1], negative, true, {});
      }
    }
  }

  // A negative in the ad group's current part.
  void WriteNegative(Keyword negative, AdGroupPart& adGroup) {
    if (options_.format == ExportFormat::GoogleAdsEditor) {
      AppendGoogleAdsEditorRow(out_, adGroup.nameFields, negative, true, options_.status, {}, end_);
    } else {
      WriteMicrosoftKeyword({negative, true}, adGroup, {});
    }
  }

  void WriteMicrosoftKeyword(const ListLine& line, AdGroupPart& adGroup, const RowExtras& extras) {
    WriteMicrosoftRecordIn(adGroup.nameFields, adGroup.recordFile, line.keyword, line.negative,
                           extras);
  }

  // A keyword's record in the ad group `nameFields`, after the ad group's
  // record unless this file has it (`recordFile`, which this keeps); with
  // labels, the keyword gets an Id and a Keyword Label record per label.
  void WriteMicrosoftRecordIn(std::string_view nameFields, std::size_t& recordFile, Keyword keyword,
                              bool negative, const RowExtras& extras) {
    if (recordFile != file_) {
      record_.clear();
      AppendMicrosoftAdGroupRecord(record_, nameFields, options_.status, end_);
      AppendMicrosoftRecord();
    }
    const bool labelled = microsoftLabels_ && !extras.labels.empty();
    RowExtras withId = extras;
    if (labelled) {
      keywordId_ = NextKeywordId();
      withId.id = keywordId_;
    }
    record_.clear();
    AppendMicrosoftBulkRow(record_, nameFields, keyword, negative, options_.status, withId, end_);
    AppendMicrosoftRecord(nameFields);
    recordFile = file_;
    if (!labelled) return;
    for (const std::string_view name : labelNames_) {
      if (name.empty()) continue;
      record_.clear();
      AppendMicrosoftKeywordLabelRecord(record_, LabelId(LabelIndex(name)), keywordId_, end_);
      AppendMicrosoftRecord();
    }
  }

  // Appends record_, first starting the next file when it would take this
  // one over a bulk file's limits: that file begins with the headers and, for
  // a record in an ad group, the Ad Group record it needs (`parentFields`).
  void AppendMicrosoftRecord(std::string_view parentFields = {}) {
    const std::size_t fileBytes = fileBytesSent_ + out_.size() - fileStart_;
    if (fileRows_ + 1 > options_.limits.bulkFileRows ||
        fileBytes + record_.size() > options_.limits.bulkFileBytes) {
      StartNextFile(parentFields);
    }
    out_.append(record_);
    ++fileRows_;
  }

  // Other ad groups' records are in the earlier files: the next keyword of
  // one of them writes its record again.
  void StartNextFile(std::string_view parentFields) {
    // A label's reference key holds within one upload only, and a second
    // file could not make the labels again (a label's name is unique in the
    // account): labels need the whole bulk file in one.
    if (microsoftLabels_) {
      result_.labelsOverOneFile = true;
      return;
    }
    if (sink_ != nullptr) {
      Flush();
      if (!sinkFailed_ && !sink_->NextFile()) sinkFailed_ = true;
      fileBytesSent_ = 0;
      ++result_.files;
    } else {
      result_.fileStarts.push_back(out_.size());
    }
    fileStart_ = out_.size();
    ++file_;
    AppendFileHeader();
    if (!parentFields.empty()) {
      AppendMicrosoftAdGroupRecord(out_, parentFields, options_.status, end_);
      ++fileRows_;
    }
  }

  void Drop(Keyword keyword, DropReason reason) {
    ++result_.dropped[static_cast<std::size_t>(reason)];
    if (rejected_ != nullptr) AppendRejectedLine(*rejected_, keyword, reason);
  }

  const ExportOptions& options_;
  const std::optional<Platform> target_;
  std::string& out_;
  BackgroundSink* const sink_;  // null: everything into out_
  bool sinkFailed_ = false;
  std::size_t fileBytesSent_ = 0;  // of the current file, already in the sink
  std::string* rejected_;
  ExportResult& result_;
  // The list cut in stretches, lines counted (line_verdicts.h).
  const std::vector<ListStretch> stretches_;
  const std::size_t lines_;  // at most; one more where the list ends in a line end
  AdGroupPlan plan_;
  std::vector<LineVerdict> verdicts_;  // by line, when decided up front
  std::size_t threads_ = 1;
  // Rows written in blocks on threads: the blocks being gathered, what each
  // gave, and the name fields of every ad group part the blocks point to.
  static constexpr std::size_t kBlockLines = 16384;
  bool inBlocks_ = false;
  BlockFormat blockFormat_;
  std::vector<std::vector<BlockLine>> blocks_;
  std::size_t blocksUsed_ = 0;
  std::vector<BlockRows> blockRows_;
  std::deque<std::string> partNames_;
  std::vector<const std::string*> partName_;  // by ad group, its current part's
  std::vector<std::size_t> partOf_;           // and which part that is
  std::size_t lineIndex_ = 0;
  std::vector<AdGroupPart> adGroups_;
  std::string record_;  // a Microsoft record, sized before it goes in
  RecordEnd end_;
  std::string url_;  // ExtrasOf's scratch, and what it was made from
  std::optional<UrlKey> urlKey_;
  bool urlChecked_ = false;  // url_ is one the platform takes
  std::string labels_;
  LineOrigin labelled_{};
  std::array<std::string_view, 2> labelNames_{};
  const bool microsoftLabels_ =
      options_.labels && options_.format == ExportFormat::MicrosoftAdvertising;
  std::size_t labelledKeywords_ = 0;
  std::string keywordId_;
  std::size_t fileStart_ = 0;
  std::size_t fileRows_ = 0;
  std::size_t file_ = 1;  // the bulk file being written, from 1
};

}  // namespace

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
  ExportResult result;
  Exporter exporter(list, options, out, nullptr, rejected, result);
  if (exporter.Refused()) return result;
  exporter.Begin();
  exporter.TakeAll(list);
  exporter.Finish();
  return result;
}

ExportResult ExportList(std::string_view list, const ExportOptions& options, ExportSink& sink,
                        std::string* rejected) {
  ExportResult result;
  std::string chunk;
  BackgroundSink background(sink);
  // The list's own lines come to about the list's size: the sink sets the
  // room aside while the lines are decided.
  if (options.format == ExportFormat::KeywordList) background.Reserve(list.size());
  Exporter exporter(list, options, chunk, &background, rejected, result);
  if (exporter.Refused()) return result;
  exporter.Begin();
  exporter.TakeAll(list);
  exporter.Finish();
  return result;
}

std::string NumberedFileName(std::string_view name, std::size_t number) {
  if (number <= 1) return std::string(name);
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot <= base) dot = name.size();
  std::string numbered(name.substr(0, dot));
  numbered.append("-").append(std::to_string(number)).append(name.substr(dot));
  return numbered;
}

std::string_view FileBytes(std::string_view output, const ExportResult& result, std::size_t index) {
  const std::size_t begin = index == 0 ? 0 : result.fileStarts[index - 1];
  const std::size_t end =
      index < result.fileStarts.size() ? result.fileStarts[index] : output.size();
  return output.substr(begin, end - begin);
}

}  // namespace tamberlo::platforms
