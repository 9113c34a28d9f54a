#include "output/sqlite_output.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "common/file_error.hpp"
#include "output/output_messages.hpp"
#include "output/record_columns.hpp"
#include "output/sqlite_handles.hpp"
#include "output/sqlite_schema.hpp"
#include "output/utf8_text.hpp"

namespace cifsum {
namespace {

using Columns = std::vector<std::pair<std::string, std::string>>;  // name and declared type

Columns columns_of(SqliteDatabase& database, std::string_view table) {
  SqliteStatement query(database, sqlite_schema::kColumnsOfTable);
  query.bind_text(1, table);
  Columns columns;
  while (query.step())
    columns.emplace_back(std::string(query.column_text(0)), std::string(query.column_text(1)));
  return columns;
}

// The columns each table of the schema has, from the schema itself.
std::vector<Columns> schema_columns() {
  SqliteDatabase scratch(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
  scratch.execute(sqlite_schema::kSchema);
  std::vector<Columns> columns;
  for (const std::string_view table : sqlite_schema::kTables)
    columns.push_back(columns_of(scratch, table));
  return columns;
}

// A record's values bound in column order.
class RecordBinder {
 public:
  RecordBinder(SqliteStatement& insert, std::string& scratch)
      : insert_(insert), scratch_(scratch) {}
  // A text that is UTF-8 already is bound where it stands, in the record,
  // which outlives the insert; a converted one is copied by SQLite.
  void path(std::string_view bytes) { bind(bytes, path_as_utf8(bytes, scratch_)); }
  void text(std::optional<std::string_view> bytes) {
    if (bytes) {
      bind(*bytes, text_as_utf8(*bytes, scratch_));
    } else {
      insert_.bind_text(next_(), std::nullopt);
    }
  }
  void real(std::optional<float> value) {
    insert_.bind_real(next_(), value ? std::optional<double>(*value) : std::nullopt);
  }
  void integer(long long value) { insert_.bind_integer(next_(), value); }
  void boolean(bool value) { insert_.bind_integer(next_(), value ? 1 : 0); }

 private:
  int next_() { return ++parameter_; }
  void bind(std::string_view bytes, std::string_view text) {
    if (text.data() == bytes.data()) {
      insert_.bind_lasting_text(next_(), text);
    } else {
      insert_.bind_text(next_(), text);
    }
  }
  SqliteStatement& insert_;
  std::string& scratch_;
  int parameter_ = 0;
};

}  // namespace

struct SqliteOutput::Connection {
  explicit Connection(const std::string& path)
      : database(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX) {}

  void prepare() {
    begin.emplace(database, "BEGIN");
    commit.emplace(database, "COMMIT");
    rollback.emplace(database, "ROLLBACK");
    delete_records.emplace(database, sqlite_schema::kDeleteRecords);
    delete_messages.emplace(database, sqlite_schema::kDeleteMessages);
    delete_file.emplace(database, sqlite_schema::kDeleteFile);
    insert_record.emplace(database, sqlite_schema::kInsertRecord);
    insert_file.emplace(database, sqlite_schema::kInsertFile);
  }

  // The insert of `rows` messages (1 to kMessageRows), made when first needed.
  SqliteStatement& insert_messages(std::size_t rows) {
    std::optional<SqliteStatement>& insert = insert_message[rows - 1];
    if (!insert) {
      std::string text(sqlite_schema::kInsertMessages);
      for (std::size_t r = 0; r < rows; ++r) {
        if (r > 0) text += ", ";
        text.append(sqlite_schema::kMessageRow);
      }
      insert.emplace(database, text);
    }
    return *insert;
  }

  SqliteDatabase database;
  std::optional<SqliteStatement> begin, commit, rollback;
  std::optional<SqliteStatement> delete_records, delete_messages, delete_file;
  std::optional<SqliteStatement> insert_record, insert_file;
  std::array<std::optional<SqliteStatement>, sqlite_schema::kMessageRows> insert_message;
  std::string scratch;                      // a text converted to UTF-8
  std::vector<const CifMessage*> problems;  // the messages of the CIF being written that are kept
};

SqliteOutput::SqliteOutput(std::string path, SqliteBatch batch)
    : path_(std::move(path)), batch_(batch), connection_(std::make_unique<Connection>(path_)) {}

SqliteOutput::~SqliteOutput() {
  if (!in_batch_ || !connection_) return;
  try {
    connection_->rollback->run();
  } catch (const FileError&) {  // closing the connection rolls back all the same
  }
}

// Tables that exist must have the schema's columns; the others are made.
void SqliteOutput::begin() {
  SqliteDatabase& database = connection_->database;
  const std::vector<Columns> expected = schema_columns();
  for (std::size_t t = 0; t < expected.size(); ++t) {
    const Columns found = columns_of(database, sqlite_schema::kTables[t]);
    if (!found.empty() && found != expected[t]) {
      std::string reason(output_messages::kOtherColumnsStart);
      reason.append(sqlite_schema::kTables[t]);
      reason.append(output_messages::kOtherColumnsEnd);
      throw FileError(path_, reason);
    }
  }
  // A database that is refused is left as it was: the pragmas come after.
  database.execute(sqlite_schema::kPragmasForRun);
  database.execute(sqlite_schema::kSchema);
  connection_->prepare();
  {
    SqliteStatement holds_rows(database, sqlite_schema::kHoldsRows);
    only_new_paths_ = holds_rows.step() && holds_rows.column_text(0) == "0";
  }  // done with before the indexes can be dropped
  if (only_new_paths_) {
    database.execute(sqlite_schema::kDropPathIndexes);
    indexes_deferred_ = true;
  }
}

void SqliteOutput::make_indexes_() {
  if (!indexes_deferred_) return;
  connection_->database.execute(sqlite_schema::kSchema);
  indexes_deferred_ = false;
}

void SqliteOutput::write_record(const BlockRecord& record) { pending_.push_back(record); }

void SqliteOutput::end_cif(const CifFileFacts& file, std::span<const CifMessage> messages) {
  try {
    if (!in_batch_) {
      connection_->begin->run();
      in_batch_ = true;
      batch_cifs_ = 0;
      batch_start_ = std::chrono::steady_clock::now();
    }
    write_cif_(file, messages);
    pending_.clear();
    if (++batch_cifs_ >= batch_.cifs ||
        std::chrono::steady_clock::now() - batch_start_ >= batch_.time) {
      connection_->commit->run();
      in_batch_ = false;
    }
  } catch (const FileError&) {
    pending_.clear();
    if (in_batch_) {
      in_batch_ = false;
      try {
        connection_->rollback->run();
      } catch (const FileError&) {  // the first failure is the one to report
      }
    }
    throw;
  }
}

void SqliteOutput::write_cif_(const CifFileFacts& file, std::span<const CifMessage> messages) {
  Connection& c = *connection_;
  const std::string path(path_as_utf8(file.path, c.scratch));
  if (only_new_paths_ && !last_path_.empty() && path <= last_path_) {
    only_new_paths_ = false;
    make_indexes_();
  }
  if (!only_new_paths_) {
    for (std::optional<SqliteStatement>* remove :
         {&c.delete_records, &c.delete_messages, &c.delete_file}) {
      (*remove)->bind_text(1, path);
      (*remove)->run();
    }
  }
  last_path_ = path;
  for (const BlockRecord& record : pending_) {
    RecordBinder binder(*c.insert_record, c.scratch);
    for_each_value(record, binder);
    c.insert_record->run();
  }
  // The messages kept are those that say something is missing or wrong:
  // the lines every CIF and block gets (the block, the formula as read)
  // say what the records and their columns hold already.
  c.problems.clear();
  for (const CifMessage& message : messages) {
    if (message.kind == MessageKind::kProblem) c.problems.push_back(&message);
  }
  // A CIF's messages go in by statements of up to kMessageRows rows: the
  // cost of a statement's run is in most CIFs more than that of its rows.
  const std::span<const CifMessage* const> problems(c.problems);
  for (std::size_t first = 0; first < problems.size(); first += sqlite_schema::kMessageRows) {
    const std::span<const CifMessage* const> rows =
        problems.subspan(first, std::min(sqlite_schema::kMessageRows, problems.size() - first));
    SqliteStatement& insert = c.insert_messages(rows.size());
    int parameter = 0;
    int order = static_cast<int>(first);
    for (const CifMessage* const problem : rows) {
      const CifMessage& message = *problem;
      insert.bind_lasting_text(++parameter, path);
      if (message.block) {
        insert.bind_text(++parameter, text_as_utf8(*message.block, c.scratch));
      } else {
        insert.bind_text(++parameter, std::nullopt);
      }
      insert.bind_integer(++parameter, ++order);
      const std::string_view text = text_as_utf8(message.text, c.scratch);
      if (text.data() == message.text.data()) {
        insert.bind_lasting_text(++parameter, text);
      } else {
        insert.bind_text(++parameter, text);
      }
    }
    insert.run();
  }
  c.insert_file->bind_lasting_text(1, path);
  c.insert_file->bind_integer(2, file.size);
  c.insert_file->bind_integer(3, file.modified);
  c.insert_file->bind_integer(4, static_cast<long long>(pending_.size()));
  c.insert_file->bind_text(5, text_as_utf8(file.status, c.scratch));
  c.insert_file->run();
}

void SqliteOutput::finish() {
  if (in_batch_) {
    in_batch_ = false;
    connection_->commit->run();
  }
  make_indexes_();
  Connection& c = *connection_;
  c.begin.reset();
  c.commit.reset();
  c.rollback.reset();
  c.delete_records.reset();
  c.delete_messages.reset();
  c.delete_file.reset();
  c.insert_record.reset();
  for (std::optional<SqliteStatement>& insert : c.insert_message) insert.reset();
  c.insert_file.reset();
  c.database.execute(sqlite_schema::kPragmasAtEnd);
  c.database.close();
}

}  // namespace cifsum
