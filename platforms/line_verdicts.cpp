#include "platforms/line_verdicts.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <thread>

#include "platforms/duplicate_key.h"
#include "platforms/keyword_rules.h"
#include "platforms/run_tasks.h"

namespace tamberlo::platforms {
namespace {

// How many LF `text` holds. std::count widens every byte into a 64-bit sum;
// byte-wide sums of a block at a time, added up after it, count about three
// times faster.
std::size_t LineEndsIn(std::string_view text) {
  constexpr std::size_t kLanes = 32;
  constexpr std::size_t kBlock = 255 * kLanes;  // no lane's sum passes 255
  std::size_t total = 0;
  const char* at = text.data();
  std::size_t left = text.size();
  while (left >= kLanes) {
    const std::size_t block = std::min(left, kBlock) / kLanes * kLanes;
    std::array<unsigned char, kLanes> sums{};
    for (std::size_t i = 0; i < block; i += kLanes) {
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        sums[lane] = static_cast<unsigned char>(sums[lane] + (at[i + lane] == '\n' ? 1 : 0));
      }
    }
    for (const unsigned char sum : sums) total += sum;
    at += block;
    left -= block;
  }
  for (; left > 0; --left) total += *at++ == '\n' ? std::size_t{1} : 0;
  return total;
}

std::size_t LinesIn(std::string_view text) {
  if (text.empty()) return 0;
  return LineEndsIn(text) + (text.back() == '\n' ? 0 : 1);
}

// A keyword to look for among the earlier ones: its hash's low half, its line
// and where that line starts in the list.
template <typename Index>
struct Candidate {
  std::uint32_t hash = 0;
  Index line = 0;
  Index offset = 0;
};

std::uint64_t Mixed(std::uint64_t hash) {
  // The finalizer of MurmurHash3: every bit of the input moves the top bits,
  // which choose a keyword's table.
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53u;
  return hash ^ (hash >> 33);
}

template <typename Index>
class VerdictFinder {
 public:
  VerdictFinder(std::string_view list, const VerdictRules& rules) : list_(list), rules_(rules) {}

  std::vector<LineVerdict> Run(const std::vector<ListStretch>& stretches) {
    const std::size_t lines =
        stretches.empty() ? 0 : stretches.back().firstLine + stretches.back().lines;
    verdicts_.assign(lines, kWritten);
    tableBits_ = TableBitsFor(lines);
    const std::size_t threads =
        std::clamp<std::size_t>(rules_.threads, 1, std::max<std::size_t>(stretches.size(), 1));
    // A few runs of stretches for each thread, each with tables of its own
    // sized for its lines, taken one at a time: a thread the system runs
    // less takes fewer, and no table grows far past its room.
    const std::size_t runs = std::min(stretches.size(), threads * kRunsPerThread);
    candidates_.resize(runs);
    std::atomic<std::size_t> next{0};
    RunTasks(threads, [&](std::size_t) {
      std::optional<LineOrigins> origins;
      if (rules_.removeDuplicates && rules_.adGroups != nullptr && rules_.origins != nullptr) {
        origins = *rules_.origins;  // it remembers where it read last
      }
      for (std::size_t run = next++; run < runs; run = next++) {
        const std::size_t first = stretches.size() * run / runs;
        const std::size_t end = stretches.size() * (run + 1) / runs;
        Candidates& candidates = candidates_[run];
        if (rules_.removeDuplicates) {
          const std::size_t runLines =
              stretches[end - 1].firstLine + stretches[end - 1].lines - stretches[first].firstLine;
          const std::size_t expected = runLines >> tableBits_;
          candidates.resize(std::size_t{1} << tableBits_);
          for (auto& table : candidates) table.reserve(expected + expected / 8 + 8);
        }
        for (std::size_t at = first; at < end; ++at) {
          FirstPass(stretches[at], candidates, origins ? &*origins : nullptr);
        }
      }
    });
    if (rules_.removeDuplicates) FindRepeats(threads);
    return std::move(verdicts_);
  }

 private:
  using Candidates = std::vector<std::vector<Candidate<Index>>>;  // by table
  static constexpr std::size_t kRunsPerThread = 4;

  // Enough tables that each stays a few hundred kilobytes.
  static int TableBitsFor(std::size_t lines) {
    const std::size_t tables = std::clamp<std::size_t>(std::bit_ceil(lines / 32768 + 1), 16, 1024);
    return std::countr_zero(tables);
  }

  // The keyword as the export writes it: Microsoft Advertising's broad
  // negatives go out as phrase, so they are repeats of phrase negatives there.
  ListLine Parsed(std::string_view line) const {
    ListLine parsed = ParseListLine(line);
    parsed.negative = parsed.negative || rules_.allNegative;
    if (parsed.negative && parsed.keyword.matchType == MatchType::Broad &&
        rules_.keyPlatform == Platform::MicrosoftAdvertising) {
      parsed.keyword.matchType = MatchType::Phrase;
    }
    return parsed;
  }

  std::size_t GroupOf(std::size_t line, const LineOrigins* origins) const {
    return rules_.adGroups == nullptr || origins == nullptr
               ? 0
               : rules_.adGroups->GroupOf(line, *origins);
  }

  std::uint64_t HashOf(const ListLine& line, std::size_t group, std::string& key) const {
    const std::uint64_t keyHash = DuplicateKeyHash(line.keyword.text, rules_.keyPlatform, key);
    const std::uint64_t kind =
        static_cast<std::uint64_t>(line.keyword.matchType) * 2 + (line.negative ? 1 : 0);
    return Mixed(keyHash ^ ((kind + 1) * 0x9E3779B97F4A7C15u) ^ (group * 0xC2B2AE3D27D4EB4Fu));
  }

  // The checks, and every keyword that passes them sent to its table.
  void FirstPass(const ListStretch& stretch, Candidates& candidates, const LineOrigins* origins) {
    std::string key;
    std::size_t line = stretch.firstLine;
    ForEachLine(stretch.text, [&](std::string_view text) {
      const ListLine parsed = Parsed(text);
      const LineVerdict verdict = VerdictBeforeDuplicates(parsed, rules_.check);
      verdicts_[line] = verdict;
      if (verdict == kWritten && rules_.removeDuplicates) {
        const std::uint64_t hash = HashOf(parsed, GroupOf(line, origins), key);
        candidates[hash >> (64 - tableBits_)].push_back(
            {static_cast<std::uint32_t>(hash), static_cast<Index>(line),
             static_cast<Index>(text.data() - list_.data())});
      }
      ++line;
    });
  }

  // The tables, shared out among the threads as each finishes one.
  void FindRepeats(std::size_t threads) {
    std::atomic<std::size_t> next{0};
    RunTasks(threads, [&](std::size_t) {
      std::optional<LineOrigins> origins;
      if (rules_.adGroups != nullptr && rules_.origins != nullptr) origins = *rules_.origins;
      Searcher searcher{.origins = origins ? &*origins : nullptr};
      for (std::size_t table = next++; table < (std::size_t{1} << tableBits_); table = next++) {
        Search(table, searcher);
      }
    });
  }

  struct Searcher {
    const LineOrigins* origins = nullptr;
    // A keyword in the table, and its hash beside it, so that a probe that
    // meets another keyword need not look it up.
    struct Slot {
      const Candidate<Index>* candidate = nullptr;
      std::uint32_t hash = 0;
    };
    std::vector<Slot> slots{};
    std::string key{};
    std::string otherKey{};
  };

  // One table's keywords, in the threads' order: of two alike, the one on
  // the later line is the repeat, whichever came first.
  void Search(std::size_t table, Searcher& searcher) {
    std::size_t count = 0;
    for (const Candidates& candidates : candidates_) {
      if (!candidates.empty()) count += candidates[table].size();
    }
    if (count == 0) return;
    // At most two thirds full, so probe runs stay short.
    searcher.slots.assign(std::bit_ceil(count + count / 2 + 1), {});
    const std::size_t mask = searcher.slots.size() - 1;
    for (const Candidates& candidates : candidates_) {
      if (candidates.empty()) continue;
      for (const Candidate<Index>& candidate : candidates[table]) {
        for (std::size_t at = candidate.hash & mask;; at = (at + 1) & mask) {
          typename Searcher::Slot& slot = searcher.slots[at];
          if (slot.candidate == nullptr) {
            slot = {&candidate, candidate.hash};
            break;
          }
          if (slot.hash == candidate.hash && Same(*slot.candidate, candidate, searcher)) {
            if (candidate.line < slot.candidate->line) {
              verdicts_[slot.candidate->line] = kDuplicateVerdict;
              slot.candidate = &candidate;
            } else {
              verdicts_[candidate.line] = kDuplicateVerdict;
            }
            break;
          }
        }
      }
    }
  }

  std::string_view LineAt(std::size_t offset) const {
    std::string_view rest = list_.substr(offset);
    rest = rest.substr(0, rest.find('\n'));
    if (rest.ends_with('\r')) rest.remove_suffix(1);
    return rest;
  }

  // Reached only when the hashes agree, so mostly for true repeats.
  bool Same(const Candidate<Index>& first, const Candidate<Index>& later,
            Searcher& searcher) const {
    const ListLine a = Parsed(LineAt(first.offset));
    const ListLine b = Parsed(LineAt(later.offset));
    if (a.negative != b.negative || a.keyword.matchType != b.keyword.matchType) return false;
    if (GroupOf(first.line, searcher.origins) != GroupOf(later.line, searcher.origins)) {
      return false;
    }
    if (a.keyword.text == b.keyword.text) return true;
    DuplicateKey(a.keyword.text, rules_.keyPlatform, searcher.key);
    DuplicateKey(b.keyword.text, rules_.keyPlatform, searcher.otherKey);
    return searcher.key == searcher.otherKey;
  }

  std::string_view list_;
  const VerdictRules& rules_;
  std::vector<LineVerdict> verdicts_;  // written by every thread, each its own lines
  int tableBits_ = 0;
  std::vector<Candidates> candidates_;  // by range, then by table
};

}  // namespace

LineVerdict VerdictBeforeDuplicates(const ListLine& line, std::optional<Platform> check) {
  if (line.keyword.text.empty()) return kEmptyVerdict;
  if (!check) return kWritten;
  // KeywordProblem lists the reasons in the verdicts' order.
  return static_cast<LineVerdict>(CheckKeyword(line.keyword.text, *check));
}

std::vector<ListStretch> SplitIntoStretches(std::string_view list, std::size_t bytes,
                                            std::size_t threads) {
  std::vector<ListStretch> stretches;
  const std::size_t step = std::max<std::size_t>(bytes, 1);
  for (std::size_t begin = 0; begin < list.size();) {
    std::size_t end = list.size();
    if (list.size() - begin > step) {
      const std::size_t newline = list.find('\n', begin + step - 1);
      if (newline != std::string_view::npos) end = newline + 1;
    }
    stretches.push_back({.text = list.substr(begin, end - begin)});
    begin = end;
  }
  std::atomic<std::size_t> next{0};
  RunTasks(std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(stretches.size(), 1)),
           [&](std::size_t) {
             for (std::size_t at = next++; at < stretches.size(); at = next++) {
               stretches[at].lines = LinesIn(stretches[at].text);
             }
           });
  for (std::size_t at = 1; at < stretches.size(); ++at) {
    stretches[at].firstLine = stretches[at - 1].firstLine + stretches[at - 1].lines;
  }
  return stretches;
}

std::vector<LineVerdict> DecideLines(std::string_view list,
                                     const std::vector<ListStretch>& stretches,
                                     const VerdictRules& rules) {
  constexpr auto kNarrow = std::numeric_limits<std::uint32_t>::max();
  if (list.size() < kNarrow) return VerdictFinder<std::uint32_t>(list, rules).Run(stretches);
  return VerdictFinder<std::uint64_t>(list, rules).Run(stretches);
}

std::size_t ThreadsFor(std::size_t lines) {
  constexpr std::size_t kMostThreads = 8;
  // Below this many lines a thread costs more than its share saves.
  constexpr std::size_t kLinesPerThread = 100'000;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  std::size_t processors = 1;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    processors = static_cast<std::size_t>(CPU_COUNT(&allowed));
  }
  return std::clamp<std::size_t>(std::min(processors, lines / kLinesPerThread), 1, kMostThreads);
}

}  // namespace tamberlo::platforms
