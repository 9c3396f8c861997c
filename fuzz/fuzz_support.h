#pragma once

// Shared by the fuzz targets: how one input is cut into texts, a sink that
// records messages, a private scratch directory, and the check that turns a
// wrong answer into a crash libFuzzer keeps.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/message_sink.h"

namespace tamberlo::fuzzing {

// Fields of an input are separated by this byte (ASCII unit separator): it
// has no meaning to the engine, so giving it up costs no coverage, and a seed
// stays readable.
inline constexpr char kFieldSeparator = '\x1F';

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// "a\x1F" "b"  ->  {"a", "b"}; a missing field is simply not there, so a
// target can tell an absent text from an empty one.
inline std::vector<std::string_view> SplitFields(std::string_view input) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t end = input.find(kFieldSeparator);
    fields.push_back(input.substr(0, end));
    if (end == std::string_view::npos) return fields;
    input.remove_prefix(end + 1);
  }
}

inline std::string_view FieldOr(const std::vector<std::string_view>& fields, std::size_t i,
                                std::string_view fallback = {}) {
  return i < fields.size() ? fields[i] : fallback;
}

class RecordingSink final : public MessageSink {
 public:
  void ShowError(std::string_view text) override { messages.emplace_back(text); }
  std::vector<std::string> messages;
};

// A disagreement is a crash: libFuzzer saves the input and the message says
// which property failed.
#define TAMBERLO_FUZZ_CHECK(condition)                                                   \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      __builtin_trap();                                                                  \
    }                                                                                    \
  } while (false)

// One directory per process under the system temporary directory, removed
// at exit. Targets only ever write inside it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = std::filesystem::temp_directory_path() / "tamberlo-fuzz.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::string& path() const { return path_; }

  // Empties the directory, so one input cannot leave state for the next.
  void Clear() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

  void Write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(path_ + "/" + std::string(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
  }

 private:
  std::string path_;
};

}  // namespace tamberlo::fuzzing
