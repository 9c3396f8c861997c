#include "os/list_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tamberlo::os {

namespace {

constexpr std::size_t kPage = 4096;
// A transparent huge page on x86-64: one fault instead of 512.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr unsigned kSizeSeals = F_SEAL_SHRINK | F_SEAL_GROW;
// Either write seal leaves no way to change the list: F_SEAL_WRITE once no
// writable mapping is left, F_SEAL_FUTURE_WRITE (Linux 5.1) at once, the
// writer's own mapping, which writes no more, kept until it is gone.
constexpr unsigned kWriteSeals = F_SEAL_WRITE | F_SEAL_FUTURE_WRITE;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

// `length` bytes of address space starting on a huge-page boundary, so that
// the kernel can back it with huge pages from the first byte; the slack
// around it goes back at once.
char* ReserveAligned(std::size_t length) {
  const std::size_t slack = length >= kHugePage ? kHugePage : 0;
  void* raw = mmap(nullptr, length + slack, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* start = static_cast<char*>(raw);
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  char* aligned = slack == 0 ? start : start + (RoundUp(address, kHugePage) - address);
  if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
  const std::size_t after = static_cast<std::size_t>(start + length + slack - (aligned + length));
  if (after > 0) munmap(aligned + length, after);
  return aligned;
}

// Huge pages where the system allows them for this kind of memory
// (transparent_hugepage/enabled for private pages, shmem_enabled for a
// memfd); elsewhere the advice is refused and 4 KiB pages serve.
void AdviseHugePages(char* base, std::size_t length) {
  if (length >= kHugePage) madvise(base, length, MADV_HUGEPAGE);
}

// The first line of a sysfs file, "" where it cannot be read.
std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Whether a memfd that asks for huge pages may get pages larger than 4 KiB:
// shmem_enabled (and, on newer kernels, each size's own shmem_enabled, which
// may inherit it) is "always", "within_size", "advise" or "force". Such
// pages fault in a few at a time already.
bool ShmemGivesLargePages() {
  const auto allows = [](const std::string& modes) {
    for (const char* mode : {"[always]", "[within_size]", "[advise]", "[force]"}) {
      if (modes.find(mode) != std::string::npos) return true;
    }
    return false;
  };
  const std::string top = FirstLine("/sys/kernel/mm/transparent_hugepage/shmem_enabled");
  if (allows(top)) return true;
  for (const char* size : {"16", "32", "64", "128", "256", "512", "1024", "2048"}) {
    const std::string path =
        std::string("/sys/kernel/mm/transparent_hugepage/hugepages-") + size + "kB/shmem_enabled";
    if (allows(FirstLine(path.c_str()))) return true;
  }
  return false;
}

// The threads besides the writer that fault pages in: a few, and none on a
// machine with one core, where they would only take turns with the writer.
unsigned FaultingThreads() {
  constexpr unsigned kMost = 4;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min(kMost, cores - 1);
}

// One MADV_POPULATE_WRITE call's worth of room, and how many such chunks the
// faulting may run ahead of the writes (32 MiB).
constexpr std::size_t kAheadChunk = kHugePage;
constexpr std::size_t kAheadChunks = 16;

// Huge pages are tried on the first few of a list's huge pages before the
// rest is left to them. A huge page normally faults in well under a
// millisecond, less than 512 small ones take (about 1.2 ms); where the
// memory behind it must first be found again (a virtual machine whose host
// took back the guest's free memory, a kernel compacting memory to make a
// huge page), one takes 20-40 ms, and a 286 MB list 3-4 s instead of 0.2.
constexpr std::size_t kTrialPages = 4;
constexpr auto kSlowHugePage = std::chrono::milliseconds(5);

// Faults in up to kTrialPages huge pages from `base` and tells how many
// bytes it faulted and whether each came in fast. The memory is fresh and
// zero, so writing a zero to each small page changes nothing but faults it.
struct HugePageTrial {
  std::size_t faulted = 0;
  bool cheap = true;
};
HugePageTrial TryHugePages(char* base, std::size_t length) {
  HugePageTrial trial;
  while (trial.faulted + kHugePage <= length && trial.faulted < kTrialPages * kHugePage) {
    const auto start = std::chrono::steady_clock::now();
    volatile char* page = base + trial.faulted;
    for (std::size_t offset = 0; offset < kHugePage; offset += kPage) page[offset] = 0;
    trial.faulted += kHugePage;
    if (std::chrono::steady_clock::now() - start > kSlowHugePage) {
      trial.cheap = false;
      break;
    }
  }
  return trial;
}

}  // namespace

// Faults a room's 4 KiB pages in from a few threads while the build writes
// the list, so that the writer finds its pages mapped: one
// MADV_POPULATE_WRITE per 2 MiB instead of 512 page faults, shared out.
// The room may be only a bound of the list, so the faulting never runs more
// than kAheadChunks ahead of the writes: it leaves each chunk's first page to
// the writer and takes the chunks that page is resident in (mincore) as
// reached. A kernel without MADV_POPULATE_WRITE (before 5.14), or any
// refusal, ends the faulting; the writer then faults its pages itself.
//
// Where the room has huge pages, the writer faults them itself and one
// thread only watches: should the writer stand on one chunk for longer than
// a huge page takes even when it comes slow, the huge pages have turned
// slow part-way (the memory freed by the last list went first), and the
// rest of the room takes small pages, faulted in ahead as above.
class ListPages::PagesAhead {
 public:
  enum class Start { kFaulting, kWatchingHugePages };

  PagesAhead(char* base, std::size_t length, std::size_t firstChunk, Start start)
      : base_(base), length_(length), chunks_((length + kAheadChunk - 1) / kAheadChunk) {
    next_ = firstChunk;
    // Every signal blocked in the threads: signals are the main thread's
    // business. Fewer threads where the system refuses more.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
      if (start == Start::kFaulting) {
        StartFaulting();
      } else {
        watcher_ = std::thread([this] { Watch(); });
      }
    } catch (const std::system_error&) {
      // The threads already running do the work.
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ~PagesAhead() {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
    for (std::thread& thread : threads_) thread.join();
  }
  PagesAhead(const PagesAhead&) = delete;
  PagesAhead& operator=(const PagesAhead&) = delete;

 private:
  void StartFaulting() {
    for (unsigned i = FaultingThreads(); i > 0; --i) threads_.emplace_back([this] { Run(); });
  }

  void Run() {
    for (std::size_t chunk = next_++; chunk < chunks_ && !stop_; chunk = next_++) {
      if (!AwaitWriter(chunk)) return;
      const std::size_t from = chunk * kAheadChunk + kPage;
      const std::size_t to = std::min(length_, (chunk + 1) * kAheadChunk);
      if (from < to && madvise(base_ + from, to - from, MADV_POPULATE_WRITE) != 0) stop_ = true;
    }
  }

  // Only the writer faults pages while this watches, so what is resident
  // is how far it got. Its first step is not timed: before it the build may
  // still be working out the list.
  void Watch() {
    constexpr auto kStuck = 3 * kSlowHugePage;
    std::size_t reached = SeeWriter();
    bool moved = false;
    auto since = std::chrono::steady_clock::now();
    while (!stop_ && reached < chunks_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const std::size_t now = SeeWriter();
      if (now != reached) {
        moved = true;
        reached = now;
        since = std::chrono::steady_clock::now();
      } else if (moved && std::chrono::steady_clock::now() - since > kStuck) {
        TakeSmallPagesFrom(reached + 1);
        return;
      }
    }
  }

  void TakeSmallPagesFrom(std::size_t chunk) {
    if (chunk >= chunks_) return;
    const std::size_t from = chunk * kAheadChunk;
    madvise(base_ + from, length_ - from, MADV_NOHUGEPAGE);
    next_ = chunk;
    try {
      StartFaulting();
    } catch (const std::system_error&) {
      // The threads already running do the work.
    }
  }

  // Waits until the writer is within kAheadChunks of `chunk`; false once
  // the faulting is to stop.
  bool AwaitWriter(std::size_t chunk) {
    while (!stop_) {
      if (chunk < SeeWriter() + kAheadChunks) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
  }

  // How many chunks from the start the writer has reached, as far as known.
  std::size_t SeeWriter() {
    std::size_t reached = reached_.load();
    unsigned char resident = 0;
    while (reached < chunks_ && mincore(base_ + reached * kAheadChunk, kPage, &resident) == 0 &&
           (resident & 1) != 0) {
      ++reached;
    }
    std::size_t known = reached_.load();
    while (known < reached && !reached_.compare_exchange_weak(known, reached)) {
    }
    return std::max(known, reached);
  }

  char* const base_;
  const std::size_t length_;
  const std::size_t chunks_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> reached_{0};
  std::atomic<bool> stop_{false};
  std::thread watcher_;
  std::vector<std::thread> threads_;
};

bool ListPages::HugePagesAdvised() {
  const std::string modes = FirstLine("/sys/kernel/mm/transparent_hugepage/enabled");
  return modes.find("[always]") != std::string::npos ||
         modes.find("[madvise]") != std::string::npos;
}

ListPages::ListPages(Backing backing, std::size_t budget) : backing_(backing), budget_(budget) {}

ListPages::~ListPages() { Unmap(); }

void ListPages::Unmap() {
  ahead_.reset();
  if (unmapping_.joinable()) unmapping_.join();
  if (base_ != nullptr) munmap(base_, mapped_);
  base_ = nullptr;
  mapped_ = 0;
}

char* ListPages::Allocate(std::size_t bytes) {
  if (base_ != nullptr || (budget_ != 0 && bytes > budget_)) return nullptr;
  const std::size_t length = RoundUp(std::max<std::size_t>(bytes, 1), kPage);
  char* base = ReserveAligned(length);
  if (base == nullptr) return nullptr;
  void* mapped = MAP_FAILED;
  if (backing_ == Backing::kMemfd) {
    memfd_.Reset(memfd_create("tamberlo-list", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (memfd_.get() >= 0 && ftruncate(memfd_.get(), static_cast<off_t>(bytes)) == 0) {
      mapped = mmap(base, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, memfd_.get(), 0);
    }
  } else {
    mapped =
        mmap(base, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  }
  if (mapped == MAP_FAILED) {
    munmap(base, length);
    memfd_.Reset();
    return nullptr;
  }
  base_ = base;
  mapped_ = length;
  size_ = bytes;
  if (length < 4 * kAheadChunk) {
    AdviseHugePages(base, length);
  } else if (!LargePagesOnAdvice()) {
    ahead_ = std::make_unique<PagesAhead>(base, length, 0, PagesAhead::Start::kFaulting);
  } else {
    AdviseHugePages(base, length);
    const HugePageTrial trial = TryHugePages(base, length);
    const std::size_t tried = trial.faulted / kAheadChunk;
    if (trial.cheap) {
      ahead_ =
          std::make_unique<PagesAhead>(base, length, tried, PagesAhead::Start::kWatchingHugePages);
    } else {
      madvise(base + trial.faulted, length - trial.faulted, MADV_NOHUGEPAGE);
      ahead_ = std::make_unique<PagesAhead>(base, length, tried, PagesAhead::Start::kFaulting);
    }
  }
  return base_;
}

bool ListPages::LargePagesOnAdvice() const {
  return backing_ == Backing::kMemfd ? ShmemGivesLargePages() : HugePagesAdvised();
}

void ListPages::Shrink(std::size_t bytes) {
  // The writes are over: no page need be faulted in any more.
  ahead_.reset();
  if (base_ == nullptr || bytes >= size_) return;
  size_ = bytes;
  // The pages past the list go back now: the rest of the bound of an
  // all-typos list can be most of what was mapped.
  const std::size_t keep = RoundUp(std::max<std::size_t>(bytes, 1), kPage);
  // A memfd left longer than the list would be served with a tail of
  // zeros: without its memfd, Seal fails instead.
  if (backing_ == Backing::kMemfd && ftruncate(memfd_.get(), static_cast<off_t>(bytes)) != 0) {
    memfd_.Reset();
  }
  if (keep < mapped_) {
    munmap(base_ + keep, mapped_ - keep);
    mapped_ = keep;
  }
}

std::string_view ListPages::Text() const {
  return base_ == nullptr ? std::string_view() : std::string_view(base_, size_);
}

FileDescriptor ListPages::Seal() {
  if (backing_ != Backing::kMemfd || base_ == nullptr) return FileDescriptor();
  ahead_.reset();
  if (fcntl(memfd_.get(), F_ADD_SEALS, kSizeSeals | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL) == 0) {
    UnmapBehind();
    return FileDescriptor(memfd_.Release());
  }
  // An older kernel: a writable shared mapping would make F_SEAL_WRITE fail.
  Unmap();
  size_ = 0;
  if (fcntl(memfd_.get(), F_ADD_SEALS, kSizeSeals | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    memfd_.Reset();
    return FileDescriptor();
  }
  return FileDescriptor(memfd_.Release());
}

// Unmapping a list of small pages takes tens of milliseconds (70,000 page
// table entries for 286 MB): a thread of its own does it while the list is
// handed over, or this one where no thread can be had.
void ListPages::UnmapBehind() {
  char* const base = std::exchange(base_, nullptr);
  const std::size_t mapped = std::exchange(mapped_, 0);
  size_ = 0;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    unmapping_ = std::thread([base, mapped] { munmap(base, mapped); });
  } catch (const std::system_error&) {
    munmap(base, mapped);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

std::optional<SealedList> SealedList::Map(int fd) {
  const int seals = fcntl(fd, F_GET_SEALS);
  struct stat status {};
  const auto has = static_cast<unsigned>(seals);
  if (seals < 0 || (has & kSizeSeals) != kSizeSeals || (has & kWriteSeals) == 0 ||
      fstat(fd, &status) != 0 || status.st_size < 0) {
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  if (size == 0) return SealedList(nullptr, 0);
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) return std::nullopt;
  return SealedList(static_cast<const char*>(mapped), size);
}

SealedList::SealedList(SealedList&& other) noexcept : base_(other.base_), size_(other.size_) {
  other.base_ = nullptr;
  other.size_ = 0;
}

SealedList::~SealedList() {
  if (base_ != nullptr) munmap(const_cast<char*>(base_), size_);
}

}  // namespace tamberlo::os
