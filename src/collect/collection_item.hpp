// One item of a collection: a file to read, or a path that is not read and
// the reason why (the run reports it as "cifsum: PATH: REASON" and goes on).
#pragma once

#include <optional>
#include <string>

namespace cifsum {

struct CollectionItem {
  std::string path;     // as given, or the walked directory's path and the names below it
  std::string failure;  // empty for a file to read; else the reason it is not read
  // Whether its PDF (cif_names.hpp: pdf_companion_of) is there, when the
  // listing of its directory told; none when it must be asked.
  std::optional<bool> pdf_beside = std::nullopt;

  [[nodiscard]] bool is_file() const { return failure.empty(); }
};

}  // namespace cifsum
