// The body of a data block that gives one record, for runs made of many
// CIFs: each CIF names its blocks and repeats this.
#pragma once

#include <string>

namespace cifsum::testing {

inline const std::string kRecordBlock =
    "_symmetry_space_group_name_H-M 'P 21/c'\n"
    "_cell_length_a 10.5\n_cell_length_b 11\n_cell_length_c 12\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 101.5\n_cell_angle_gamma 90\n"
    "_cell_formula_units_Z 4\n_chemical_formula_sum 'C12 H10 N2 O'\n"
    "_journal_name_full 'J. Example Chem.'\n_journal_year 2005\n";

}  // namespace cifsum::testing
