// One item of a collection: a file to read, or a path that is not read and
// the reason why (the run reports it as "cifsum: PATH: REASON" and goes on).
#pragma once

#include <string>

namespace cifsum {

struct CollectionItem {
  std::string path;     // as given, or the walked directory's path and the names below it
  std::string failure;  // empty for a file to read; else the reason it is not read

  [[nodiscard]] bool is_file() const { return failure.empty(); }
};

}  // namespace cifsum
