// The element symbols the formula parser accepts. Each entry is two upper-case
// characters, a one-letter symbol followed by a blank, and the table is kept
// in ascending order of those two characters so that a blank sorts before any
// letter: B precedes BA. An element is known by its 0-based index here, and
// that index is also the order in which the parser lists the elements that
// do not lead (see kLeadingElements).
//
// The set is fixed at H to No, the hydrogen isotopes D and T, and the older
// names KU and LW. LR is deliberately absent: a formula that uses it is
// rejected as an unknown element rather than the table being widened.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/limits.hpp"

namespace cifsum {

inline constexpr std::array<std::string_view, kElementTableSize> kElementTable = {
    "AC", "AG", "AL", "AM", "AR", "AS", "AT", "AU", "B ", "BA", "BE", "BI", "BK", "BR", "C ", "CA",
    "CD", "CE", "CF", "CL", "CM", "CO", "CR", "CS", "CU", "D ", "DY", "ER", "ES", "EU", "F ", "FE",
    "FM", "FR", "GA", "GD", "GE", "H ", "HE", "HF", "HG", "HO", "I ", "IN", "IR", "K ", "KR", "KU",
    "LA", "LI", "LU", "LW", "MD", "MG", "MN", "MO", "N ", "NA", "NB", "ND", "NE", "NI", "NO", "NP",
    "O ", "OS", "P ", "PA", "PB", "PD", "PM", "PO", "PR", "PT", "PU", "RA", "RB", "RE", "RH", "RN",
    "RU", "S ", "SB", "SC", "SE", "SI", "SM", "SN", "SR", "T ", "TA", "TB", "TC", "TE", "TH", "TI",
    "TL", "TM", "U ", "V ", "W ", "XE", "Y ", "YB", "ZN", "ZR"};

// Index of the two-character upper-case code in kElementTable, -1 when it is
// not there.
constexpr int element_index(std::string_view code) {
  // Binary search: the table is sorted (checked below) and this runs once
  // per symbol of every formula in a run.
  int low = 0;
  int high = kElementTableSize - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const std::string_view entry = kElementTable[static_cast<std::size_t>(middle)];
    if (entry == code) return middle;
    if (entry < code) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return -1;
}

// Organic chemistry's usual order: these come first in the parser's result,
// in this order, whatever their table index.
inline constexpr std::array<int, 6> kLeadingElements = {element_index("C "), element_index("H "),
                                                        element_index("O "), element_index("N "),
                                                        element_index("S "), element_index("P ")};

namespace element_table_checks {

constexpr bool table_is_sorted_two_letter_codes() {
  for (std::size_t i = 0; i < kElementTable.size(); ++i) {
    const std::string_view entry = kElementTable[i];
    if (entry.size() != 2 || entry[0] < 'A' || entry[0] > 'Z') return false;
    if (entry[1] != ' ' && (entry[1] < 'A' || entry[1] > 'Z')) return false;
    if (i > 0 && !(kElementTable[i - 1] < entry)) return false;
  }
  return true;
}

static_assert(table_is_sorted_two_letter_codes(),
              "element codes must be two upper-case characters in strictly ascending order");
// C, H, O, N, S and P sit at the 1-based positions 15, 38, 65, 57, 82 and 67;
// a slip in the table above would move them.
static_assert(kLeadingElements ==
              std::array<int, 6>{15 - 1, 38 - 1, 65 - 1, 57 - 1, 82 - 1, 67 - 1});
static_assert(element_index("LR") == -1 && element_index("LW") >= 0 && element_index("KU") >= 0);

}  // namespace element_table_checks

}  // namespace cifsum
