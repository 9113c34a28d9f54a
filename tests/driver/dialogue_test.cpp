// The operator dialogue end to end: the built tool in a scratch directory,
// its replies piped in, its console and both files compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::read_file;
using testing::run_program;
using testing::TempDir;
using testing::write_file;

// Runs the built tool in scratch directories and compares exit status, standard output, standard
// error and the files left behind. The constants and small builders below spell out the expected
// text, with LF line ends for the console and CR-LF for the log. The table-driven tests join these
// pieces in the order the tool prints them: first prompt, count prompt, overwrite question, then
// the text of the CIFs and the closing line. Later tests cover runs that stop on an error, and
// runs given operands instead of replies. No scratch directory is shared between cases, because a
// summary left by one run would bring up the overwrite question in the next.
const std::string kFirstPrompt = " Enter name of first CIF (extension .CIF assumed) :";
const std::string kCountPrompt = " Enter number of cif files) :";
const std::string kOverwritePrompt = " Target .txt file already exists. Overwrite? Y/N [Y]:";
// Follows the first prompt with no line feed between them, since the prompts end without one and
// piped replies are not echoed.
const std::string kRange = "This should be only a 1000000 < number < 9999999\n";

// The leading line feed ends the line of the last prompt, or leaves an empty line after the text
// of a CIF. The message has .TXT in capitals although the file on disk is named .txt.
std::string closing_console(const std::string& number) {
  return "\n >> KAV txt file " + number + ".TXT  written.\n";
}
std::string closing_log(const std::string& number) {
  return "\r\n >> KAV txt file " + number + ".TXT  written.\r\n";
}

// A CIF without a space group: it is read, and yields no record.
constexpr const char* kCifWithoutRecord = "data_x\n";
// The text of a CIF holding kCifWithoutRecord: its block is named x after "data_x", and without a
// space group the block ends there. log_for_cif must stay the same text with CR-LF, or the console
// and log expectations drift apart.
std::string console_for_cif(const std::string& number) {
  return "\n Reading data from " + number +
         ".cif\n Use the data in block x\n No suitable space group information\n";
}
std::string log_for_cif(const std::string& number) {
  return "\r\n Reading data from " + number +
         ".cif\r\n Use the data in block x\r\n No suitable space group information\r\n";
}

// Lists names without their path and does not descend into subdirectories. The order of
// directory_iterator is unspecified, so the names are sorted before they can be compared with an
// expected list.
std::vector<std::string> file_names(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// One run of the dialogue: what the directory holds, what is piped in, and what must come out. The
// table fills the members by position, so a new member in the middle shifts all the rows.
struct DialogueCase {
  std::string name;
  std::map<std::string, std::string> files_before;
  // Standard input as a whole, a line feed ending each reply. It may hold more than the tool
  // reads: after a number out of range, the "3" that follows goes unused.
  std::string input;
  int exit_status;
  std::string console;
  // Every file of the directory afterwards, with its content.
  std::map<std::string, std::string> files_after;
};

// Builds the fixed table first, then appends one case for each reply to the overwrite question.
std::vector<DialogueCase> dialogue_cases() {
  // Differs from the empty summary that a count of 0 writes, so a kept file and a replaced one
  // cannot be confused.
  const std::string old_txt = "old summary\r\n";
  const std::string old_err = "old log\r\n";
  // The first number is taken from seven characters with blanks dropped: "12345678" gives 1234567,
  // while "1234 567" is cut to "1234 56", gives 123456 and fails the range. For the count, blank
  // lines are skipped until a number comes. A start of 9999998 with count 5 reads 9999998 and
  // 9999999; the next number, 10000000, has eight digits and shows as seven asterisks, and the run
  // ends there as at a missing file.
  std::vector<DialogueCase> cases = {
      {"lower bound is excluded", {}, "1000000\n3\n", 0, kFirstPrompt + kRange, {}},
      {"upper bound is excluded", {}, "9999999\n3\n", 0, kFirstPrompt + kRange, {}},
      {"empty reply reads as 0", {}, "\n", 0, kFirstPrompt + kRange, {}},
      {"blanks in the field are ignored", {}, "1234 567\n", 0, kFirstPrompt + kRange, {}},
      {"lowest accepted number, count 0",
       {},
       "1000001\n0\n",
       0,
       kFirstPrompt + kCountPrompt + closing_console("1000001"),
       {{"1000001.txt", ""}, {"1000001.err", closing_log("1000001")}}},
      {"highest accepted number, negative count",
       {},
       "9999998\n-1\n",
       0,
       kFirstPrompt + kCountPrompt + closing_console("9999998"),
       {{"9999998.txt", ""}, {"9999998.err", closing_log("9999998")}}},
      {"the lowest 32-bit count reads none",
       {},
       "1234567\n-2147483648\n",
       0,
       kFirstPrompt + kCountPrompt + closing_console("1234567"),
       {{"1234567.txt", ""}, {"1234567.err", closing_log("1234567")}}},
      {"only seven characters are read",
       {},
       "12345678\n0\n",
       0,
       kFirstPrompt + kCountPrompt + closing_console("1234567"),
       {{"1234567.txt", ""}, {"1234567.err", closing_log("1234567")}}},
      {"count on a later line, replies with carriage returns",
       {},
       "1234567\r\n\r\n   \n0\r\n",
       0,
       kFirstPrompt + kCountPrompt + closing_console("1234567"),
       {{"1234567.txt", ""}, {"1234567.err", closing_log("1234567")}}},
      {"three asked, two present",
       {{"1234567.cif", kCifWithoutRecord},
        {"1234568.cif", kCifWithoutRecord},
        {"1234570.cif", kCifWithoutRecord}},
       "1234567\n3\n",
       0,
       kFirstPrompt + kCountPrompt + console_for_cif("1234567") + console_for_cif("1234568") +
           " CIF file 1234569 does not exist\n" + closing_console("1234567"),
       {{"1234567.cif", kCifWithoutRecord},
        {"1234568.cif", kCifWithoutRecord},
        {"1234570.cif", kCifWithoutRecord},
        {"1234567.txt", ""},
        {"1234567.err", log_for_cif("1234567") + log_for_cif("1234568") +
                            " CIF file 1234569 does not exist\r\n" + closing_log("1234567")}}},
      {"count past 9999999 ends as at a missing CIF",
       {{"9999998.cif", kCifWithoutRecord}, {"9999999.cif", kCifWithoutRecord}},
       "9999998\n5\n",
       0,
       kFirstPrompt + kCountPrompt + console_for_cif("9999998") + console_for_cif("9999999") +
           " CIF file ******* does not exist\n" + closing_console("9999998"),
       {{"9999998.cif", kCifWithoutRecord},
        {"9999999.cif", kCifWithoutRecord},
        {"9999998.txt", ""},
        {"9999998.err", log_for_cif("9999998") + log_for_cif("9999999") +
                            " CIF file ******* does not exist\r\n" + closing_log("9999998")}}},
      {"old error log replaced without a question",
       {{"1234567.err", old_err}},
       "1234567\n0\n",
       0,
       kFirstPrompt + kCountPrompt + closing_console("1234567"),
       {{"1234567.txt", ""}, {"1234567.err", closing_log("1234567")}}},
  };
  // The first letter decides, so "no" and "n" with a carriage return decline as well. Declining is
  // a normal end with status 0 and no closing line. The old log must survive too, although it is
  // otherwise replaced unasked, so the question has to come before either file is opened for
  // writing.
  for (const std::string reply : {"n", "N", "no", "n\r"}) {
    cases.push_back({"overwrite declined with '" + reply + "'",
                     {{"1234567.txt", old_txt}, {"1234567.err", old_err}},
                     "1234567\n0\n" + reply + "\n",
                     0,
                     kFirstPrompt + kCountPrompt + kOverwritePrompt,
                     {{"1234567.txt", old_txt}, {"1234567.err", old_err}}});
  }
  // An empty reply takes the default Y, and "x" shows that a reply other than no counts as yes.
  // The loop variable is a std::string because the literals are joined with + below.
  for (const std::string reply : {"Y", "y", "x", ""}) {
    cases.push_back({"overwrite accepted with '" + reply + "'",
                     {{"1234567.txt", old_txt}, {"1234567.err", old_err}},
                     "1234567\n0\n" + reply + "\n",
                     0,
                     kFirstPrompt + kCountPrompt + kOverwritePrompt + closing_console("1234567"),
                     {{"1234567.txt", ""}, {"1234567.err", closing_log("1234567")}}});
  }
  return cases;
}

TEST(Dialogue, ConsoleAndFilesByteForByte) {
  for (const DialogueCase& c : dialogue_cases()) {
    // Adds the case name to failures inside the loop, which would otherwise show the same source
    // line for all the cases.
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, content] : c.files_before) write_file(dir / name, content);
    const auto result = run_program(CIFSUM_BINARY, dir.path(), c.input);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.out, c.console);
    // A number out of range and a declined overwrite are reported on the console, not as errors,
    // so standard error stays empty in all these cases.
    EXPECT_EQ(result.err, "");
    std::vector<std::string> expected_names;
    for (const auto& [name, content] : c.files_after) {
      expected_names.push_back(name);
      EXPECT_EQ(read_file(dir / name), content) << name;
    }
    std::sort(expected_names.begin(), expected_names.end());
    // Comparing contents alone would miss an extra file; the list of names catches one that should
    // not have been created.
    EXPECT_EQ(file_names(dir.path()), expected_names);
  }
}

// A reply that is not an integer, or the end of input at any prompt: a
// line on standard error, exit status 2, and no file created or changed.
TEST(Dialogue, BadRepliesStopWithoutTouchingFiles) {
  struct Case {
    std::string name;
    // Puts 1234567.txt in place beforehand, without which the overwrite question is never reached.
    bool summary_exists;
    std::string input;
    std::string console;
    std::string err;  // after the empty line that ends the prompt's line
  };
  // An empty line means different things at the two number prompts: at the first it reads as 0, at
  // the count it is skipped. "1234567" followed by an empty line therefore runs out of input at
  // the count instead of reading none.
  const Case cases[] = {
      {"first number not an integer", false, "12x4567\n", kFirstPrompt,
       "cifsum: not an integer: the number of the first CIF\n"},
      {"end of input at the first prompt", false, "", kFirstPrompt,
       "cifsum: input ended before the number of the first CIF\n"},
      {"count not an integer", false, "1234567\nmany\n", kFirstPrompt + kCountPrompt,
       "cifsum: not an integer: the number of CIF files\n"},
      {"end of input at the count", false, "1234567\n\n", kFirstPrompt + kCountPrompt,
       "cifsum: input ended before the number of CIF files\n"},
      // A piped run meets this one: the message says how to answer beforehand.
      {"end of input at the overwrite question", true, "1234567\n2\n",
       kFirstPrompt + kCountPrompt + kOverwritePrompt,
       "cifsum: input ended before the answer to the overwrite question; give -y to replace "
       "1234567.txt or -n to keep it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.summary_exists) write_file(dir / "1234567.txt", "kept\r\n");
    const auto result = run_program(CIFSUM_BINARY, dir.path(), c.input);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, c.console);
    EXPECT_EQ(result.err, "\n" + c.err);
    // With the summary present, its name must be the only one: no 1234567.err may appear while the
    // overwrite question is unanswered.
    EXPECT_EQ(file_names(dir.path()), c.summary_exists ? std::vector<std::string>{"1234567.txt"}
                                                       : std::vector<std::string>{});
    if (c.summary_exists) {
      EXPECT_EQ(read_file(dir / "1234567.txt"), "kept\r\n");
    }
  }
}

// A cubic cell of edge 10, so the volume is 10 x 10 x 10 = 1000. The formula gives no counts, and
// each element then counts as 1.
const std::string kCifWithRecord =
    "data_ok\n"
    "_symmetry_space_group_name_H-M 'P 1'\n"
    "_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_cell_volume 1000\n_cell_formula_units_Z 1\n"
    "_chemical_formula_sum 'Na Cl'\n";
// The one line that kCifWithRecord gives as 1234567.cif. Numbers are padded to fixed widths inside
// the quotes; "  2 " is the number of different elements, which are listed as Cl before Na, and
// "unknown" stands where the CIF gives no title.
const std::string kRecord =
    "\"1234567\";\"0\";\"  10.0000\";\"  10.0000\";\"  10.0000\";\" 90.000\";\" 90.000\";\" "
    "90.000\";"
    "\"     1000.00\";\"  2 \";\"P 1\";\"- Cl 1.00 Na 1.00 -\";\"unknown\"\r\n";

// A CIF that exists but cannot be read (here a directory, which is not a
// regular file) ends the run with status 1 and the reason; the records of
// the CIFs before it stay in the file.
TEST(Dialogue, UnreadableCifEndsTheRunKeepingEarlierRecords) {
  TempDir dir;
  write_file(dir / "1234567.cif", kCifWithRecord);
  std::filesystem::create_directory(dir / "1234568.cif");
  // Readable, so it would add a second record if the run went on past the directory. The exact
  // comparison with kRecord below shows that it stops.
  write_file(dir / "1234569.cif", kCifWithRecord);
  const auto result = run_program(CIFSUM_BINARY, dir.path(), "1234567\n3\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("1234568.cif: not a regular file"), std::string::npos) << result.err;
  EXPECT_EQ(read_file(dir / "1234567.txt"), kRecord);
}

// /dev/full is a Linux device that opens normally and fails writes with "No space left on device".
// The error can therefore appear as late as the flush or close of the summary, and must still
// reach the exit status.
TEST(Dialogue, SummaryThatCannotBeWrittenEndsTheRun) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  TempDir dir;
  write_file(dir / "1234567.cif", kCifWithRecord);
  // The link makes the summary name exist already, so the input needs a third reply, "y", to get
  // past the overwrite question.
  std::filesystem::create_symlink("/dev/full", dir / "1234567.txt");
  const auto result = run_program(CIFSUM_BINARY, dir.path(), "1234567\n1\ny\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("1234567.txt: No space left on device"), std::string::npos)
      << result.err;
}

// The obstacle is a directory in the place of the error log, 1234567.err. The count is 0, so no
// CIF is looked for and the failure comes from opening the output.
TEST(Dialogue, SummaryThatCannotBeCreatedEndsTheRun) {
  TempDir dir;
  std::filesystem::create_directory(dir / "1234567.err");
  const auto result = run_program(CIFSUM_BINARY, dir.path(), "1234567\n0\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("1234567.err: Is a directory"), std::string::npos) << result.err;
}

// The same run asked for by the dialogue and by operands: the same files,
// and the same console but for the prompts. With the overwrite question
// too, which operands without -y or -n still ask.
TEST(Dialogue, OperandsGiveTheDialoguesRun) {
  struct Case {
    const char* what;
    std::string replies;    // to the dialogue
    std::string arguments;  // the same run as operands
    // Holds no numbers, since those are operands here; what remains is the answer to the overwrite
    // question, if it is asked.
    std::string operand_input;
    bool summary_exists;
    std::string prompts;   // what the dialogue shows that the operands do not
    std::string end_line;  // what the operands' run alone ends with, on standard error
  };
  // The "--" ends the options, so that -5 is taken as a count and not as an option. The end lines
  // rest on the examples directory holding 1234567 to 1234569 with one record each, and no
  // 1234570.
  const Case cases[] = {
      {"the examples, the fourth number missing", "1234567\n4\n", "1234567 4", "", false,
       kFirstPrompt + kCountPrompt, "cifsum: 3 CIFs read, 3 records, 1 missing\n"},
      {"a count of 0", "1234567\n0\n", "1234567 0", "", false, kFirstPrompt + kCountPrompt,
       "cifsum: 0 CIFs read, 0 records, 0 missing\n"},
      {"a negative count after --", "1234567\n-5\n", "-- 1234567 -5", "", false,
       kFirstPrompt + kCountPrompt, "cifsum: 0 CIFs read, 0 records, 0 missing\n"},
      {"the overwrite question", "1234567\n2\ny\n", "1234567 2", "y\n", true,
       kFirstPrompt + kCountPrompt, "cifsum: 2 CIFs read, 2 records, 0 missing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two directories with the same content, because the first run leaves a summary that would
    // make the second ask a question.
    TempDir asked;
    TempDir given;
    for (const TempDir* dir : {&asked, &given}) {
      for (const auto& entry : std::filesystem::directory_iterator(CIFSUM_EXAMPLES_DIR)) {
        std::filesystem::copy(entry.path(), dir->path() / entry.path().filename());
      }
      if (c.summary_exists) write_file(dir->path() / "1234567.txt", "old\r\n");
    }
    const auto dialogue = run_program(CIFSUM_BINARY, asked.path(), c.replies);
    const auto operands = run_program(CIFSUM_BINARY, given.path(), c.operand_input, c.arguments);
    EXPECT_EQ(dialogue.exit_status, 0);
    EXPECT_EQ(operands.exit_status, 0);
    EXPECT_EQ(dialogue.err, "");
    EXPECT_EQ(operands.err, c.end_line);
    // rfind with position 0 tests for a prefix. It is an ASSERT because substr below cuts off
    // exactly this prefix, and would throw if the output were shorter.
    ASSERT_EQ(dialogue.out.rfind(c.prompts, 0), 0u) << dialogue.out;
    std::string without_prompts = dialogue.out.substr(c.prompts.size());
    // The overwrite prompt is left out of the prompts member, so it stays in without_prompts and
    // takes part in the comparison below.
    if (c.summary_exists) {
      // Both ask this one.
      EXPECT_EQ(operands.out.rfind(kOverwritePrompt, 0), 0u) << operands.out;
    }
    EXPECT_EQ(operands.out, without_prompts);
    EXPECT_EQ(read_file(given / "1234567.txt"), read_file(asked / "1234567.txt"));
    EXPECT_EQ(read_file(given / "1234567.err"), read_file(asked / "1234567.err"));
    EXPECT_EQ(file_names(given.path()), file_names(asked.path()));
  }
}

// -n never replaces a summary file; -C runs in another directory as if the
// tool had been started there.
TEST(Dialogue, NoOverwriteAndDirectory) {
  TempDir dir;
  for (const auto& entry : std::filesystem::directory_iterator(CIFSUM_EXAMPLES_DIR)) {
    std::filesystem::copy(entry.path(), dir.path() / entry.path().filename());
  }
  write_file(dir / "1234567.txt", "old\r\n");
  // The refusal needs no input and comes before other work: the console stays empty and no error
  // log is created.
  const auto refused = run_program(CIFSUM_BINARY, dir.path(), "", "-n 1234567 4");
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.err, "cifsum: 1234567.txt exists, not replaced\n");
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(read_file(dir / "1234567.txt"), "old\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "1234567.err"));

  TempDir elsewhere;
  // Runs first and leaves its summary in place; -y lets the second run replace it in the same
  // directory without asking, so both consoles can be equal.
  const auto here = run_program(CIFSUM_BINARY, dir.path(), "", "-y 1234567 4");
  // The arguments are one piece of shell text, so the path is quoted to remain a single argument.
  // The run starts in the other directory, which must still be empty afterwards.
  const auto there =
      run_program(CIFSUM_BINARY, elsewhere.path(), "",
                  "-y -C " + testing::shell_quote(dir.path().string()) + " 1234567 4");
  EXPECT_EQ(there.exit_status, 0);
  EXPECT_EQ(there.out, here.out);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  // A directory that cannot be entered ends the run with status 1 and its own name in the message,
  // before a CIF is reported as missing.
  const auto missing =
      run_program(CIFSUM_BINARY, elsewhere.path(), "", "-y -C no-such-dir 1234567 4");
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(missing.err, "cifsum: no-such-dir: No such file or directory\n");
}

}  // namespace
}  // namespace cifsum
