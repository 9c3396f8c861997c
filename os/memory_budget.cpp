#include "os/memory_budget.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo::os {

namespace {

namespace fs = std::filesystem;

// cgroup v1 reports "no limit" as a huge page-aligned number near 2^63.
constexpr std::uint64_t kNoLimitAbove = std::uint64_t{1} << 62;
constexpr std::uint64_t kKiB = 1024;

std::optional<std::uint64_t> ParseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  return lines;
}

std::optional<std::string> ReadFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  return line;
}

// The number after "Key:" in a /proc file of such lines (meminfo, status).
std::optional<std::uint64_t> KeyedNumber(const std::vector<std::string>& lines,
                                         std::string_view key) {
  for (const std::string& line : lines) {
    const std::string_view view(line);
    if (view.size() > key.size() && view.starts_with(key) && view[key.size()] == ':') {
      return ParseNumber(view.substr(key.size() + 1));
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> Smaller(std::optional<std::uint64_t> a,
                                     std::optional<std::uint64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

std::uint64_t Remaining(std::uint64_t limit, std::uint64_t used) {
  return limit > used ? limit - used : 0;
}

// "Max address space  unlimited  unlimited  bytes" in /proc/self/limits.
std::optional<std::uint64_t> AddressSpaceLeft(const fs::path& proc) {
  constexpr std::string_view kRow = "Max address space";
  for (const std::string& line : ReadLines(proc / "limits")) {
    if (!std::string_view(line).starts_with(kRow)) continue;
    const std::optional<std::uint64_t> limit =
        ParseNumber(std::string_view(line).substr(kRow.size()));
    if (!limit) return std::nullopt;  // unlimited
    const std::optional<std::uint64_t> mappedKiB =
        KeyedNumber(ReadLines(proc / "status"), "VmSize");
    return Remaining(*limit, mappedKiB.value_or(0) * kKiB);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> MachineMemoryLeft(const fs::path& proc) {
  const std::vector<std::string> meminfo = ReadLines(proc / "meminfo");
  const std::optional<std::uint64_t> available = KeyedNumber(meminfo, "MemAvailable");
  if (!available) return std::nullopt;
  return (*available + KeyedNumber(meminfo, "SwapFree").value_or(0)) * kKiB;
}

// One memory hierarchy: where it is mounted, the cgroup that the mount shows
// as its root, and the files of a limit and its usage.
struct Hierarchy {
  fs::path mountPoint;
  std::string mountRoot;
  std::string_view limitFile;
  std::string_view usageFile;
  // The key in memory.stat of the group's inactive file pages, which its
  // usage counts but the kernel reclaims before it would kill anyone.
  std::string_view inactiveFileKey;
};

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const std::size_t end = std::min(line.find(' '), line.size());
    fields.push_back(line.substr(0, end));
    line.remove_prefix(end);
  }
  return fields;
}

bool HasOption(std::string_view options, std::string_view wanted) {
  while (!options.empty()) {
    const std::size_t comma = std::min(options.find(','), options.size());
    if (options.substr(0, comma) == wanted) return true;
    options.remove_prefix(std::min(comma + 1, options.size()));
  }
  return false;
}

// From /proc/self/mountinfo: "id parent dev root mountpoint opts... - type source superopts".
std::optional<Hierarchy> FindHierarchy(const fs::path& root, bool v2) {
  for (const std::string& line : ReadLines(root / "proc/self/mountinfo")) {
    const std::vector<std::string_view> fields = Fields(line);
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4) continue;
    const std::string_view type = dash[1];
    const bool match = v2 ? type == "cgroup2" : type == "cgroup" && HasOption(dash[3], "memory");
    if (!match) continue;
    const fs::path mountPoint = root / fs::path(fields[4]).relative_path();
    if (v2) {
      return Hierarchy{mountPoint, std::string(fields[3]), "memory.max", "memory.current",
                       "inactive_file"};
    }
    return Hierarchy{mountPoint, std::string(fields[3]), "memory.limit_in_bytes",
                     "memory.usage_in_bytes", "total_inactive_file"};
  }
  return std::nullopt;
}

// The process's cgroup in one hierarchy, from /proc/self/cgroup lines
// "0::/path" (v2) or "4:memory:/path" (v1).
std::optional<std::string> OwnCgroup(const fs::path& root, bool v2) {
  for (const std::string& line : ReadLines(root / "proc/self/cgroup")) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string_view controllers =
        std::string_view(line).substr(first + 1, second - first - 1);
    const bool match = v2 ? line.starts_with("0::") : HasOption(controllers, "memory");
    if (match) return line.substr(second + 1);
  }
  return std::nullopt;
}

// The number after "key " in a memory.stat of such lines.
std::optional<std::uint64_t> StatNumber(const fs::path& file, std::string_view key) {
  for (const std::string& line : ReadLines(file)) {
    const std::string_view view(line);
    if (view.size() > key.size() && view.starts_with(key) && view[key.size()] == ' ') {
      return ParseNumber(view.substr(key.size() + 1));
    }
  }
  return std::nullopt;
}

// One cgroup's limit less what it really holds: its usage less its inactive
// file pages (page cache that the kernel reclaims first, so a group that
// has just written files is not full). Nullopt when it has no limit (v2
// "max", v1's huge number) or no such files.
std::optional<std::uint64_t> LevelMemoryLeft(const fs::path& dir, const Hierarchy& hierarchy) {
  const std::optional<std::string> limitText = ReadFirstLine(dir / hierarchy.limitFile);
  const std::optional<std::uint64_t> limit = limitText ? ParseNumber(*limitText) : std::nullopt;
  if (!limit || *limit >= kNoLimitAbove) return std::nullopt;
  const std::optional<std::string> usageText = ReadFirstLine(dir / hierarchy.usageFile);
  const std::uint64_t usage = usageText ? ParseNumber(*usageText).value_or(0) : 0;
  const std::uint64_t reclaimable =
      StatNumber(dir / "memory.stat", hierarchy.inactiveFileKey).value_or(0);
  return Remaining(*limit, Remaining(usage, reclaimable));
}

// The tightest of the process's cgroup and its ancestors up to the mount's
// root: a parent's limit binds its children too.
std::optional<std::uint64_t> CgroupMemoryLeft(const fs::path& root, bool v2) {
  const std::optional<Hierarchy> hierarchy = FindHierarchy(root, v2);
  const std::optional<std::string> cgroup = OwnCgroup(root, v2);
  if (!hierarchy || !cgroup) return std::nullopt;
  std::string_view relative(*cgroup);
  if (hierarchy->mountRoot != "/" && relative.starts_with(hierarchy->mountRoot)) {
    relative.remove_prefix(hierarchy->mountRoot.size());
  }
  fs::path dir = hierarchy->mountPoint;
  std::optional<std::uint64_t> left = LevelMemoryLeft(dir, *hierarchy);
  for (const fs::path& part : fs::path(relative).relative_path()) {
    if (part.empty()) continue;
    dir /= part;
    left = Smaller(left, LevelMemoryLeft(dir, *hierarchy));
  }
  return left;
}

std::optional<std::uint64_t> Share(std::optional<std::uint64_t> bytes, std::size_t copies) {
  if (!bytes) return std::nullopt;
  return *bytes / std::max<std::size_t>(copies, 1);
}

}  // namespace

MemoryLimits ReadMemoryLimits(const fs::path& root) {
  const fs::path proc = root / "proc";
  MemoryLimits limits;
  limits.addressSpace = AddressSpaceLeft(proc / "self");
  limits.shared = Smaller(Smaller(CgroupMemoryLeft(root, true), CgroupMemoryLeft(root, false)),
                          MachineMemoryLeft(proc));
  return limits;
}

std::size_t MemoryBudget(const MemoryLimits& limits, std::size_t processCopies,
                         std::size_t sharedCopies) {
  const std::optional<std::uint64_t> budget =
      Smaller(Share(limits.addressSpace, processCopies), Share(limits.shared, sharedCopies));
  if (!budget) return 0;
  const std::uint64_t most = std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(*budget, 1, most));
}

std::size_t MemoryBudget(std::size_t processCopies, std::size_t sharedCopies) {
  return MemoryBudget(ReadMemoryLimits(), processCopies, sharedCopies);
}

}  // namespace tamberlo::os
