#include "chem/cell_volume.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace cifsum {
namespace {

// The volume as the summary record shows it: fixed point, `decimals` places.
std::string shown(float volume, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(volume));
  return buffer;
}

TEST(CellVolume, KnownCells) {
  struct Case {
    CellParameters cell;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {{10, 10, 10, 90, 90, 90}, 2, "1000.00"},
      {{5, 6, 7, 90, 100, 90}, 4, "206.8097"},
      {{5, 6, 7, 90, 100, 90}, 2, "206.81"},
      {{3, 3, 5, 90, 90, 120}, 2, "38.97"},
      // One right angle between two oblique ones: only an exactly zero cosine
      // keeps cos(90 x 0.01745328), about 1.1e-6, out of the triple product,
      // which would give 707106.19.
      {{100, 100, 100, 90, 60, 60}, 2, "707105.75"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(cell_volume(c.cell), c.decimals), c.expected)
        << c.cell[0] << " " << c.cell[1] << " " << c.cell[2] << " " << c.cell[3] << " " << c.cell[4]
        << " " << c.cell[5];
  }
}

TEST(CellVolume, CubeIsExact) { EXPECT_EQ(cell_volume({10, 10, 10, 90, 90, 90}), 1000.0f); }

TEST(CellVolume, NearlyRightAngleGoesThroughTheCosine) {
  // With two acute angles a slightly obtuse alpha lowers the volume; taken as
  // a right angle it would give the same volume as 90.
  const float right = cell_volume({100, 100, 100, 90.0f, 60, 60});
  const float nearly = cell_volume({100, 100, 100, 90.0001f, 60, 60});
  EXPECT_LT(nearly, right);
}

TEST(CellVolume, AnglesThatAdmitNoCellGiveNaN) {
  const CellParameters no_cells[] = {
      {10, 10, 10, 30, 30, 90},     // gamma wider than alpha + beta
      {10, 10, 10, 150, 150, 150},  // angles summing past 360
  };
  for (const CellParameters& cell : no_cells) {
    EXPECT_TRUE(std::isnan(cell_volume(cell))) << cell[3] << " " << cell[4] << " " << cell[5];
  }
}

}  // namespace
}  // namespace cifsum
