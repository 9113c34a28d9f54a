// The command line: every option, their combinations and misuse, "--" and
// the operands, as parse_command_line reads them; then the built tool's
// answers to --help, --version and a usage error.
#include "driver/command_line.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using Action = CommandLine::Action;
// Lies outside the 1 to 1024 that -j accepts, so it cannot be confused with a count that a case
// asks for.
constexpr int kDefaultJobs = -1;  // in a case: whatever the cores give

// What a command line must give.
struct Expected {
  Action action = Action::kRun;
  std::string error;  // kUsageError: the start of the message
  // Compared for kRun only; the other actions leave it at its defaults.
  RunOptions options;
};

using Change = std::function<void(RunOptions&)>;

// Starts from the default options, marks jobs as machine-dependent, then applies the changes in
// the order given. A case therefore names only what differs from a run without arguments, and a
// later change wins over an earlier one to the same field.
Expected run(std::initializer_list<Change> changes = {}) {
  Expected expected;
  expected.options.jobs = kDefaultJobs;
  for (const Change& change : changes) change(expected.options);
  return expected;
}
// The text need only be the beginning of the message, since the table test matches it as a prefix.
Expected usage(std::string error) { return {Action::kUsageError, std::move(error), {}}; }
Expected help() { return {Action::kHelp, "", {}}; }
Expected version() { return {Action::kVersion, "", {}}; }

// The returned change runs after this call has ended, so it captures its value by copy; a captured
// reference would dangle. The helpers below that take arguments do the same.
Change overwrite(Overwrite value) {
  return [value](RunOptions& o) { o.overwrite = value; };
}
// Only the pointer is copied, which works because the cases pass string literals.
Change directory(const char* value) {
  return [value](RunOptions& o) { o.directory = value; };
}
Change keep_going() {
  return [](RunOptions& o) { o.keep_going = true; };
}
Change jobs(int value) {
  return [value](RunOptions& o) { o.jobs = value; };
}
Change aliases() {
  return [](RunOptions& o) { o.aliases = true; };
}
Change wide_lines() {
  return [](RunOptions& o) { o.wide_lines = true; };
}
// Marks a numbered run. Rows over paths leave this optional empty, and the table test checks that
// as well.
Change operands(long long first, long long count) {
  return [first, count](RunOptions& o) { o.operands = RunOperands{first, count}; };
}

// Leaves format and output alone, so a row using this adds table() for them; paths_to_csv() sets
// all three for the plain case.
Change paths(std::vector<std::string> value, std::string files_from = "", bool null = false) {
  return [value, files_from, null](RunOptions& o) {
    o.path_operands = PathOperands{value, files_from, null};
  };
}
// Sets format and file together because the parser can settle one from the other: for paths, "-o
// t.JSONL" alone gives JSON Lines, and "--format=jsonl" alone gives "-".
Change table(std::optional<OutputFormat> format, const char* file) {
  return [format, file](RunOptions& o) {
    o.format = format;
    o.output = file;
  };
}
Change log_file(const char* file) {
  return [file](RunOptions& o) { o.log_file = file; };
}
// A run over paths writes CSV to standard output unless told otherwise.
Change paths_to_csv(std::vector<std::string> value) {
  return [value](RunOptions& o) {
    o.path_operands = PathOperands{value, "", false};
    o.format = OutputFormat::kCsv;
    o.output = "-";
  };
}

// Builds an argv as main receives it: a program name, the arguments, then a null pointer that the
// count leaves out. Taking the vector by value gives the parser writable strings that last until
// it returns, without touching the table's own.
CommandLine parse(std::vector<std::string> arguments) {
  // Must come before the pointers are taken: an insertion can move the strings and leave earlier
  // data() pointers dangling.
  arguments.insert(arguments.begin(), "cifsum");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The count comes from arguments, which includes the program name; argv.size() would count the
  // final null as well.
  return parse_command_line(static_cast<int>(arguments.size()), argv.data());
}

// Each row pairs arguments, without the program name, with the outcome they must give. The action
// is compared first; a usage error then has its message matched, and a run has its options
// compared field by field.
TEST(CommandLine, TableOfCases) {
  // Short options can share a word, and one that takes a value ends it: "-ykj", "3" is -y, -k and
  // -j 3, while "-wkj2" holds the 2 itself. Two integers make a numbered run, but "./1234567", "5"
  // are two paths. For the first number 1000000 is refused and 1000001 taken, so the lower bound
  // is exclusive. A count of -2147483648 is taken, yet 2147483648 is a usage error and does not
  // turn the pair into paths.
  const std::pair<std::vector<std::string>, Expected> cases[] = {
      {{}, run()},
      {{"1234567", "10"}, run({operands(1234567, 10)})},
      {{"-y", "1234567", "0"}, run({overwrite(Overwrite::kAlways), operands(1234567, 0)})},
      {{"--overwrite"}, run({overwrite(Overwrite::kAlways)})},
      {{"-n"}, run({overwrite(Overwrite::kNever)})},
      {{"--no-overwrite", "-n"}, run({overwrite(Overwrite::kNever)})},
      {{"-y", "-n"}, usage("-y (--overwrite) and -n")},
      {{"-C", "runs/a"}, run({directory("runs/a")})},
      {{"--directory=runs/b"}, run({directory("runs/b")})},
      {{"--directory", "runs/c"}, run({directory("runs/c")})},
      {{"-C"}, usage("option -C needs a value")},
      {{"-C", ""}, usage("-C needs a directory")},
      {{"-k", "-a"}, run({keep_going(), aliases()})},
      {{"--keep-going", "--aliases"}, run({keep_going(), aliases()})},
      {{"-w"}, run({wide_lines()})},
      {{"--wide-lines", "-a", "1234567", "2"},
       run({wide_lines(), aliases(), operands(1234567, 2)})},
      {{"-wkj2"}, run({wide_lines(), keep_going(), jobs(2)})},
      {{"--wide-lines=80"}, usage("unknown option --wide-lines")},
      {{"-j", "1"}, run({jobs(1)})},
      {{"-j8"}, run({jobs(8)})},
      {{"--jobs=1024"}, run({jobs(1024)})},
      {{"-j", "0"}, usage("-j needs a number of jobs from 1 to 1024: 0")},
      {{"-j", "1025"}, usage("-j needs a number of jobs")},
      {{"--jobs=four"}, usage("-j needs a number of jobs")},
      {{"--jobs"}, usage("option --jobs needs a value")},
      {{"-ykj", "3", "1234567", "5"},
       run({overwrite(Overwrite::kAlways), keep_going(), jobs(3), operands(1234567, 5)})},
      {{"1234567", "5", "-k"}, run({keep_going(), operands(1234567, 5)})},
      {{"-h"}, help()},
      {{"--help", "extra"}, help()},
      {{"-V"}, version()},
      {{"--version"}, version()},
      {{"-x"}, usage("unknown option -x")},
      {{"--frobnicate"}, usage("unknown option --frobnicate")},
      // Any operands but exactly two integers are paths.
      {{"1234567"}, run({paths_to_csv({"1234567"})})},
      {{"1234567", "1", "2"}, run({paths_to_csv({"1234567", "1", "2"})})},
      {{"12x4567", "1"}, run({paths_to_csv({"12x4567", "1"})})},
      {{"1234567", "many"}, run({paths_to_csv({"1234567", "many"})})},
      {{"./1234567", "5"}, run({paths_to_csv({"./1234567", "5"})})},
      {{"-w", "cif/", "lab/a.cif"}, run({wide_lines(), paths_to_csv({"cif/", "lab/a.cif"})})},
      {{""}, usage("an empty path")},
      {{"-C", "runs", "cif/"}, usage("-C is for numbered runs")},
      {{"--files-from=list"}, run({paths({}, "list"), table(OutputFormat::kCsv, "-")})},
      {{"-0", "--files-from", "-", "extra/"},
       run({paths({"extra/"}, "-", true), table(OutputFormat::kCsv, "-")})},
      {{"--files-from="}, usage("--files-from needs a file")},
      {{"-0", "cif/"}, usage("-0 (--null) goes with --files-from")},
      {{"-0"}, usage("-0 (--null) goes with --files-from")},
      {{"--files-from=list", "1234567", "5"}, usage("--files-from reads paths")},
      // Formats and their files.
      {{"--format=jsonl", "cif/"}, run({paths({"cif/"}), table(OutputFormat::kJsonLines, "-")})},
      {{"-o", "t.csv", "cif/"}, run({paths({"cif/"}), table(OutputFormat::kCsv, "t.csv")})},
      {{"-o", "t.JSONL", "cif/"},
       run({paths({"cif/"}), table(OutputFormat::kJsonLines, "t.JSONL")})},
      {{"--output=cod.db", "cif/"}, run({paths({"cif/"}), table(OutputFormat::kSqlite, "cod.db")})},
      {{"--format=csv", "-o", "cod.db", "cif/"},
       run({paths({"cif/"}), table(OutputFormat::kCsv, "cod.db")})},
      {{"--format=sqlite", "cif/"}, usage("--format=sqlite needs -o FILE")},
      {{"--format=sqlite", "-o", "-", "cif/"}, usage("--format=sqlite needs -o FILE")},
      {{"--format=xml", "cif/"}, usage("--format takes csv, jsonl or sqlite: xml")},
      {{"-o", "", "cif/"}, usage("-o needs a file")},
      {{"--log=run.log", "cif/"}, run({paths_to_csv({"cif/"}), log_file("run.log")})},
      {{"--log=run.log", "1234567", "5"}, usage("--log is for runs over paths")},
      {{"--log=run.log"}, usage("--log is for runs over paths")},
      // A numbered run writes its table to a file only: the console is on
      // standard output.
      {{"-o", "t.jsonl", "1234567", "5"},
       run({operands(1234567, 5), table(OutputFormat::kJsonLines, "t.jsonl")})},
      {{"--format=sqlite", "-o", "t.db", "1234567", "5"},
       run({operands(1234567, 5), table(OutputFormat::kSqlite, "t.db")})},
      {{"--format=csv", "1234567", "5"}, usage("a numbered run needs -o FILE")},
      {{"--format=csv", "-o", "-", "1234567", "5"}, usage("a numbered run needs -o FILE")},
      {{"--format=csv"}, usage("a numbered run needs -o FILE")},
      {{"1000000", "1"}, usage("the first number must lie between")},
      {{"9999999", "1"}, usage("the first number must lie between")},
      {{"12345678", "1"}, usage("the first number must lie between")},
      {{"--", "1000001", "-2147483648"}, run({operands(1000001, -2147483648LL)})},
      // Without "--" a negative count reads as options.
      {{"1000001", "-1"}, usage("unknown option -1")},
      {{"9999998", "2147483648"}, usage("not an integer: 2147483648")},
      // After "--" everything is an operand, a negative count included.
      {{"-k", "--", "1234567", "-3"}, run({keep_going(), operands(1234567, -3)})},
      {{"--", "-k"}, run({paths_to_csv({"-k"})})},
  };
  for (const auto& [arguments, expected] : cases) {
    std::string what;
    // Brackets keep an empty argument visible: "-C", "" reads as [-C] [].
    for (const std::string& argument : arguments) what += "[" + argument + "] ";
    SCOPED_TRACE(what);
    const CommandLine line = parse(arguments);
    // A wrong action ends the whole test, later rows included, because the checks below depend on
    // it. The error text is printed to show why a line was refused unexpectedly.
    ASSERT_EQ(line.action, expected.action) << line.error;
    if (expected.action == Action::kUsageError) {
      // rfind from position 0 can match only at the start, so a result of 0 means the message
      // begins with the expected text; what follows is left open.
      EXPECT_EQ(line.error.rfind(expected.error, 0), 0u) << line.error;
    }
    if (expected.action != Action::kRun) continue;
    const RunOptions& o = line.options;
    const RunOptions& e = expected.options;
    EXPECT_EQ(o.overwrite, e.overwrite);
    EXPECT_EQ(o.directory, e.directory);
    EXPECT_EQ(o.keep_going, e.keep_going);
    EXPECT_EQ(o.aliases, e.aliases);
    EXPECT_EQ(o.wide_lines, e.wide_lines);
    // Both sides must agree before either is read: the block below tests only the expected
    // optional and then looks into both.
    ASSERT_EQ(o.path_operands.has_value(), e.path_operands.has_value());
    if (e.path_operands) {
      EXPECT_EQ(o.path_operands->paths, e.path_operands->paths);
      EXPECT_EQ(o.path_operands->files_from, e.path_operands->files_from);
      EXPECT_EQ(o.path_operands->null_separated, e.path_operands->null_separated);
    }
    // Rows that name no format or file, such as a plain numbered run, check here that these fields
    // keep their defaults.
    EXPECT_EQ(o.format, e.format);
    EXPECT_EQ(o.output, e.output);
    EXPECT_EQ(o.log_file, e.log_file);
    if (e.jobs == kDefaultJobs) {
      // The default differs from machine to machine, so only its lower bound can be checked.
      EXPECT_GE(o.jobs, 1);
    } else {
      EXPECT_EQ(o.jobs, e.jobs);
    }
    // Also catches paths taken for numbers: "1234567", "many" must leave operands empty.
    ASSERT_EQ(o.operands.has_value(), e.operands.has_value());
    if (e.operands) {
      EXPECT_EQ(o.operands->first, e.operands->first);
      EXPECT_EQ(o.operands->count, e.operands->count);
    }
  }
}

// The built tool: help and version on standard output with status 0, a
// usage error on standard error with status 2, and no file in either case.
TEST(CommandLine, ToolAnswersHelpVersionAndMisuse) {
  testing::TempDir dir;
  for (const char* argument : {"--help", "-h"}) {
    const auto help = testing::run_program(CIFSUM_BINARY, dir.path(), "", argument);
    EXPECT_EQ(help.exit_status, 0);
    // Only the first line of the help is fixed word for word; the rest can be reworded as long as
    // it names the options below.
    EXPECT_EQ(help.out.rfind("usage: cifsum [OPTION]... [FIRST COUNT]\n", 0), 0u) << help.out;
    // This list is kept by hand, so a new option missing from the help goes unnoticed until it is
    // added here.
    for (const char* option :
         {"--overwrite", "--no-overwrite", "--directory=DIR", "--keep-going", "--jobs=N",
          "--aliases", "--wide-lines", "--files-from=FILE", "--null", "--format=FORMAT",
          "--output=FILE", "--log=FILE", "--help", "--version"}) {
      EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
  }
  for (const char* argument : {"--version", "-V"}) {
    const auto version = testing::run_program(CIFSUM_BINARY, dir.path(), "", argument);
    EXPECT_EQ(version.exit_status, 0);
    // The macro must expand to a string literal, as it is joined to the literals on either side
    // when compiled.
    EXPECT_EQ(
        version.out.rfind(
            "cifsum " CIFSUM_PROJECT_VERSION "\nCopyright (c) 2026 the cifsum developers\n", 0),
        0u)
        << version.out;
    EXPECT_NE(version.out.find("License: MIT"), std::string::npos) << version.out;
  }
  // Each line fails for its own reason: an unknown option, a job count below 1, a first number on
  // the excluded bound, and sqlite without a file.
  for (const char* arguments : {"-x", "-j 0 1234567 1", "1000000 1", "--format=sqlite cif"}) {
    const auto bad = testing::run_program(CIFSUM_BINARY, dir.path(), "1234567\n0\n", arguments);
    EXPECT_EQ(bad.exit_status, 2) << arguments;
    EXPECT_EQ(bad.out, "") << arguments;
    // Searched for anywhere in the text, so the reason for the refusal can stand before it.
    EXPECT_NE(bad.err.find("usage: cifsum"), std::string::npos) << arguments;
  }
  // The same directory was passed to all the runs above, so this has to come last to notice a file
  // left there by any of them.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace cifsum
