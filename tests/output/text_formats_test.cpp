// The csv and jsonl formats: their exact text for a record that carries
// every kind of value, quoting and escaping, whole CIFs on a failed write,
// and the files they write to.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_error.hpp"
#include "output/csv_output.hpp"
#include "output/jsonl_output.hpp"
#include "output/output_factory.hpp"
#include "output/output_fixture.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::TempDir;

// The 35 names match the fields of kTrickyCsvRow and the keys of kTrickyJsonLine one for one, in
// the same order, so a column added or moved here must be added or moved in both.
constexpr std::string_view kCsvHeader =
    "path,number,block,pdf,a,a_su,b,b_su,c,c_su,alpha,alpha_su,beta,beta_su,gamma,gamma_su,"
    "volume,volume_su,volume_computed,z,space_group_hm,space_group_hall,element_count,"
    "formula_hill,elements,composition_source,chemical_name,authors,title,journal,"
    "journal_volume,year,first_page,last_page,reference\r\n";

// A missing value is an empty field that keeps its comma: b is 6 without a b_su, hence 6,,7.5. The
// title's line feed and carriage return stay as raw bytes inside the quotes, so one record spans
// several lines of text and only the closing CR LF ends it.
constexpr std::string_view kTrickyCsvRow =
    "lab/caf\xef\xbf\xbd/compound-12_final.cif,,I,true,5.123,0.004,6,,7.5,1.2,90,,100.25,0.03,90,,"
    ",,true,4,P 21/c,-P 2ybc,3,C6 H6 Cl0.5,C H Cl,formula,,\"Doe, J.\","
    "\"The \"\"salt\"\"; a study\nof caf\xc3\xa9\r\",\" J. Chem.\",1,2000,,,"
    "\"Doe, J. The \"\"salt\"\"; a study\"\r\n";

// The same record with null for missing values. The title's line feed and carriage return are
// escaped, so the record stays on one line, ended by a lone line feed. journal_volume and year are
// strings here, though the csv row shows them bare.
constexpr std::string_view kTrickyJsonLine =
    "{\"path\":\"lab/caf\xef\xbf\xbd/compound-12_final.cif\",\"number\":null,\"block\":\"I\","
    "\"pdf\":true,\"a\":5.123,\"a_su\":0.004,\"b\":6,\"b_su\":null,\"c\":7.5,\"c_su\":1.2,"
    "\"alpha\":90,\"alpha_su\":null,\"beta\":100.25,\"beta_su\":0.03,\"gamma\":90,"
    "\"gamma_su\":null,\"volume\":null,\"volume_su\":null,\"volume_computed\":true,\"z\":4,"
    "\"space_group_hm\":\"P 21/c\",\"space_group_hall\":\"-P 2ybc\",\"element_count\":3,"
    "\"formula_hill\":\"C6 H6 Cl0.5\",\"elements\":\"C H Cl\",\"composition_source\":\"formula\","
    "\"chemical_name\":null,\"authors\":\"Doe, J.\","
    "\"title\":\"The \\\"salt\\\"; a study\\u000aof caf\xc3\xa9\\u000d\",\"journal\":\" J. Chem.\","
    "\"journal_volume\":\"1\",\"year\":\"2000\",\"first_page\":null,\"last_page\":null,"
    "\"reference\":\"Doe, J. The \\\"salt\\\"; a study\"}\n";

// What the tests expect of one format, so that one test body can run over both. The views refer to
// string literals, which outlive the tests.
struct TextFormat {
  std::string_view name;
  OutputFormat format;
  std::string_view header;  // what begin() writes
  std::string_view tricky;  // the line of tricky_record()
};

const std::vector<TextFormat> kTextFormats = {
    {"csv", OutputFormat::kCsv, kCsvHeader, kTrickyCsvRow},
    {"jsonl", OutputFormat::kJsonLines, "", kTrickyJsonLine},
};

// Takes ownership of a sink the test supplies, where open_record_output is given a file name.
// Whatever is not kCsv becomes JSON lines, so pass only formats listed in kTextFormats.
std::unique_ptr<RecordOutput> text_output(OutputFormat format, std::unique_ptr<OutputSink> sink) {
  if (format == OutputFormat::kCsv) return std::make_unique<CsvOutput>(std::move(sink));
  return std::make_unique<JsonLinesOutput>(std::move(sink));
}

TEST(TextFormats, RecordsOfACifGoOutWhenItEndsAsTheFormatSpellsThem) {
  for (const TextFormat& f : kTextFormats) {
    SCOPED_TRACE(f.name);
    std::ostringstream stream;
    auto output = text_output(f.format, std::make_unique<StreamSink>(stream, "memory"));
    output->begin();
    EXPECT_EQ(stream.str(), f.header);
    const BlockRecord record = testing::tricky_record();
    output->write_record(record);
    output->write_record(record);
    EXPECT_EQ(stream.str(), f.header) << "held until the CIF ends";
    output->end_cif(testing::facts_at(record.path), {});
    EXPECT_EQ(stream.str(), std::string(f.header) + std::string(f.tricky) + std::string(f.tricky));
    // A CIF without records writes nothing.
    output->end_cif(testing::facts_at("none.cif"), {});
    output->finish();
    EXPECT_EQ(stream.str(), std::string(f.header) + std::string(f.tricky) + std::string(f.tricky));
  }
}

// A comma, quote, line feed, carriage return, leading blank or trailing tab puts the field in
// quotes, and quotes inside are doubled: say "hi" becomes "say ""hi""". A semicolon or a UTF-8
// letter does not, and empty text stays empty instead of becoming a pair of quotes.
TEST(CsvField, QuotedWhereAReaderWouldSplitOrTrimIt) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"P 21/c", "P 21/c"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line\nfeed", "\"line\nfeed\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
      {" leading", "\" leading\""},
      {"trailing\t", "\"trailing\t\""},
      {"semi;colon", "semi;colon"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& [text, field] : cases) {
    std::string out;
    append_csv_field(out, text);
    EXPECT_EQ(out, field) << text;
  }
}

TEST(JsonString, QuoteBackslashAndControlCharactersEscaped) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"plain", "\"plain\""},
      {"", "\"\""},
      {"a\"b", "\"a\\\"b\""},
      {"back\\slash", "\"back\\\\slash\""},
      {std::string_view("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"tab\tline\n", "\"tab\\u0009line\\u000a\""},
      {"\x7f caf\xc3\xa9 \xe2\x82\xac", "\"\x7f caf\xc3\xa9 \xe2\x82\xac\""},
  };
  for (const auto& [text, json] : cases) {
    std::string out;
    append_json_string(out, text);
    EXPECT_EQ(out, json) << text;
  }
}

// Writes to /dev/full fail with ENOSPC. The try covers begin, write_record and end_cif because the
// test leaves open which of them first reaches the device; getting past all three is the failure.
TEST(TextFormats, FullDeviceGivesFileErrorWithTheSystemsReason) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full";
  for (const TextFormat& f : kTextFormats) {
    SCOPED_TRACE(f.name);
    auto output = open_record_output(f.format, "/dev/full");
    try {
      output->begin();
      output->write_record(testing::tricky_record());
      output->end_cif(testing::facts_at("x.cif"), {});
      ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
      EXPECT_EQ(error.file(), "/dev/full");
      EXPECT_EQ(error.reason(), "No space left on device");
    }
  }
}

// A file that can grow no further: the file ends after the last CIF written
// whole, however far the failed write got.
TEST(TextFormats, FailedWriteLeavesWholeCifsOnly) {
  // Must stay below 90, since the child's exit status is either the index of the failed CIF or a
  // code from 90 up.
  constexpr int kCifs = 12;
  for (const TextFormat& f : kTextFormats) {
    SCOPED_TRACE(f.name);
    std::ostringstream all;  // what the whole run writes
    {
      auto output = text_output(f.format, std::make_unique<StreamSink>(all, "memory"));
      output->begin();
      for (int k = 0; k < kCifs; ++k)
        write_cif(*output, testing::numbered_cif(k), testing::facts_at(""));
    }
    TempDir dir;
    const std::string file = (dir / "out").string();
    // The limit falls inside a CIF's lines, past the fourth CIF.
    const auto limit = static_cast<rlim_t>(all.str().size() / 3 + 7);
    // A child process is used because the size limit and the ignored signal apply to the whole
    // process and would otherwise stay in force for later tests.
    const testing::ChildStatus child = testing::run_in_child([&] {
      // By default SIGXFSZ kills a process that writes past RLIMIT_FSIZE. Ignored, it lets the
      // write fail with EFBIG, the "File too large" expected below.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit size{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return 90;
      auto output = open_record_output(f.format, file);
      output->begin();
      for (int k = 0; k < kCifs; ++k) {
        try {
          write_cif(*output, testing::numbered_cif(k), testing::facts_at(""));
        } catch (const FileError& error) {
          // Returning k says that CIFs 0 to k - 1 went out before this one failed. 91 marks an
          // error with another file or reason, and 92 a run that never hit the limit.
          return error.file() == file && error.reason() == "File too large" ? k : 91;
        }
      }
      return 92;
    });
    ASSERT_GE(child.exit_status, 3) << "the CIF whose write failed";
    ASSERT_LT(child.exit_status, kCifs);
    // The expected file is built afresh from the CIFs that succeeded: status 4 stands for what
    // begin() writes plus CIFs 0 to 3, with nothing of CIF 4.
    std::ostringstream whole;
    {
      auto output = text_output(f.format, std::make_unique<StreamSink>(whole, "memory"));
      output->begin();
      for (int k = 0; k < child.exit_status; ++k)
        write_cif(*output, testing::numbered_cif(k), testing::facts_at(""));
    }
    EXPECT_EQ(testing::read_file(file), whole.str());
  }
}

// Standard output appended to a file (>>): a failed write keeps what the
// file held before the run, and the run's whole CIFs.
TEST(TextFormats, FailedWriteToAppendedStandardOutputKeepsWhatWasThere) {
  constexpr int kCifs = 12;
  const std::string before(1000, 'p');
  for (const TextFormat& f : kTextFormats) {
    SCOPED_TRACE(f.name);
    TempDir dir;
    const std::string file = (dir / "appended").string();
    testing::write_file(file, before);
    // RLIMIT_FSIZE bounds the file's total size, not what this run adds, so the 1000 bytes already
    // there count: the limit is 3000 and leaves 2000 for the run. In either format at least one
    // whole CIF must fit there, but not all twelve.
    const auto limit = static_cast<rlim_t>(before.size() + 2000);
    const testing::ChildStatus child = testing::run_in_child([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      // O_APPEND puts each write at the end of the file, as a shell's >> does, and dup2 makes that
      // file standard output in the child alone.
      const int appended = ::open(file.c_str(), O_WRONLY | O_APPEND);
      if (appended < 0 || ::dup2(appended, STDOUT_FILENO) < 0) return 90;
      const rlimit size{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return 91;
      auto output = open_record_output(f.format, "-");
      output->begin();
      for (int k = 0; k < kCifs; ++k) {
        try {
          write_cif(*output, testing::numbered_cif(k), testing::facts_at(""));
        } catch (const FileError& error) {
          return error.file() == "standard output" ? k : 92;
        }
      }
      return 93;
    });
    ASSERT_GE(child.exit_status, 1);
    ASSERT_LT(child.exit_status, kCifs);
    std::ostringstream whole;
    {
      auto output = text_output(f.format, std::make_unique<StreamSink>(whole, "memory"));
      output->begin();
      for (int k = 0; k < child.exit_status; ++k)
        write_cif(*output, testing::numbered_cif(k), testing::facts_at(""));
    }
    EXPECT_EQ(testing::read_file(file), before + whole.str());
  }
}

TEST(TextFormats, ExistingFileIsReplaced) {
  TempDir dir;
  const std::string file = (dir / "records").string();
  for (const TextFormat& f : kTextFormats) {
    SCOPED_TRACE(f.name);
    // Far longer than either format's output, so old bytes would show at the end if the file were
    // overwritten without being cut.
    testing::write_file(file, std::string(100000, 'o'));
    auto output = open_record_output(f.format, file);
    output->begin();
    write_cif(*output, testing::cif_of(testing::tricky_record()), testing::facts_at(""));
    output->finish();
    EXPECT_EQ(testing::read_file(file), std::string(f.header) + std::string(f.tricky));
  }
}

TEST(TextFormats, DashIsStandardOutput) {
  TempDir dir;
  const std::string file = (dir / "stdout").string();
  for (const TextFormat& f : kTextFormats) {
    SCOPED_TRACE(f.name);
    const int redirected = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(redirected, 0);
    // Keeps the real standard output so that it can be put back; otherwise the test runner's own
    // messages would go on into the file.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(redirected, STDOUT_FILENO);
    ::close(redirected);
    {
      // The inner scope destroys the output while standard output still leads to the file.
      auto output = open_record_output(f.format, "-");
      output->begin();
      write_cif(*output, testing::cif_of(testing::tricky_record()), testing::facts_at(""));
      output->finish();
    }
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_EQ(testing::read_file(file), std::string(f.header) + std::string(f.tricky));
  }
}

// Names match in exact case, so CSV gives nullopt, as does the unknown json. Opening sqlite on "-"
// is refused with an error that names "-" as given, and a directory fails with the system's own
// reason.
TEST(OutputFactory, FormatsByNameAndSqliteNeedsAFile) {
  EXPECT_EQ(output_format_named("csv"), OutputFormat::kCsv);
  EXPECT_EQ(output_format_named("jsonl"), OutputFormat::kJsonLines);
  EXPECT_EQ(output_format_named("sqlite"), OutputFormat::kSqlite);
  EXPECT_EQ(output_format_named("json"), std::nullopt);
  EXPECT_EQ(output_format_named("CSV"), std::nullopt);
  try {
    (void)open_record_output(OutputFormat::kSqlite, "-");
    ADD_FAILURE() << "no FileError";
  } catch (const FileError& error) {
    EXPECT_EQ(error.file(), "-");
  }
  TempDir dir;
  try {
    (void)open_record_output(OutputFormat::kCsv, dir.path().string());
    ADD_FAILURE() << "no FileError";
  } catch (const FileError& error) {
    EXPECT_EQ(error.file(), dir.path().string());
    EXPECT_EQ(error.reason(), "Is a directory");
  }
}

}  // namespace
}  // namespace cifsum
