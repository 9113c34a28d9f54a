// The data names the record builder asks for and the bibliographic captures
// look for, each with its newer names from the alias entries of the CIF core
// dictionary (DDL1 core 2.4 and the dotted DDLm names), in the order in
// which they are tried when newer names are read (RecordOptions::aliases).
// This table is the one place where these names are spelled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/limits.hpp"

namespace cifsum {

enum class DataName : std::uint8_t {
  kSpaceGroupHM,
  kSpaceGroupHall,
  kCellLengthA,
  kCellLengthB,
  kCellLengthC,
  kCellAngleAlpha,
  kCellAngleBeta,
  kCellAngleGamma,
  kCellVolume,
  kCellFormulaUnitsZ,
  kFormulaSum,
  kFormulaMoiety,
  kFormulaStructural,
  kJournalNameFull,
  kJournalYear,
  kJournalVolume,
  kJournalPageFirst,
  kJournalPageLast,
  kJournalCoden,
  kSectionTitle,
  kAuthorName,
  kAuthorAddress,
  kContactAuthorName,
  kAtomSiteLabel,
};

inline constexpr std::size_t kDataNameCount = 24;
inline constexpr std::size_t kMaxNewerNames = 4;

struct DataNameEntry {
  DataName name;
  std::string_view old_name;  // asked for without aliases; the messages name it
  std::array<std::string_view, kMaxNewerNames> newer_names;  // in order; empty ones end the list
};

// _chemical_name is no item of the dictionary and has no newer name: it is
// asked for as it stands (bibliography.cpp).
inline constexpr std::array<DataNameEntry, kDataNameCount> kDataNames = {{
    {DataName::kSpaceGroupHM,
     "_symmetry_space_group_name_H-M",
     {"_space_group_name_H-M_alt", "_space_group.name_H-M_alt", "_space_group.name_H-M_full",
      "_symmetry.space_group_name_H-M"}},
    {DataName::kSpaceGroupHall,
     "_symmetry_space_group_name_Hall",
     {"_space_group_name_Hall", "_space_group.name_Hall", "_symmetry.space_group_name_Hall"}},
    {DataName::kCellLengthA, "_cell_length_a", {"_cell.length_a"}},
    {DataName::kCellLengthB, "_cell_length_b", {"_cell.length_b"}},
    {DataName::kCellLengthC, "_cell_length_c", {"_cell.length_c"}},
    {DataName::kCellAngleAlpha, "_cell_angle_alpha", {"_cell.angle_alpha"}},
    {DataName::kCellAngleBeta, "_cell_angle_beta", {"_cell.angle_beta"}},
    {DataName::kCellAngleGamma, "_cell_angle_gamma", {"_cell.angle_gamma"}},
    {DataName::kCellVolume, "_cell_volume", {"_cell.volume"}},
    {DataName::kCellFormulaUnitsZ, "_cell_formula_units_Z", {"_cell.formula_units_Z"}},
    {DataName::kFormulaSum, "_chemical_formula_sum", {"_chemical_formula.sum"}},
    {DataName::kFormulaMoiety, "_chemical_formula_moiety", {"_chemical_formula.moiety"}},
    {DataName::kFormulaStructural,
     "_chemical_formula_structural",
     {"_chemical_formula.structural"}},
    {DataName::kJournalNameFull, "_journal_name_full", {"_journal.name_full"}},
    {DataName::kJournalYear, "_journal_year", {"_journal.year"}},
    {DataName::kJournalVolume, "_journal_volume", {"_journal.volume"}},
    {DataName::kJournalPageFirst, "_journal_page_first", {"_journal.page_first"}},
    {DataName::kJournalPageLast, "_journal_page_last", {"_journal.page_last"}},
    {DataName::kJournalCoden, "_journal_coden_ASTM", {"_journal.coden_ASTM"}},
    {DataName::kSectionTitle,
     "_publ_section_title",
     {"_publ_section.title", "_publ.section_title"}},
    {DataName::kAuthorName, "_publ_author_name", {"_publ_author.name"}},
    {DataName::kAuthorAddress, "_publ_author_address", {"_publ_author.address"}},
    {DataName::kContactAuthorName,
     "_publ_contact_author_name",
     {"_publ_contact_author.name", "_publ.contact_author_name"}},
    {DataName::kAtomSiteLabel, "_atom_site_label", {"_atom_site.label"}},
}};

constexpr const DataNameEntry& entry_of(DataName name) {
  return kDataNames[static_cast<std::size_t>(name)];
}

constexpr std::string_view old_name_of(DataName name) { return entry_of(name).old_name; }

constexpr std::span<const std::string_view> newer_names_of(DataName name) {
  const auto& newer = entry_of(name).newer_names;
  std::size_t count = 0;
  while (count < newer.size() && !newer[count].empty()) ++count;
  return {newer.data(), count};
}

// Rows stand in the order of DataName, and every name is compared whole:
// it begins with "_" and fits the 32 characters of a lookup.
static_assert(
    [] {
      const auto fits = [](std::string_view name) {
        return name.size() > 1 && name.size() <= kNameWidth && name.front() == '_';
      };
      for (std::size_t i = 0; i < kDataNames.size(); ++i) {
        if (static_cast<std::size_t>(kDataNames[i].name) != i || !fits(kDataNames[i].old_name))
          return false;
        for (const std::string_view newer : newer_names_of(kDataNames[i].name))
          if (!fits(newer)) return false;
      }
      return true;
    }(),
    "kDataNames: rows in the order of DataName, names of 2 to 32 characters beginning with _");

}  // namespace cifsum
