/*
 * Turns records into CSV text. begin() sends the header row straight to the sink, while
 * write_record() only appends a row to the pending text. for_each_value() calls a CsvRow once per
 * column, so fields come out in the order of kRecordColumns, and texts are converted to UTF-8
 * before append_csv_field() decides on quoting.
 */
#include "output/csv_output.hpp"

#include "output/byte_scan.hpp"
#include "output/number_text.hpp"
#include "output/record_columns.hpp"
#include "output/utf8_text.hpp"

namespace cifsum {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One row: a comma before every field but the first.
class CsvRow {
 public:
  CsvRow(std::string& out, std::string& scratch) : out_(out), scratch_(scratch) {}
  void path(std::string_view bytes) {
    separate();
    append_csv_field(out_, path_as_utf8(bytes, scratch_));
  }
  void text(std::optional<std::string_view> bytes) {
    separate();
    // The comma is already written, so a missing text still holds its place and later fields stay
    // in their columns.
    if (bytes) append_csv_field(out_, text_as_utf8(*bytes, scratch_));
  }
  void real(std::optional<float> value) {
    separate();
    if (value) append_shortest(out_, *value);
  }
  void integer(long long value) {
    separate();
    append_count(out_, value);
  }
  void boolean(bool value) {
    separate();
    out_.append(value ? "true" : "false");
  }

 private:
  void separate() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  std::string& out_;
  std::string& scratch_;
  bool first_ = true;
};

}  // namespace

void append_csv_field(std::string& out, std::string_view text) {
  // The emptiness test must come first: front() and back() are undefined on an empty view.
  const bool quoted = (!text.empty() && (is_blank(text.front()) || is_blank(text.back()))) ||
                      holds_csv_special(text);
  if (!quoted) {
    out.append(text);
    return;
  }
  out += '"';
  for (std::size_t from = 0;;) {
    const std::size_t quote = text.find('"', from);
    if (quote == std::string_view::npos) {
      out.append(text.substr(from));
      break;
    }
    // The piece copied ends with the quote found and the next line adds its twin, so a"b goes out
    // as "a""b".
    out.append(text.substr(from, quote + 1 - from));
    out += '"';
    from = quote + 1;
  }
  out += '"';
}

void CsvOutput::begin() {
  std::string header;
  for (const RecordColumn& column : kRecordColumns) {
    if (!header.empty()) header += ',';
    header.append(column.name);
  }
  header.append(kLineEnd);
  sink().write_whole(header);
}

void CsvOutput::write_record(const BlockRecord& record) {
  CsvRow row(pending(), scratch_);
  for_each_value(record, row);
  pending().append(kLineEnd);
}

}  // namespace cifsum
