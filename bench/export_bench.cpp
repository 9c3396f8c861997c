// Times the platforms step on the largest list the limits allow (the
// max-all-typos scenario): each export form with its options, beside a copy
// of the list into fresh memory as the yardstick, and each row against a copy
// of its own output into fresh memory. It prints figures only; nothing here
// passes or fails. Whole tamberlo-cli runs, with the alternatives a user
// has, are scripts/measure-export.sh's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/list_builder.h"
#include "platforms/export.h"

namespace {

namespace fs = std::filesystem;
using tamberlo::platforms::ExportFormat;
using tamberlo::platforms::ExportOptions;
using tamberlo::platforms::Platform;

class PrintingSink : public tamberlo::MessageSink {
 public:
  void ShowError(std::string_view text) override {
    std::fprintf(stderr, "engine message: %.*s\n", static_cast<int>(text.size()), text.data());
  }
};

std::string ReadInput(const std::string& name) {
  const char* dir = std::getenv("TAMBERLO_BENCH_DIR");
  std::ifstream in(fs::path(dir != nullptr ? dir : TAMBERLO_BENCH_INPUTS) / name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read benchmark input " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Built once, with the origins that ad groups are made from: the export is
// what is timed.
const tamberlo::BuildOutcome& MaxAllTypos() {
  static const tamberlo::BuildOutcome outcome = [] {
    PrintingSink sink;
    const tamberlo::ListRequest request{.keywordsText = ReadInput("keywords.txt"),
                                        .affixText = ReadInput("affixes-cities.txt"),
                                        .quoted = true,
                                        .bracketed = true,
                                        .allTypos = true,
                                        .withOrigins = true};
    return tamberlo::BuildList(request, sink);
  }();
  return outcome;
}

const std::string& MaxAllTyposList() { return MaxAllTypos().listText; }

// A list in many scripts, for the Unicode path of the rules: two words a
// line from words in Polish, German, French, Turkish, Greek, Russian,
// Japanese, Chinese, Arabic and Hindi, each word also in capitals (where its
// script has them) or decomposed, so that about half the lines repeat others
// in another form. 2,000,000 lines, about 60 MB.
const std::string& MixedScriptsList() {
  static const std::string list = [] {
    // {as written, another form of the same word}
    constexpr std::string_view kWords[][2] = {
        {"\xC4\x87wiek", "\xC4\x86WIEK"},
        {"\xC5\x82\xC3\xB3\x64\xC5\xBA", "\xC5\x81\xC3\x93\x44\xC5\xB9"},
        {"stra\xC3\x9F"
         "e",
         "STRASSE"},
        {"caf\xC3\xA9", "cafe\xCC\x81"},
        {"h\xC3\xB4tel", "H\xC3\x94TEL"},
        {"\xC4\xB1\xC5\x9F\xC4\xB1k", "I\xC5\x9EIK"},
        {"\xCE\xBF\xCE\xB4\xCF\x8C\xCF\x82", "\xCE\x9F\xCE\x94\xCE\x8C\xCE\xA3"},
        {"\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
         "\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90"},
        {"\xE3\x83\x9B\xE3\x83\x86\xE3\x83\xAB", "\xE3\x83\x9B\xE3\x83\x86\xE3\x83\xAB"},
        {"\xE9\x85\x92\xE5\xBA\x97", "\xE9\x85\x92\xE5\xBA\x97"},
        {"\xD9\x81\xD9\x86\xD8\xAF\xD9\x82", "\xD9\x81\xD9\x86\xD8\xAF\xD9\x82"},
        {"\xE0\xA4\xB9\xE0\xA5\x8B\xE0\xA4\x9F\xE0\xA4\xB2",
         "\xE0\xA4\xB9\xE0\xA5\x8B\xE0\xA4\x9F\xE0\xA4\xB2"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
        {"\xC5\xBC\xC3\xB3\xC5\x82w", "\xC5\xBB\xC3\x93\xC5\x81W"},
    };
    constexpr std::size_t kCount = std::size(kWords);
    constexpr std::size_t kLines = 2'000'000;
    std::string text;
    text.reserve(kLines * 32);
    for (std::size_t line = 0; line < kLines; ++line) {
      // Lines 2k and 2k + 1 are one keyword in two forms.
      const std::size_t pair = line / 2;
      const std::size_t form = line % 2;
      const std::size_t first = pair % kCount;
      const std::size_t second = (pair / kCount) % kCount;
      const std::size_t third = (pair / (kCount * kCount)) % kCount;
      const std::size_t number = pair / (kCount * kCount * kCount);
      if (line != 0) text.append("\r\n");
      text.append(kWords[first][form]).append(" ").append(kWords[second][1 - form]);
      text.append(" ").append(kWords[third][0]).append(" ").append(std::to_string(number));
    }
    return text;
  }();
  return list;
}

void ReportSizes(benchmark::State& state, std::size_t outputBytes,
                 const std::string& list = MaxAllTyposList()) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
  state.counters["list_MB"] = static_cast<double>(list.size()) / 1e6;
  state.counters["output_MB"] = static_cast<double>(outputBytes) / 1e6;
}

void BM_CopyIntoFreshMemory(benchmark::State& state) {
  const std::string& list = MaxAllTyposList();
  for (auto _ : state) {
    auto copy = std::make_unique_for_overwrite<char[]>(list.size());
    std::memcpy(copy.get(), list.data(), list.size());
    benchmark::DoNotOptimize(copy.get());
  }
  ReportSizes(state, list.size());
}

// Seconds to write `bytes` into fresh memory, the yardstick of an output of
// that size: the shortest of a few tries.
double FreshMemoryFloor(const std::string& bytes) {
  double best = 1e9;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto start = std::chrono::steady_clock::now();
    auto copy = std::make_unique_for_overwrite<char[]>(bytes.size());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.get());
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Each row also says how its time compares with the floor for its output
// ("x_floor"), the measure the export's goals are set in.
void RunExport(benchmark::State& state, const ExportOptions& options,
               const std::string& list = MaxAllTyposList()) {
  std::string out;
  std::size_t dropped = 0;
  double seconds = 0;
  for (auto _ : state) {
    out = std::string();
    const auto start = std::chrono::steady_clock::now();
    const auto result = tamberlo::platforms::ExportList(list, options, out);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    dropped = result.DroppedTotal();
    benchmark::DoNotOptimize(out.data());
  }
  ReportSizes(state, out.size(), list);
  state.counters["dropped"] = static_cast<double>(dropped);
  const double floor = FreshMemoryFloor(out);
  state.counters["floor_ms"] = floor * 1e3;
  state.counters["x_floor"] = seconds / static_cast<double>(state.iterations()) / floor;
}

ExportOptions WithOrigins(ExportOptions options) {
  const tamberlo::BuildOutcome& outcome = MaxAllTypos();
  options.origins = {&outcome.origins, outcome.seeds, outcome.affixWords};
  return options;
}

void BM_KeywordListChecked(benchmark::State& state) {
  RunExport(state, {.check = Platform::GoogleAds});
}

void BM_KeywordListDeduplicated(benchmark::State& state) {
  RunExport(state, {.removeDuplicates = true});
}

void BM_GoogleAdsEditorCheckedDeduplicated(benchmark::State& state) {
  RunExport(state, {.format = ExportFormat::GoogleAdsEditor,
                    .campaign = "Hotels in the United States",
                    .adGroup = "Cities, all",
                    .check = Platform::GoogleAds,
                    .removeDuplicates = true});
}

// On one thread: what the threads of the row above give.
void BM_GoogleAdsEditorCheckedDeduplicatedOneThread(benchmark::State& state) {
  RunExport(state, {.format = ExportFormat::GoogleAdsEditor,
                    .campaign = "Hotels in the United States",
                    .adGroup = "Cities, all",
                    .check = Platform::GoogleAds,
                    .removeDuplicates = true,
                    .threads = 1});
}

// One ad group per city and match type, repeats within each.
void BM_GoogleAdsEditorPerWordAndMatch(benchmark::State& state) {
  RunExport(state, WithOrigins({.format = ExportFormat::GoogleAdsEditor,
                                .campaign = "Hotels in the United States",
                                .adGroup = "Hotels {word} {match}",
                                .groupBy = {.byWord = true, .byMatch = true},
                                .check = Platform::GoogleAds,
                                .removeDuplicates = true}));
}

void BM_MicrosoftCheckedDeduplicated(benchmark::State& state) {
  RunExport(state, {.format = ExportFormat::MicrosoftAdvertising,
                    .campaign = "Hotels in the United States",
                    .adGroup = "Cities, all",
                    .check = Platform::MicrosoftAdvertising,
                    .removeDuplicates = true});
}

void BM_MicrosoftNegatives(benchmark::State& state) {
  RunExport(state, {.format = ExportFormat::MicrosoftAdvertising,
                    .campaign = "Hotels in the United States",
                    .adGroup = "Cities, all",
                    .negative = true});
}

// The Unicode path: every line has letters beyond ASCII.
void BM_CopyMixedScriptsIntoFreshMemory(benchmark::State& state) {
  const std::string& list = MixedScriptsList();
  for (auto _ : state) {
    auto copy = std::make_unique_for_overwrite<char[]>(list.size());
    std::memcpy(copy.get(), list.data(), list.size());
    benchmark::DoNotOptimize(copy.get());
  }
  ReportSizes(state, list.size(), list);
}

void BM_MixedScriptsChecked(benchmark::State& state) {
  RunExport(state, {.check = Platform::GoogleAds}, MixedScriptsList());
}

void BM_MixedScriptsDeduplicated(benchmark::State& state) {
  RunExport(state, {.removeDuplicates = true}, MixedScriptsList());
}

void BM_MixedScriptsDeduplicatedForGoogleAds(benchmark::State& state) {
  RunExport(state, {.check = Platform::GoogleAds, .removeDuplicates = true}, MixedScriptsList());
}

BENCHMARK(BM_CopyIntoFreshMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordListChecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordListDeduplicated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoogleAdsEditorCheckedDeduplicated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoogleAdsEditorCheckedDeduplicatedOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoogleAdsEditorPerWordAndMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MicrosoftCheckedDeduplicated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MicrosoftNegatives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyMixedScriptsIntoFreshMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedScriptsChecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedScriptsDeduplicated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedScriptsDeduplicatedForGoogleAds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
