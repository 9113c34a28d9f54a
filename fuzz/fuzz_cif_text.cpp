// Whole per-CIF processing on arbitrary bytes: the input is the content of
// one CIF, read with all its blocks by the record builder, every output going
// to memory.
//
// Each input gets fresh builders, so that a finding replays from its bytes
// alone (libFuzzer's minimiser and the regression tests need that). A run
// reuses one builder for all its CIFs, and that reuse is exercised inside
// each input: a builder that has just read the whole input reads its second
// half as the next CIF, and must write for it exactly what a fresh builder
// writes, since nothing of one CIF may reach the next.
//
// Every input is also read with wide lines: the same checks hold, and when
// no line of it is longer than 80 characters it must give exactly what it
// gives without them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cif/reader_messages.hpp"
#include "record/record_builder.hpp"

namespace {

constexpr std::string_view kCifName = "1234567.cif";
constexpr std::string_view kNumber = "1234567";
// Does not exist, so the PDF flag is always 0 and nothing touches the disk.
constexpr std::string_view kDirectory = "/nonexistent-cifsum-fuzz-directory";

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "invariant broken: %s\n  [%.*s]\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

struct Output {
  std::ostringstream console;
  std::ostringstream error_log;
  std::ostringstream summary;
};

std::vector<std::string_view> split(std::string_view text, std::string_view end) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t at = text.find(end);
    if (at == std::string_view::npos) fail("output ends inside a line", text);
    lines.push_back(text.substr(0, at));
    text.remove_prefix(at + end.size());
  }
  return lines;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a line of `text` has more than 80 characters, its line feed and a
// carriage return before it left out.
bool has_line_longer_than_80(std::string_view text) {
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() > 80) return true;
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return false;
}

// A right-justified fixed-point number with `decimals` decimals, or asterisks.
bool is_fixed_field(std::string_view field, std::size_t decimals) {
  if (field.find_first_not_of('*') == std::string_view::npos) return true;
  std::size_t i = field.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (field[i] == '-') ++i;
  const std::size_t point = field.find('.', i);
  if (point == std::string_view::npos || point == i || field.size() - point - 1 != decimals)
    return false;
  for (std::size_t k = i; k < field.size(); ++k) {
    if (k != point && !is_digit(field[k])) return false;
  }
  return true;
}

// The fixed-width head of a record: number, PDF flag, six cell values, the
// volume and the element count, each in quotes and separated by semicolons.
void check_record(std::string_view line) {
  const std::string prefix = std::string("\"") + std::string(kNumber) + "\";\"0\";\"";
  if (!line.starts_with(prefix)) fail("record does not start with number and PDF flag", line);
  std::size_t at = prefix.size();
  const auto field = [&](std::size_t width) {
    if (line.size() < at + width + 3 || line.substr(at + width, 3) != "\";\"") {
      fail("record field has the wrong width", line);
    }
    const std::string_view f = line.substr(at, width);
    at += width + 3;
    return f;
  };
  for (int i = 0; i < 3; ++i) {
    if (!is_fixed_field(field(9), 4)) fail("bad cell length field", line);
  }
  for (int i = 0; i < 3; ++i) {
    if (!is_fixed_field(field(7), 3)) fail("bad cell angle field", line);
  }
  if (!is_fixed_field(field(12), 2)) fail("bad volume field", line);
  const std::string_view count = field(4);
  const int n =
      is_digit(count[2]) ? (count[1] == ' ' ? 0 : (count[1] - '0') * 10) + (count[2] - '0') : -1;
  if (count[0] != ' ' || count[3] != ' ' || n < 1 || n > 24)
    fail("element count not in 1..24", line);
  if (!line.ends_with("\"")) fail("record does not end with a quote", line);
}

// Checks every line of every output so far and returns how many record
// lines the summary holds.
long long check_outputs(const Output& out, const cifsum::RecordBuilder& builder,
                        long long records_before) {
  const std::string summary = out.summary.str();
  long long records = 0;
  for (const std::string_view line : split(summary, "\r\n")) {
    // The one line that is not a record: a title text field met by get_char_.
    if (line.starts_with(" 4 ")) continue;
    check_record(line);
    ++records;
  }
  if (builder.counters().records_written - records_before != records) {
    fail("record counter disagrees with the summary", summary);
  }

  // Every message is written to the console and then to the log; the
  // reader's context lines are the console's only extra.
  const std::string log = out.error_log.str();
  const std::string console = out.console.str();
  const std::vector<std::string_view> log_lines = split(log, "\r\n");
  std::size_t next = 0;
  for (const std::string_view line : split(console, "\n")) {
    if (line.starts_with(cifsum::reader_messages::kContextPrefix)) continue;
    if (next >= log_lines.size() || log_lines[next] != line)
      fail("console and error log differ", line);
    ++next;
  }
  if (next != log_lines.size()) fail("error log has lines the console lacks", log);
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const std::string_view tail = content.substr(size / 2);

  // One builder, two CIFs in a row, as in a run.
  Output run;
  cifsum::RecordBuilder reused({run.console, run.error_log}, run.summary, kDirectory);
  reused.process_cif_text(kCifName, kNumber, content);
  const long long first_records = check_outputs(run, reused, 0);
  const std::size_t summary_mark = run.summary.str().size();
  const std::size_t log_mark = run.error_log.str().size();
  const std::size_t console_mark = run.console.str().size();
  reused.process_cif_text(kCifName, kNumber, tail);
  check_outputs(run, reused, 0);

  Output fresh;
  cifsum::RecordBuilder fresh_builder({fresh.console, fresh.error_log}, fresh.summary, kDirectory);
  fresh_builder.process_cif_text(kCifName, kNumber, tail);
  check_outputs(fresh, fresh_builder, 0);

  if (std::string_view(run.summary.str()).substr(summary_mark) != fresh.summary.str()) {
    fail("a CIF's records depend on the CIF read before it", fresh.summary.str());
  }
  if (std::string_view(run.error_log.str()).substr(log_mark) != fresh.error_log.str()) {
    fail("a CIF's messages depend on the CIF read before it", fresh.error_log.str());
  }
  if (reused.counters().records_written - first_records !=
      fresh_builder.counters().records_written) {
    fail("a CIF's record count depends on the CIF read before it", "");
  }

  // The newer data names read too: the same checks hold, and a block never
  // loses its record by them.
  Output aliased;
  cifsum::RecordBuilder aliases_builder({aliased.console, aliased.error_log}, aliased.summary,
                                        kDirectory,
                                        cifsum::RecordOptions{.aliases = true, .reader = {}});
  aliases_builder.process_cif_text(kCifName, kNumber, content);
  check_outputs(aliased, aliases_builder, 0);
  if (aliases_builder.counters().records_written < first_records) {
    fail("reading the newer names lost a record", aliased.summary.str());
  }

  Output wide;
  cifsum::RecordBuilder wide_builder(
      {wide.console, wide.error_log}, wide.summary, kDirectory,
      cifsum::RecordOptions{.aliases = false, .reader = {.wide_lines = true}});
  wide_builder.process_cif_text(kCifName, kNumber, content);
  check_outputs(wide, wide_builder, 0);
  if (!has_line_longer_than_80(content)) {
    if (wide.summary.str() != std::string_view(run.summary.str()).substr(0, summary_mark))
      fail("wide lines change the records of a CIF of short lines", wide.summary.str());
    if (wide.error_log.str() != std::string_view(run.error_log.str()).substr(0, log_mark))
      fail("wide lines change the messages of a CIF of short lines", wide.error_log.str());
    if (wide.console.str() != std::string_view(run.console.str()).substr(0, console_mark))
      fail("wide lines change the console of a CIF of short lines", wide.console.str());
  }
  return 0;
}
