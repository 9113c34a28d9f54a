#include "record/bibliography_capture.hpp"

#include <optional>
#include <string>

#include "cif/char_classes.hpp"
#include "common/log.hpp"
#include "common/text.hpp"

namespace cifsum {
namespace {

constexpr std::string_view kJournalName = "_journal_name_full";
constexpr std::string_view kSectionTitle = "_publ_section_title";
constexpr std::string_view kAuthorName = "_publ_author_name";
constexpr std::string_view kAuthorAddress = "_publ_author_address";
// What precedes a title line echoed to the summary file.
constexpr std::string_view kTitleEchoPrefix = " 4 ";

// The text between the first quote (of either kind) on the line and the
// next quote of either kind, both before the end of the line's non-blank
// text. No value when there is no such pair.
std::optional<std::string_view> quoted_value(std::string_view line) {
  const auto n = static_cast<std::size_t>(last_nonblank(line, kLineWidth));
  std::size_t open = 0;
  while (open < n && !is_quote(line[open])) ++open;
  if (open >= n) return std::nullopt;
  std::size_t close = open + 1;
  while (close < n && !is_quote(line[close])) ++close;
  if (close >= n) return std::nullopt;
  return line.substr(open + 1, close - open - 1);
}

// Writes `text` and one blank at `position`; returns the position after
// them. Whatever falls past the buffer is dropped.
template <std::size_t N>
std::size_t put_with_blank(FixedText<N>& buffer, std::size_t position, std::string_view text) {
  buffer.put(position, text);
  buffer.put(position + text.size(), " ");
  return position + text.size() + 1;
}

// A value on the item's own line in quotes, or else a text field whose
// opening line follows it; the field's lines are joined, each followed by
// one blank. A field that closes is copied to `previous` as well.
template <std::size_t N>
void capture_single_value(const LineStore& store, int number, int end_line, FixedText<N>& buffer,
                          FixedText<N>& previous) {
  if (const auto value = quoted_value(store.line(number))) {
    put_with_blank(buffer, 0, *value);
    return;
  }
  if (number >= end_line || store.first_column(number + 1) == '_') return;
  // The line after the name opens the text field; its own text is not used.
  std::size_t position = 0;
  for (int k = number + 2; k <= end_line; ++k) {
    if (store.first_column(k) == ';') {
      previous = buffer;
      return;
    }
    const std::string_view line = store.line(k);
    position =
        put_with_blank(buffer, position,
                       line.substr(0, static_cast<std::size_t>(last_nonblank(line, kLineWidth))));
  }
}

// The first quoted value of each line of the author loop (or of the single
// author item), each followed by one blank.
void capture_authors(const LineStore& store, int number, int end_line,
                     FixedText<kAuthorsWidth>& authors) {
  std::size_t position = 0;
  if (const auto value = quoted_value(store.line(number)))
    position = put_with_blank(authors, 0, *value);
  for (int k = number + 1; k <= end_line; ++k) {
    if (k == number + 1) {
      if (store.line(k).starts_with(kAuthorAddress)) continue;
    } else if (store.first_column(k) == '_') {
      break;
    }
    if (const auto value = quoted_value(store.line(k)))
      position = put_with_blank(authors, position, *value);
  }
}

}  // namespace

void BibliographyCapture::start_cif() {
  current_ = CapturedBibliography{};
  previous_ = CapturedBibliography{};
}

void BibliographyCapture::start_next_block() {
  previous_ = current_;
  current_ = CapturedBibliography{};
}

// The data name must stand in column 1, spelled exactly so.
void BibliographyCapture::data_name_line_read(const LineStore& store, int number, int end_line) {
  const std::string_view line = store.line(number);
  if (line.starts_with(kJournalName)) {
    capture_single_value(store, number, end_line, current_.journal_name, previous_.journal_name);
  } else if (line.starts_with(kSectionTitle)) {
    capture_single_value(store, number, end_line, current_.title, previous_.title);
  } else if (line.starts_with(kAuthorName)) {
    capture_authors(store, number, end_line, current_.authors);
  }
}

void BibliographyCapture::text_field_line_delivered(std::string_view line) {
  if (!line.starts_with(kSectionTitle)) return;
  std::string echo(kTitleEchoPrefix);
  echo.append(line);
  write_file_line(summary_, echo);
}

}  // namespace cifsum
