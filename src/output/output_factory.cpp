/*
 * Maps a format's name to its enum value and builds the matching output. The two text formats
 * write through a sink on standard output or a file, while SQLite opens its database by name.
 */
#include "output/output_factory.hpp"

#include "common/file_error.hpp"
#include "output/csv_output.hpp"
#include "output/jsonl_output.hpp"
#include "output/output_messages.hpp"
#include "output/sqlite_output.hpp"

namespace cifsum {
namespace {

constexpr std::string_view kStandardOutputName = "-";

std::unique_ptr<OutputSink> text_sink(const std::string& file) {
  if (file == kStandardOutputName) return DescriptorSink::standard_output();
  return DescriptorSink::create(file);
}

}  // namespace

std::optional<OutputFormat> output_format_named(std::string_view name) {
  for (std::size_t i = 0; i < kOutputFormatNames.size(); ++i) {
    // The index is cast to the enum, so names and enumerators must keep the same order: "jsonl" at
    // 1 gives kJsonLines.
    if (name == kOutputFormatNames[i]) return static_cast<OutputFormat>(i);
  }
  return std::nullopt;
}

std::unique_ptr<RecordOutput> open_record_output(OutputFormat format, const std::string& file) {
  switch (format) {
    case OutputFormat::kCsv:
      return std::make_unique<CsvOutput>(text_sink(file));
    case OutputFormat::kJsonLines:
      return std::make_unique<JsonLinesOutput>(text_sink(file));
    case OutputFormat::kSqlite:
      if (file == kStandardOutputName)
        throw FileError(file, std::string(output_messages::kSqliteNeedsFile));
      return std::make_unique<SqliteOutput>(file);
  }
  return nullptr;
}

}  // namespace cifsum
