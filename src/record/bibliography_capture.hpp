// The bibliographic values taken from raw lines as the reader fetches them:
// the journal name, the title and the author names, each read off the
// lines that follow its data name in column 1, independent of the token
// scanner. The record builder owns the capture, reads what it took and
// fills in what a block lacks; the previous block's values link the blocks
// of one CIF.
#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <string_view>

#include "cif/line_hook.hpp"
#include "common/fixed_text.hpp"
#include "common/limits.hpp"
#include "record/data_names.hpp"

namespace cifsum {

struct CapturedBibliography {
  FixedText<kJournalNameWidth> journal_name;  // _journal_name_full (else _journal_coden_ASTM)
  FixedText<kTitleWidth> title;               // _publ_section_title
  FixedText<kAuthorsWidth> authors;  // _publ_author_name values in file order (else the contact)
};

// With aliases, a field whose old name begins no line of a block (in
// column 1, in this case: as a capture recognises a name) takes what its
// newer names capture in that block; where a line begins with the old name,
// the newer names are not looked at. Which names a block holds is known only
// once it has been scanned, and the scan is when its lines are captured: so
// while it lasts the newer names capture into copies of the fields and of
// the previous block's values (which a closing text field refreshes), and
// end_block_scan takes the copies over. Afterwards the newer names of such a
// field capture into it directly, as the old name does, when item access
// reads their lines again. The address line skipped after an author name and
// the title lines echoed from text fields are recognised under any spelling.
class BibliographyCapture final : public LineHook {
 public:
  // A title line handed out as part of a text field is echoed to `summary`.
  // With `aliases` the newer names are captured too (data_names.hpp).
  explicit BibliographyCapture(std::ostream& summary, bool aliases = false)
      : summary_(summary), aliases_(aliases) {}

  // A new CIF: nothing captured, nothing to inherit.
  void start_cif();
  // The next block: what this block ends with becomes the previous block's
  // values, and the block starts blank.
  void start_next_block();
  // The block has been scanned: each field whose old name started no
  // capture takes what its newer names captured.
  void end_block_scan();

  [[nodiscard]] const CapturedBibliography& current() const { return current_; }
  // The record builder fills in and tidies the current block's values.
  CapturedBibliography& current() { return current_; }
  [[nodiscard]] const CapturedBibliography& previous() const { return previous_; }

  // The captured fields, in the order in which a line is matched.
  static constexpr std::array<DataName, 3> kFieldNames = {
      DataName::kJournalNameFull, DataName::kSectionTitle, DataName::kAuthorName};

  void data_name_line_read(const LineStore& store, int number, int end_line) override;
  void text_field_line_delivered(std::string_view line) override;

 private:
  void begin_block_scan_();

  CapturedBibliography current_;
  // As the preceding block of the CIF left them. A captured text field that
  // closes also refreshes the journal name and the title here.
  CapturedBibliography previous_;
  // What the newer names capture while the block is scanned, and the
  // previous block's values as their closing text fields refresh them.
  CapturedBibliography newer_current_;
  CapturedBibliography newer_previous_;
  // Per field: a line of the block began with the old name.
  std::array<bool, kFieldNames.size()> old_name_seen_{};
  // Per field, once the block is scanned: the newer names capture into it.
  std::array<bool, kFieldNames.size()> takes_newer_{};
  bool scanning_ = true;  // the block's lines are being indexed
  std::ostream& summary_;
  bool aliases_;
};

}  // namespace cifsum
