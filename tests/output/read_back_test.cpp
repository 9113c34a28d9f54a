// Every format read back by Python's own readers (csv, json, sqlite3, and
// pandas where it is installed): the columns as documented, and every value
// the same as the record written, floats to the bit, texts as UTF-8. Over a
// record of awkward texts, and over the shared corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "output/csv_output.hpp"
#include "output/jsonl_output.hpp"
#include "output/output_factory.hpp"
#include "output/output_fixture.hpp"
#include "output/record_columns.hpp"
#include "output/sqlite_output.hpp"
#include "output/utf8_text.hpp"
#include "record/record_builder.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The Debian interpreter first (it has sqlite3 and pandas), else the first
// python3 on the PATH; empty when there is none.
fs::path python() {
  if (::access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
  // An unset PATH is read as an empty one: the loop has no turns and the result is an empty path.
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / "python3";
    // An empty entry would give the relative path "python3", which depends on the working
    // directory, so it is passed over.
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Two lowercase digits a byte. Texts may hold tabs and line feeds, which would break the
// tab-separated, one-line rows; in hex they cannot.
std::string hex_of(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xe9 is negative and its shift would index before
    // kDigits; as unsigned it gives "e9".
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xf];
  }
  return hex;
}

// The record as read_back.py prints a row.
class CanonicalRow {
 public:
  void path(std::string_view bytes) { add(hex_or_none(path_as_utf8(bytes, scratch_))); }
  // A missing text and an empty one both become "~", so the comparison does not tell them apart.
  void text(std::optional<std::string_view> bytes) {
    add(bytes ? hex_or_none(text_as_utf8(*bytes, scratch_)) : "~");
  }
  // The four bytes of the float are compared, not a decimal form, so a format that loses even the
  // last bit is noticed. 6.0f is 0x40c00000 and gives "0000c040".
  void real(std::optional<float> value) {
    if (!value) {
      add("~");
      return;
    }
    unsigned char bytes[4];
    std::memcpy(bytes, &*value, 4);  // little-endian, as struct.pack("<f") on this machine
    add(hex_of({reinterpret_cast<const char*>(bytes), 4}));
  }
  void integer(long long value) { add(std::to_string(value)); }
  void boolean(bool value) { add(value ? "1" : "0"); }
  [[nodiscard]] const std::string& line() const { return line_; }

 private:
  static std::string hex_or_none(std::string_view text) {
    return text.empty() ? "~" : hex_of(text);
  }
  // The first value brings the "row " that read_back looks for, later ones a tab: "row 49\t~\t1".
  // The line is never cleared, so each record needs a CanonicalRow of its own.
  void add(const std::string& value) {
    line_ += line_.empty() ? "row " : "\t";
    line_ += value;
  }
  std::string line_;
  std::string scratch_;
};

// One letter a column, handed to the script as its last argument. The enumerator's value is the
// index into the letters, so reordering ColumnType changes what the script is told.
std::string column_types() {
  std::string types;
  for (const RecordColumn& column : kRecordColumns)
    types += "PTRIB"[static_cast<std::size_t>(column.type)];
  return types;
}

std::string column_names() {
  std::string names;
  for (const RecordColumn& column : kRecordColumns) {
    if (!names.empty()) names += ',';
    names.append(column.name);
  }
  return names;
}

// Rows keep their "row " prefix, to compare directly with CanonicalRow::line(), while columns has
// its prefix cut off. An empty error means that the script exited with 0.
struct ReadBack {
  std::vector<std::string> rows;   // "row ..." lines
  std::string columns;             // the names the reader found
  std::vector<std::string> other;  // files, messages, pandas lines
  std::string error;
};

// Runs the script on one file and sorts its output lines by their first word. Nothing is judged
// here: lines of an unknown kind go to other, where expect_read_back fails on them.
ReadBack read_back(const fs::path& interpreter, std::string_view format, const fs::path& file) {
  const testing::RunResult run = testing::run_program(
      interpreter, file.parent_path(), "",
      testing::shell_quote(CIFSUM_READ_BACK_SCRIPT) + " " + std::string(format) + " " +
          testing::shell_quote(file.string()) + " " + column_types());
  ReadBack found;
  // A failure that printed nothing still needs a text, or the empty error would pass for success.
  if (run.exit_status != 0) found.error = run.err.empty() ? "exit status" : run.err;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("row ")) {
      found.rows.push_back(line);
    } else if (line.starts_with("columns ")) {
      found.columns = line.substr(8);
    } else {
      found.other.push_back(line);
    }
  }
  return found;
}

// What the readers must find, counted from the records in memory and not from the files written.
struct Written {
  std::vector<std::string> rows;  // the records as the readers should find them
  std::size_t cifs = 0;
  std::size_t messages = 0;
};

// `cifs` written in every format into `dir`.
Written write_every_format(const std::vector<CifRecords>& cifs, const TempDir& dir) {
  Written written;
  // The format's value indexes kOutputFormatNames, so the two must keep the same order.
  // expect_read_back builds the same file names from those names.
  for (const OutputFormat format :
       {OutputFormat::kCsv, OutputFormat::kJsonLines, OutputFormat::kSqlite}) {
    const std::string file =
        (dir / ("records." + std::string(kOutputFormatNames[static_cast<std::size_t>(format)])))
            .string();
    auto output = open_record_output(format, file);
    output->begin();
    for (const CifRecords& cif : cifs) write_cif(*output, cif, testing::facts_of(cif));
    output->finish();
  }
  for (const CifRecords& cif : cifs) {
    for (const BlockRecord& record : cif.records) {
      CanonicalRow row;
      for_each_value(record, row);
      written.rows.push_back(row.line());
    }
    // A database keeps the messages that tell of a problem.
    written.messages += static_cast<std::size_t>(
        std::count_if(cif.messages.begin(), cif.messages.end(),
                      [](const CifMessage& m) { return m.kind == MessageKind::kProblem; }));
  }
  written.cifs = cifs.size();
  return written;
}

// What each reader found is what was written.
void expect_read_back(const Written& written, const TempDir& dir) {
  const fs::path interpreter = python();
  // This assertion leaves only this function, not the test; both tests skip beforehand when there
  // is no interpreter.
  ASSERT_FALSE(interpreter.empty());
  for (const std::string_view format : kOutputFormatNames) {
    SCOPED_TRACE(format);
    const ReadBack found = read_back(interpreter, format, dir / ("records." + std::string(format)));
    // Must come before the check for an empty error: an interpreter built without sqlite3 passes
    // over this one format and the others are still compared.
    if (found.error.find("No module named '_sqlite3'") != std::string::npos) {
      std::cout << interpreter << " has no sqlite3 module: the sqlite file is not read back\n";
      continue;
    }
    ASSERT_EQ(found.error, "");
    EXPECT_EQ(found.columns, column_names());
    // The counts must agree before the loop, which indexes both vectors by the same i.
    ASSERT_EQ(found.rows.size(), written.rows.size());
    for (std::size_t i = 0; i < found.rows.size(); ++i)
      EXPECT_EQ(found.rows[i], written.rows[i]) << "record " << i;
    const auto has = [&](std::string_view start) {
      return std::any_of(found.other.begin(), found.other.end(),
                         [start](const std::string& line) { return line.starts_with(start); });
    };
    // Only a database has tables of files and messages, so these lines must be there for sqlite
    // and must be absent for the other formats.
    EXPECT_EQ(has("files "), format == "sqlite");
    EXPECT_EQ(has("messages "), format == "sqlite");
    for (const std::string& line : found.other) {
      // A pandas line is checked if it comes but not demanded, since pandas may not be installed.
      if (line.starts_with("pandas ")) {
        EXPECT_EQ(line, "pandas " + std::to_string(written.rows.size()));
      } else if (line.starts_with("files ")) {
        EXPECT_EQ(line, "files " + std::to_string(written.cifs));
      } else {
        EXPECT_EQ(line, "messages " + std::to_string(written.messages));
      }
    }
  }
}

TEST(ReadBack, AwkwardTextsRoundTripInEveryFormat) {
  if (python().empty()) GTEST_SKIP() << "no python3 to read the outputs back";
  std::vector<CifRecords> cifs;
  cifs.push_back(testing::cif_of(testing::tricky_record()));
  BlockRecord other = testing::tricky_record();
  other.path = "run/3000001.cif";
  other.number = "3000001";
  // Doubled quotes, separators and a comma at the very end are where CSV quoting would go wrong.
  other.title = "Quotes \"\" and ;; and , at the end,";
  other.authors = "M\xc3\xbcller, J\xc3\xbcrgen";  // UTF-8, kept as it is
  other.chemical_name = "\x01\x1f control \\ backslash";
  other.volume = 1.0e-30f;
  // Negative zero equals 0.0f under ==, so only the bytes show a lost sign: "00000080" against
  // "00000000".
  other.z = -0.0f;
  other.volume_su = std::numeric_limits<float>::infinity();  // written as missing
  cifs.push_back(testing::cif_of(other));
  // An even number gives two records and one problem among its three messages, so this test
  // expects 4 rows, 3 files and 1 message.
  cifs.push_back(testing::numbered_cif(2));
  TempDir dir;
  expect_read_back(write_every_format(cifs, dir), dir);
}

TEST(ReadBack, CorpusRecordsReadBackInEveryFormat) {
  const fs::path corpus = CIFSUM_SHARED_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
  if (python().empty()) GTEST_SKIP() << "no python3 to read the outputs back";
  // The builder's text output goes into these streams, which the test does not examine; only the
  // typed records matter here.
  std::ostringstream console;
  std::ostringstream summary;
  std::ostringstream error_log;
  RecordBuilder builder(Sinks{console, error_log}, summary, corpus,
                        RecordOptions{.typed_records = true, .reader = {}});
  std::vector<CifRecords> cifs;
  // The corpus is numbered without gaps: the first missing number ends the loop, and any files
  // after it would go unread.
  for (int number = 3000001; fs::exists(corpus / (std::to_string(number) + ".cif")); ++number) {
    const std::string number_text = std::to_string(number);
    builder.process_cif(number_text + ".cif", number_text);
    // The records are taken after each CIF, so that every entry of cifs holds one file, as
    // write_cif and the count of files expect.
    cifs.push_back(builder.take_typed_records());
    cifs.back().set_source((corpus / (number_text + ".cif")).string(), number_text);
  }
  TempDir dir;
  const Written written = write_every_format(cifs, dir);
  // Guards against a corpus that is empty or cut short, with which the comparison below would pass
  // while proving little.
  EXPECT_GT(written.rows.size(), 400U);
  expect_read_back(written, dir);
}

}  // namespace
}  // namespace cifsum
