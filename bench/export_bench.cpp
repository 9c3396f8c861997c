// Times the platforms step on the largest list the limits allow (the
// max-all-typos scenario): each export form with its options, beside a copy
// of the list into fresh memory as the yardstick. It prints figures only;
// nothing here passes or fails.

#include <benchmark/benchmark.h>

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

// Built once: the export is what is timed.
const std::string& MaxAllTyposList() {
  static const std::string list = [] {
    PrintingSink sink;
    const tamberlo::ListRequest request{.keywordsText = ReadInput("keywords.txt"),
                                        .affixText = ReadInput("affixes-cities.txt"),
                                        .quoted = true,
                                        .bracketed = true,
                                        .allTypos = true};
    return tamberlo::BuildList(request, sink).listText;
  }();
  return list;
}

void ReportSizes(benchmark::State& state, std::size_t outputBytes) {
  const std::string& list = MaxAllTyposList();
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

void RunExport(benchmark::State& state, const ExportOptions& options) {
  const std::string& list = MaxAllTyposList();
  std::size_t outputBytes = 0;
  std::size_t dropped = 0;
  for (auto _ : state) {
    std::string out;
    const auto result = tamberlo::platforms::ExportList(list, options, out);
    outputBytes = out.size();
    dropped = result.DroppedTotal();
    benchmark::DoNotOptimize(out.data());
  }
  ReportSizes(state, outputBytes);
  state.counters["dropped"] = static_cast<double>(dropped);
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

void BM_MicrosoftNegatives(benchmark::State& state) {
  RunExport(state, {.format = ExportFormat::MicrosoftAdvertising,
                    .campaign = "Hotels in the United States",
                    .adGroup = "Cities, all",
                    .negative = true});
}

BENCHMARK(BM_CopyIntoFreshMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordListChecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordListDeduplicated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoogleAdsEditorCheckedDeduplicated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MicrosoftNegatives)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
