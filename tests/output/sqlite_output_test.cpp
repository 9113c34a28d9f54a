// The sqlite format: its tables, a record's values read back, a database
// refreshed by path, refused when its tables have other columns, and whole
// CIFs only after a kill or a failed write.
#include "output/sqlite_output.hpp"

#include <sqlite3.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "common/file_error.hpp"
#include "output/output_fixture.hpp"
#include "output/record_columns.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::TempDir;

// The test's own look into a database, read-only.
class Query {
 public:
  explicit Query(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "cannot open " << path;
  }
  ~Query() { sqlite3_close(db_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Every row, each value as text ("NULL" for none), joined by "|".
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> found;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return found;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (i > 0) row += '|';
        const auto* text = sqlite3_column_text(statement, i);
        row += text == nullptr ? "NULL" : reinterpret_cast<const char*>(text);
      }
      found.push_back(row);
    }
    sqlite3_finalize(statement);
    return found;
  }
  std::string one(const std::string& sql) {
    const std::vector<std::string> found = rows(sql);
    return found.size() == 1 ? found[0] : "(" + std::to_string(found.size()) + " rows)";
  }
  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

void write_run(const std::string& file, const std::vector<CifRecords>& cifs,
               SqliteBatch batch = {}) {
  SqliteOutput output(file, batch);
  output.begin();
  for (const CifRecords& cif : cifs) write_cif(output, cif, testing::facts_of(cif));
  output.finish();
}

std::string_view sql_type(ColumnType type) {
  switch (type) {
    case ColumnType::kReal:
      return "REAL";
    case ColumnType::kInteger:
    case ColumnType::kBoolean:
      return "INTEGER";
    case ColumnType::kPath:
    case ColumnType::kText:
      return "TEXT";
  }
  return "?";
}

TEST(SqliteOutput, RecordsTableHasTheColumnsOfEveryFormat) {
  TempDir dir;
  const std::string file = (dir / "run.db").string();
  write_run(file, {});
  Query query(file);
  std::vector<std::string> expected;
  for (const RecordColumn& column : kRecordColumns)
    expected.push_back(std::string(column.name) + "|" + std::string(sql_type(column.type)));
  EXPECT_EQ(query.rows("SELECT name, type FROM pragma_table_info('records')"), expected);
  EXPECT_EQ(query.rows("SELECT name FROM pragma_table_info('messages')"),
            (std::vector<std::string>{"path", "block", "order", "text"}));
  EXPECT_EQ(query.rows("SELECT name FROM pragma_table_info('files')"),
            (std::vector<std::string>{"path", "size", "modified", "records", "status"}));
  EXPECT_EQ(query.one("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                      "name IN ('records_path', 'messages_path')"),
            "2");
  // Back to a rollback journal at the end: one file, no write-ahead log.
  EXPECT_EQ(query.one("PRAGMA journal_mode"), "delete");
}

TEST(SqliteOutput, ValuesReadBackAsWritten) {
  TempDir dir;
  const std::string file = (dir / "run.db").string();
  CifRecords cif = testing::cif_of(testing::tricky_record());
  cif.messages = testing::numbered_cif(0).messages;
  write_run(file, {cif});
  Query query(file);
  // Floats read back as the same float; texts as UTF-8, Latin-1 read as
  // such, the path's stray byte as U+FFFD; NaN is NULL; booleans 1 and 0.
  EXPECT_EQ(query.one("SELECT path, number, block, pdf, typeof(a), a = CAST(5.123 AS REAL), "
                      "b_su, volume, volume_computed, z, element_count, composition_source, "
                      "title, journal, first_page FROM records"),
            "lab/caf\xef\xbf\xbd/compound-12_final.cif|NULL|I|1|real|0|NULL|NULL|1|4.0|3|"
            "formula|The \"salt\"; a study\nof caf\xc3\xa9\r| J. Chem.|NULL");
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(query.handle(), "SELECT a, a_su, beta_su FROM records", -1,
                               &statement, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(static_cast<float>(sqlite3_column_double(statement, 0)), 5.123f);
  EXPECT_EQ(static_cast<float>(sqlite3_column_double(statement, 1)), 0.004f);
  EXPECT_EQ(static_cast<float>(sqlite3_column_double(statement, 2)), 0.03f);
  sqlite3_finalize(statement);
  EXPECT_EQ(query.rows("SELECT block, \"order\", text FROM messages ORDER BY \"order\""),
            (std::vector<std::string>{"b0|1| No chemical formula information found"}));
  EXPECT_EQ(query.one("SELECT size, modified, records, status FROM files"),
            "1234|1700000000|1|read");
}

// However many messages a CIF has, they go in whole and in order (they
// are inserted by statements of several rows).
// The informational lines among them (which block, the formula read) are
// left out, and the problems numbered in their order.
TEST(SqliteOutput, EveryProblemOfACifIsKeptInOrder) {
  for (const int count : {1, 15, 16, 17, 40}) {
    SCOPED_TRACE(count);
    CifRecords cif = testing::numbered_cif(1);
    cif.messages.clear();
    std::vector<std::string> expected;
    for (int i = 1; i <= count; ++i) {
      const std::string block = "b" + std::to_string(i % 3);
      cif.messages.push_back({block, 2 * i - 1, MessageKind::kInformation, " Use the data"});
      cif.messages.push_back(
          {block, 2 * i, MessageKind::kProblem, " message " + std::to_string(i)});
      expected.push_back(block + "|" + std::to_string(i) + "| message " + std::to_string(i));
    }
    TempDir dir;
    const std::string file = (dir / "run.db").string();
    write_run(file, {cif});
    Query query(file);
    EXPECT_EQ(query.rows("SELECT block, \"order\", text FROM messages ORDER BY rowid"), expected);
  }
}

TEST(SqliteOutput, PathsAreDataNeverStatementText) {
  TempDir dir;
  const std::string file = (dir / "run.db").string();
  BlockRecord record = testing::tricky_record();
  record.path = "x'); DROP TABLE records; --\".cif";
  write_run(file, {testing::cif_of(record)});
  Query query(file);
  EXPECT_EQ(query.one("SELECT path FROM records"), record.path);
  EXPECT_EQ(query.one("SELECT path FROM files"), record.path);
}

// Two runs into one database: the second replaces the rows of the CIFs it
// writes again, and keeps the others.
TEST(SqliteOutput, RunAgainReplacesOnlyTheRowsOfItsOwnCifs) {
  TempDir dir;
  const std::string file = (dir / "run.db").string();
  write_run(file, {testing::numbered_cif(0), testing::numbered_cif(1), testing::numbered_cif(2)});
  CifRecords again = testing::numbered_cif(2);  // now one record, with another cell
  again.records.pop_back();
  again.records[0].a = 99.0f;
  again.messages.pop_back();
  write_run(file, {again, testing::numbered_cif(3)});
  Query query(file);
  EXPECT_EQ(query.rows("SELECT path, count(*), max(a) FROM records GROUP BY path ORDER BY path"),
            (std::vector<std::string>{"run/3000000.cif|2|10.0", "run/3000001.cif|1|11.0",
                                      "run/3000002.cif|1|99.0", "run/3000003.cif|1|13.0"}));
  EXPECT_EQ(query.rows("SELECT path, records FROM files ORDER BY path"),
            (std::vector<std::string>{"run/3000000.cif|2", "run/3000001.cif|1", "run/3000002.cif|1",
                                      "run/3000003.cif|1"}));
  // Its one problem gone, the CIF written again has no message left.
  EXPECT_EQ(query.one("SELECT count(*) FROM messages WHERE path = 'run/3000002.cif'"), "0");
  EXPECT_EQ(query.one("SELECT count(*) FROM messages"), "3");
}

// Into a new database the deletes are left out while the paths ascend; a
// path that comes again, at once or after others, still replaces its rows.
TEST(SqliteOutput, PathWrittenAgainInOneRunKeepsOnlyItsLastRows) {
  CifRecords again = testing::numbered_cif(0);
  again.records.pop_back();
  again.records[0].a = 77.0f;
  const std::vector<std::pair<std::string_view, std::vector<CifRecords>>> runs = {
      {"at once", {testing::numbered_cif(0), again}},
      {"after another", {testing::numbered_cif(0), testing::numbered_cif(1), again}},
  };
  for (const auto& [what, cifs] : runs) {
    SCOPED_TRACE(what);
    TempDir dir;
    const std::string file = (dir / "run.db").string();
    write_run(file, cifs);
    Query query(file);
    EXPECT_EQ(query.one("SELECT count(*), max(a) FROM records WHERE path = 'run/3000000.cif'"),
              "1|77.0");
    EXPECT_EQ(query.one("SELECT count(*) FROM files"), std::to_string(cifs.size() - 1));
    EXPECT_EQ(query.one("SELECT count(*) FROM messages WHERE path = 'run/3000000.cif'"), "1");
  }
}

TEST(SqliteOutput, DatabaseOfOtherTablesOrNoneIsRefusedAndLeftAsItWas) {
  struct Refused {
    std::string_view what;
    std::function<void(const std::string&)> make;
    std::string_view reason;
  };
  const std::vector<Refused> cases = {
      {"a records table of other columns",
       [](const std::string& file) {
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE records (path TEXT, a REAL)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "its table records has other columns than cifsum writes; name another file"},
      {"a files table of the right names but other types",
       [](const std::string& file) {
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db,
                      "CREATE TABLE files (path TEXT PRIMARY KEY, size TEXT, modified INTEGER, "
                      "records INTEGER NOT NULL, status TEXT NOT NULL)",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "its table files has other columns than cifsum writes; name another file"},
      {"a file that is not a database",
       [](const std::string& file) {
         testing::write_file(file, "path,number\n" + std::string(5000, 'x'));
       },
       "file is not a database"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = (dir / "other.db").string();
    c.make(file);
    const std::string before = testing::read_file(file);
    try {
      SqliteOutput output(file);
      output.begin();
      ADD_FAILURE() << "not refused";
    } catch (const FileError& error) {
      EXPECT_EQ(error.file(), file);
      EXPECT_EQ(error.reason(), c.reason);
    }
    EXPECT_TRUE(testing::read_file(file) == before) << "the file was changed";
  }
}

// What a database holds after a run that ended without finish: every CIF in
// files has its records, and only whole batches are there.
void expect_whole_cifs(const std::string& file, int cifs) {
  Query query(file);
  EXPECT_EQ(query.one("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(query.one("SELECT count(*) FROM files"), std::to_string(cifs));
  int records = 0;
  for (int k = 0; k < cifs; ++k)
    records += static_cast<int>(testing::numbered_cif(k).records.size());
  EXPECT_EQ(query.one("SELECT count(*) FROM records"), std::to_string(records));
  EXPECT_EQ(query.one("SELECT count(*) FROM messages"), std::to_string(cifs));  // a problem each
  EXPECT_EQ(query.rows("SELECT f.path FROM files f WHERE f.records != "
                       "(SELECT count(*) FROM records r WHERE r.path = f.path)"),
            std::vector<std::string>{});
}

TEST(SqliteOutput, KilledRunLeavesTheBatchesCommittedBeforeIt) {
  TempDir dir;
  const std::string file = (dir / "killed.db").string();
  const testing::ChildStatus child = testing::run_in_child([&] {
    SqliteOutput output(file, SqliteBatch{3, std::chrono::hours(1)});
    output.begin();
    for (int k = 0; k < 8; ++k) {
      const CifRecords cif = testing::numbered_cif(k);
      write_cif(output, cif, testing::facts_of(cif));
    }
    std::raise(SIGKILL);
    return 0;
  });
  ASSERT_EQ(child.signal, SIGKILL);
  expect_whole_cifs(file, 6);
  // The path indexes of a new database are made at its end: the next run
  // into it makes them.
  write_run(file, {testing::numbered_cif(9)});
  Query query(file);
  EXPECT_EQ(query.one("SELECT count(*) FROM files"), "7");
  EXPECT_EQ(query.one("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                      "name IN ('records_path', 'messages_path')"),
            "2");
}

// A database that can grow no further: the run stops with FileError and the
// database holds the CIFs committed before.
TEST(SqliteOutput, FailedWriteLeavesWholeCifsOnly) {
  TempDir dir;
  const std::string file = (dir / "full.db").string();
  const testing::ChildStatus child = testing::run_in_child([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = 256 * 1024;
    const rlimit size{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return 250;
    try {
      SqliteOutput output(file, SqliteBatch{10, std::chrono::hours(1)});
      output.begin();
      for (int k = 0; k < 20000; ++k) {
        const CifRecords cif = testing::numbered_cif(k);
        write_cif(output, cif, testing::facts_of(cif));
      }
    } catch (const FileError& error) {
      return error.file() == file && error.reason() == "disk I/O error" ? 0 : 251;
    }
    return 252;
  });
  ASSERT_EQ(child.exit_status, 0);
  Query query(file);
  const int cifs = std::stoi(query.one("SELECT count(*) FROM files"));
  EXPECT_GT(cifs, 0);
  EXPECT_EQ(cifs % 10, 0) << "whole batches";
  expect_whole_cifs(file, cifs);
}

}  // namespace
}  // namespace cifsum
