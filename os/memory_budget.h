#pragma once

// How much memory this process may still take before the system refuses it
// or kills it. Linux overcommits, so a large allocation succeeds and the
// process dies later when the pages are touched; asking first is the only way
// to refuse a list that cannot fit with a message instead.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace tamberlo::os {

// Bytes still free under each kind of limit; nullopt where none applies.
struct MemoryLimits {
  // RLIMIT_AS less what the process maps now: this process alone.
  std::optional<std::uint64_t> addressSpace;
  // The tightest of the memory cgroups (v2 memory.max or v1
  // memory.limit_in_bytes, less their usage, over the process's cgroup and its
  // ancestors; usage without the inactive file pages of memory.stat,
  // inactive_file or v1's total_inactive_file, which the kernel reclaims) and
  // the machine's MemAvailable plus SwapFree: shared with the processes we
  // start.
  std::optional<std::uint64_t> shared;
};

// Reads the limits from /proc and the cgroup file systems under `root`
// ("/" on a real system; a test passes a tree of fake files).
MemoryLimits ReadMemoryLimits(const std::filesystem::path& root = "/");

// The budget for a result that this process holds `processCopies` times and
// that exists `sharedCopies` times among it and its children (a clipboard
// helper holding its own copy, say). 0 means that nothing limits it; a limit
// already reached gives 1, so that nothing fits.
//   address space 1000 free, shared 600 free:  MemoryBudget(1, 2) -> 300
std::size_t MemoryBudget(const MemoryLimits& limits, std::size_t processCopies = 1,
                         std::size_t sharedCopies = 1);

// MemoryBudget of this process's own limits.
std::size_t MemoryBudget(std::size_t processCopies = 1, std::size_t sharedCopies = 1);

}  // namespace tamberlo::os
