// The columns as the README and the manual page list them are those every
// format writes, in the same order and of the same types.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "output/record_columns.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

namespace fs = std::filesystem;

// Gives the word the documents use for a column type. Paths and texts share "text", so the
// documents are not checked for telling them apart. The "?" is reached only by a value outside the
// listed cases.
std::string_view type_word(ColumnType type) {
  switch (type) {
    case ColumnType::kPath:
    case ColumnType::kText:
      return "text";
    case ColumnType::kReal:
      return "real";
    case ColumnType::kInteger:
      return "integer";
    case ColumnType::kBoolean:
      return "boolean";
  }
  return "?";
}

// Each entry is "name type", such as "a real", in the order of kRecordColumns. Both parsers below
// build the same form, so one vector comparison checks names, types, order and count together.
std::vector<std::string> columns_in_code() {
  std::vector<std::string> columns;
  for (const RecordColumn& column : kRecordColumns)
    columns.push_back(std::string(column.name) + " " + std::string(type_word(column.type)));
  return columns;
}

// "| `a` | real | ..." rows of the README's column table, under its section.
std::vector<std::string> columns_in_readme(const std::string& readme) {
  std::vector<std::string> columns;
  const std::size_t section = readme.find("\n## Collections and tables\n");
  if (section == std::string::npos) return columns;
  // Searching from the section onward keeps a table with the same header earlier in the README
  // from being taken.
  const std::size_t table = readme.find("| column | type |", section);
  if (table == std::string::npos) return columns;
  std::istringstream lines(readme.substr(table));
  std::string line;
  std::getline(lines, line);  // the header row
  std::getline(lines, line);  // its rule
  // The first line that is not a row with a backquoted name ends the table.
  while (std::getline(lines, line) && line.starts_with("| `")) {
    // The 3 skips "| `". In "| `a` | real | ..." the closing backquote is at 4, the next "| " at
    // 6, so the type starts at 8 and runs to the blank at 12: "a real".
    const std::size_t name_end = line.find('`', 3);
    const std::size_t type_start = line.find("| ", name_end) + 2;
    columns.push_back(line.substr(3, name_end - 3) + " " +
                      line.substr(type_start, line.find(' ', type_start) - type_start));
  }
  return columns;
}

// ".BR a \" (real)\"" lines of the manual's RECORD COLUMNS section.
std::vector<std::string> columns_in_manual(const std::string& manual) {
  std::vector<std::string> columns;
  const std::size_t start = manual.find(".SH RECORD COLUMNS\n");
  if (start == std::string::npos) return columns;
  std::istringstream lines(manual.substr(start + 1));
  std::string line;
  // Drops the section's own heading, so that the loop ends at the next ".SH ".
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.starts_with(".SH ")) {
    if (!line.starts_with(".BR ")) continue;
    const std::size_t name_end = line.find(' ', 4);
    const std::size_t open = line.find('(', name_end);
    const std::size_t close = line.find(')', open);
    // Entries without a parenthesised type are passed over. A line with no blank after the name
    // lands here too, as a search from npos finds nothing.
    if (open == std::string::npos || close == std::string::npos) continue;
    columns.push_back(line.substr(4, name_end - 4) + " " + line.substr(open + 1, close - open - 1));
  }
  return columns;
}

TEST(DocumentedColumns, ReadmeAndManualListTheColumnsOfTheFormats) {
  const fs::path source = CIFSUM_SOURCE_DIR;
  EXPECT_EQ(columns_in_readme(testing::read_file(source / "README.md")), columns_in_code());
  EXPECT_EQ(columns_in_manual(testing::read_file(source / "doc" / "cifsum.1")), columns_in_code());
}

}  // namespace
}  // namespace cifsum
