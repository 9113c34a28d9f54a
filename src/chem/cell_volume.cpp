#include "chem/cell_volume.hpp"

#include <cmath>
#include <cstddef>
#include <limits>

namespace cifsum {
namespace {

// Degrees to radians as the 32-bit value 0.01745328, a little below the float
// nearest to pi/180 (0.017453292). Deliberately this value: every volume in
// the summary files is computed with it, and the nearest float would move
// the last written digit of some of them.
constexpr float kDegreeToRadian = 0.01745328f;

// An angle of exactly 90 gives a cosine of exactly 0: cos(90 x the factor
// above) is about 1.1e-6, which would leak into the triple product of a cell
// with two oblique angles. Any other angle, 90.0001 included, goes through
// the cosine.
float cell_cosine(float angle_degrees) {
  if (angle_degrees - 90.0f == 0.0f) return 0.0f;
  const float radians = angle_degrees * kDegreeToRadian;
  return static_cast<float>(std::cos(static_cast<double>(radians)));
}

}  // namespace

// Every step is rounded to float in a fixed order so that the volume is the
// same on every platform, down to the last bit the summary record may show.
float cell_volume(const CellParameters& cell) {
  const float cos_alpha = cell_cosine(cell[3]);
  const float cos_beta = cell_cosine(cell[4]);
  const float cos_gamma = cell_cosine(cell[5]);

  // 1 - cos^2 alpha - cos^2 beta - cos^2 gamma, summed as -2 + three sines squared.
  float sum = -2.0f;
  sum += 1.0f - cos_alpha * cos_alpha;
  sum += 1.0f - cos_beta * cos_beta;
  sum += 1.0f - cos_gamma * cos_gamma;

  float triple = 2.0f;
  triple *= cos_alpha;
  triple *= cos_beta;
  triple *= cos_gamma;

  float lengths = 1.0f;
  lengths *= cell[0];
  lengths *= cell[1];
  lengths *= cell[2];

  const float radicand = triple + sum;
  // Angles that admit no cell. NaN rather than 0: the summary record shows a
  // non-finite volume as asterisks, while 0.00 would pass for data.
  if (radicand < 0.0f) return std::numeric_limits<float>::quiet_NaN();
  return std::sqrt(radicand) * lengths;
}

}  // namespace cifsum
