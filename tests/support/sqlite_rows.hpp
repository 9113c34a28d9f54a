// The rows a query gives of a database file, for tests of the sqlite table.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cifsum::testing {

// The rows `sql` selects from the database `file`, opened read-only, each
// as its columns joined by "|" (NULL for a null). A file that cannot be
// opened, or a query that fails, is a test failure and gives no rows.
std::vector<std::string> sqlite_rows(const std::filesystem::path& file, const std::string& sql);

}  // namespace cifsum::testing
