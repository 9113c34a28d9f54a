// Atom-site labels of a block, and the composition derived from them when
// the formula gave none.
#include <string>

#include "common/fixed_format.hpp"
#include "common/limits.hpp"
#include "common/text.hpp"
#include "record/data_names.hpp"
#include "record/record_builder.hpp"
#include "record/record_messages.hpp"

namespace cifsum {
namespace {

// A label given with one or two leading blanks begins as it would without
// them; its first letter is a capital, its second a small letter.
void normalise_label(SiteLabel& label) {
  if (label[0] == ' ' && label[1] == ' ') {
    label[0] = label[2];
    label[1] = label[3];
  }
  if (label[0] == ' ') {
    label[0] = label[1];
    label[1] = label[2];
  }
  upper_case(label.data(), static_cast<int>(SiteLabel::size()));
  if (label[1] >= 'A' && label[1] <= 'Z') label[1] = static_cast<char>(label[1] - 'A' + 'a');
}

}  // namespace

void RecordBuilder::read_site_labels_() {
  BlockValues& block = state_.block;
  const ItemName& site_label = names_[DataName::kAtomSiteLabel];
  block.site_count = 0;
  for (;;) {
    ++block.site_count;
    if (block.site_count > kMaxSites) {
      log_message(sinks_, "");
      std::string line(record_messages::kMoreThan);
      append_integer(line, kMaxSites, 5);
      line.append(record_messages::kAtomsIgnored);
      log_message(sinks_, line);
      block.site_count = kMaxSites;
      return;
    }
    SiteLabel& label = block.site_labels[static_cast<std::size_t>(block.site_count - 1)];
    if (!reader_.get_char_(site_label, label)) {
      log_message(sinks_, record_messages::kNoSiteLabel);
      label.blank();
      // The more-packets flag may belong to another loop (a looped formula,
      // say): only the label's own loop may drive further requests.
      if (!reader_.reads_loop_of_(site_label)) {
        normalise_label(label);
        return;
      }
    }
    normalise_label(label);
    if (!reader_.more_packets()) return;
  }
}

// Distinct two-character symbols in the order of first appearance; a digit
// or "(" in the second place stands for a one-letter symbol. Symbols past
// the 30 of the symbol table are not collected; only 24 reach the record.
void RecordBuilder::compose_from_labels_() {
  BlockValues& block = state_.block;
  int distinct = 0;
  for (int s = 0; s < block.site_count; ++s) {
    const SiteLabel& label = block.site_labels[static_cast<std::size_t>(s)];
    ElementSymbol symbol;
    symbol[0] = label[0];
    symbol[1] = (label[1] >= '0' && label[1] <= '9') || label[1] == '(' ? ' ' : label[1];
    bool seen = false;
    for (int k = 0; k < distinct && !seen; ++k)
      seen = block.symbols[static_cast<std::size_t>(k)] == symbol;
    if (!seen && distinct < kMaxParsedElements)
      block.symbols[static_cast<std::size_t>(distinct++)] = symbol;
  }
  block.element_count = distinct < kMaxRecordElements ? distinct : kMaxRecordElements;
  std::string list = "- ";
  for (int k = 0; k < block.element_count; ++k) {
    list.append(block.symbols[static_cast<std::size_t>(k)].view().substr(0, 2));
    list += ' ';
  }
  list.resize(static_cast<std::size_t>(last_nonblank(list, static_cast<int>(list.size()))));
  list.append(" -");
  block.element_list = list;
}

}  // namespace cifsum
