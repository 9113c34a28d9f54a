// The data names the record builder asks for, each spelled as the current
// block holds it: the old name, or with aliases the first of its newer names
// that the block holds in its place. Every spelling is made once, so that a
// request costs no name building.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "cif/cif_reader.hpp"
#include "cif/item_name.hpp"
#include "record/data_names.hpp"

namespace cifsum {

class RequestedNames {
 public:
  explicit RequestedNames(bool aliases);

  // Chooses the spellings for the block `reader` has just indexed. Without
  // aliases every name stays its old spelling and nothing is looked up.
  void choose_for_block(const CifReader& reader);

  // Without aliases, whether the block `reader` has indexed holds one of
  // the newer names of `name`, which aliases would read; with them, false.
  [[nodiscard]] bool holds_unread_newer_name(const CifReader& reader, DataName name) const;

  [[nodiscard]] const ItemName& operator[](DataName name) const {
    return spellings_[chosen_[static_cast<std::size_t>(name)]];
  }

 private:
  bool aliases_;
  std::vector<ItemName> spellings_;  // per name: the old spelling, then the newer ones in order
  std::array<std::size_t, kDataNameCount> first_{};  // of each name's spellings
  std::array<std::size_t, kDataNameCount> end_{};
  std::array<std::size_t, kDataNameCount> chosen_{};  // the spelling asked for in this block
};

}  // namespace cifsum
