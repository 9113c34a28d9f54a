#include "record/composition_text.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <vector>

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
  const std::size_t count = std::min(symbols.size(), amounts.size());
  std::vector<std::size_t> order(count);
  bool carbon = false;
  for (std::size_t i = 0; i < count; ++i) {
    order[i] = i;
    carbon = carbon || shown(symbols[i]) == "C";
  }
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const std::string_view first = shown(symbols[x]);
    const std::string_view second = shown(symbols[y]);
    const int first_rank = hill_rank(first, carbon);
    const int second_rank = hill_rank(second, carbon);
    return first_rank != second_rank ? first_rank < second_rank : first < second;
  });
  std::string formula;
  for (const std::size_t i : order) {
    if (!formula.empty()) formula += ' ';
    formula.append(shown(symbols[i]));
    if (amounts[i] == 1.0f) continue;
    char digits[32];
    char* const end = std::to_chars(digits, digits + sizeof digits, amounts[i]).ptr;
    formula.append(digits, end);
  }
  return formula;
}

}  // namespace cifsum
