// A libsqlite3 connection and its prepared statements, owned and closed
// here; every failure becomes a FileError that names the database and
// gives SQLite's reason.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace cifsum {

class SqliteDatabase {
 public:
  // FileError when it cannot be opened (or created).
  SqliteDatabase(std::string path, int flags);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Runs constant statements (the schema, the pragmas).
  void execute(std::string_view statements);
  // FileError with SQLite's reason for the last failure.
  [[noreturn]] void fail() const;
  // Closes the connection; FileError when SQLite cannot.
  void close();

  [[nodiscard]] sqlite3* handle() const { return handle_; }
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
  sqlite3* handle_ = nullptr;
};

class SqliteStatement {
 public:
  SqliteStatement(SqliteDatabase& database, std::string_view text);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters are numbered from 1. A text is copied by SQLite.
  void bind_text(int parameter, std::optional<std::string_view> text);
  // A text that stays where it is until the statement has run: not copied.
  void bind_lasting_text(int parameter, std::string_view text);
  void bind_real(int parameter, std::optional<double> value);
  void bind_integer(int parameter, std::optional<long long> value);
  // True while it gives a row; false when done.
  bool step();
  // Runs it to its end and makes it ready to run again.
  void run();
  void reset();
  [[nodiscard]] std::string_view column_text(int column) const;

 private:
  void check(int result) const;

  SqliteDatabase& database_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace cifsum
