// The line store and the raw-line captures of bibliographic items.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cif/cif_reader.hpp"
#include "cif/reader_messages.hpp"
#include "common/fixed_format.hpp"
#include "common/text.hpp"

namespace cifsum {
namespace {

// A file of more lines than this is cut here, so that line numbers never
// overflow; no CIF comes near it.
constexpr std::size_t kMaxLines = INT_MAX / 4;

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

// Bit i set where data[i] is a line feed, for the 64 bytes at `data`.
std::uint64_t line_feeds_of(const char* data) {
#if defined(__SSE2__)
  const __m128i line_feed = _mm_set1_epi8('\n');
  std::uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k));
    bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, line_feed)))} << (16 * k);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i) {
    if (data[i] == '\n') bits |= std::uint64_t{1} << i;
  }
  return bits;
#endif
}

void put(char* buffer, std::size_t capacity, std::size_t offset, std::string_view text) {
  if (offset >= capacity) return;
  const std::size_t n = std::min(text.size(), capacity - offset);
  std::memcpy(buffer + offset, text.data(), n);
}

}  // namespace

void LineStore::clear() {
  size_ = 0;
  spans_.clear();
}

void LineStore::reserve(std::size_t file_size) {
  const std::size_t needed = file_size + kReadSize + kLineWidth;
  if (bytes_.size() < needed) bytes_.resize(needed);
}

char* LineStore::room(std::size_t room) {
  const std::size_t needed = size_ + room + kLineWidth;
  if (bytes_.size() < needed) bytes_.resize(std::max(needed, 2 * bytes_.size()));
  return bytes_.data() + size_;
}

// One pass over the file for its line feeds, 64 bytes at a time. A
// carriage return just before the line feed is not part of the line; a line
// of more than 80 characters is cut anyway; a last line without a line feed
// still counts.
void LineStore::finish() {
  (void)room(0);  // the slack after the last line
  const char* const data = bytes_.data();
  std::size_t line_start = 0;
  const auto add_line = [&](std::size_t end, bool at_line_feed) {
    const std::size_t piece = end - line_start;
    std::size_t length = std::min<std::size_t>(piece, kLineWidth);
    if (at_line_feed && piece > 0 && piece <= kLineWidth && data[end - 1] == '\r') --length;
    spans_.push_back(static_cast<std::uint64_t>(line_start) << 8 | length);
    line_start = end + 1;
  };
  for (std::size_t block = 0; block < size_; block += 64) {
    std::uint64_t feeds = line_feeds_of(data + block);  // the slack makes 64 bytes readable
    if (size_ - block < 64) feeds &= (std::uint64_t{1} << (size_ - block)) - 1;
    while (feeds != 0) {
      if (spans_.size() >= kMaxLines) return;
      add_line(block + static_cast<std::size_t>(std::countr_zero(feeds)), true);
      feeds &= feeds - 1;
    }
  }
  if (line_start < size_ && spans_.size() < kMaxLines) add_line(size_, false);
}

CifReader::CifReader(Sinks sinks, std::ostream& summary, std::filesystem::path directory)
    : sinks_(sinks), summary_(summary), directory_(std::move(directory)) {}

void CifReader::reset_for_open_(std::string_view name) {
  state_.column_pointer = kLineWidth;
  state_.end_line = 0;
  state_.file_name = name;
  state_.file_name_length = state_.file_name.length();
  state_.last_block_line = 0;
  state_.last_block_column = 0;
  // The held line points into the store that is about to be replaced.
  state_.line_buffer.point_to(kBlankLine.data(), 0);
  state_.columns = line_classes(kBlankLine.data(), 0);
  state_.columns_known = true;
  state_.next_line_with_columns = 0;
  state_.held_line = 0;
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
  // Read in large pieces straight into our buffer, no stdio copy in between.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  // Read in large pieces straight into the store, no stdio copy in between.
  // A file of more than one piece is asked for its size once, so that the
  // store takes it without growing piece by piece.
  for (bool first = true;; first = false) {
    char* room = store_.room(LineStore::kReadSize);
    const std::size_t n = std::fread(room, 1, LineStore::kReadSize, file.get());
    store_.commit(n);
    if (first && n == LineStore::kReadSize) {
      std::error_code unknown;
      const std::uintmax_t size = std::filesystem::file_size(path, unknown);
      if (!unknown) store_.reserve(static_cast<std::size_t>(size));
    }
    if (n < LineStore::kReadSize) {
      if (std::ferror(file.get()) != 0) {
        throw FileError(trimmed, errno != 0 ? std::strerror(errno) : "read error");
      }
      break;
    }
  }
  store_.finish();
  state_.end_line = 0;
  return true;
}

void CifReader::open_text_(std::string_view name, std::string_view bytes) {
  reset_for_open_(name);
  if (!bytes.empty()) std::memcpy(store_.room(bytes.size()), bytes.data(), bytes.size());
  store_.commit(bytes.size());
  store_.finish();
  state_.end_line = 0;
}

bool CifReader::read_line_() {
  ++state_.current_line;
  if (state_.current_line == state_.held_line) return true;
  if (state_.current_line > state_.end_line || state_.current_line < 1 ||
      state_.current_line > store_.line_count()) {
    return false;
  }
  state_.line_buffer.point_to(store_.record(state_.current_line), store_.length(state_.current_line));
  state_.columns_known = state_.current_line == state_.next_line_with_columns;
  if (state_.columns_known) state_.columns = state_.next_line_columns;
  if (state_.line_buffer[0] == '_') run_captures_(state_.current_line);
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
