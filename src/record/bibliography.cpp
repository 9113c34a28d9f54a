// The reference text of a block: chemical name, authors, title, journal,
// volume, year and pages. Authors, title and journal that a block lacks are
// inherited from the block before it in the same CIF.
#include <string>

#include "common/text.hpp"
#include "record/data_names.hpp"
#include "record/record_builder.hpp"
#include "record/record_messages.hpp"

namespace cifsum {
namespace {

// The usual contribution: the text and one blank; nothing for a
// one-character value ("?", "." or the stray character a lookup of a
// missing name leaves); one blank for an empty one.
template <std::size_t N>
void append_field(std::string& joined, const FixedText<N>& field, int length) {
  if (length >= 2) {
    joined.append(field.view().substr(0, static_cast<std::size_t>(length)));
    joined += ' ';
  } else if (length == 0) {
    joined += ' ';
  }
}

// Authors and journal: inherited when the block gives at most one character.
template <std::size_t N>
int inherit_if_short(FixedText<N>& field, const FixedText<N>& previous) {
  int length = field.length();
  if (length <= 1) {
    field = previous;
    length = field.length();
  }
  if (length == 1) field.blank();
  return length;
}

}  // namespace

void RecordBuilder::request_bibliography_() {
  CapturedBibliography& captures = capture_.current();
  BibliographyFields& bib = state_.bibliography;
  if (captures.journal_name.length() <= 1)
    reader_.get_char_(names_[DataName::kJournalCoden], captures.journal_name);
  reader_.get_char_(names_[DataName::kJournalYear], bib.year);
  reader_.get_char_(names_[DataName::kJournalVolume], bib.journal_volume);
  reader_.get_char_(names_[DataName::kJournalPageFirst], bib.first_page);
  reader_.get_char_(names_[DataName::kJournalPageLast], bib.last_page);
  // No dictionary item, so no newer name: asked for as it stands.
  reader_.get_char_("_chemical_name", bib.chemical_name);
  if (captures.authors.length() <= 1)
    reader_.get_char_(names_[DataName::kContactAuthorName], captures.authors);
}

void RecordBuilder::build_reference_text_() {
  CapturedBibliography& captures = capture_.current();
  const CapturedBibliography& previous = capture_.previous();
  BibliographyFields& bib = state_.bibliography;
  std::string joined;

  int length = bib.chemical_name.length();
  if (length == 1) bib.chemical_name.blank();
  if (length >= 2 && !bib.chemical_name.view().starts_with("  ")) {
    joined.append(bib.chemical_name.view().substr(0, static_cast<std::size_t>(length)));
    joined += ' ';
  }

  length = inherit_if_short(captures.authors, previous.authors);
  append_field(joined, captures.authors, length);

  // The title is inherited only when the block gives none at all.
  length = captures.title.length();
  if (length == 0) {
    captures.title = previous.title;
    length = captures.title.length();
  }
  if (length == 1) captures.title.blank();
  append_field(joined, captures.title, length);

  length = inherit_if_short(captures.journal_name, previous.journal_name);
  append_field(joined, captures.journal_name, length);

  append_field(joined, bib.journal_volume, bib.journal_volume.length());

  // A year of more than 17 characters is cut with its parentheses to the
  // 20 characters of the field.
  length = bib.year.length();
  if (length == 1) bib.year.blank();
  if (typed_records_) pending_.year = reference_part(bib.year);
  std::string year = "(";
  year.append(bib.year.view().substr(0, static_cast<std::size_t>(length)));
  year.append(") ");
  bib.year = year;
  if (length != 1)
    joined.append(
        bib.year.view().substr(0, std::min<std::size_t>(year.size(), kReferenceItemWidth)));

  append_field(joined, bib.first_page, bib.first_page.length());

  length = bib.last_page.length();
  if (length >= 2) joined.append(bib.last_page.view().substr(0, static_cast<std::size_t>(length)));

  bib.reference_text = joined;
  if (bib.reference_text.is_blank()) bib.reference_text = record_messages::kUnknownReference;
  if (typed_records_) note_reference_parts_();
}

}  // namespace cifsum
