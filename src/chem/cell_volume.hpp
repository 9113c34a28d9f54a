// Volume of a unit cell from its six parameters.
#pragma once

#include <array>

namespace cifsum {

// a, b, c (any length unit) and alpha, beta, gamma in degrees, in this order.
using CellParameters = std::array<float, 6>;

// Single-precision volume in the cube of the length unit; a quiet NaN for
// angles that admit no cell. Pure.
float cell_volume(const CellParameters& cell);

}  // namespace cifsum
