#include "record/requested_names.hpp"

namespace cifsum {

RequestedNames::RequestedNames(bool aliases) : aliases_(aliases) {
  for (const DataNameEntry& entry : kDataNames) {
    const auto i = static_cast<std::size_t>(entry.name);
    first_[i] = spellings_.size();
    chosen_[i] = first_[i];
    spellings_.emplace_back(entry.old_name);
    for (const std::string_view newer : newer_names_of(entry.name)) spellings_.emplace_back(newer);
    end_[i] = spellings_.size();
  }
}

// The block holds a name when a lookup reaches a value for it, "?"
// included (CifReader::holds). A held old name is asked for exactly as
// without aliases; so is one of which no spelling is held, so that its
// lookup fails and its message names it as before. The captured names are
// chosen too, though never asked for: one loop for all rows is simpler.
void RequestedNames::choose_for_block(const CifReader& reader) {
  if (!aliases_) return;
  for (std::size_t i = 0; i < kDataNameCount; ++i) {
    chosen_[i] = first_[i];
    for (std::size_t k = first_[i]; k < end_[i]; ++k) {
      if (reader.holds(spellings_[k])) {
        chosen_[i] = k;
        break;
      }
    }
  }
}

bool RequestedNames::holds_unread_newer_name(const CifReader& reader, DataName name) const {
  if (aliases_) return false;
  const auto i = static_cast<std::size_t>(name);
  for (std::size_t k = first_[i] + 1; k < end_[i]; ++k) {
    if (reader.holds(spellings_[k])) return true;
  }
  return false;
}

}  // namespace cifsum
