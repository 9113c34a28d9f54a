// Space group, cell, volume, Z and the PDF flag of a block.
#include <sys/stat.h>

#include <array>
#include <string>
#include <string_view>

#include "chem/cell_volume.hpp"
#include "common/fixed_text.hpp"
#include "record/data_names.hpp"
#include "record/record_builder.hpp"
#include "record/record_messages.hpp"

namespace cifsum {
namespace {

constexpr std::array<DataName, 6> kCellNames = {
    DataName::kCellLengthA,    DataName::kCellLengthB,   DataName::kCellLengthC,
    DataName::kCellAngleAlpha, DataName::kCellAngleBeta, DataName::kCellAngleGamma,
};

// One blank, the data name in a field of 32, then " not found": 43
// characters. It is the old name, also when newer names were looked for.
void log_not_found(const Sinks& sinks, DataName name) {
  const NameText old_name(old_name_of(name));
  log_message(sinks, {" ", old_name.view(), record_messages::kNotFound});
}

}  // namespace

bool RecordBuilder::read_space_group_and_cell_() {
  BlockValues& block = state_.block;
  block.space_group_is_hall = false;
  if (!reader_.get_char_(names_[DataName::kSpaceGroupHM], block.space_group)) {
    block.space_group_is_hall = true;
    if (!reader_.get_char_(names_[DataName::kSpaceGroupHall], block.space_group)) {
      log_message(sinks_, record_messages::kNoSpaceGroup);
      // Counted for the hint at the end of a run: -a would read its space group.
      if (names_.holds_unread_newer_name(reader_, DataName::kSpaceGroupHM) ||
          names_.holds_unread_newer_name(reader_, DataName::kSpaceGroupHall)) {
        ++counters_.blocks_with_newer_names;
      }
      return false;
    }
  }
  // get_number_ sets an uncertainty only when the value carries one: each
  // request starts from none, so that no value takes another's.
  for (std::size_t i = 0; i < kCellNames.size(); ++i) {
    block.cell_su[i] = kNoUncertainty;
    if (!reader_.get_number_(names_[kCellNames[i]], block.cell[i], block.cell_su[i])) {
      log_not_found(sinks_, kCellNames[i]);
      return false;
    }
  }
  return true;
}

// A block without a volume, or with a volume of exactly 0, gets the one
// computed from its cell; a given volume is used even when it disagrees.
void RecordBuilder::read_volume_and_z_() {
  BlockValues& block = state_.block;
  block.volume = 0.0f;
  block.volume_su = kNoUncertainty;
  if (!reader_.get_number_(names_[DataName::kCellVolume], block.volume, block.volume_su)) {
    log_not_found(sinks_, DataName::kCellVolume);
  }
  block.volume_computed = block.volume == 0.0f;
  if (block.volume_computed) {
    block.volume = cell_volume(block.cell);
    block.volume_su = kNoUncertainty;
  }
  float z_su = kNoUncertainty;  // not kept
  block.z_given = reader_.get_number_(names_[DataName::kCellFormulaUnitsZ], block.z, z_su);
  if (!block.z_given) log_message(sinks_, record_messages::kNoZ);
}

void RecordBuilder::read_pdf_flag_(std::string_view number_text) {
  if (pdf_known_) {
    state_.block.pdf_flag = *pdf_known_ ? 1 : 0;
    return;
  }
  std::string name(pdf_name_.empty() ? number_text : pdf_name_);
  if (pdf_name_.empty()) name.append(".pdf");
  // As std::filesystem::exists: whatever keeps stat from finding it (not
  // there, or not reachable) means no PDF.
  struct stat status {};
  state_.block.pdf_flag = ::stat(directory_.of(name).c_str(), &status) == 0 ? 1 : 0;
}

}  // namespace cifsum
