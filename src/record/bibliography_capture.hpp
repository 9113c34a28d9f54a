// The bibliographic values taken from raw lines as the reader fetches them:
// the journal name, the title and the author names, each read off the
// lines that follow its data name in column 1, independent of the token
// scanner. The record builder owns the capture, reads what it took and
// fills in what a block lacks; the previous block's values link the blocks
// of one CIF.
#pragma once

#include <ostream>
#include <string_view>

#include "cif/line_hook.hpp"
#include "common/fixed_text.hpp"
#include "common/limits.hpp"

namespace cifsum {

struct CapturedBibliography {
  FixedText<kJournalNameWidth> journal_name;  // _journal_name_full (else _journal_coden_ASTM)
  FixedText<kTitleWidth> title;               // _publ_section_title
  FixedText<kAuthorsWidth> authors;  // _publ_author_name values in file order (else the contact)
};

class BibliographyCapture final : public LineHook {
 public:
  // A title line handed out as part of a text field is echoed to `summary`.
  explicit BibliographyCapture(std::ostream& summary) : summary_(summary) {}

  // A new CIF: nothing captured, nothing to inherit.
  void start_cif();
  // The next block: what this block ends with becomes the previous block's
  // values, and the block starts blank.
  void start_next_block();

  [[nodiscard]] const CapturedBibliography& current() const { return current_; }
  // The record builder fills in and tidies the current block's values.
  CapturedBibliography& current() { return current_; }
  [[nodiscard]] const CapturedBibliography& previous() const { return previous_; }

  void data_name_line_read(const LineStore& store, int number, int end_line) override;
  void text_field_line_delivered(std::string_view line) override;

 private:
  CapturedBibliography current_;
  // As the preceding block of the CIF left them. A captured text field that
  // closes also refreshes the journal name and the title here.
  CapturedBibliography previous_;
  std::ostream& summary_;
};

}  // namespace cifsum
