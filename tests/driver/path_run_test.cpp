// Runs over paths, end to end with the built tool: which files a tree and a
// list give and in which order, what is reported for the files that are
// not read, the end line and the exit status, the same bytes for every
// number of jobs in every format, a numbered run's table, and a database
// that is updated folder by folder.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/sqlite_rows.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_program;
using testing::shell_quote;
using testing::sqlite_rows;
using testing::TempDir;
using testing::write_file;

std::string cif(const std::string& block, const std::string& space_group) {
  return "data_" + block + "\n_symmetry_space_group_name_H-M '" + space_group +
         "'\n_cell_length_a 10.5(2)\n_cell_length_b 11\n_cell_length_c 12\n"
         "_cell_angle_alpha 90\n_cell_angle_beta 101.5\n_cell_angle_gamma 90\n"
         "_cell_volume 1357.9\n_cell_formula_units_Z 4\n_chemical_formula_sum 'C12 H10 N2 O'\n"
         "loop_ _atom_site_label C1 H1 N1 O1\n";
}

// The tool, run in `dir` with `arguments` (shell words), a minute at most.
testing::RunResult run_tool(const fs::path& dir, const std::string& arguments) {
  return run_program("timeout", dir, "", "60 " + shell_quote(CIFSUM_BINARY) + " " + arguments);
}

// The CSV's first field of each row after the header: the paths, in order
// (none of these paths needs quotes).
std::vector<std::string> csv_paths(const std::string& csv) {
  std::vector<std::string> paths;
  std::size_t at = csv.find('\n');
  while (at != std::string::npos && at + 1 < csv.size()) {
    const std::size_t comma = csv.find(',', at + 1);
    paths.push_back(csv.substr(at + 1, comma - at - 1));
    at = csv.find('\n', at + 1);
  }
  return paths;
}

std::string gzip(const fs::path& dir, const std::string& name, const std::string& content) {
  write_file(dir / name, content);
  EXPECT_EQ(std::system(("gzip -n -f " + shell_quote((dir / name).string())).c_str()), 0);
  return name + ".gz";
}

// A tree with every kind of entry a walk meets, and a lab folder.
class PathRunTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path tree = dir / "tree";
    for (const char* folder : {"a", "b", "c", ".hidden", "d", "f", "g"}) {
      fs::create_directories(tree / folder);
    }
    write_file(tree / "a.cif", cif("first", "P 1"));
    write_file(tree / "a" / "2000001.cif", cif("second", "P -1"));
    write_file(tree / "b" / "2000002.cif", cif("third", "P 21/c") + cif("fourth", "C 2/c"));
    write_file(tree / "b" / "2000002.pdf", "");
    write_file(tree / ".hidden" / "2000003.cif", cif("hidden", "P 1"));
    fs::rename(tree / "c" / gzip(tree / "c", "x.CIF", cif("zipped", "P n m a")),
               tree / "c" / "x.CIF.GZ");
    write_file(tree / "c" / "y.cif.gz", "\x1f\x8b\x08\x00 not really compressed");
    write_file(tree / "c" / "notes.txt", cif("not a cif name", "P 1"));
    fs::create_symlink("../a/2000001.cif", tree / "d" / "link.cif");
    fs::create_directory_symlink("a", tree / "e");
    ASSERT_EQ(::mkfifo((tree / "f" / "fifo.cif").c_str(), 0600), 0);
    write_file(tree / "g" / "caf\xe9.cif", cif("latin", "P 1"));
    fs::create_directories(dir / "lab");
    write_file(dir / "lab" / "compound-12_final.cif", cif("lab", "P 43 21 2"));
    write_file(dir / "lab" / "compound-12_final.pdf", "");
  }

  TempDir dir;
};

TEST_F(PathRunTree, FilesOfTheTreeInByteOrderAndReasonsForTheRest) {
  write_file(dir / "list", "lab/compound-12_final.cif\nvanished.cif\n");
  const auto result = run_tool(dir.path(), "-o t.csv --log=run.log --files-from=list tree");
  EXPECT_EQ(result.exit_status, 1) << result.err;
  const std::vector<std::string> expected = {"tree/a.cif",
                                             "tree/a/2000001.cif",
                                             "tree/b/2000002.cif",
                                             "tree/b/2000002.cif",
                                             "tree/c/x.CIF.GZ",
                                             "tree/d/link.cif",
                                             "tree/g/caf\xef\xbf\xbd.cif",
                                             "lab/compound-12_final.cif"};
  const std::string csv = read_file(dir / "t.csv");
  EXPECT_EQ(csv_paths(csv), expected) << csv;
  EXPECT_EQ(result.err,
            "cifsum: tree/c/y.cif.gz: damaged or truncated gzip stream\n"
            "cifsum: tree/f/fifo.cif: not a regular file\n"
            "cifsum: tree/g/caf\xe9.cif: name is not valid UTF-8; the table has U+FFFD for each "
            "byte that is not\n"
            "cifsum: vanished.cif: No such file or directory\n"
            "cifsum: 7 CIFs read, 8 records, 0 with messages, 3 not read\n");
  // The number is the file name's seven digits, the PDF the one beside it.
  EXPECT_NE(csv.find("\ntree/b/2000002.cif,2000002,third,true,10.5,0.2,11,"), std::string::npos);
  EXPECT_NE(csv.find("\ntree/a.cif,,first,false,"), std::string::npos);
  EXPECT_NE(csv.find("\nlab/compound-12_final.cif,,lab,true,"), std::string::npos);
  const std::string log = read_file(dir / "run.log");
  EXPECT_EQ(log.find('\r'), std::string::npos);
  EXPECT_NE(log.find("\n Reading data from tree/c/x.CIF.GZ\n Use the data in block zipped\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\ncifsum: tree/f/fifo.cif: not a regular file\n"), std::string::npos);
  EXPECT_EQ(log.substr(log.rfind("cifsum: 7")),
            "cifsum: 7 CIFs read, 8 records, 0 with messages, 3 not read\n");
}

TEST_F(PathRunTree, SameBytesForEveryNumberOfJobsInEveryFormat) {
  for (const char* table : {"t.csv", "t.jsonl"}) {
    SCOPED_TRACE(table);
    std::string first;
    std::string first_err;
    for (const char* jobs : {"1", "8"}) {
      const auto result =
          run_tool(dir.path(), std::string("-j ") + jobs + " -o " + table + " tree lab");
      EXPECT_EQ(result.exit_status, 1);
      if (first.empty()) {
        first = read_file(dir / table);
        first_err = result.err;
      } else {
        EXPECT_EQ(read_file(dir / table), first);
        EXPECT_EQ(result.err, first_err);
      }
    }
  }
  std::vector<std::string> first;
  for (const char* jobs : {"1", "8"}) {
    fs::remove(dir / "t.db");
    EXPECT_EQ(run_tool(dir.path(), std::string("-j ") + jobs + " -o t.db tree lab").exit_status, 1);
    std::vector<std::string> rows =
        sqlite_rows(dir / "t.db", "SELECT * FROM records ORDER BY rowid");
    for (const std::string& row :
         sqlite_rows(dir / "t.db", "SELECT * FROM messages ORDER BY rowid")) {
      rows.push_back(row);
    }
    for (const std::string& row :
         sqlite_rows(dir / "t.db", "SELECT path, size, records, status FROM files ORDER BY path")) {
      rows.push_back(row);
    }
    ASSERT_FALSE(rows.empty());
    if (first.empty()) {
      first = rows;
    } else {
      EXPECT_EQ(rows, first);
    }
  }
}

// Every file read is in the database with its records; a folder read again
// replaces its own rows and keeps the others'.
TEST_F(PathRunTree, FolderReadAgainReplacesOnlyItsOwnRows) {
  ASSERT_EQ(run_tool(dir.path(), "-o cod.db tree").exit_status, 1);
  ASSERT_EQ(run_tool(dir.path(), "-o cod.db lab").exit_status, 0);
  const std::string count_by_folder =
      "SELECT substr(path, 1, instr(path, '/')), count(*) FROM records GROUP BY 1 ORDER BY 1";
  EXPECT_EQ(sqlite_rows(dir / "cod.db", count_by_folder),
            (std::vector<std::string>{"lab/|1", "tree/|7"}));
  // One block less in tree/b, and tree/a.cif no longer readable; the link,
  // which is gone, keeps its row: 1 + 1 + 1 + 1 + 1 records.
  write_file(dir / "tree" / "b" / "2000002.cif", cif("third", "P 21/c"));
  fs::remove(dir / "tree" / "a.cif");
  ASSERT_EQ(::mkfifo((dir / "tree" / "a.cif").c_str(), 0600), 0);
  fs::remove(dir / "tree" / "d" / "link.cif");
  ASSERT_EQ(run_tool(dir.path(), "-o cod.db tree").exit_status, 1);
  EXPECT_EQ(sqlite_rows(dir / "cod.db", count_by_folder),
            (std::vector<std::string>{"lab/|1", "tree/|5"}));
  EXPECT_EQ(
      sqlite_rows(dir / "cod.db", "SELECT records, status FROM files WHERE path = 'tree/a.cif'"),
      (std::vector<std::string>{"0|not a regular file"}));
  EXPECT_EQ(sqlite_rows(dir / "cod.db",
                        "SELECT count(*) FROM files f WHERE records != "
                        "(SELECT count(*) FROM records r WHERE r.path = f.path)"),
            (std::vector<std::string>{"0"}));
}

// The end line, the exit status and what goes to standard output.
TEST(PathRun, EndLineAndExitStatus) {
  TempDir dir;
  fs::create_directories(dir / "run");
  write_file(dir / "run" / "1.cif", cif("one", "P 1"));
  write_file(dir / "run" / "2.cif", "data_two\n_cell_length_a 5\n");
  write_file(dir / "1234567", cif("integer", "P 1"));
  struct Case {
    const char* arguments;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {"run", 0, "cifsum: 2 CIFs read, 1 record, 1 with messages, 0 not read\n"},
      {"run/1.cif", 0, "cifsum: 1 CIF read, 1 record, 0 with messages, 0 not read\n"},
      // Exactly two integers are a numbered run; ./NAME is a path.
      {"./1234567 run/1.cif", 0, "cifsum: 2 CIFs read, 2 records, 0 with messages, 0 not read\n"},
      {"1234567", 0, "cifsum: 1 CIF read, 1 record, 0 with messages, 0 not read\n"},
      {"empty/", 1,
       "cifsum: empty/: No such file or directory\n"
       "cifsum: 0 CIFs read, 0 records, 0 with messages, 1 not read\n"},
      {"-o /dev/full run", 1, "cifsum: /dev/full: No space left on device\n"},
      // A table that would go into the log.
      {"-o one.csv --log=./one.csv run", 2,
       "cifsum: ./one.csv: the table and the log cannot be one file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto result = run_tool(dir.path(), c.arguments);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.err, c.err);
  }
  // A table for standard output that is closed would go nowhere.
  const auto closed = testing::run_child(CIFSUM_BINARY, {dir.path(), {"run"}, "", "", -1});
  EXPECT_EQ(closed.exit_status, 1);
  EXPECT_EQ(closed.err, "cifsum: standard output: Bad file descriptor\n");
  // CSV on standard output by default: a header and a row.
  const auto csv = run_tool(dir.path(), "run/1.cif");
  EXPECT_EQ(csv.out.rfind("path,number,block,pdf,a,a_su,", 0), 0u) << csv.out;
  EXPECT_NE(csv.out.find("\nrun/1.cif,,one,false,10.5,0.2,11,,12,,90,,101.5,,90,,1357.9,"),
            std::string::npos)
      << csv.out;
  // -n keeps a table and a log that are there.
  write_file(dir / "kept.csv", "kept");
  write_file(dir / "kept.log", "kept");
  for (const char* arguments : {"-n -o kept.csv run", "-n -o new.csv --log=kept.log run"}) {
    const auto kept = run_tool(dir.path(), arguments);
    EXPECT_EQ(kept.exit_status, 1);
    EXPECT_EQ(kept.err.rfind("cifsum: kept.", 0), 0u) << kept.err;
    EXPECT_NE(kept.err.find(" exists, not replaced\n"), std::string::npos) << kept.err;
  }
  EXPECT_EQ(read_file(dir / "kept.csv"), "kept");
  EXPECT_EQ(read_file(dir / "kept.log"), "kept");
  EXPECT_FALSE(fs::exists(dir / "new.csv"));
}

// A numbered run's table holds the records of its summary file, and the
// files of the run are those it writes without one.
TEST(PathRun, NumberedRunWritesTheSameRecordsToItsTable) {
  TempDir dir;
  fs::create_directories(dir / "with");
  fs::create_directories(dir / "without");
  for (const char* run : {"with", "without"}) {
    write_file(dir / run / "1234567.cif", cif("one", "P 1") + cif("two", "P -1"));
    write_file(dir / run / "1234568.cif", cif("three", "P 21/c"));
  }
  const auto with = run_tool(dir / "with", "-y -o t.csv 1234567 3");
  const auto without = run_tool(dir / "without", "-y 1234567 3");
  EXPECT_EQ(with.exit_status, 0);
  EXPECT_EQ(with.out, without.out);
  EXPECT_EQ(with.err, without.err);
  for (const char* file : {"1234567.txt", "1234567.err"}) {
    EXPECT_EQ(read_file(dir / "with" / file), read_file(dir / "without" / file)) << file;
  }
  EXPECT_EQ(csv_paths(read_file(dir / "with" / "t.csv")),
            (std::vector<std::string>{"1234567.cif", "1234567.cif", "1234568.cif"}));
  // A table in one of the run's own files is refused before anything is written.
  for (const char* own : {"-o 1234567.txt", "-o ./1234567.err"}) {
    fs::remove(dir / "with" / "1234567.txt");
    const auto refused = run_tool(dir / "with", std::string("-y ") + own + " 1234567 3");
    EXPECT_EQ(refused.exit_status, 2) << own;
    EXPECT_NE(refused.err.find("is the run's 1234567."), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir / "with" / "1234567.txt")) << own;
  }
  // The same records as a run over the folder's files, but for the path.
  const auto paths = run_tool(dir / "without", "-o t.csv 1234567.cif 1234568.cif");
  EXPECT_EQ(paths.exit_status, 0);
  EXPECT_EQ(read_file(dir / "without" / "t.csv"), read_file(dir / "with" / "t.csv"));
}

// Over the corpus: a run over its folder, with 8 jobs, writes the records
// that a numbered run of one job over the same CIFs writes to its table,
// but for the folder before each path.
TEST(PathRun, CorpusGivesTheRecordsOfTheNumberedRun) {
  const fs::path corpus = CIFSUM_SHARED_CORPUS_DIR;
  if (!fs::is_directory(corpus)) {
    GTEST_SKIP() << "no development corpus at " << corpus << " (../shared is not beside the clone)";
  }
  TempDir dir;
  fs::create_directories(dir / "run");
  long long cifs = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    fs::copy_file(entry.path(), dir / "run" / entry.path().filename());
    cifs += entry.path().extension() == ".cif" ? 1 : 0;
  }
  const auto numbered =
      run_tool(dir / "run", "-y -j 1 -o ../numbered.csv 3000001 " + std::to_string(cifs));
  ASSERT_EQ(numbered.exit_status, 0) << numbered.err;
  const auto paths = run_tool(dir.path(), "-j 8 -o paths.csv run");
  ASSERT_EQ(paths.exit_status, 0) << paths.err;
  std::string expected = read_file(dir / "numbered.csv");
  for (std::size_t at = expected.find("\n3"); at != std::string::npos;
       at = expected.find("\n3", at + 5)) {
    expected.insert(at + 1, "run/");
  }
  EXPECT_EQ(read_file(dir / "paths.csv"), expected);
  EXPECT_GT(csv_paths(expected).size(), 400u);
}

}  // namespace
}  // namespace cifsum
