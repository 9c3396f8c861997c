#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"

namespace tamberlo::cli_testing {

// A fresh directory per test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamberlo-cli-test.XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    // A test may have left a directory read-only; removal needs it writable.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      if (entry.is_directory(ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
    }
    std::filesystem::remove_all(path_, ignored);
  }

  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

  void Write(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path file = File(name);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
  }

  // The names directly inside the directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline unsigned PermissionBits(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 0777U;
}

// Every "{dir}" in `text` becomes `dir`, so table rows can name temporary files.
inline std::string Expand(std::string_view text, const std::string& dir) {
  constexpr std::string_view kPlaceholder = "{dir}";
  std::string expanded;
  for (std::size_t at = 0;;) {
    const std::size_t found = text.find(kPlaceholder, at);
    expanded.append(text.substr(at, found - at));
    if (found == std::string_view::npos) return expanded;
    expanded.append(dir);
    at = found + kPlaceholder.size();
  }
}

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// One in-process run; `args` leaves out the program name and may use "{dir}".
// The export keeps to `limits`, the platforms' own unless a test lowers them.
inline CliResult RunCli(const std::vector<std::string>& args, const std::string& dir,
                        const std::string& stdinText = "",
                        const platforms::ExportLimits& limits = {}) {
  std::vector<std::string> argv{"tamberlo-cli"};
  for (const std::string& arg : args) argv.push_back(Expand(arg, dir));
  std::istringstream in(stdinText);
  std::ostringstream out;
  std::ostringstream err;
  CliResult result;
  result.exitCode = cli::run(argv, in, out, err, limits);
  result.out = out.str();
  result.err = err.str();
  return result;
}

}  // namespace tamberlo::cli_testing
