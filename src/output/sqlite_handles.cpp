/*
 * Wraps a SQLite connection and its prepared statements so that destruction releases them and a
 * failed open, prepare, bind or step becomes a FileError. A statement refers to its database for
 * error messages, so the database object must outlive it. The usual cycle is to bind, then run();
 * a query instead calls step() and reads column_text() while it gives true.
 */
#include "output/sqlite_handles.hpp"

#include "common/file_error.hpp"

namespace cifsum {
namespace {

// SQLite's message. The system's error number it may hold is not kept
// reliably (a failed write leaves it 0), so it is not added.
std::string reason_of(sqlite3* handle) { return sqlite3_errmsg(handle); }

}  // namespace

SqliteDatabase::SqliteDatabase(std::string path, int flags) : path_(std::move(path)) {
  if (sqlite3_open_v2(path_.c_str(), &handle_, flags, nullptr) != SQLITE_OK) {
    // A handle is given back even on failure, for its message.
    const std::string reason =
        handle_ != nullptr ? reason_of(handle_) : sqlite3_errstr(SQLITE_NOMEM);
    // The destructor does not run when a constructor throws, so the handle is closed here, after
    // its message was copied.
    sqlite3_close(handle_);
    handle_ = nullptr;
    throw FileError(path_, reason);
  }
  sqlite3_extended_result_codes(handle_, 1);
}

SqliteDatabase::~SqliteDatabase() {
  // Unlike sqlite3_close, this accepts statements not yet finalised and frees the connection after
  // the last of them.
  if (handle_ != nullptr) sqlite3_close_v2(handle_);
}

void SqliteDatabase::execute(std::string_view statements) {
  // sqlite3_exec needs a terminating zero, which a string_view need not have.
  const std::string text(statements);
  if (sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

void SqliteDatabase::fail() const { throw FileError(path_, reason_of(handle_)); }

void SqliteDatabase::close() {
  sqlite3* const handle = handle_;
  handle_ = nullptr;
  // SQLite refuses this close while a statement is not finalised, so statements must be destroyed
  // first. On a refusal the reason is read before the handle is given up.
  if (handle != nullptr && sqlite3_close(handle) != SQLITE_OK) {
    const std::string reason = reason_of(handle);
    sqlite3_close_v2(handle);
    throw FileError(path_, reason);
  }
}

SqliteStatement::SqliteStatement(SqliteDatabase& database, std::string_view text)
    : database_(database) {
  if (sqlite3_prepare_v3(database.handle(), text.data(), static_cast<int>(text.size()),
                         SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
    // A failed prepare leaves statement_ null, so throwing from the constructor leaks no
    // statement.
    database.fail();
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::check(int result) const {
  if (result != SQLITE_OK) database_.fail();
}

namespace {

// SQLite takes a null pointer for NULL: an empty text is given one of its own.
const char* text_data(std::string_view text) { return text.data() != nullptr ? text.data() : ""; }

}  // namespace

void SqliteStatement::bind_text(int parameter, std::optional<std::string_view> text) {
  if (!text) {
    check(sqlite3_bind_null(statement_, parameter));
    return;
  }
  check(sqlite3_bind_text64(statement_, parameter, text_data(*text), text->size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8));
}

void SqliteStatement::bind_lasting_text(int parameter, std::string_view text) {
  // SQLITE_STATIC makes SQLite keep the pointer itself, so the bytes must stay unchanged until the
  // binding is replaced or cleared.
  check(sqlite3_bind_text64(statement_, parameter, text_data(text), text.size(), SQLITE_STATIC,
                            SQLITE_UTF8));
}

void SqliteStatement::bind_real(int parameter, std::optional<double> value) {
  check(value ? sqlite3_bind_double(statement_, parameter, *value)
              : sqlite3_bind_null(statement_, parameter));
}

void SqliteStatement::bind_integer(int parameter, std::optional<long long> value) {
  check(value ? sqlite3_bind_int64(statement_, parameter, *value)
              : sqlite3_bind_null(statement_, parameter));
}

bool SqliteStatement::step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  // The reason stands with the connection until the statement is reset.
  const std::string reason = reason_of(database_.handle());
  sqlite3_reset(statement_);
  throw FileError(database_.path(), reason);
}

void SqliteStatement::run() {
  while (step()) {
  }
  reset();
}

void SqliteStatement::reset() {
  sqlite3_reset(statement_);
  // A reset alone keeps the bound values. Clearing them makes a parameter not bound again NULL,
  // and drops pointers from bind_lasting_text().
  sqlite3_clear_bindings(statement_);
}

std::string_view SqliteStatement::column_text(int column) const {
  // Fetched before the byte count, because this call may convert the value and the count must be
  // of the converted text. The view returned lasts only until the next step or reset, and NULL
  // looks like an empty text.
  const unsigned char* text = sqlite3_column_text(statement_, column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text),
          static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

}  // namespace cifsum
