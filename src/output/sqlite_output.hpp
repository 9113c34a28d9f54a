// SQLite, through the system's libsqlite3: the tables records, messages
// and files (sqlite_schema.hpp). A run into an existing database replaces
// the rows of every CIF it writes (deleted by path, then inserted) and
// keeps the others; a database whose tables have other columns is refused.
// CIFs are committed in batches (500 CIFs, or a second's worth, whichever
// comes first), each CIF whole in one batch: a run killed at any point
// leaves a database that holds whole CIFs only. Booleans are 0 and 1.
#pragma once

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "output/record_output.hpp"

namespace cifsum {

struct SqliteBatch {
  int cifs = 500;
  std::chrono::milliseconds time{1000};
};

class SqliteOutput final : public RecordOutput {
 public:
  // Opens, or creates, the database `path`; FileError names it.
  explicit SqliteOutput(std::string path, SqliteBatch batch = {});
  // Without finish(), the batch not yet committed is rolled back.
  ~SqliteOutput() override;
  SqliteOutput(const SqliteOutput&) = delete;
  SqliteOutput& operator=(const SqliteOutput&) = delete;

  // The tables are checked, and made where there are none.
  void begin() override;
  void write_record(const BlockRecord& record) override;
  // A failure rolls back the batch not yet committed, this CIF with it.
  void end_cif(const CifFileFacts& file, std::span<const CifMessage> messages) override;
  void finish() override;

 private:
  struct Connection;  // the database and its prepared statements
  void write_cif_(const CifFileFacts& file, std::span<const CifMessage> messages);
  void make_indexes_();

  std::string path_;
  SqliteBatch batch_;
  std::unique_ptr<Connection> connection_;
  std::vector<BlockRecord> pending_;  // the records of the CIF being written
  // No row can have the path of the CIF now written: the database held none
  // at the start and the paths so far have come in ascending byte order
  // (as a tree is walked, or a numbered run goes), so its deletes are left
  // out. A path out of that order ends it for the run.
  bool only_new_paths_ = false;
  std::string last_path_;
  bool indexes_deferred_ = false;  // the path indexes are yet to be made
  bool in_batch_ = false;
  int batch_cifs_ = 0;
  std::chrono::steady_clock::time_point batch_start_;
};

}  // namespace cifsum
