#include "cif/item_name.hpp"

#include "common/text.hpp"

namespace cifsum {
namespace {

// Letters are lowered up to the first blank; what follows stays as given.
NameText name_key(std::string_view name) {
  NameText key(name);
  const std::size_t blank = key.view().find(' ');
  lower_case(key.data(),
             static_cast<int>(blank == std::string_view::npos ? NameText::size() : blank));
  return key;
}

}  // namespace

ItemName::ItemName(std::string_view name) : key_(name_key(name)), digest_(name_digest(key_)) {}

}  // namespace cifsum
