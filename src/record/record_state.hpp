// What the record builder keeps for the CIF being processed: reset at the
// start of every CIF, partly set afresh for every block.
#pragma once

#include <vector>

#include "chem/cell_volume.hpp"
#include "chem/formula_parser.hpp"
#include "common/fixed_text.hpp"
#include "common/limits.hpp"

namespace cifsum {

using SiteLabel = FixedText<kSymbolWidth>;

// The bibliographic items that are asked for by name in every block (the
// journal name, title and authors are captured: bibliography_capture.hpp).
struct BibliographyFields {
  FixedText<kChemicalNameWidth> chemical_name;
  FixedText<kReferenceItemWidth> year;
  FixedText<kReferenceItemWidth> journal_volume;
  FixedText<kReferenceItemWidth> first_page;
  FixedText<kReferenceItemWidth> last_page;
  FixedText<kReferenceTextWidth> reference_text;
};

// The standard uncertainty of a number that was given without one.
inline constexpr float kNoUncertainty = -1.0f;

struct BlockValues {
  FixedText<kSpaceGroupWidth> space_group;  // Hermann-Mauguin symbol, else Hall symbol
  bool space_group_is_hall = false;         // there was no Hermann-Mauguin symbol
  CellParameters cell{};                    // a, b, c in angstrom; alpha, beta, gamma in degrees
  CellParameters cell_su{};                 // their standard uncertainties, or kNoUncertainty
  float volume = 0.0f;                      // cubic angstrom
  float volume_su = kNoUncertainty;         // of a volume the block gives
  bool volume_computed = false;             // from the cell, as the block gives none (or 0)
  float z = 0.0f;                           // _cell_formula_units_Z, when z_given
  bool z_given = false;
  int pdf_flag = 0;
  FormulaText formula;
  ElementSymbols symbols{};
  ElementAmounts amounts{};
  int element_count = 0;  // distinct elements of the composition, at most 24 once set
  FixedText<kElementListWidth> element_list;  // "- ... -", blank while no composition is known
  bool composed_from_labels = false;          // the formula gave no element
  std::vector<SiteLabel> site_labels = std::vector<SiteLabel>(kMaxSites);
  int site_count = 0;
};

struct RecordState {
  BibliographyFields bibliography;
  BlockValues block;
};

}  // namespace cifsum
