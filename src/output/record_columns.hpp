// The columns of every output format, in their one order, and the walk
// over a record's values in that order. A format is a visitor: it is
// handed each value with its type and writes it its own way.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "record/block_record.hpp"

namespace cifsum {

enum class ColumnType : std::uint8_t {
  kPath,     // text; a byte that is not UTF-8 becomes U+FFFD
  kText,     // text; not UTF-8, it is read as Latin-1
  kReal,     // a float, empty when the record has none or it is not finite
  kInteger,  // a count
  kBoolean,  // pdf, volume_computed
};

struct RecordColumn {
  std::string_view name;
  ColumnType type;
};

inline constexpr std::array<RecordColumn, 35> kRecordColumns = {{
    {"path", ColumnType::kPath},
    {"number", ColumnType::kText},
    {"block", ColumnType::kText},
    {"pdf", ColumnType::kBoolean},
    {"a", ColumnType::kReal},
    {"a_su", ColumnType::kReal},
    {"b", ColumnType::kReal},
    {"b_su", ColumnType::kReal},
    {"c", ColumnType::kReal},
    {"c_su", ColumnType::kReal},
    {"alpha", ColumnType::kReal},
    {"alpha_su", ColumnType::kReal},
    {"beta", ColumnType::kReal},
    {"beta_su", ColumnType::kReal},
    {"gamma", ColumnType::kReal},
    {"gamma_su", ColumnType::kReal},
    {"volume", ColumnType::kReal},
    {"volume_su", ColumnType::kReal},
    {"volume_computed", ColumnType::kBoolean},
    {"z", ColumnType::kReal},
    {"space_group_hm", ColumnType::kText},
    {"space_group_hall", ColumnType::kText},
    {"element_count", ColumnType::kInteger},
    {"formula_hill", ColumnType::kText},
    {"elements", ColumnType::kText},
    {"composition_source", ColumnType::kText},
    {"chemical_name", ColumnType::kText},
    {"authors", ColumnType::kText},
    {"title", ColumnType::kText},
    {"journal", ColumnType::kText},
    {"journal_volume", ColumnType::kText},
    {"year", ColumnType::kText},
    {"first_page", ColumnType::kText},
    {"last_page", ColumnType::kText},
    {"reference", ColumnType::kText},
}};

// "formula", "labels", or none for a block whose record has no element.
inline constexpr std::optional<std::string_view> composition_source_name(CompositionSource source) {
  switch (source) {
    case CompositionSource::kFormula:
      return "formula";
    case CompositionSource::kLabels:
      return "labels";
    case CompositionSource::kNone:
      break;
  }
  return std::nullopt;
}

// A value as the formats take it: none for a missing one.
inline std::optional<std::string_view> text_value(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

// A float that no format can write as a number (an infinite value read
// from a CIF, a volume the angles admit none for) is written as missing.
// A zero is written as 0: JSON readers take "-0" for the integer 0 and
// SQLite stores -0.0 as 0, so a sign kept in one format would be lost in
// the others.
inline std::optional<float> finite_value(std::optional<float> value) {
  if (!value || !std::isfinite(*value)) return std::nullopt;
  if (*value == 0.0f) return 0.0f;
  return value;
}

// Calls, for each column of kRecordColumns in order, the member of `out`
// for its type: path(std::string_view), text(std::optional<std::string_view>),
// real(std::optional<float>), integer(long long), boolean(bool).
template <typename Visitor>
void for_each_value(const BlockRecord& r, Visitor& out) {
  out.path(r.path);
  out.text(text_value(r.number));
  out.text(r.block);
  out.boolean(r.pdf);
  out.real(finite_value(r.a));
  out.real(finite_value(r.a_su));
  out.real(finite_value(r.b));
  out.real(finite_value(r.b_su));
  out.real(finite_value(r.c));
  out.real(finite_value(r.c_su));
  out.real(finite_value(r.alpha));
  out.real(finite_value(r.alpha_su));
  out.real(finite_value(r.beta));
  out.real(finite_value(r.beta_su));
  out.real(finite_value(r.gamma));
  out.real(finite_value(r.gamma_su));
  out.real(finite_value(r.volume));
  out.real(finite_value(r.volume_su));
  out.boolean(r.volume_computed);
  out.real(finite_value(r.z));
  out.text(text_value(r.space_group_hm));
  out.text(text_value(r.space_group_hall));
  out.integer(r.element_count);
  out.text(text_value(r.formula_hill));
  out.text(r.elements);
  out.text(composition_source_name(r.composition_source));
  out.text(text_value(r.chemical_name));
  out.text(text_value(r.authors));
  out.text(text_value(r.title));
  out.text(text_value(r.journal));
  out.text(text_value(r.journal_volume));
  out.text(text_value(r.year));
  out.text(text_value(r.first_page));
  out.text(text_value(r.last_page));
  out.text(r.reference);
}

}  // namespace cifsum
