#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cif/reader_fixture.hpp"
#include "support/temp_dir.hpp"

namespace cifsum::testing {
namespace {

using LineStoreTest = ReaderFixture;

// Reads every line through read_line_ and returns the 80-column buffers.
std::vector<std::string> read_all(CifReader& reader) {
  std::vector<std::string> lines;
  while (reader.read_line_()) lines.emplace_back(reader.state().line_buffer.padded().view());
  return lines;
}

TEST_F(LineStoreTest, LinesAreCutOrPaddedTo80Columns) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string hundred = std::string(79, 'a') + "bcdefghijklmnopqrstu";
  const Case cases[] = {
      {"empty CIF", "", {}},
      {"100 characters keep their first 80", hundred + "\n", {std::string(79, 'a') + "b"}},
      {"tabs are kept", "_a\t1\n", {"_a\t1"}},
      {"CR before LF is dropped", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"last line without line feed counts", "ab\ncd", {"ab", "cd"}},
      {"blank and comment lines count", "\n# note\n\n", {"", "# note", ""}},
      {"a CR that ends no line stays", "a\rb\rc\n", {"a\rb\rc"}},
      {"NUL and non-ASCII bytes stay", std::string("x\0y\xe9\n", 5), {std::string("x\0y\xe9", 4)}},
      {"CR of a long line is dropped before the cut",
       std::string(85, 'z') + "\r\n",
       {std::string(80, 'z')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load_for_scan(c.bytes);
    EXPECT_EQ(reader.store().line_count(), static_cast<int>(c.lines.size()));
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(padded<80>(line));
    EXPECT_EQ(read_all(reader), expected);
  }
}

TEST(LineStoreOpen, ExistingFileLoadsMissingFileReturnsFalse) {
  TempDir dir;
  write_file(dir / "0000001.cif", "");
  write_file(dir / "0000002.cif", "data_x\r\n_a 1");
  std::ostringstream console;
  std::ostringstream error_log;
  CifReader reader(Sinks{console, error_log}, dir.path());

  ASSERT_TRUE(reader.open_("0000002.cif"));
  EXPECT_EQ(reader.store().line_count(), 2);
  EXPECT_EQ(reader.state().file_name_length, 11);
  EXPECT_EQ(reader.state().column_pointer, 80);
  EXPECT_EQ(reader.state().end_line, 0);

  ASSERT_TRUE(reader.open_("0000001.cif"));
  EXPECT_EQ(reader.store().line_count(), 0);
  EXPECT_FALSE(reader.read_line_());

  EXPECT_FALSE(reader.open_("0000003.cif"));
  EXPECT_EQ(reader.store().line_count(), 0);

  std::filesystem::create_directory(dir / "0000004.cif");
  try {
    reader.open_("0000004.cif");
    ADD_FAILURE() << "a directory was read as a CIF";
  } catch (const FileError& e) {
    EXPECT_EQ(e.file(), "0000004.cif");
    EXPECT_FALSE(e.reason().empty());
  }
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(error_log.str(), "");
}

// A file is asked for its size and read in one piece, whatever its size
// against the pieces of 256 KB that a file of unknown size is read in; a
// device is refused. One reader for all, as a run keeps its store.
TEST(LineStoreOpen, FilesOfEverySizeAreReadWhole) {
  TempDir dir;
  std::ostringstream console;
  std::ostringstream error_log;
  CifReader reader(Sinks{console, error_log}, dir.path());
  constexpr std::size_t kPiece = std::size_t{1} << 18;
  for (const std::size_t size :
       {kPiece + 1, std::size_t{10}, kPiece - 1, kPiece, 4 * kPiece + 17}) {
    SCOPED_TRACE(size);
    // Lines of ten bytes, "#000000001\n" and on, the last one cut short.
    std::string bytes;
    for (int n = 1; bytes.size() < size; ++n) {
      char line[16];
      std::snprintf(line, sizeof line, "#%08d\n", n);
      bytes += line;
    }
    bytes.resize(size);
    write_file(dir / "0000001.cif", bytes);
    ASSERT_TRUE(reader.open_("0000001.cif"));
    const LineStore& store = reader.store();
    ASSERT_EQ(store.line_count(), static_cast<int>((size + 9) / 10));
    const int last = store.line_count();
    EXPECT_EQ(store.line(last),
              std::string_view(bytes).substr((size - 1) / 10 * 10,
                                             (size - 1) % 10 == 9 ? 9 : (size - 1) % 10 + 1));
    EXPECT_EQ(store.line(last / 2 + 1),
              std::string_view(bytes).substr(static_cast<std::size_t>(last / 2) * 10, 9));
  }
  // A device is not a file to read: it is refused, not read to its end.
  if (std::filesystem::exists("/dev/null")) {
    std::filesystem::create_symlink("/dev/null", dir / "0000002.cif");
    try {
      reader.open_("0000002.cif");
      ADD_FAILURE() << "a device was read as a CIF";
    } catch (const FileError& e) {
      EXPECT_EQ(e.reason(), "not a regular file");
    }
    EXPECT_EQ(reader.store().line_count(), 0);
  }
}

// Gives what the test says, after putting `bytes` in the sink.
class ScriptedSource final : public FileSource {
 public:
  SourceResult result;
  std::string bytes;
  std::vector<std::string> asked;  // the paths read

  using FileSource::read;
  SourceResult read(const std::string& path, ByteSink& sink, int /*directory*/) override {
    asked.push_back(path);
    sink.expect(bytes.size());
    if (!bytes.empty()) std::memcpy(sink.room(bytes.size()), bytes.data(), bytes.size());
    sink.commit(bytes.size());
    return result;
  }
};

// The reader takes a file's bytes from its source, by the name as given
// (in the reader's directory), and its read gate is told the size the
// source gives. A source that fails leaves nothing of what it put in the
// store, and its reason reaches the caller with the name.
TEST(LineStoreOpen, FileIsReadThroughTheSourceWhichMayRefuseIt) {
  struct Case {
    const char* what;
    SourceResult result;
    bool opened;
    int lines;
  };
  const Case cases[] = {
      {"read", {SourceResult::Kind::kRead, ""}, true, 2},
      {"missing", {SourceResult::Kind::kMissing, ""}, false, 0},
      {"refused", {SourceResult::Kind::kFailed, "damaged or truncated gzip stream"}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream console;
    std::ostringstream error_log;
    ScriptedSource source;
    source.result = c.result;
    source.bytes = "data_x\n_a 1\n";
    CifReader reader(Sinks{console, error_log}, "run", nullptr, &source);
    std::vector<std::size_t> told;
    reader.set_read_gate([&told](std::size_t size) { told.push_back(size); });
    bool opened = false;
    std::string reason;
    try {
      opened = reader.open_("a.cif.gz");
    } catch (const FileError& e) {
      EXPECT_EQ(e.file(), "a.cif.gz");
      reason = e.reason();
    }
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(reason, c.result.reason);
    EXPECT_EQ(reader.store().line_count(), c.lines);
    EXPECT_EQ(source.asked, std::vector<std::string>{"run/a.cif.gz"});
    EXPECT_EQ(told, std::vector<std::size_t>{source.bytes.size()});
  }
}

// Reports show the name cut to 80 characters; the file is opened by all
// of it.
TEST(LineStoreOpen, PathLongerThan80CharactersIsOpenedWhole) {
  TempDir dir;
  const std::string folder(70, 'd');
  std::filesystem::create_directory(dir / folder);
  const std::string name = folder + "/" + std::string(20, 'n') + ".cif";
  write_file(dir / name, "data_x\n");
  std::ostringstream console;
  std::ostringstream error_log;
  CifReader reader(Sinks{console, error_log}, dir.path());
  ASSERT_TRUE(reader.open_(name));
  EXPECT_EQ(reader.store().line(1), "data_x");
  EXPECT_EQ(reader.state().file_name_length, 80);
}

TEST_F(LineStoreTest, ReadStopsAtTheEndLineAndLeavesTheBufferAlone) {
  load("line one\nline two\nline three\n");
  const ReaderState& s = reader.state();
  // Right after open_ the end line is 0: nothing can be read yet.
  EXPECT_FALSE(reader.read_line_());

  reader.begin_scan_(2);
  ASSERT_TRUE(reader.read_line_());
  reader.rescan_from_(2, 9);
  EXPECT_FALSE(reader.read_line_());
  EXPECT_EQ(s.current_line, 3);
  EXPECT_EQ(s.held_line, 2);
  EXPECT_EQ(s.column_pointer, 9);
  EXPECT_EQ(s.line_buffer.trimmed(), "line two");

  // Lines outside the store read as "fini" whatever the end line says.
  reader.begin_scan_(1000);
  reader.rescan_from_(2, 9);
  reader.go_to_line_(4);
  EXPECT_FALSE(reader.read_line_());
  reader.go_to_line_(-6);
  EXPECT_FALSE(reader.read_line_());
  EXPECT_EQ(s.line_buffer.trimmed(), "line two");
}

TEST_F(LineStoreTest, HeldLineIsNotReadAgain) {
  load_for_scan("first\n_journal_name_full 'J. Held'\nthird\n");
  const ReaderState& s = reader.state();
  ASSERT_TRUE(reader.read_line_());
  ASSERT_TRUE(reader.read_line_());
  EXPECT_EQ(s.column_pointer, 1);
  EXPECT_EQ(s.held_line, 2);
  EXPECT_EQ(hook.name_lines, (std::vector<RecordingHook::NameLine>{{2, 3}}));

  // Asking again for the held line touches nothing: not the column
  // pointer, and the hook does not hear of it again.
  reader.rescan_from_(2, 17);
  EXPECT_EQ(hook.name_lines.size(), 1u);
  reader.go_to_line_(2);
  EXPECT_TRUE(reader.read_line_());
  EXPECT_EQ(s.current_line, 2);
  EXPECT_EQ(s.column_pointer, 17);
  EXPECT_EQ(s.line_buffer.trimmed(), "_journal_name_full 'J. Held'");
  EXPECT_EQ(hook.name_lines.size(), 1u);

  // Any other line is read afresh.
  ASSERT_TRUE(reader.read_line_());
  EXPECT_EQ(s.line_buffer.trimmed(), "third");
  EXPECT_EQ(s.column_pointer, 1);
}

TEST_F(LineStoreTest, ReportErrorWritesContextOnTheConsoleOnly) {
  struct Case {
    int line;
    const char* block;
    const char* number;
  };
  const Case cases[] = {
      {7, "", "    7"}, {99999, "cu_ox", "99999"}, {123456, "cu_ox", "*****"}, {0, "b", "    0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    load(std::string("data_") + c.block + "\n");
    reader.next_block_();
    clear_streams();
    reader.go_to_line_(c.line + 1);
    reader.report_error_(" Item miscount in loop");
    EXPECT_EQ(console.str(), std::string(" CIF reader error in  1234567.cif  data_") + c.block +
                                 "    line" + c.number + "\n  Item miscount in loop\n");
    EXPECT_EQ(error_log.str(), "  Item miscount in loop\r\n");
  }
}

TEST(LineStoreReportError, FileNameIsCutAt80Characters) {
  std::ostringstream console;
  std::ostringstream error_log;
  CifReader reader(Sinks{console, error_log});
  const std::string name = std::string(85, 'n');
  reader.open_text_(name, "");
  EXPECT_EQ(reader.state().file_name_length, 80);
  reader.go_to_line_(4);
  reader.report_error_("Error in data_ statement");
  EXPECT_EQ(console.str(), " CIF reader error in  " + std::string(80, 'n') +
                               "  data_    line    3\n Error in data_ statement\n");
  EXPECT_EQ(error_log.str(), " Error in data_ statement\r\n");
}

}  // namespace
}  // namespace cifsum::testing
