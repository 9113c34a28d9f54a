#include "chem/cell_volume.hpp"

#include <limits>

namespace cifsum {

float cell_volume(const CellParameters&) { return std::numeric_limits<float>::quiet_NaN(); }  // placeholder

}  // namespace cifsum
