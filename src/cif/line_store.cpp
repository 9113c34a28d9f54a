// The line store and the raw-line captures of bibliographic items.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "cif/cif_reader.hpp"
#include "cif/reader_messages.hpp"
#include "common/fixed_format.hpp"
#include "common/text.hpp"

namespace cifsum {
namespace {

// A file of more lines than this is cut here, so that line numbers never
// overflow; no CIF comes near it.
constexpr std::size_t kMaxLines = INT_MAX / 4;
constexpr std::size_t kFirstReadSize = 1 << 16;

constexpr std::string_view kJournalName = "_journal_name_full";
constexpr std::string_view kSectionTitle = "_publ_section_title";
constexpr std::string_view kAuthorName = "_publ_author_name";
constexpr std::string_view kAuthorAddress = "_publ_author_address";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

char first_column(std::string_view line) { return line.empty() ? ' ' : line[0]; }

// The text between the first quote (of either kind) on the line and the
// next quote of either kind, both before the end of the line's non-blank
// text. No value when there is no such pair.
std::optional<std::string_view> quoted_value(std::string_view line) {
  const auto n = static_cast<std::size_t>(last_nonblank(line, kLineWidth));
  std::size_t open = 0;
  while (open < n && line[open] != '\'' && line[open] != '"') ++open;
  if (open >= n) return std::nullopt;
  std::size_t close = open + 1;
  while (close < n && line[close] != '\'' && line[close] != '"') ++close;
  if (close >= n) return std::nullopt;
  return line.substr(open + 1, close - open - 1);
}

void put(char* buffer, std::size_t capacity, std::size_t offset, std::string_view text) {
  if (offset >= capacity) return;
  const std::size_t n = std::min(text.size(), capacity - offset);
  std::memcpy(buffer + offset, text.data(), n);
}

}  // namespace

char* LineStore::writable(std::size_t capacity) {
  if (bytes_.size() < capacity) bytes_.resize(capacity);
  return bytes_.data();
}

void LineStore::finish_load(std::size_t size) {
  lines_.clear();
  const char* data = bytes_.data();
  std::size_t start = 0;
  while (start < size && lines_.size() < kMaxLines) {
    const void* found = std::memchr(data + start, '\n', size - start);
    const std::size_t end = found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
    std::size_t length = end - start;
    if (found != nullptr && length > 0 && data[end - 1] == '\r') --length;
    lines_.push_back({start, static_cast<std::uint32_t>(std::min<std::size_t>(length, kLineWidth))});
    start = end + 1;
  }
}

void LineStore::clear() { lines_.clear(); }

CifReader::CifReader(Sinks sinks, std::ostream& summary, std::filesystem::path directory)
    : sinks_(sinks), summary_(summary), directory_(std::move(directory)) {}

void CifReader::reset_for_open_(std::string_view name) {
  state_.column_pointer = kLineWidth;
  state_.end_line = 0;
  state_.file_name = name;
  state_.file_name_length = state_.file_name.length();
  state_.last_block_line = 0;
  state_.last_block_column = 0;
  store_.clear();
}

bool CifReader::open_(std::string_view name) {
  reset_for_open_(name);
  const std::string trimmed(state_.file_name.trimmed());
  const std::filesystem::path path = directory_.empty() ? std::filesystem::path(trimmed) : directory_ / trimmed;
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw FileError(trimmed, std::strerror(errno));
  }
  // One read into our own buffer, no stdio copy in between.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  std::size_t capacity = std::max(store_.capacity(), kFirstReadSize);
  char* data = store_.writable(capacity);
  std::size_t used = 0;
  for (;;) {
    if (used == capacity) {
      capacity *= 2;
      data = store_.writable(capacity);
    }
    const std::size_t n = std::fread(data + used, 1, capacity - used, file.get());
    used += n;
    if (n == 0) {
      if (std::ferror(file.get()) != 0) {
        throw FileError(trimmed, errno != 0 ? std::strerror(errno) : "read error");
      }
      break;
    }
  }
  store_.finish_load(used);
  state_.end_line = 0;
  return true;
}

void CifReader::open_text_(std::string_view name, std::string_view bytes) {
  reset_for_open_(name);
  char* data = store_.writable(bytes.size());
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  store_.finish_load(bytes.size());
  state_.end_line = 0;
}

bool CifReader::read_line_() {
  ++state_.current_line;
  if (state_.current_line == state_.held_line) return true;
  if (state_.current_line > state_.end_line || state_.current_line < 1 ||
      state_.current_line > store_.line_count()) {
    return false;
  }
  const std::string_view line = store_.line(state_.current_line);
  state_.line_buffer = line;
  state_.line_length = static_cast<int>(line.size());
  if (first_column(line) == '_') run_captures_(state_.current_line);
  state_.column_pointer = 1;
  state_.held_line = state_.current_line;
  return true;
}

void CifReader::run_captures_(int line_number) {
  const std::string_view line = store_.line(line_number);
  if (line.starts_with(kJournalName)) {
    capture_single_value_(line_number, captures_.journal_name.data(), captures_.journal_name.size(),
                          captures_.previous_journal_name.data());
  } else if (line.starts_with(kSectionTitle)) {
    capture_single_value_(line_number, captures_.title.data(), captures_.title.size(),
                          captures_.previous_title.data());
  } else if (line.starts_with(kAuthorName)) {
    capture_authors_(line_number);
  }
}

// A value on the item's own line in quotes, or else a text field whose
// opening line follows it. Text beyond the buffer's capacity is dropped.
void CifReader::capture_single_value_(int line_number, char* buffer, std::size_t capacity,
                                      char* previous_copy) {
  if (const auto value = quoted_value(store_.line(line_number))) {
    put(buffer, capacity, 0, *value);
    put(buffer, capacity, value->size(), " ");
    return;
  }
  const int last = std::min(state_.end_line, store_.line_count());
  if (line_number >= last) return;
  if (first_column(store_.line(line_number + 1)) == '_') return;
  // The line after the name opens the text field; its own text is not used.
  std::size_t position = 0;
  for (int k = line_number + 2; k <= last; ++k) {
    const std::string_view line = store_.line(k);
    if (first_column(line) == ';') {
      std::memcpy(previous_copy, buffer, capacity);
      return;
    }
    const auto m = static_cast<std::size_t>(last_nonblank(line, kLineWidth));
    put(buffer, capacity, position, line.substr(0, m));
    put(buffer, capacity, position + m, " ");
    position += m + 1;
  }
}

// The first quoted value of each line of the author loop (or of the single
// author item), each followed by one blank.
void CifReader::capture_authors_(int line_number) {
  FixedText<255>& authors = captures_.authors;
  std::size_t position = 0;
  if (const auto value = quoted_value(store_.line(line_number))) {
    authors.put(0, *value);
    authors.put(value->size(), " ");
    position = value->size() + 1;
  }
  const int last = std::min(state_.end_line, store_.line_count());
  for (int k = line_number + 1; k <= last; ++k) {
    const std::string_view line = store_.line(k);
    if (k == line_number + 1) {
      if (line.starts_with(kAuthorAddress)) continue;
    } else if (first_column(line) == '_') {
      break;
    }
    if (const auto value = quoted_value(line)) {
      authors.put(position, *value);
      authors.put(position + value->size(), " ");
      position += value->size() + 1;
    }
  }
}

void CifReader::report_error_(std::string_view message) {
  std::string context(reader_messages::kContextPrefix);
  context.append(state_.file_name.data(), static_cast<std::size_t>(state_.file_name_length));
  context.append(reader_messages::kContextBlock);
  context.append(state_.block_name.trimmed());
  context.append(reader_messages::kContextLine);
  append_integer(context, state_.current_line, 5);
  write_console_line(sinks_.console, context);
  std::string line = " ";
  line.append(message);
  log_message(sinks_, line);
}

}  // namespace cifsum
