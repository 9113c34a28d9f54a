// The record output a run asks for by the name of its format and a file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "output/record_output.hpp"

namespace cifsum {

enum class OutputFormat : std::uint8_t { kCsv, kJsonLines, kSqlite };

inline constexpr std::array<std::string_view, 3> kOutputFormatNames = {"csv", "jsonl", "sqlite"};

// The format named `name` (one of kOutputFormatNames), none for another.
std::optional<OutputFormat> output_format_named(std::string_view name);

// The output of `format` into `file`: "-" is standard output (csv, jsonl;
// sqlite needs a file). A csv or jsonl file is replaced, a database
// updated. FileError names the file when it cannot be opened.
std::unique_ptr<RecordOutput> open_record_output(OutputFormat format, const std::string& file);

}  // namespace cifsum
