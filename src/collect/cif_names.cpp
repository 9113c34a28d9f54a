#include "collect/cif_names.hpp"

#include <algorithm>
#include <cstddef>

namespace cifsum {
namespace {

constexpr std::size_t kNumberDigits = 7;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view file_name_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool ends_with_any_case(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view end = name.substr(name.size() - suffix.size());
  return std::equal(end.begin(), end.end(), suffix.begin(),
                    [](char a, char b) { return lower(a) == lower(b); });
}

bool is_cif_name(std::string_view name) {
  return ends_with_any_case(name, ".cif") || ends_with_any_case(name, ".cif.gz");
}

bool is_gzip_name(std::string_view name) { return ends_with_any_case(name, ".gz"); }

std::string_view cif_stem(std::string_view path) {
  const std::string_view name = file_name_of(path);
  for (const std::string_view suffix : {std::string_view(".cif"), std::string_view(".cif.gz")}) {
    if (ends_with_any_case(name, suffix)) return name.substr(0, name.size() - suffix.size());
  }
  return name;
}

std::string_view record_number_of(std::string_view path) {
  if (!is_cif_name(file_name_of(path))) return {};
  const std::string_view stem = cif_stem(path);
  const bool digits =
      stem.size() == kNumberDigits &&
      std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits ? stem : std::string_view();
}

std::string pdf_companion_of(std::string_view path) {
  const std::string_view name = file_name_of(path);
  std::string pdf(path.substr(0, path.size() - name.size()));
  pdf.append(cif_stem(path)).append(".pdf");
  return pdf;
}

}  // namespace cifsum
