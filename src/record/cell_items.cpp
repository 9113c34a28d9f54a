// Space group, cell, volume, Z and the PDF flag of a block.
#include <array>
#include <string>
#include <string_view>

#include "chem/cell_volume.hpp"
#include "common/fixed_text.hpp"
#include "record/record_builder.hpp"
#include "record/record_messages.hpp"

namespace cifsum {
namespace {

constexpr std::array<std::string_view, 6> kCellNames = {
    "_cell_length_a",    "_cell_length_b",   "_cell_length_c",
    "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma",
};

// One blank, the data name in a field of 32, then " not found": 43 characters.
std::string not_found_line(std::string_view name) {
  std::string line = " ";
  line.append(NameText(name).view());
  line.append(record_messages::kNotFound);
  return line;
}

}  // namespace

bool RecordBuilder::read_space_group_and_cell_() {
  BlockValues& block = state_.block;
  if (!reader_.get_char_("_symmetry_space_group_name_H-M", block.space_group) &&
      !reader_.get_char_("_symmetry_space_group_name_Hall", block.space_group)) {
    log_message(sinks_, record_messages::kNoSpaceGroup);
    return false;
  }
  float uncertainty = 0.0f;  // standard uncertainties are not used
  for (std::size_t i = 0; i < kCellNames.size(); ++i) {
    if (!reader_.get_number_(kCellNames[i], block.cell[i], uncertainty)) {
      log_message(sinks_, not_found_line(kCellNames[i]));
      return false;
    }
  }
  return true;
}

// A block without a volume, or with a volume of exactly 0, gets the one
// computed from its cell; a given volume is used even when it disagrees.
void RecordBuilder::read_volume_and_z_() {
  BlockValues& block = state_.block;
  float uncertainty = 0.0f;
  block.volume = 0.0f;
  if (!reader_.get_number_("_cell_volume", block.volume, uncertainty)) {
    log_message(sinks_, not_found_line("_cell_volume"));
  }
  if (block.volume == 0.0f) block.volume = cell_volume(block.cell);
  float z = 0.0f;
  if (!reader_.get_number_("_cell_formula_units_Z", z, uncertainty))
    log_message(sinks_, record_messages::kNoZ);
}

void RecordBuilder::read_pdf_flag_(std::string_view number_text) {
  std::string name(number_text);
  name.append(".pdf");
  std::error_code ignored;
  state_.block.pdf_flag = std::filesystem::exists(directory_ / name, ignored) ? 1 : 0;
}

}  // namespace cifsum
