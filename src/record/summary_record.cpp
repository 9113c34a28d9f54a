/*
 * Turns one block's values into its summary line. The element list passes through
 * tidy_element_list first, because format_summary_record writes it unchanged. Both functions
 * depend only on their arguments.
 */
#include "record/summary_record.hpp"

#include "common/fixed_format.hpp"
#include "common/text.hpp"

namespace cifsum {

std::string tidy_element_list(std::string_view element_list) {
  const int length = last_nonblank(element_list, static_cast<int>(element_list.size()));
  // The code below needs two characters: a smaller length would make length - 2 negative, and
  // substr would throw. An all-blank list comes back empty.
  if (length < 2) return std::string(element_list.substr(0, static_cast<std::size_t>(length)));
  std::string tidied;
  tidied.reserve(static_cast<std::size_t>(length));
  for (int i = 0; i < length - 2; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // Dropping a blank that precedes another keeps the last of each run. In "- C H   -" two of the
    // three blanks go here, and the third arrives with the closing " -".
    if (element_list[at] == ' ' && element_list[at + 1] == ' ') continue;
    tidied += element_list[at];
  }
  tidied.append(element_list.substr(static_cast<std::size_t>(length - 2), 2));
  return tidied;
}

std::string format_summary_record(const SummaryRecord& record) {
  // Closes one field and opens the next, so only the outermost quotes are added separately.
  static constexpr std::string_view kSeparator = "\";\"";
  std::string line;
  line.reserve(64 + record.space_group.size() + record.element_list.size() +
               record.reference_text.size());
  line += '"';
  line.append(record.number_text);
  line.append(kSeparator);
  append_integer(line, record.pdf_flag, 1);
  for (std::size_t i = 0; i < 3; ++i) {
    line.append(kSeparator);
    append_fixed(line, record.cell[i], 9, 4);
  }
  for (std::size_t i = 3; i < 6; ++i) {
    line.append(kSeparator);
    append_fixed(line, record.cell[i], 7, 3);
  }
  line.append(kSeparator);
  append_fixed(line, record.volume, 12, 2);
  line.append(kSeparator);
  line += ' ';
  append_integer(line, record.element_count, 2);
  line += ' ';
  line.append(kSeparator);
  // Only trailing blanks go; leading ones stay.
  line.append(record.space_group.substr(
      0, static_cast<std::size_t>(
             last_nonblank(record.space_group, static_cast<int>(record.space_group.size())))));
  line.append(kSeparator);
  line.append(record.element_list);
  line.append(kSeparator);
  line.append(record.reference_text.substr(
      0, static_cast<std::size_t>(last_nonblank(record.reference_text,
                                                static_cast<int>(record.reference_text.size())))));
  line += '"';
  return line;
}

}  // namespace cifsum
