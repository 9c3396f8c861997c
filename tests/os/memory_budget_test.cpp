#include "os/memory_budget.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tamberlo::os {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::string_view kV1NoLimit = "9223372036854771712";

// A fake system: /proc/self and /proc/meminfo, and cgroup trees, as files
// under a private directory.
class FakeSystem {
 public:
  FakeSystem() : root_(fs::temp_directory_path() / ("memory-budget-" + std::to_string(getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~FakeSystem() { fs::remove_all(root_); }
  FakeSystem(const FakeSystem&) = delete;
  FakeSystem& operator=(const FakeSystem&) = delete;

  void Write(const std::string& relative, const std::string& text) const {
    const fs::path file = root_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

struct CgroupLevel {
  std::string dir;  // under the hierarchy's mount point, "" for its root
  std::string limit;
  std::string usage;
  std::string stat = {};  // memory.stat, when there is one
};

struct BudgetCase {
  std::string name = {};
  std::string addressSpaceLimit = "unlimited";  // the "Max address space" soft limit
  std::string vmSizeKiB = "100000";
  std::string memAvailableKiB = "8000000";  // about 7.6 GiB
  std::string swapFreeKiB = "0";
  std::string cgroupLine = "0::/";  // /proc/self/cgroup
  std::string mountinfo = {};
  std::vector<CgroupLevel> levels = {};
  std::optional<std::uint64_t> addressSpace = {};
  std::optional<std::uint64_t> shared = {};
};

const std::string kV2Mount = "30 24 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
// The hybrid layout: v1 controllers with an empty v2 tree beside them.
const std::string kV1Mounts =
    "31 24 0:27 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
    "32 24 0:28 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
    "33 24 0:29 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n";

void Build(const FakeSystem& system, const BudgetCase& c) {
  system.Write("proc/self/limits",
               "Limit                     Soft Limit           Hard Limit           Units\n"
               "Max stack size            8388608              unlimited            bytes\n"
               "Max address space         " +
                   c.addressSpaceLimit + "            unlimited            bytes\n");
  system.Write("proc/self/status", "Name:\ttest\nVmPeak:\t  999999 kB\nVmSize:\t  " + c.vmSizeKiB +
                                       " kB\nVmRSS:\t  1000 kB\n");
  system.Write("proc/meminfo",
               "MemTotal:       16000000 kB\nMemFree:         100000 kB\n"
               "MemAvailable:   " +
                   c.memAvailableKiB +
                   " kB\nSwapTotal:      0 kB\nSwapFree:       " + c.swapFreeKiB + " kB\n");
  system.Write("proc/self/cgroup", c.cgroupLine + "\n");
  system.Write("proc/self/mountinfo", c.mountinfo);
  const bool v2 = c.mountinfo.find("/sys/fs/cgroup rw") != std::string::npos;
  const std::string mount = v2 ? "sys/fs/cgroup/" : "sys/fs/cgroup/memory/";
  for (const CgroupLevel& level : c.levels) {
    const std::string dir = mount + level.dir + (level.dir.empty() ? "" : "/");
    system.Write(dir + (v2 ? "memory.max" : "memory.limit_in_bytes"), level.limit + "\n");
    system.Write(dir + (v2 ? "memory.current" : "memory.usage_in_bytes"), level.usage + "\n");
    if (!level.stat.empty()) system.Write(dir + "memory.stat", level.stat);
  }
}

TEST(MemoryBudgetTest, ReadsEveryLimitOverAFakeSystem) {
  const std::uint64_t machine = std::uint64_t{8000000} * 1024;
  const BudgetCase cases[] = {
      {.name = "nothing but the machine", .shared = machine},
      {.name = "free swap counts",
       .swapFreeKiB = "1000000",
       .shared = std::uint64_t{9000000} * 1024},
      {.name = "address space less what is mapped",
       .addressSpaceLimit = "1073741824",
       .vmSizeKiB = "262144",
       .addressSpace = 768 * kMiB,
       .shared = machine},
      {.name = "address space already used up",
       .addressSpaceLimit = "1073741824",
       .vmSizeKiB = "2000000",
       .addressSpace = 0,
       .shared = machine},
      {.name = "v2 limit less usage",
       .cgroupLine = "0::/user.slice/app",
       .mountinfo = kV2Mount,
       .levels = {{"user.slice/app", "2147483648", "536870912"}},
       .shared = 1536 * kMiB},
      {.name = "v2 inactive page cache counts as free",
       .cgroupLine = "0::/app",
       .mountinfo = kV2Mount,
       .levels = {{"app", "536870912", "503316480",
                   "anon 31457280\nfile 471859200\nactive_file 20971520\n"
                   "inactive_file 450887680\n"}},
       .shared = 462 * kMiB},
      {.name = "v2 inactive pages above the usage",
       .cgroupLine = "0::/app",
       .mountinfo = kV2Mount,
       .levels = {{"app", "536870912", "10485760", "inactive_file 20971520\n"}},
       .shared = 512 * kMiB},
      {.name = "v1 total inactive page cache counts as free",
       .cgroupLine = "4:memory:/jobs/build\n0::/",
       .mountinfo = kV1Mounts,
       .levels = {{"jobs/build", "536870912", "503316480",
                   "cache 471859200\ninactive_file 1048576\ntotal_cache 471859200\n"
                   "total_inactive_file 450887680\n"}},
       .shared = 462 * kMiB},
      {.name = "v2 without a limit",
       .cgroupLine = "0::/user.slice/app",
       .mountinfo = kV2Mount,
       .levels = {{"user.slice/app", "max", "536870912"}},
       .shared = machine},
      {.name = "v2 parent tighter than the child",
       .cgroupLine = "0::/user.slice/app",
       .mountinfo = kV2Mount,
       .levels = {{"user.slice", "1073741824", "805306368"},
                  {"user.slice/app", "4294967296", "536870912"}},
       .shared = 256 * kMiB},
      {.name = "v2 limit below use",
       .cgroupLine = "0::/app",
       .mountinfo = kV2Mount,
       .levels = {{"app", "104857600", "209715200"}},
       .shared = 0},
      {.name = "v2 limit above the machine's memory",
       .cgroupLine = "0::/app",
       .mountinfo = kV2Mount,
       .levels = {{"app", "68719476736", "0"}},
       .shared = machine},
      {.name = "v1 limit less usage",
       .cgroupLine = "5:devices:/\n4:memory:/jobs/build\n0::/",
       .mountinfo = kV1Mounts,
       .levels = {{"", std::string(kV1NoLimit), "5000000000"},
                  {"jobs", std::string(kV1NoLimit), "300000000"},
                  {"jobs/build", "2147483648", "1073741824"}},
       .shared = 1024 * kMiB},
      {.name = "v1 without a limit",
       .cgroupLine = "4:memory:/jobs/build\n0::/",
       .mountinfo = kV1Mounts,
       .levels = {{"jobs/build", std::string(kV1NoLimit), "1073741824"}},
       .shared = machine},
      {.name = "v1 limit below use",
       .cgroupLine = "4:memory:/jobs/build\n0::/",
       .mountinfo = kV1Mounts,
       .levels = {{"jobs/build", "1073741824", "1073745920"}},
       .shared = 0},
      {.name = "v1 cgroup of a container, mounted at its own root",
       .cgroupLine = "4:memory:/docker/abc\n0::/",
       .mountinfo = "32 24 0:28 /docker/abc /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n",
       .levels = {{"", "536870912", "134217728"}},
       .shared = 384 * kMiB},
  };
  for (const BudgetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FakeSystem system;
    Build(system, c);
    const MemoryLimits limits = ReadMemoryLimits(system.root());
    EXPECT_EQ(limits.addressSpace, c.addressSpace);
    EXPECT_EQ(limits.shared, c.shared);
  }
}

TEST(MemoryBudgetTest, SharesTheLimitsAmongTheCopies) {
  const struct {
    std::string name = {};
    MemoryLimits limits = {};
    std::size_t processCopies = 1;
    std::size_t sharedCopies = 1;
    std::size_t budget = 0;
  } cases[] = {
      {.name = "no limit at all", .limits = {}, .budget = 0},
      {.name = "the tighter limit wins", .limits = {1000, 600}, .budget = 600},
      {.name = "a helper's copy halves the shared part only",
       .limits = {1000, 600},
       .sharedCopies = 2,
       .budget = 300},
      {.name = "copies in this process count against both",
       .limits = {1000, 6000},
       .processCopies = 2,
       .sharedCopies = 2,
       .budget = 500},
      {.name = "a limit already reached leaves nothing, not no limit",
       .limits = {std::nullopt, 0},
       .budget = 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MemoryBudget(c.limits, c.processCopies, c.sharedCopies), c.budget);
  }
}

// The real system answers with some limit: MemAvailable is always there.
// Neither 0 (nothing limits it) nor 1 (nothing fits): room for at least a
// megabyte, which any machine running this test has.
TEST(MemoryBudgetTest, ThisMachineHasABudget) { EXPECT_GT(MemoryBudget(), std::size_t{1} << 20); }

}  // namespace
}  // namespace tamberlo::os
