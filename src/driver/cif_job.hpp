// One CIF of a run, as the run hands them out in turn: a number of a
// numbered run, or an item of a collection of a run over paths.
#pragma once

#include <optional>

#include "collect/collection_item.hpp"

namespace cifsum {

struct CifJob {
  long long number = 0;                // a numbered run's
  std::optional<CollectionItem> item;  // a run over paths': the file, or why it is not read
};

}  // namespace cifsum
