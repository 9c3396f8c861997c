// Runs of the real tamberlo-cli for what only a process shows: exit statuses,
// pipes, a full device, resource limits, file permissions, its own location.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/messages.h"
#include "tamberlo_version.h"
#include "tests/cli/cli_test_support.h"

namespace tamberlo::cli_testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs `script` with sh in `dir`, "$CLI" naming the binary; standard output
// and error are captured outside `dir` so they never show up in its listing.
CliResult RunScript(const std::string& script, const TempDir& dir) {
  const TempDir capture;
  capture.Write("script.sh",
                "CLI='" TAMBERLO_CLI_BINARY "'\ncd '" + dir.path() + "' || exit 99\n" + script);
  const std::string command = "sh '" + capture.File("script.sh") + "' </dev/null >'" +
                              capture.File("out") + "' 2>'" + capture.File("err") + "'";
  const int status = std::system(command.c_str());
  CliResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadBytes(capture.File("out"));
  result.err = ReadBytes(capture.File("err"));
  return result;
}

using Names = std::vector<std::string>;

TEST(CliBinary, ExitStatusesAndStandardStreams) {
  struct Row {
    const char* script = "";
    int exitCode = 0;
    std::string out = {};
    std::string err = {};
  };
  for (const Row& row : {
           Row{.script = "printf 'a\\nb\\n' | \"$CLI\" --keywords - --lf", .out = "a\nb\n"},
           Row{.script = "printf 'a\\r\\n' | \"$CLI\" --keywords - --quoted", .out = "a\r\n\"a\""},
           Row{.script = "printf ' \\n' | \"$CLI\" --keywords -",
           .exitCode = 1,
           .err = std::string(kNoKeywordsMessage) + "\n"},
           Row{.script = "\"$CLI\" --keywords",
           .exitCode = 2,
           .err = "tamberlo-cli: option '--keywords' needs a value\n"
                  "Try 'tamberlo-cli --help' for more information.\n"},
           Row{.script = "\"$CLI\" --version",
           .out = "tamberlo-cli " + std::string(kVersion) + "\n"},
           Row{.script = "printf a | \"$CLI\" --keywords - >/dev/full",
           .exitCode = 2,
           .err = "tamberlo-cli: cannot write to standard output: No space left on "
                  "device\n"},
           Row{.script = "\"$CLI\" --help >/dev/full",
           .exitCode = 2,
           .err = "tamberlo-cli: cannot write to standard output: No space left on "
                  "device\n"},
       }) {
    SCOPED_TRACE(row.script);
    const TempDir dir;
    const CliResult result = RunScript(row.script, dir);
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
  }
  const TempDir dir;
  const CliResult help = RunScript("\"$CLI\" --help", dir);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: tamberlo-cli --keywords FILE")) << help.out;
}

TEST(CliBinary, OutputFileIsReplacedOnlyByACompleteList) {
  const TempDir dir;
  dir.Write("list.txt", "old");
  // A relative name: the temporary file goes into the working directory.
  const CliResult stopped =
      RunScript("printf '\\n' | \"$CLI\" --keywords - --output list.txt", dir);
  EXPECT_EQ(stopped.exitCode, 1);
  EXPECT_EQ(ReadBytes(dir.File("list.txt")), "old");
  EXPECT_EQ(dir.Names(), Names{"list.txt"});

  const CliResult created =
      RunScript("printf 'a\\nb' | \"$CLI\" --keywords - --output list.txt", dir);
  EXPECT_EQ(created.exitCode, 0);
  EXPECT_EQ(created.out, "");
  EXPECT_EQ(ReadBytes(dir.File("list.txt")), "a\r\nb");
  EXPECT_EQ(dir.Names(), Names{"list.txt"});
}

TEST(CliBinary, WriteFailingHalfWayLeavesTheOldFile) {
  const TempDir dir;
  dir.Write("list.txt", "old");
  // Some 50 KB of typos, far past a one-block file size limit.
  std::string keywords;
  for (int i = 0; i < 40; ++i) keywords += "cheap hotel rooms " + std::to_string(i) + "\n";
  dir.Write("k.txt", keywords);
  const CliResult result = RunScript(
      "trap '' XFSZ\nulimit -f 1\n\"$CLI\" --keywords k.txt --all-typos --output list.txt", dir);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "tamberlo-cli: cannot write list.txt: File too large\n");
  EXPECT_EQ(ReadBytes(dir.File("list.txt")), "old");
  EXPECT_EQ(dir.Names(), (Names{"k.txt", "list.txt"}));
}

TEST(CliBinary, OutputIntoAReadOnlyDirectory) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  const TempDir dir;
  const CliResult result = RunScript(
      "mkdir ro && chmod 555 ro\nprintf a | \"$CLI\" --keywords - --output ro/list.txt", dir);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "tamberlo-cli: cannot write ro/list.txt: Permission denied\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("ro")));
}

TEST(CliBinary, DataFileIsFoundBesideTheRealExecutable) {
  // Through a symlink in a directory without a data file: only the resolved
  // location of the binary has one.
  const TempDir dir;
  const CliResult result = RunScript(
      "ln -s \"$CLI\" tamberlo-cli\nprintf 'hotel\\n' | ./tamberlo-cli --keywords - "
      "--common-typos",
      dir);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out.starts_with("hotel")) << result.out;
}

TEST(CliBinary, OutOfMemoryStopsTheBuildAndWritesNothing) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs no address limit";
  const std::filesystem::path bench = TAMBERLO_BENCH_DIR;
  if (!std::filesystem::exists(bench / "keywords.txt")) GTEST_SKIP() << "no " << bench;
  const TempDir dir;
  dir.Write("list.txt", "old");
  // The largest all-typos list is some 290 MB; 200 MB of address space cannot hold it.
  const CliResult result =
      RunScript("ulimit -v 204800\n\"$CLI\" --keywords '" + (bench / "keywords.txt").string() +
                    "' --affix '" + (bench / "affixes-cities.txt").string() +
                    "' --all-typos --quoted --bracketed --output list.txt",
                dir);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, std::string(kNotEnoughMemoryMessage) + "\n");
  EXPECT_EQ(ReadBytes(dir.File("list.txt")), "old");
  EXPECT_EQ(dir.Names(), Names{"list.txt"});
}

// Starts the binary with `args` and the default action for every signal (a
// test runner may have some ignored), output and messages thrown away.
pid_t StartCli(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = TAMBERLO_CLI_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> storage = args;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

bool HoldsNameStartingWith(const TempDir& dir, std::string_view prefix) {
  for (const std::string& name : dir.Names()) {
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

// Polls until the temporary file shows up beside the target or the process
// has ended; false when it ended first (its status is then in `status`).
bool WaitForTemporaryFile(pid_t pid, const TempDir& dir, int& status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (HoldsNameStartingWith(dir, ".list.txt.")) return true;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

TEST(CliBinary, SignalDuringOutputRemovesTheTemporaryFile) {
  const TempDir dir;
  // Some 110 MB of list: long enough to write that a signal lands mid-write.
  std::string keywords;
  for (int i = 0; i < 40; ++i) keywords += "cheap hotel rooms number " + std::to_string(i) + "\n";
  std::string affixes;
  for (int i = 0; i < 50; ++i) affixes += "city " + std::to_string(i) + "\n";
  dir.Write("k.txt", keywords);
  dir.Write("a.txt", affixes);
  const std::vector<std::string> args = {
      "--keywords", dir.File("k.txt"), "--affix",  dir.File("a.txt"),   "--all-typos",
      "--quoted",   "--bracketed",     "--output", dir.File("list.txt")};

  for (const int signo : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signo));
    // The list may be renamed into place before the signal lands; that run
    // proves nothing (though the new list must then be whole), so it is
    // tried again.
    bool signalledMidWrite = false;
    for (int attempt = 0; attempt < 5 && !signalledMidWrite; ++attempt) {
      dir.Write("list.txt", "old");
      const pid_t pid = StartCli(args);
      ASSERT_GT(pid, 0);
      int status = 0;
      if (WaitForTemporaryFile(pid, dir, status)) {
        ::kill(pid, signo);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      }
      EXPECT_EQ(dir.Names(), (Names{"a.txt", "k.txt", "list.txt"}));
      const std::string list = ReadBytes(dir.File("list.txt"));
      if (list != "old") {
        EXPECT_TRUE(list.ends_with("[cheap hotel rooms number 39 city 499]")) << list.size();
        continue;
      }
      signalledMidWrite = true;
      // The shell shows this as 128 + the signal's number.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signo) << "status " << status;
    }
    EXPECT_TRUE(signalledMidWrite) << "every run finished before its signal";
  }
}

}  // namespace
}  // namespace tamberlo::cli_testing
