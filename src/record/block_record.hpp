// One data block's record as typed values: what its summary line shows,
// with nothing rounded, the standard uncertainties, both space-group
// symbols, the composition and the parts of the reference. Every text is
// owned, so that a record can be handed from the thread that made it to
// the one that writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cifsum {

enum class CompositionSource : std::uint8_t {
  kFormula,  // the chemical formula item, parsed
  kLabels,   // the atom-site labels, when the formula gave no element
  kNone,     // neither: the element list "- -", of one blank symbol
};

// The fields stand in the order of the columns of every output format. A
// value the block does not give is empty. Texts are the CIF's bytes, cut
// to the widths the summary line keeps.
struct BlockRecord {
  std::string path;                   // the CIF, as the caller names it
  std::optional<std::string> number;  // the seven digits of its file name, when it is one
  std::string block;                  // the data block's name (up to 32 characters)
  bool pdf = false;                   // a PDF of the CIF's number stands beside it
  float a = 0.0f;                     // angstrom
  std::optional<float> a_su;
  float b = 0.0f;
  std::optional<float> b_su;
  float c = 0.0f;
  std::optional<float> c_su;
  float alpha = 0.0f;  // degrees
  std::optional<float> alpha_su;
  float beta = 0.0f;
  std::optional<float> beta_su;
  float gamma = 0.0f;
  std::optional<float> gamma_su;
  float volume = 0.0f;             // cubic angstrom: given, or computed from the cell
  std::optional<float> volume_su;  // of a given volume only
  bool volume_computed = false;
  std::optional<float> z;  // _cell_formula_units_Z
  std::optional<std::string> space_group_hm;
  std::optional<std::string> space_group_hall;
  int element_count = 0;  // 1 to 24
  // "C12 H10 N2 O": only when the composition is the formula's.
  std::optional<std::string> formula_hill;
  std::string elements;  // the symbols, blank-separated, in the summary line's order
  CompositionSource composition_source = CompositionSource::kFormula;
  // The parts of the reference as they go into it, inherited from the
  // block before where the reference inherits them.
  std::optional<std::string> chemical_name;
  std::optional<std::string> authors;
  std::optional<std::string> title;
  std::optional<std::string> journal;
  std::optional<std::string> journal_volume;
  std::optional<std::string> year;
  std::optional<std::string> first_page;
  std::optional<std::string> last_page;
  std::string reference;  // the summary line's reference text
};

}  // namespace cifsum
