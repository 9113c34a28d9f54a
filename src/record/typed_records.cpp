// Typed records: each summary line's values kept as data, with the CIF's
// messages, when RecordOptions::typed_records asks for them.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "record/composition_text.hpp"
#include "record/data_names.hpp"
#include "record/record_builder.hpp"

namespace cifsum {
namespace {

std::optional<float> uncertainty_of(float su) {
  if (su == kNoUncertainty) return std::nullopt;
  return su;
}

}  // namespace

void CifRecords::set_source(std::string_view cif_path, std::optional<std::string_view> cif_number) {
  path = cif_path;
  number = cif_number;
  for (BlockRecord& record : records) {
    record.path = path;
    record.number = number;
  }
}

bool CifRecords::has_problems() const { return problems > 0; }

// Each record and message, and the texts they hold beyond their own size.
std::size_t CifRecords::held_bytes() const {
  std::size_t bytes = sizeof(BlockRecord) * records.size() + sizeof(CifMessage) * messages.size();
  for (const BlockRecord& record : records) {
    bytes += record.path.size() + record.reference.size() + record.elements.size();
  }
  for (const CifMessage& message : messages) bytes += message.text.size();
  return bytes;
}

// A message made while a block is being indexed or read belongs to it;
// one made before the CIF's first block belongs to none.
void RecordBuilder::message_logged(MessageKind kind, LineParts parts) {
  if (kind == MessageKind::kProblem) ++typed_.problems;
  if (!typed_messages_) return;
  CifMessage message;
  if (reader_.state().block_found_in_file) message.block = reader_.block_name().trimmed();
  message.order = static_cast<int>(typed_.messages.size()) + 1;
  message.kind = kind;
  for (const std::string_view part : parts) message.text.append(part);
  typed_.messages.push_back(std::move(message));
}

// The parts as the reference text has just taken them (the year before it
// was put in parentheses): a later line read again may still change a
// captured field.
void RecordBuilder::note_reference_parts_() {
  const CapturedBibliography& captures = capture_.current();
  const BibliographyFields& bib = state_.bibliography;
  // A chemical name that begins with two blanks is left out of the text.
  if (!bib.chemical_name.view().starts_with("  "))
    pending_.chemical_name = reference_part(bib.chemical_name);
  pending_.authors = reference_part(captures.authors);
  pending_.title = reference_part(captures.title);
  pending_.journal = reference_part(captures.journal_name);
  pending_.journal_volume = reference_part(bib.journal_volume);
  pending_.first_page = reference_part(bib.first_page);
  pending_.last_page = reference_part(bib.last_page);
}

// The Hall symbol of a block that has a Hermann-Mauguin symbol is looked up
// last, aside, so that nothing the block's own requests see or write moves.
void RecordBuilder::add_typed_record_() {
  const BlockValues& block = state_.block;
  BlockRecord& record = pending_;
  record.block = reader_.block_name().trimmed();
  record.pdf = block.pdf_flag != 0;
  float* const cell[] = {&record.a,     &record.b,    &record.c,
                         &record.alpha, &record.beta, &record.gamma};
  std::optional<float>* const cell_su[] = {&record.a_su,     &record.b_su,    &record.c_su,
                                           &record.alpha_su, &record.beta_su, &record.gamma_su};
  for (std::size_t i = 0; i < block.cell.size(); ++i) {
    *cell[i] = block.cell[i];
    *cell_su[i] = uncertainty_of(block.cell_su[i]);
  }
  record.volume = block.volume;
  record.volume_su = uncertainty_of(block.volume_su);
  record.volume_computed = block.volume_computed;
  if (block.z_given) record.z = block.z;

  const std::string space_group(block.space_group.trimmed());
  if (block.space_group_is_hall) {
    record.space_group_hall = space_group;
  } else {
    record.space_group_hm = space_group;
    // A name the block does not hold reads as absent: no lookup is needed.
    const ItemName& hall_name = names_[DataName::kSpaceGroupHall];
    FixedText<kSpaceGroupWidth> hall;
    if (reader_.holds(hall_name) && reader_.get_char_aside_(hall_name, hall))
      record.space_group_hall = std::string(hall.trimmed());
  }

  record.element_count = block.element_count;
  const auto count = static_cast<std::size_t>(block.element_count);
  const std::span<const ElementSymbol> symbols(block.symbols.data(), count);
  record.elements = element_symbols_text(symbols);
  record.composition_source = !block.composed_from_labels ? CompositionSource::kFormula
                              : record.elements.empty()   ? CompositionSource::kNone
                                                          : CompositionSource::kLabels;
  if (!block.composed_from_labels)
    record.formula_hill =
        hill_formula(symbols, std::span<const float>(block.amounts.data(), count));
  record.reference = state_.bibliography.reference_text.trimmed();
  typed_.records.push_back(std::move(record));
}

}  // namespace cifsum
