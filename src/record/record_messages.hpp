// Messages of the record builder, spelled exactly as printed.
#pragma once

#include <string_view>

namespace cifsum::record_messages {

inline constexpr std::string_view kReadingDataFrom = " Reading data from ";
inline constexpr std::string_view kUseDataInBlock = " Use the data in block ";
// Around the number of the CIF's first line past 2048 characters, in five
// columns as the reader's context line has it, with wide lines.
inline constexpr std::string_view kLineCutBefore = " Line ";
inline constexpr std::string_view kLineCutAfter = " is longer than 2048 characters: cut";
inline constexpr std::string_view kNoSpaceGroup = " No suitable space group information";
inline constexpr std::string_view kNotFound = " not found";  // after the data name in a field of 32
inline constexpr std::string_view kNoZ = " data item _cell_formula_units_Z not found";
inline constexpr std::string_view kNoFormula = " No chemical formula information found";
inline constexpr std::string_view kFormulaTooLong =
    " Chemical formula string too long. One line only";
inline constexpr std::string_view kChemicalFormula = " Chemical formula::";
inline constexpr std::string_view kFormulaHint1 = " :: Blanks must separate element fields,";
inline constexpr std::string_view kFormulaHint2 =
    " :: no blanks between element and index, eg P (C H3)3";
inline constexpr std::string_view kNoSiteLabel = " data item _atom_site_label not found";
inline constexpr std::string_view kMoreThan = " More than ";
inline constexpr std::string_view kAtomsIgnored = " atoms found. Remaining atoms will be ignored";
inline constexpr std::string_view kUnknownReference = "unknown";

// The parser's error numbers -1 to -6, each text exactly 27 characters.
inline constexpr std::string_view kFormulaErrors[] = {
    " Syntax error in formula:  ", " Illegal special symbol in ", " Unrecognised element in   ",
    " Brackets not matched in   ", " Conversion error in       ", " Too many different atoms  ",
};

}  // namespace cifsum::record_messages
