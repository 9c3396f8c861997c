// The command-line contract through the in-process run(): options, input
// files, messages, exit statuses and the bytes written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "engine/messages.h"
#include "tests/cli/cli_test_support.h"

namespace tamberlo::cli_testing {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

struct ContractCase {
  const char* name;
  std::vector<std::string> args;  // "{dir}" is the row's temporary directory
  Files files;
  std::string stdinText;
  int exitCode;
  std::string out;
  std::string err;  // "{dir}" expanded too
};

const std::string kTryHelp = "Try 'tamberlo-cli --help' for more information.\n";
const std::string kUsageError = "tamberlo-cli: ";

std::string UsageError(const std::string& problem) {
  return kUsageError + problem + "\n" + kTryHelp;
}

const Files kHotel = {{"k.txt", "hotel\nmotel\n"}};

TEST(CliContract, OptionsInputsMessagesAndExitStatus) {
  const std::string noKeywords = std::string(kNoKeywordsMessage) + "\n";
  const std::vector<ContractCase> cases = {
      // Inputs and line breaks.
      {"keywords file, CR LF between lines and none after the last",
       {"--keywords", "{dir}/k.txt"},
       kHotel,
       "",
       0,
       "hotel\r\nmotel",
       ""},
      {"--lf", {"--keywords", "{dir}/k.txt", "--lf"}, kHotel, "", 0, "hotel\nmotel", ""},
      {"--lf keeps a lone CR inside a line",
       {"--keywords", "{dir}/k.txt", "--lf", "--quoted"},
       {{"k.txt", "a\rb\r\nc"}},
       "",
       0,
       "a\rb\nc\n\"a\rb\"\n\"c\"",
       ""},
      {"--lf keeps a CR that ends a line",
       {"--keywords", "-", "--lf", "--all-typos"},
       {},
       "a\rb",
       0,
       "a\rb\nz\rb\ns\rb\nw\rb\nq\rb\na\rv\na\rn\na\rh\na\rg\n\rb\nab\na\r\n\rab\nab\r\n"
       "aa\rb\na\r\rb\na\rbb",
       ""},
      {"keywords from standard input", {"--keywords", "-"}, {}, "a\r\nb", 0, "a\r\nb", ""},
      {"affix words from standard input, mode prefix",
       {"--keywords", "{dir}/k.txt", "--affix", "-", "--mode", "prefix"},
       kHotel,
       "cheap\n",
       0,
       "hotel\r\nmotel\r\ncheap hotel\r\ncheap motel",
       ""},
      {"substitutions from standard input",
       {"--substitutions", "-", "--keywords", "{dir}/k.txt"},
       kHotel,
       "hotel=inn",
       0,
       "hotel\r\nmotel\r\ninn",
       ""},
      {"mode append",
       {"--keywords=-", "--affix", "{dir}/a.txt", "--mode=append"},
       {{"a.txt", "deals"}},
       "hotel",
       0,
       "hotel\r\nhotel deals",
       ""},
      {"mode defaults to both",
       {"--keywords", "-", "--affix", "{dir}/a.txt"},
       {{"a.txt", "deals"}},
       "hotel",
       0,
       "hotel\r\ndeals hotel\r\nhotel deals",
       ""},
      {"empty files are empty texts",
       {"--keywords", "-", "--affix", "{dir}/a.txt", "--substitutions", "/dev/null"},
       {{"a.txt", ""}},
       "hotel",
       0,
       "hotel",
       ""},
      {"one leading BOM is removed from every file",
       {"--keywords", "{dir}/k.txt", "--affix", "-", "--mode", "append"},
       {{"k.txt", "\xEF\xBB\xBFhotel"}},
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "deals",
       0,
       "hotel\r\nhotel \xEF\xBB\xBF"
       "deals",
       ""},
      {"--output - is standard output", {"--keywords", "-", "--output", "-"}, {}, "a", 0, "a", ""},

      // Input errors: the file named, nothing written, the engine never runs.
      {"missing file",
       {"--keywords", "{dir}/none.txt"},
       {},
       "",
       2,
       "",
       "tamberlo-cli: cannot read {dir}/none.txt: No such file or directory\n"},
      {"directory as input",
       {"--keywords", "{dir}"},
       {},
       "",
       2,
       "",
       "tamberlo-cli: cannot read {dir}: Is a directory\n"},
      {"truncated sequence at the end",
       {"--keywords", "{dir}/k.txt"},
       {{"k.txt", "ok\ncaf\xC3"}},
       "",
       2,
       "",
       "tamberlo-cli: invalid UTF-8 in {dir}/k.txt: first bad byte at offset 6\n"},
      {"offset counts the BOM",
       {"--keywords", "{dir}/k.txt"},
       {{"k.txt", "\xEF\xBB\xBFhot\xFF"}},
       "",
       2,
       "",
       "tamberlo-cli: invalid UTF-8 in {dir}/k.txt: first bad byte at offset 6\n"},
      {"overlong form in the affix file",
       {"--keywords", "{dir}/k.txt", "--affix", "{dir}/a.txt"},
       {{"k.txt", "hotel"}, {"a.txt", "\xC0\xAF"}},
       "",
       2,
       "",
       "tamberlo-cli: invalid UTF-8 in {dir}/a.txt: first bad byte at offset 0\n"},
      {"surrogate on standard input",
       {"--keywords", "{dir}/k.txt", "--substitutions", "-"},
       kHotel,
       "a=\xED\xA0\x80",
       2,
       "",
       "tamberlo-cli: invalid UTF-8 in standard input: first bad byte at offset 2\n"},
      {"above U+10FFFF",
       {"--keywords", "-"},
       {},
       "\xF4\x90\x80\x80",
       2,
       "",
       "tamberlo-cli: invalid UTF-8 in standard input: first bad byte at offset 0\n"},
      {"keywords are read first",
       {"--affix", "{dir}/none.txt", "--keywords", "{dir}/k.txt"},
       {{"k.txt", "\x80"}},
       "",
       2,
       "",
       "tamberlo-cli: invalid UTF-8 in {dir}/k.txt: first bad byte at offset 0\n"},

      // Usage errors.
      {"no arguments", {}, {}, "", 2, "", UsageError("--keywords FILE is required")},
      {"two options read standard input",
       {"--keywords", "-", "--affix", "-"},
       {},
       "",
       2,
       "",
       UsageError("only one of --keywords, --affix and --substitutions can read \"-\"")},
      {"unknown option",
       {"--keywords", "-", "--colour"},
       {},
       "",
       2,
       "",
       UsageError("invalid option '--colour'")},
      {"ambiguous abbreviation", {"--a", "x"}, {}, "", 2, "", UsageError("invalid option '--a'")},
      {"value for a flag",
       {"--keywords", "-", "--quoted=yes"},
       {},
       "",
       2,
       "",
       UsageError("invalid option '--quoted=yes'")},
      {"short option", {"-k", "x"}, {}, "", 2, "", UsageError("invalid option '-k'")},
      {"missing value",
       {"--keywords"},
       {},
       "",
       2,
       "",
       UsageError("option '--keywords' needs a value")},
      {"bad mode",
       {"--keywords", "-", "--mode", "Prefix"},
       {},
       "",
       2,
       "",
       UsageError("invalid --mode 'Prefix' (use prefix, append or both)")},
      {"stray argument",
       {"--keywords", "-", "keywords.txt"},
       {},
       "",
       2,
       "",
       UsageError("unexpected argument 'keywords.txt'")},
      {"empty directory name",
       {"--keywords", "-", "--data-dir", ""},
       {},
       "",
       2,
       "",
       UsageError("a file or directory name must not be empty")},

      // Help and version win wherever they stand, even over errors after them.
      {"version", {"--version", "--bogus"}, {}, "", 0, "tamberlo-cli 1.0.0.1\n", ""},

      // Engine messages: exact text and a newline each, in order.
      {"messages shown and the list still created",
       {"--keywords", "-", "--substitutions", "{dir}/s.txt"},
       {{"s.txt", "colour color\nhotel=inn\nx y\n"}},
       "hotel",
       0,
       "hotel\r\ninn",
       SubstituteLineNoEqualsMessage("colour color") + "\n" + SubstituteLineNoEqualsMessage("x y") +
           "\n"},
      {"stopped build writes nothing", {"--keywords", "-"}, {}, " \r\n\t\n", 1, "", noKeywords},
      {"--data-dir gets its slash",
       {"--keywords", "-", "--common-typos", "--data-dir", "{dir}/data"},
       {},
       "hotel",
       0,
       "hotel",
       "Unable to read file: {dir}/data/Misspellings.text\n"},
      {"--data-dir keeps its slash",
       {"--keywords", "-", "--common-typos", "--data-dir", "{dir}/data/"},
       {},
       "hotel",
       0,
       "hotel",
       "Unable to read file: {dir}/data/Misspellings.text\n"},
      {"--data-dir is read",
       {"--keywords", "-", "--common-typos", "--data-dir", "{dir}"},
       {{"Misspellings.text", "\r\nhotle->hotel\r\n"}},
       "hotel",
       0,
       "hotel\r\nhotle",
       ""},
  };
  for (const ContractCase& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    for (const auto& [name, bytes] : row.files) dir.Write(name, bytes);
    const CliResult result = RunCli(row.args, dir.path(), row.stdinText);
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, Expand(row.err, dir.path()));
  }
}

TEST(CliContract, HelpPrintsTheUsageToStandardOutput) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--quoted", "--help", "-x"},
        std::vector<std::string>{"--he"}}) {
    SCOPED_TRACE(args.front());
    const CliResult result = RunCli(args, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.starts_with(
        "Usage: tamberlo-cli --keywords FILE [--affix FILE] [--substitutions FILE]\n"))
        << result.out;
    EXPECT_EQ(result.err, "");
  }
}

TEST(CliContract, RepeatedRunsInOneProcessStartClean) {
  TempDir dir;
  dir.Write("k.txt", "hotel");
  // The first run stops inside a cluster of short options, where getopt
  // keeps a pointer into that run's arguments; the second must not resume there.
  EXPECT_EQ(RunCli({"--keywords", "-", "-xq", "--quoted"}, dir.path()).exitCode, 2);
  const CliResult again = RunCli({"--keywords", "{dir}/k.txt"}, dir.path());
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out, "hotel");
  EXPECT_EQ(again.err, "");
}

// A stream that refuses every byte, as standard output does on a full disk.
class FailingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(CliContract, FailedWriteToStandardOutputIsAnError) {
  FailingBuffer buffer;
  std::ostream out(&buffer);
  std::istringstream in("hotel");
  std::ostringstream err;
  EXPECT_EQ(cli::run({"tamberlo-cli", "--keywords", "-"}, in, out, err), cli::kExitError);
  EXPECT_TRUE(err.str().starts_with("tamberlo-cli: cannot write to standard output")) << err.str();
}

// The list file appears only once complete, with the permissions a normal
// new file gets, and nothing else is ever left beside it.
class CliOutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("k.txt", "hotel\nmotel");
    previousMask_ = ::umask(027);
  }
  void TearDown() override { ::umask(previousMask_); }

  CliResult Run(std::vector<std::string> extra, std::string keywords = "{dir}/k.txt") {
    std::vector<std::string> args{"--keywords", std::move(keywords), "--output", "{dir}/list.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args, dir_.path());
  }
  std::string List() const { return dir_.File("list.txt"); }

  TempDir dir_;
  mode_t previousMask_ = 0;
};

TEST_F(CliOutputFile, NewFileGetsTheListAndUmaskPermissions) {
  const CliResult result = Run({"--lf"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadBytes(List()), "hotel\nmotel");
  EXPECT_EQ(PermissionBits(List()), 0640U);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"k.txt", "list.txt"}));
}

TEST_F(CliOutputFile, ExistingFileIsReplacedAndKeepsItsMode) {
  dir_.Write("list.txt", "an older and longer list");
  ASSERT_EQ(::chmod(List().c_str(), 0604), 0);
  EXPECT_EQ(Run({}).exitCode, 0);
  EXPECT_EQ(ReadBytes(List()), "hotel\r\nmotel");
  EXPECT_EQ(PermissionBits(List()), 0604U);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"k.txt", "list.txt"}));
}

TEST_F(CliOutputFile, StoppedOrFailedBuildLeavesTheOldFile) {
  dir_.Write("list.txt", "old");
  dir_.Write("blank.txt", "\n\n");
  struct Row {
    const char* name;
    std::string keywords;
    int exitCode;
  };
  for (const Row& row :
       {Row{"stopped build", "{dir}/blank.txt", 1}, Row{"input error", "{dir}/none.txt", 2}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Run({}, row.keywords).exitCode, row.exitCode);
    EXPECT_EQ(ReadBytes(List()), "old");
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"blank.txt", "k.txt", "list.txt"}));
  }
}

TEST_F(CliOutputFile, UnwritableTargetsAreErrorsNamingTheFile) {
  ASSERT_EQ(::mkdir(dir_.File("sub").c_str(), 0755), 0);
  struct Row {
    const char* target;
    const char* err;
  };
  for (const Row& row : {
           Row{"{dir}/missing/list.txt",
               "tamberlo-cli: cannot write {dir}/missing/list.txt: No such file or directory\n"},
           Row{"{dir}/sub", "tamberlo-cli: cannot write {dir}/sub: Is a directory\n"},
           Row{"{dir}/k.txt/list.txt",
               "tamberlo-cli: cannot write {dir}/k.txt/list.txt: Not a directory\n"},
       }) {
    SCOPED_TRACE(row.target);
    const CliResult result =
        RunCli({"--keywords", "{dir}/k.txt", "--output", row.target}, dir_.path());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, Expand(row.err, dir_.path()));
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"k.txt", "sub"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir_.File("sub")));
  }
}

}  // namespace
}  // namespace tamberlo::cli_testing
