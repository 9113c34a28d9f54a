#include "record/composition_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "common/limits.hpp"
#include "common/shortest_float.hpp"

namespace cifsum {
namespace {

// What the element list shows of a symbol: its first two characters.
std::string_view shown(const ElementSymbol& symbol) {
  std::string_view two = symbol.view().substr(0, 2);
  while (!two.empty() && two.back() == ' ') two.remove_suffix(1);
  while (!two.empty() && two.front() == ' ') two.remove_prefix(1);
  return two;
}

// The place of a symbol in Hill order: C and H lead when there is carbon.
int hill_rank(std::string_view symbol, bool carbon) {
  if (!carbon) return 2;
  if (symbol == "C") return 0;
  return symbol == "H" ? 1 : 2;
}

}  // namespace

std::string element_symbols_text(std::span<const ElementSymbol> symbols) {
  std::string text;
  for (const ElementSymbol& symbol : symbols) {
    const std::string_view part = shown(symbol);
    if (part.empty()) continue;
    if (!text.empty()) text += ' ';
    text.append(part);
  }
  return text;
}

std::string hill_formula(std::span<const ElementSymbol> symbols, std::span<const float> amounts) {
  // The parser gives at most kMaxParsedElements; any beyond are left out.
  const std::size_t count =
      std::min({symbols.size(), amounts.size(), static_cast<std::size_t>(kMaxParsedElements)});
  std::array<std::string_view, kMaxParsedElements> names{};
  std::array<std::size_t, kMaxParsedElements> order{};
  bool carbon = false;
  for (std::size_t i = 0; i < count; ++i) {
    names[i] = shown(symbols[i]);
    carbon = carbon || names[i] == "C";
  }
  const auto before = [&](std::size_t x, std::size_t y) {
    const int x_rank = hill_rank(names[x], carbon);
    const int y_rank = hill_rank(names[y], carbon);
    return x_rank != y_rank ? x_rank < y_rank : names[x] < names[y];
  };
  // Insertion sort: a handful of elements, mostly in order already.
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t k = i;
    for (; k > 0 && before(i, order[k - 1]); --k) order[k] = order[k - 1];
    order[k] = i;
  }
  std::string formula;
  formula.reserve(8 * count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = order[k];
    if (k > 0) formula += ' ';
    formula.append(names[i]);
    if (amounts[i] != 1.0f) append_shortest(formula, amounts[i]);
  }
  return formula;
}

}  // namespace cifsum
