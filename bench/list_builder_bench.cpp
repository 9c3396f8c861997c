// Times BuildList on the three fixed scenarios and on the scaling rows (the
// input shapes where a cost could grow faster than the output), and sets each
// figure beside its yardstick: a memcpy of the output's size into fresh
// memory, and the literal algorithms (linear-scan de-duplication, the
// dictionary search loops) on the same input. It prints figures only; nothing
// here passes or fails.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/scaling_inputs.h"
#include "engine/combinations.h"
#include "engine/input_parsing.h"
#include "engine/list_builder.h"
#include "engine/list_storage.h"
#include "engine/misspellings.h"
#include "engine/testing/one_shot.h"
#include "engine/typo_generator.h"
#include "os/list_pages.h"
#include "tests/reference/literal_misspellings.h"
#include "tests/reference/literal_typos.h"

namespace {

namespace fs = std::filesystem;
using tamberlo::ListRequest;

class CountingSink : public tamberlo::MessageSink {
 public:
  void ShowError(std::string_view text) override {
    std::fprintf(stderr, "engine message: %.*s\n", static_cast<int>(text.size()), text.data());
  }
};

fs::path InputsDir() {
  if (const char* dir = std::getenv("TAMBERLO_BENCH_DIR")) return dir;
  return TAMBERLO_BENCH_INPUTS;
}

std::string ReadInput(const std::string& name) {
  std::ifstream in(InputsDir() / name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read benchmark input " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The large dictionary under the name the engine looks for, in a folder of
// its own that serves as the program directory.
std::string DictionaryDirectory() {
  static const std::string dir = [] {
    const fs::path folder = fs::temp_directory_path() / "tamberlo-bench";
    fs::create_directories(folder);
    fs::copy_file(InputsDir() / "misspellings-large.text", folder / "Misspellings.text",
                  fs::copy_options::overwrite_existing);
    return folder.string() + "/";
  }();
  return dir;
}

ListRequest MaxAllTypos() {
  return ListRequest{.keywordsText = ReadInput("keywords.txt"),
                     .affixText = ReadInput("affixes-cities.txt"),
                     .quoted = true,
                     .bracketed = true,
                     .allTypos = true};
}

ListRequest MaxCommonTypos() {
  ListRequest r = MaxAllTypos();
  r.allTypos = false;
  r.commonTypos = true;
  r.programDirectory = DictionaryDirectory();
  return r;
}

ListRequest Substitutions() {
  return ListRequest{.keywordsText = ReadInput("keywords-32.txt"),
                     .affixText = ReadInput("affixes-states.txt"),
                     .substitutionsText = ReadInput("substitutions.txt"),
                     .quoted = true,
                     .bracketed = true};
}

// max-common-typos with a generated data file of `pairs` pairs that holds the
// large file's pairs for the list's words, so the output stays the same.
ListRequest CommonTyposWithPairs(std::size_t pairs) {
  const std::string listText = ReadInput("keywords.txt") + "\n" + ReadInput("affixes-cities.txt");
  const fs::path folder = fs::temp_directory_path() / ("tamberlo-bench-" + std::to_string(pairs));
  fs::create_directories(folder);
  std::ofstream(folder / "Misspellings.text", std::ios::binary)
      << tamberlo::bench::MisspellingsFile(ReadInput("misspellings-large.text"), listText, pairs);
  ListRequest r = MaxCommonTypos();
  r.programDirectory = folder.string() + "/";
  return r;
}

// The working list that the typo passes see.
std::string WorkingList(const ListRequest& r) {
  CountingSink sink;
  const auto keywords = tamberlo::ParseKeywords(r.keywordsText, sink);
  const auto affixes = tamberlo::ParseAffixWords(r.affixText, sink);
  const auto substitutions = tamberlo::ParseSubstitutions(r.substitutionsText, sink);
  if (!keywords || !affixes || !substitutions) throw std::runtime_error("bad scenario");
  auto list =
      tamberlo::GenerateCombinations(*keywords, *affixes, *substitutions, r.affixMode, sink);
  if (!list) throw std::runtime_error("scenario over the permutation limit");
  return *list;
}

// A figure of /proc/self/status, in kB.
long ReadStatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length + 1);
  }
  return -1;
}

// Peak memory of one build, above what the process held before it: the build
// runs in a child of its own, which starts from a clean high-water mark.
double PeakBuildBytes(const ListRequest& request) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    // Memory the parent freed but kept would be reused without a page fault
    // and hide the build's own peak, so it goes back first; then the peak is
    // reset (a forked child starts with its parent's). The parent's frees of
    // big buffers have also raised malloc's mmap threshold, which would keep
    // the build's freed buffers resident; a fresh process starts at 128 KiB.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    long kb[2] = {ReadStatusKb("VmRSS:"), 0};
    {
      CountingSink sink;
      const auto outcome = tamberlo::BuildList(request, sink);
      benchmark::DoNotOptimize(outcome.listText.data());
      kb[1] = ReadStatusKb("VmHWM:");
    }
    const ssize_t written = write(pipeEnds[1], kb, sizeof kb);
    _exit(written == sizeof kb ? 0 : 1);
  }
  close(pipeEnds[1]);
  long kb[2] = {0, 0};
  const ssize_t got = read(pipeEnds[0], kb, sizeof kb);
  close(pipeEnds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || got != sizeof kb) return -1;
  return 1024.0 * static_cast<double>(kb[1] - kb[0]);
}

struct Figures {
  double seconds = 0;  // per iteration
  double bytes = 0;
  double lines = 0;
  double peakBytes = 0;     // above the resident size before the run
  double warmSeconds = 0;   // memcpy of the output's size between warm buffers
  double freshSeconds = 0;  // memcpy of the output's size into fresh memory
};
std::map<std::string, Figures>& Results() {
  static std::map<std::string, Figures> results;
  return results;
}
std::vector<std::string>& RowOrder() {
  static std::vector<std::string> order;
  return order;
}

template <typename Work>
void Measure(benchmark::State& state, const std::string& key, Work work) {
  Figures figures;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string output = work();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.bytes = static_cast<double>(output.size());
    figures.lines = output.empty()
                        ? 0.0
                        : 1.0 + static_cast<double>(std::count(output.begin(), output.end(), '\n'));
    benchmark::DoNotOptimize(output.data());
  }
  figures.seconds = total / static_cast<double>(state.iterations());
  state.counters["out_MB"] = figures.bytes / 1e6;
  state.counters["lines"] = figures.lines;
  Results()[key] = figures;
}

// The limit: no list of that size can be produced faster than it is copied.
// "warm" copies between buffers already in memory; "fresh" copies into a new
// allocation, paying the page faults that a build's new result pays too.
double MemcpySeconds(std::size_t size, bool fresh) {
  std::vector<char> from(size, 'x');
  std::unique_ptr<char[]> warm(new char[size]);
  std::memset(warm.get(), 'y', size);
  double best = 0;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (fresh) {
      std::unique_ptr<char[]> to(new char[size]);
      std::memcpy(to.get(), from.data(), size);
      benchmark::DoNotOptimize(to.get());
      benchmark::ClobberMemory();
    } else {
      std::memcpy(warm.get(), from.data(), size);
      benchmark::ClobberMemory();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run == 0 || seconds < best) best = seconds;
  }
  return best;
}

// With TAMBERLO_BENCH_DUMP set to a folder, each row's list is written there
// once, so two builds of the engine can be compared byte for byte.
void DumpOutput(const std::string& name, const ListRequest& request) {
  const char* dir = std::getenv("TAMBERLO_BENCH_DUMP");
  if (dir == nullptr) return;
  CountingSink sink;
  std::ofstream(fs::path(dir) / (name + ".out"), std::ios::binary)
      << tamberlo::BuildList(request, sink).listText;
}

void BM_BuildList(benchmark::State& state, const std::string& name, ListRequest (*make)()) {
  const ListRequest request = make();
  CountingSink sink;
  Measure(state, name, [&] { return tamberlo::BuildList(request, sink).listText; });
  Figures& figures = Results()[name];
  figures.peakBytes = PeakBuildBytes(request);
  const auto bytes = static_cast<std::size_t>(figures.bytes);
  figures.warmSeconds = MemcpySeconds(bytes, false);
  figures.freshSeconds = MemcpySeconds(bytes, true);
  state.counters["peak_MB"] = figures.peakBytes / 1e6;
  state.counters["x_fresh"] = figures.seconds / figures.freshSeconds;
  DumpOutput(name, request);
}

void BM_AllTyposPass(benchmark::State& state, bool literal) {
  const std::string list = WorkingList(MaxAllTypos());
  Measure(state, literal ? "all typos literal" : "all typos fast", [&] {
    return literal ? tamberlo::reference::LiteralMakeAllTypos(list) : tamberlo::MakeAllTypos(list);
  });
}

// The literal search passes over the whole 800 KB dictionary twice per word;
// `stride` > 1 runs it on every stride-th line and scales the time up.
void BM_CommonTyposPass(benchmark::State& state, bool literal) {
  const std::string dictionary = ReadInput("misspellings-large.text");
  const std::string list = WorkingList(MaxCommonTypos());
  const std::size_t stride = literal ? static_cast<std::size_t>(state.range(0)) : 1;
  std::string sample;
  std::size_t index = 0;
  for (const std::string_view line : tamberlo::SplitLines(list)) {
    if (index++ % stride == 0) sample.append(line).append("\r\n");
  }
  const std::string key = literal ? "common typos literal" : "common typos fast";
  Measure(state, key, [&] {
    return literal ? tamberlo::reference::LiteralExpandMisspellings(sample, dictionary)
                   : tamberlo::ExpandMisspellings(sample, dictionary);
  });
  Results()[key].seconds *= static_cast<double>(stride);
  state.counters["sampled_1_in"] = static_cast<double>(stride);
}

// The same builds asked for their lines' origins, to set beside the rows without.
ListRequest WithOrigins(ListRequest request) {
  request.withOrigins = true;
  return request;
}
ListRequest MaxAllTyposWithOrigins() { return WithOrigins(MaxAllTypos()); }
ListRequest MaxCommonTyposWithOrigins() { return WithOrigins(MaxCommonTypos()); }

// The max-all-typos row on another keyboard, or with one more kind.
template <tamberlo::KeyboardLayout kLayout>
ListRequest MaxAllTyposOn() {
  ListRequest request = MaxAllTypos();
  request.keyboard = kLayout;
  return request;
}
template <bool tamberlo::TypoKinds::*kKind>
ListRequest MaxAllTyposWith() {
  ListRequest request = MaxAllTypos();
  request.typoKinds.*kKind = true;
  return request;
}

// The same builds with LF line breaks, to set beside the rows with CR LF.
ListRequest WithLineFeeds(ListRequest request) {
  request.lineBreak = tamberlo::LineBreak::Lf;
  return request;
}
ListRequest MaxAllTyposLf() { return WithLineFeeds(MaxAllTypos()); }
ListRequest MaxCommonTyposLf() { return WithLineFeeds(MaxCommonTypos()); }

ListRequest CommonTypos10k() { return CommonTyposWithPairs(10'000); }
ListRequest CommonTypos100k() { return CommonTyposWithPairs(100'000); }
ListRequest CommonTypos1M() { return CommonTyposWithPairs(1'000'000); }
ListRequest NearMiss1000() { return tamberlo::bench::NearMissSubstitutions(1'000); }
ListRequest NearMiss16000() { return tamberlo::bench::NearMissSubstitutions(16'000); }
ListRequest LongLineAscii() { return tamberlo::bench::LongLineAllTypos(false); }
ListRequest LongLineNonAscii() { return tamberlo::bench::LongLineAllTypos(true); }

void RegisterAll() {
  using benchmark::kMillisecond;
  struct Row {
    const char* name;
    ListRequest (*make)();
    double minSeconds;
  };
  const Row rows[] = {
      {"max-all-typos", MaxAllTypos, 2.0},
      {"max-common-typos", MaxCommonTypos, 2.0},
      {"substitutions", Substitutions, 2.0},
      {"misspellings-10k", CommonTypos10k, 1.0},
      {"misspellings-100k", CommonTypos100k, 1.0},
      {"misspellings-1M", CommonTypos1M, 1.0},
      {"near-miss-1000", NearMiss1000, 1.0},
      {"near-miss-16000", NearMiss16000, 1.0},
      {"100-matches-a-line", tamberlo::bench::HundredMatchesPerLine, 1.0},
      {"long-line-ascii", LongLineAscii, 1.0},
      {"long-line-non-ascii", LongLineNonAscii, 1.0},
      {"max-all-typos-origins", MaxAllTyposWithOrigins, 2.0},
      {"max-common-typos-origins", MaxCommonTyposWithOrigins, 2.0},
      {"max-all-typos-lf", MaxAllTyposLf, 2.0},
      {"max-common-typos-lf", MaxCommonTyposLf, 2.0},
      {"mix-5-groups-10M", tamberlo::bench::FiveWordGroups, 1.0},
      {"max-all-typos-uk", MaxAllTyposOn<tamberlo::KeyboardLayout::UkQwerty>, 2.0},
      {"max-all-typos-de", MaxAllTyposOn<tamberlo::KeyboardLayout::GermanQwertz>, 2.0},
      {"max-all-typos-fr", MaxAllTyposOn<tamberlo::KeyboardLayout::FrenchAzerty>, 2.0},
      {"max-all-typos-es", MaxAllTyposOn<tamberlo::KeyboardLayout::SpanishQwerty>, 2.0},
      {"max-all-typos+missing-space", MaxAllTyposWith<&tamberlo::TypoKinds::missingSpace>, 2.0},
      {"max-all-typos+inserted-key", MaxAllTyposWith<&tamberlo::TypoKinds::insertedKey>, 2.0},
      {"max-all-typos+wrong-vowel", MaxAllTyposWith<&tamberlo::TypoKinds::wrongVowel>, 2.0},
  };
  for (const Row& row : rows) {
    RowOrder().push_back(row.name);
    benchmark::RegisterBenchmark((std::string("BuildList/") + row.name).c_str(), BM_BuildList,
                                 std::string(row.name), row.make)
        ->Unit(kMillisecond)
        ->MinTime(row.minSeconds);
  }
  benchmark::RegisterBenchmark("MakeAllTypos/fast", BM_AllTyposPass, false)->Unit(kMillisecond);
  benchmark::RegisterBenchmark("MakeAllTypos/literal", BM_AllTyposPass, true)
      ->Unit(kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("ExpandMisspellings/fast", BM_CommonTyposPass, false)
      ->Unit(kMillisecond);
  benchmark::RegisterBenchmark("ExpandMisspellings/literal", BM_CommonTyposPass, true)
      ->Arg(20)
      ->Unit(kMillisecond)
      ->Iterations(1);
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

// Cost per output byte beside the fresh-memory floor's, and peak memory
// beside the output.
void PrintRows() {
  auto& r = Results();
  std::printf("\n%-20s %10s %10s %10s %9s %8s %9s %9s %8s %8s\n", "row", "build ms", "output MB",
              "lines", "peak MB", "peak/out", "ns/byte", "floor ns", "x floor", "x warm");
  for (const std::string& name : RowOrder()) {
    if (!r.count(name)) continue;
    const Figures& f = r[name];
    std::printf("%-20s %10.1f %10.2f %10.0f %9.1f %8.2f %9.3f %9.3f %8.2f %8.2f\n", name.c_str(),
                f.seconds * 1e3, f.bytes / 1e6, f.lines, f.peakBytes / 1e6,
                Ratio(f.peakBytes, f.bytes), Ratio(f.seconds * 1e9, f.bytes),
                Ratio(f.freshSeconds * 1e9, f.bytes), Ratio(f.seconds, f.freshSeconds),
                Ratio(f.seconds, f.warmSeconds));
  }
}

void PrintPasses() {
  auto& r = Results();
  const auto ratio = [&](const char* pass) {
    const std::string fast = std::string(pass) + " fast", literal = std::string(pass) + " literal";
    if (!r.count(fast) || !r.count(literal)) return;
    std::printf("%-13s pass: fast %9.1f ms, literal %11.1f ms, speed-up %8.1fx\n", pass,
                r[fast].seconds * 1e3, r[literal].seconds * 1e3,
                r[literal].seconds / r[fast].seconds);
  };
  std::printf("\n");
  ratio("all typos");
  ratio("common typos");
  std::printf("(the literal common-typos time is scaled up from a sample of its lines)\n");
}

// tamberlo-cli writes a list that goes out as built into pages it maps
// itself, asking for transparent huge pages: one fault for 512 small ones.
// The floors of both kinds of fresh memory, and the max-all-typos build into
// each, from the median of a few runs.
double MedianSeconds(const std::function<void()>& work) {
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// The dialog builds into a memfd, seals it and hands it over: the build and
// the giving up of its writable mapping, against the CLI's build. The list's
// pages are freed later, by the helper, so not in the time.
void PrintMemfdBuild(const ListRequest& request, double intoHugePages) {
  CountingSink sink;
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run) {
    tamberlo::os::ListPages pages(tamberlo::os::ListPages::Backing::kMemfd, 0);
    tamberlo::ListStorageOf storage(pages);
    ListRequest into = request;
    into.storage = &storage;
    const auto start = std::chrono::steady_clock::now();
    tamberlo::BuildList(into, sink);
    const tamberlo::os::FileDescriptor sealed = pages.Seal();
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(runs.begin(), runs.end());
  const double intoMemfd = runs[runs.size() / 2];
  std::printf("BuildList into a memfd, sealed (the dialog) %.1f ms = %.2fx tamberlo-cli's build\n",
              intoMemfd * 1e3, intoMemfd / intoHugePages);
}

void PrintPageFloors() {
  const ListRequest request = MaxAllTypos();
  CountingSink sink;
  const std::size_t size = tamberlo::BuildList(request, sink).listText.size();
  const std::vector<char> from(size, 'x');
  const double smallPages = MemcpySeconds(size, true);
  const double hugePages = MedianSeconds([&] {
    tamberlo::os::ListPages pages(tamberlo::os::ListPages::Backing::kAnonymous, 0);
    std::memcpy(pages.Allocate(size), from.data(), size);
    benchmark::ClobberMemory();
  });
  const double onHeap = MedianSeconds([&] { tamberlo::BuildList(request, sink); });
  const auto intoHugePagesWith = [&](tamberlo::LineBreak lineBreak) {
    return MedianSeconds([&] {
      tamberlo::os::ListPages pages(tamberlo::os::ListPages::Backing::kAnonymous, 0);
      tamberlo::ListStorageOf storage(pages);
      ListRequest into = request;
      into.storage = &storage;
      into.lineBreak = lineBreak;
      tamberlo::BuildList(into, sink);
    });
  };
  const double intoHugePages = intoHugePagesWith(tamberlo::LineBreak::CrLf);
  const double intoHugePagesLf = intoHugePagesWith(tamberlo::LineBreak::Lf);
  std::printf(
      "\nmax-all-typos, %.1f MB: fresh-memory floor %.1f ms in 4 KiB pages, %.1f ms in huge "
      "pages (%s)\n",
      static_cast<double>(size) / 1e6, smallPages * 1e3, hugePages * 1e3,
      tamberlo::os::ListPages::HugePagesAdvised() ? "huge pages allowed on advice"
                                                  : "huge pages not allowed here");
  std::printf(
      "BuildList on the heap %.1f ms; into huge pages (tamberlo-cli) %.1f ms = %.2fx the 4 "
      "KiB floor\n",
      onHeap * 1e3, intoHugePages * 1e3, intoHugePages / smallPages);
  std::printf("with LF line breaks (tamberlo-cli --lf) %.1f ms = %.2fx the CR LF build\n",
              intoHugePagesLf * 1e3, intoHugePagesLf / intoHugePages);
  PrintMemfdBuild(request, intoHugePages);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRows();
  PrintPasses();
  PrintPageFloors();
  return 0;
}
