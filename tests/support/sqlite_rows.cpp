/*
 * Runs one query on a read-only connection and turns each result row into a string, reporting
 * failures to open or prepare through the running test.
 */
#include "support/sqlite_rows.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace cifsum::testing {

std::vector<std::string> sqlite_rows(const std::filesystem::path& file, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file;
    // A failed open can still hand back a handle that has to be closed; closing null does nothing.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql;
  } else {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        row += (i > 0 ? "|" : "") + std::string(text != nullptr ? text : "NULL");
      }
      rows.push_back(row);
    }
  }
  // The statement goes first, since sqlite3_close refuses a connection with unfinalized
  // statements.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

}  // namespace cifsum::testing
