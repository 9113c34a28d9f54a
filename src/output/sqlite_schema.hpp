// The database the sqlite format writes: its schema, the one place where
// its tables are spelled, and the statements run on it. Every statement is
// a constant: the CIFs' values and paths are bound as parameters, never
// written into a statement's text.
#pragma once

#include <cstddef>
#include <string_view>

#include "output/record_columns.hpp"

namespace cifsum::sqlite_schema {

inline constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS records (
  path TEXT NOT NULL,                -- the CIF as the run named it (UTF-8; a byte that is not: U+FFFD)
  number TEXT,                       -- the seven digits of its file name, when it is such a number
  block TEXT NOT NULL,               -- the data block's name
  pdf INTEGER NOT NULL,              -- 1 when a PDF of the CIF's number stands beside it, else 0
  a REAL,                            -- cell length a, angstrom
  a_su REAL,                         -- its standard uncertainty, angstrom
  b REAL,                            -- angstrom
  b_su REAL,                         -- angstrom
  c REAL,                            -- angstrom
  c_su REAL,                         -- angstrom
  alpha REAL,                        -- cell angle alpha, degrees
  alpha_su REAL,                     -- degrees
  beta REAL,                         -- degrees
  beta_su REAL,                      -- degrees
  gamma REAL,                        -- degrees
  gamma_su REAL,                     -- degrees
  volume REAL,                       -- cubic angstrom, given or computed from the cell
  volume_su REAL,                    -- cubic angstrom, of a given volume only
  volume_computed INTEGER NOT NULL,  -- 1 when the volume was computed from the cell, else 0
  z REAL,                            -- formula units per cell
  space_group_hm TEXT,               -- Hermann-Mauguin symbol, as given
  space_group_hall TEXT,             -- Hall symbol, as given
  element_count INTEGER NOT NULL,    -- distinct elements of the composition, 1 to 24
  formula_hill TEXT,                 -- the formula in Hill order (C, H, then alphabetical)
  elements TEXT NOT NULL,            -- element symbols, blank-separated
  composition_source TEXT,  -- 'formula', 'labels', or NULL: a block without elements
  chemical_name TEXT,                -- the parts of the reference text, as it took them
  authors TEXT,
  title TEXT,
  journal TEXT,
  journal_volume TEXT,
  year TEXT,
  first_page TEXT,
  last_page TEXT,
  reference TEXT NOT NULL            -- the summary line's reference text
);
CREATE INDEX IF NOT EXISTS records_path ON records (path);
CREATE TABLE IF NOT EXISTS messages (
  path TEXT NOT NULL,                -- the CIF, as in records
  block TEXT,                        -- the data block it belongs to; NULL before the first
  "order" INTEGER NOT NULL,          -- 1, 2, ... within the CIF, as its error log has them
  text TEXT NOT NULL                 -- a line of the error log that says something is
                                     -- missing or wrong (the others are not kept)
);
CREATE INDEX IF NOT EXISTS messages_path ON messages (path);
CREATE TABLE IF NOT EXISTS files (
  path TEXT PRIMARY KEY,             -- the CIF, as in records
  size INTEGER,                      -- bytes; NULL when not known
  modified INTEGER,                  -- seconds since 1970-01-01 00:00 UTC; NULL when not known
  records INTEGER NOT NULL,          -- records written for it
  status TEXT NOT NULL               -- 'read', or the reason it was not read
) WITHOUT ROWID;                     -- one tree, keyed by path, instead of two
)sql";

// The tables of kSchema, whose columns a database must have exactly.
inline constexpr std::string_view kTables[] = {"records", "messages", "files"};

inline constexpr std::string_view kColumnsOfTable =
    "SELECT name, type FROM pragma_table_info(?1) ORDER BY cid";

inline constexpr std::string_view kInsertRecord =
    "INSERT INTO records VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Up to kMessageRows rows of messages in one statement: kInsertMessages,
// then kMessageRow as many times, separated by commas.
inline constexpr std::size_t kMessageRows = 16;
inline constexpr std::string_view kInsertMessages = "INSERT INTO messages VALUES ";
inline constexpr std::string_view kMessageRow = "(?, ?, ?, ?)";
inline constexpr std::string_view kInsertFile = "INSERT INTO files VALUES (?1, ?2, ?3, ?4, ?5)";
inline constexpr std::string_view kDeleteRecords = "DELETE FROM records WHERE path = ?1";
inline constexpr std::string_view kDeleteMessages = "DELETE FROM messages WHERE path = ?1";
inline constexpr std::string_view kDeleteFile = "DELETE FROM files WHERE path = ?1";
// Into a new database the path indexes are made at the end of the run (or
// as soon as a delete needs them), in one pass over the rows: kept up row
// by row they cost a third of the writing. kSchema makes them again.
inline constexpr std::string_view kDropPathIndexes =
    "DROP INDEX IF EXISTS records_path; DROP INDEX IF EXISTS messages_path;";
inline constexpr std::string_view kHoldsRows =
    "SELECT EXISTS (SELECT 1 FROM records) OR EXISTS (SELECT 1 FROM messages) OR "
    "EXISTS (SELECT 1 FROM files)";

// WAL with synchronous=NORMAL: a commit appends to the write-ahead log and
// waits for no disk flush; a process killed at any moment leaves the
// database as its last commit left it (only a power failure may lose the
// last batches, and never a part of one). At the end the database goes
// back to a rollback journal, so that it is one file again, readable on
// any file system. The log is checkpointed into the database, with a disk
// flush each time, every 10000 pages (40 MB with the 4 KiB pages of
// today) rather than every 1000: a tenth of the flushes, for a log file
// that may grow to that size while the run is on.
inline constexpr std::string_view kPragmasForRun =
    "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 10000;";
inline constexpr std::string_view kPragmasAtEnd = "PRAGMA journal_mode = DELETE;";

constexpr std::size_t parameters_in(std::string_view statement) {
  std::size_t count = 0;
  for (const char c : statement) count += c == '?' ? 1 : 0;
  return count;
}
static_assert(parameters_in(kInsertRecord) == kRecordColumns.size(),
              "one parameter per record column");

}  // namespace cifsum::sqlite_schema
