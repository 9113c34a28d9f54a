// What the record builder keeps for the CIF being processed: reset at the
// start of every CIF, partly set afresh for every block.
#pragma once

#include <vector>

#include "chem/cell_volume.hpp"
#include "chem/formula_parser.hpp"
#include "common/fixed_text.hpp"
#include "common/limits.hpp"

namespace cifsum {

using SiteLabel = FixedText<8>;

struct BibliographyFields {
  FixedText<255> previous_authors;  // captured authors as they stood at the end of the last block
  FixedText<80> chemical_name;
  FixedText<20> year;
  FixedText<20> journal_volume;
  FixedText<20> first_page;
  FixedText<20> last_page;
  FixedText<2000> reference_text;
};

struct BlockValues {
  FixedText<32> space_group;   // Hermann-Mauguin symbol, else Hall symbol
  CellParameters cell{};       // a, b, c in angstrom; alpha, beta, gamma in degrees
  float volume = 0.0f;         // cubic angstrom
  int pdf_flag = 0;
  FormulaText formula;
  ElementSymbols symbols{};
  ElementAmounts amounts{};
  int element_count = 0;       // distinct elements of the composition, at most 24 once set
  FixedText<255> element_list; // "- ... -", blank while no composition is known
  std::vector<SiteLabel> site_labels = std::vector<SiteLabel>(kMaxSites);
  int site_count = 0;
};

struct RecordState {
  BibliographyFields bibliography;
  BlockValues block;
};

}  // namespace cifsum
