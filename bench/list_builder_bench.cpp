// Times BuildList on the three fixed scenarios and sets each figure beside
// its yardstick: a memcpy of the output's size, and the literal algorithms
// (linear-scan de-duplication, the dictionary search loops) on the same input.
// It prints figures only; nothing here passes or fails.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/combinations.h"
#include "engine/input_parsing.h"
#include "engine/list_builder.h"
#include "engine/misspellings.h"
#include "engine/typo_generator.h"
#include "tests/reference/literal_misspellings.h"
#include "tests/reference/literal_typos.h"

namespace {

namespace fs = std::filesystem;
using tamberlo::ListRequest;

class CountingSink : public tamberlo::MessageSink {
 public:
  void ShowError(const std::string& text) override {
    std::fprintf(stderr, "engine message: %s\n", text.c_str());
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
  ListRequest r;
  r.keywordsText = ReadInput("keywords.txt");
  r.affixText = ReadInput("affixes-cities.txt");
  r.allTypos = r.quoted = r.bracketed = true;
  return r;
}

ListRequest MaxCommonTypos() {
  ListRequest r = MaxAllTypos();
  r.allTypos = false;
  r.commonTypos = true;
  r.programDirectory = DictionaryDirectory();
  return r;
}

ListRequest Substitutions() {
  ListRequest r;
  r.keywordsText = ReadInput("keywords-32.txt");
  r.affixText = ReadInput("affixes-states.txt");
  r.substitutionsText = ReadInput("substitutions.txt");
  r.quoted = r.bracketed = true;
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

// Peak resident memory since the last reset, from the kernel's high-water mark.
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
// runs in a child of its own, whose high-water mark the kernel reports when
// it exits.
double PeakBuildBytes(const ListRequest& request) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const long before = ReadStatusKb("VmRSS:");
    CountingSink sink;
    const auto outcome = tamberlo::BuildList(request, sink);
    benchmark::DoNotOptimize(outcome.listText.data());
    const ssize_t written = write(pipeEnds[1], &before, sizeof before);
    _exit(written == sizeof before ? 0 : 1);
  }
  close(pipeEnds[1]);
  long before = 0;
  const ssize_t got = read(pipeEnds[0], &before, sizeof before);
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || got != sizeof before) return -1;
  return 1024.0 * static_cast<double>(usage.ru_maxrss - before);
}

struct Figures {
  double seconds = 0;  // per iteration
  double bytes = 0;
  double lines = 0;
  double peakBytes = 0;  // above the resident size before the run
};
std::map<std::string, Figures>& Results() {
  static std::map<std::string, Figures> results;
  return results;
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

void BM_BuildList(benchmark::State& state, const std::string& name, ListRequest (*make)()) {
  const ListRequest request = make();
  CountingSink sink;
  Measure(state, name, [&] { return tamberlo::BuildList(request, sink).listText; });
  Results()[name].peakBytes = PeakBuildBytes(request);
  state.counters["peak_MB"] = Results()[name].peakBytes / 1e6;
}

// The limit: no list of that size can be produced faster than it is copied.
// "warm" copies between buffers already in memory; "fresh" copies into a new
// allocation, paying the page faults that a build's new result pays too.
void BM_Memcpy(benchmark::State& state, const std::string& name, bool fresh) {
  const auto it = Results().find(name);
  const std::size_t size = it == Results().end() ? 0 : static_cast<std::size_t>(it->second.bytes);
  std::vector<char> from(size, 'x');
  std::unique_ptr<char[]> warm(new char[size]);
  std::memset(warm.get(), 'y', size);
  double total = 0;
  for (auto _ : state) {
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
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Results()[(fresh ? "fresh memcpy " : "memcpy ") + name].seconds =
      total / static_cast<double>(state.iterations());
  state.counters["MB"] = static_cast<double>(size) / 1e6;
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
  for (const std::string_view line : tamberlo::SplitLineViews(list)) {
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

void RegisterAll() {
  using benchmark::kMillisecond;
  const std::pair<const char*, ListRequest (*)()> scenarios[] = {
      {"max-all-typos", MaxAllTypos},
      {"max-common-typos", MaxCommonTypos},
      {"substitutions", Substitutions}};
  for (const auto& [name, make] : scenarios) {
    benchmark::RegisterBenchmark((std::string("BuildList/") + name).c_str(), BM_BuildList,
                                 std::string(name), make)
        ->Unit(kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark((std::string("memcpy/warm/") + name).c_str(), BM_Memcpy,
                                 std::string(name), false)
        ->Unit(kMillisecond);
    benchmark::RegisterBenchmark((std::string("memcpy/fresh/") + name).c_str(), BM_Memcpy,
                                 std::string(name), true)
        ->Unit(kMillisecond);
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

void PrintSummary() {
  auto& r = Results();
  std::printf("\n%-18s %12s %10s %8s %10s %8s %10s %10s %9s %11s\n", "scenario", "BuildList ms",
              "memcpy ms", "x memcpy", "fresh ms", "x fresh", "output MB", "lines", "peak MB",
              "peak/output");
  for (const char* name : {"max-all-typos", "max-common-typos", "substitutions"}) {
    if (!r.count(name)) continue;
    const Figures& f = r[name];
    const double copy = r["memcpy " + std::string(name)].seconds;
    const double fresh = r["fresh memcpy " + std::string(name)].seconds;
    std::printf("%-18s %12.1f %10.2f %8.2f %10.2f %8.2f %10.1f %10.0f %9.1f %11.2f\n", name,
                f.seconds * 1e3, copy * 1e3, copy > 0 ? f.seconds / copy : 0.0, fresh * 1e3,
                fresh > 0 ? f.seconds / fresh : 0.0, f.bytes / 1e6, f.lines, f.peakBytes / 1e6,
                f.bytes > 0 ? f.peakBytes / f.bytes : 0.0);
  }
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}
