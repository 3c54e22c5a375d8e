// The datum shift as the GPX writer sees it: one function that moves a batch
// of points from the Tokyo datum to WGS 84, whatever geodesy stands behind it.
#pragma once

#include <cstdint>
#include <span>

namespace gpx {

// Where a coordinate's eight-decimal text is not known without the exact formatter.
inline constexpr std::int64_t no_units = -1;

// Latitudes and longitudes in degrees, moved in place; the units get each
// coordinate's value in 1e-8 degree as printf's "%.8f" rounds it, or no_units.
struct ShiftBatch {
  std::span<double> latitudes;
  std::span<double> longitudes;
  std::span<std::int64_t> latitude_units;
  std::span<std::int64_t> longitude_units;
};

struct DatumShift {
  void* backend;
  void (*transform)(void* backend, const ShiftBatch& batch);
};

}  // namespace gpx
