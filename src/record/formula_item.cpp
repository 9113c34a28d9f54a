// The block's chemical formula: chosen, parsed, shown, and turned into the
// element list of the record.
#include <array>
#include <string>
#include <string_view>

#include "chem/formula_parser.hpp"
#include "common/fixed_format.hpp"
#include "common/limits.hpp"
#include "record/data_names.hpp"
#include "record/record_builder.hpp"
#include "record/record_messages.hpp"

namespace cifsum {
namespace {

// The first of these that the block gives is the formula.
constexpr std::array<DataName, 3> kFormulaNames = {
    DataName::kFormulaSum,
    DataName::kFormulaStructural,
    DataName::kFormulaMoiety,
};

static_assert(std::size(record_messages::kFormulaErrors) == -kFormulaTooManyElements &&
                  kFormulaSyntaxError == -1 && kFormulaIllegalSymbol == -2 &&
                  kFormulaUnknownElement == -3 && kFormulaBracketsUnmatched == -4 &&
                  kFormulaConversionError == -5,
              "the error texts stand in the order of the parser's error numbers -1, -2, ...");

// Two characters of the symbol, a blank and the amount in six characters
// with two decimals.
void append_element_group(std::string& out, const ElementSymbol& symbol, float amount) {
  out.append(symbol.view().substr(0, 2));
  out += ' ';
  append_fixed(out, amount, 6, 2);
}

}  // namespace

void RecordBuilder::read_formula_() {
  BlockValues& block = state_.block;
  bool found = false;
  for (const DataName name : kFormulaNames) {
    block.formula.blank();
    found = reader_.get_char_(names_[name], block.formula);
    if (found) break;
  }
  if (!found) {
    log_message(sinks_, record_messages::kNoFormula);
    // The failed lookup left one stray character; there is no formula.
    block.formula.blank();
  }
  if (reader_.text_continues()) log_message(sinks_, record_messages::kFormulaTooLong);

  int count = parse_formula(block.formula, block.symbols, block.amounts);
  block.element_count = count;
  block.element_list.blank();

  if (count >= 1) {
    if (count > kMaxRecordElements) count = kMaxRecordElements;
    block.element_count = count;
    // Nine characters a group and a separator: one allocation each.
    std::string shown;
    shown.reserve(10 * static_cast<std::size_t>(count));
    std::string list = "- ";
    list.reserve(10 * static_cast<std::size_t>(count) + 4);
    for (int i = 0; i < count; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (i > 0) shown += ' ';
      append_element_group(shown, block.symbols[k], block.amounts[k]);
      append_element_group(list, block.symbols[k], block.amounts[k]);
      list += ' ';
    }
    list.append(" -");
    log_information(sinks_, {record_messages::kChemicalFormula});
    log_information(sinks_, {shown});
    block.element_list = list;
    return;
  }
  if (count < 0 && count >= kFormulaTooManyElements) {
    log_message(sinks_, " ");
    log_message(sinks_, {record_messages::kFormulaErrors[static_cast<std::size_t>(-count - 1)],
                         block.formula.view()});
    if (count == kFormulaSyntaxError) {
      log_message(sinks_, record_messages::kFormulaHint1);
      log_message(sinks_, record_messages::kFormulaHint2);
    }
  }
}

}  // namespace cifsum
