#include "record/bibliography_capture.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "cif/char_classes.hpp"
#include "common/log.hpp"
#include "common/text.hpp"

namespace cifsum {
namespace {

// What precedes a title line echoed to the summary file.
constexpr std::string_view kTitleEchoPrefix = " 4 ";

// A capture recognises a name in column 1, in exactly this case, whatever
// follows it on the line.
bool begins_with_old_name(std::string_view line, DataName name) {
  return line.starts_with(old_name_of(name));
}

bool begins_with_newer_name(std::string_view line, DataName name) {
  const auto newer = newer_names_of(name);
  return std::any_of(newer.begin(), newer.end(),
                     [line](std::string_view spelling) { return line.starts_with(spelling); });
}

// The second characters of every spelling of the captured fields' names.
constexpr std::array<bool, 256> kFieldSecondCharacters = [] {
  std::array<bool, 256> seen{};
  for (const DataName name : BibliographyCapture::kFieldNames) {
    seen[static_cast<unsigned char>(old_name_of(name)[1])] = true;
    for (const std::string_view newer : newer_names_of(name))
      seen[static_cast<unsigned char>(newer[1])] = true;
  }
  return seen;
}();

bool begins_with_name(std::string_view line, DataName name, bool aliases) {
  return begins_with_old_name(line, name) || (aliases && begins_with_newer_name(line, name));
}

// The text between the first quote (of either kind) on the line and the
// next quote of either kind, both before the end of the line's non-blank
// text. No value when there is no such pair.
std::optional<std::string_view> quoted_value(std::string_view line) {
  // The whole line as stored: 80 characters, or up to 2048 with wide lines.
  const auto n = static_cast<std::size_t>(last_nonblank(line, kWideLineWidth));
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
    position = put_with_blank(
        buffer, position,
        line.substr(0, static_cast<std::size_t>(last_nonblank(line, kWideLineWidth))));
  }
}

// The first quoted value of each line of the author loop (or of the single
// author item), each followed by one blank. With aliases, the address line
// skipped after the name may begin with any spelling of the address,
// whichever spelling the name had.
void capture_authors(const LineStore& store, int number, int end_line,
                     FixedText<kAuthorsWidth>& authors, bool aliases) {
  std::size_t position = 0;
  if (const auto value = quoted_value(store.line(number)))
    position = put_with_blank(authors, 0, *value);
  for (int k = number + 1; k <= end_line; ++k) {
    if (k == number + 1) {
      if (begins_with_name(store.line(k), DataName::kAuthorAddress, aliases)) continue;
    } else if (store.first_column(k) == '_') {
      break;
    }
    if (const auto value = quoted_value(store.line(k)))
      position = put_with_blank(authors, position, *value);
  }
}

// The field of `name` (one of BibliographyCapture's kFieldNames) from line
// `number`.
void capture_field(DataName name, const LineStore& store, int number, int end_line,
                   CapturedBibliography& into, CapturedBibliography& previous, bool aliases) {
  if (name == DataName::kJournalNameFull) {
    capture_single_value(store, number, end_line, into.journal_name, previous.journal_name);
  } else if (name == DataName::kSectionTitle) {
    capture_single_value(store, number, end_line, into.title, previous.title);
  } else {
    capture_authors(store, number, end_line, into.authors, aliases);
  }
}

}  // namespace

void BibliographyCapture::start_cif() {
  current_ = CapturedBibliography{};
  previous_ = CapturedBibliography{};
  begin_block_scan_();
}

void BibliographyCapture::start_next_block() {
  previous_ = current_;
  current_ = CapturedBibliography{};
  begin_block_scan_();
}

void BibliographyCapture::begin_block_scan_() {
  scanning_ = true;
  old_name_seen_ = {};
  takes_newer_ = {};
  if (!aliases_) return;
  newer_current_ = CapturedBibliography{};
  newer_previous_ = previous_;
}

// What the newer names captured stands where the old name would have put
// it, the refreshed previous-block values included (the authors have none).
void BibliographyCapture::end_block_scan() {
  scanning_ = false;
  if (!aliases_) return;
  for (std::size_t f = 0; f < kFieldNames.size(); ++f) {
    takes_newer_[f] = !old_name_seen_[f];
    if (!takes_newer_[f]) continue;
    if (kFieldNames[f] == DataName::kJournalNameFull) {
      current_.journal_name = newer_current_.journal_name;
      previous_.journal_name = newer_previous_.journal_name;
    } else if (kFieldNames[f] == DataName::kSectionTitle) {
      current_.title = newer_current_.title;
      previous_.title = newer_previous_.title;
    } else {
      current_.authors = newer_current_.authors;
    }
  }
}

// A line of the old name captures as it always has. A line of a newer name
// captures into the copy while the block is scanned, and afterwards only
// into a field that took the newer names.
void BibliographyCapture::data_name_line_read(const LineStore& store, int number, int end_line) {
  const std::string_view line = store.line(number);
  // Most lines that begin with "_" name none of the fields: their second
  // character already tells.
  if (line.size() < 2 || !kFieldSecondCharacters[static_cast<unsigned char>(line[1])]) return;
  for (std::size_t f = 0; f < kFieldNames.size(); ++f) {
    if (begins_with_old_name(line, kFieldNames[f])) {
      old_name_seen_[f] = true;
      capture_field(kFieldNames[f], store, number, end_line, current_, previous_, aliases_);
      return;
    }
    if (aliases_ && begins_with_newer_name(line, kFieldNames[f])) {
      if (scanning_) {
        capture_field(kFieldNames[f], store, number, end_line, newer_current_, newer_previous_,
                      aliases_);
      } else if (takes_newer_[f]) {
        capture_field(kFieldNames[f], store, number, end_line, current_, previous_, aliases_);
      }
      return;
    }
  }
}

// With aliases, a line that begins with a newer title name is echoed too.
void BibliographyCapture::text_field_line_delivered(std::string_view line) {
  if (!begins_with_name(line, DataName::kSectionTitle, aliases_)) return;
  std::string echo(kTitleEchoPrefix);
  echo.append(line);
  write_file_line(summary_, echo);
}

}  // namespace cifsum
