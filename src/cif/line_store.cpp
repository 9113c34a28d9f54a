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
constexpr std::size_t kReadSize = 1 << 18;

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

// Writes the record: `length` bytes of the line and blanks up to column 80.
// With at least 80 readable bytes at `line`, whole 16-byte pieces are
// blended with blanks; a byte-count copy is many times slower for lines
// this short.
void fill_record(char* record, const char* line, std::size_t length, std::size_t readable) {
#if defined(__SSE2__)
  if (readable >= kLineWidth) {
    const __m128i blanks = _mm_set1_epi8(' ');
    const __m128i limit = _mm_set1_epi8(static_cast<char>(length));
    __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i step = _mm_set1_epi8(16);
    for (int k = 0; k < 5; ++k) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 16 * k));
      const __m128i keep = _mm_cmplt_epi8(index, limit);  // indexes and length are below 128
      _mm_storeu_si128(reinterpret_cast<__m128i*>(record + 16 * k),
                       _mm_or_si128(_mm_and_si128(keep, bytes), _mm_andnot_si128(keep, blanks)));
      index = _mm_add_epi8(index, step);
    }
    return;
  }
#endif
  (void)readable;
  std::memcpy(record, line, length);
  std::memset(record + length, ' ', kLineWidth - length);
}

// The first line feed in [p, end), or nullptr. Most lines are short: with
// 80 readable bytes at p, one look at them finds the line feed without a
// library call.
const char* find_line_feed(const char* p, const char* end, const char* readable_end) {
#if defined(__SSE2__)
  if (readable_end - p >= kLineWidth) {
    const __m128i line_feed = _mm_set1_epi8('\n');
    std::uint64_t bits[5];
    for (int k = 0; k < 5; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      bits[k] = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, line_feed)));
    }
    const std::uint64_t low = bits[0] | bits[1] << 16 | bits[2] << 32 | bits[3] << 48;
    const std::ptrdiff_t in_data = end - p;
    if (low != 0 || bits[4] != 0) {
      const std::ptrdiff_t n = low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(bits[4]);
      return n < in_data ? p + n : nullptr;
    }
    if (in_data <= kLineWidth) return nullptr;
    return static_cast<const char*>(std::memchr(p + kLineWidth, '\n', static_cast<std::size_t>(in_data - kLineWidth)));
  }
#endif
  (void)readable_end;
  return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

void put(char* buffer, std::size_t capacity, std::size_t offset, std::string_view text) {
  if (offset >= capacity) return;
  const std::size_t n = std::min(text.size(), capacity - offset);
  std::memcpy(buffer + offset, text.data(), n);
}

}  // namespace

void LineStore::clear() {
  count_ = 0;
  seen_ = 0;
  open_line_ = false;
}

void LineStore::reserve_line() {
  if (static_cast<std::size_t>(count_) >= lengths_.size()) {
    const std::size_t lines = std::max<std::size_t>(1024, 2 * lengths_.size());
    lengths_.resize(lines);
    records_.resize(lines * kLineWidth);
  }
}

void LineStore::start_line() {
  reserve_line();
  seen_ = 0;
  open_line_ = true;
}

// A carriage return just before the line feed is not part of the line; a
// line of more than 80 characters is cut anyway.
void LineStore::end_line(bool at_line_feed) {
  std::size_t length = std::min<std::size_t>(seen_, kLineWidth);
  if (at_line_feed && seen_ > 0 && seen_ <= kLineWidth && last_byte_ == '\r') --length;
  char* record = records_.data() + static_cast<std::size_t>(count_) * kLineWidth;
  std::memset(record + length, ' ', kLineWidth - length);
  lengths_[static_cast<std::size_t>(count_)] = static_cast<std::uint8_t>(length);
  ++count_;
  open_line_ = false;
}

void LineStore::append(const char* bytes, std::size_t size, std::size_t readable) {
  const char* p = bytes;
  const char* const end = bytes + size;
  readable_end_ = bytes + std::max(size, readable);
  while (p < end && static_cast<std::size_t>(count_) < kMaxLines) {
    const char* found = find_line_feed(p, end, readable_end_);
    const char* stop = found != nullptr ? found : end;
    const auto piece = static_cast<std::size_t>(stop - p);
    if (!open_line_ && found != nullptr) {
      // The whole line is in this piece of the file: the common case.
      reserve_line();
      std::size_t length = std::min<std::size_t>(piece, kLineWidth);
      if (piece > 0 && piece <= kLineWidth && stop[-1] == '\r') --length;
      char* record = records_.data() + static_cast<std::size_t>(count_) * kLineWidth;
      fill_record(record, p, length, static_cast<std::size_t>(readable_end_ - p));
      lengths_[static_cast<std::size_t>(count_)] = static_cast<std::uint8_t>(length);
      ++count_;
      p = stop + 1;
      continue;
    }
    // A line that began in an earlier piece, or runs past this one.
    if (!open_line_) start_line();
    if (piece > 0) {
      if (seen_ < kLineWidth) {
        char* record = records_.data() + static_cast<std::size_t>(count_) * kLineWidth;
        std::memcpy(record + seen_, p, std::min(piece, kLineWidth - seen_));
      }
      seen_ += piece;
      last_byte_ = stop[-1];
    }
    if (found == nullptr) break;
    end_line(true);
    p = stop + 1;
  }
}

void LineStore::finish() {
  if (open_line_ && static_cast<std::size_t>(count_) < kMaxLines) end_line(false);
  open_line_ = false;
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
  state_.line_buffer.point_to(kBlankLine.data());
  state_.line_length = 0;
  state_.columns = line_classes(kBlankLine.data());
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
  // The slack past the piece read lets the store copy whole 80-byte lines.
  if (read_buffer_.empty()) read_buffer_.resize(kReadSize + kLineWidth);
  for (;;) {
    const std::size_t n = std::fread(read_buffer_.data(), 1, kReadSize, file.get());
    store_.append(read_buffer_.data(), n, read_buffer_.size());
    if (n < kReadSize) {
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
  store_.append(bytes.data(), bytes.size(), bytes.size());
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
  state_.line_buffer.point_to(store_.record(state_.current_line));
  state_.line_length = store_.length(state_.current_line);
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
