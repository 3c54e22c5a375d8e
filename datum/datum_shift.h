// The datum shift as the GPX writer sees it: one function that moves a batch
// of points from the Tokyo datum to WGS 84, whatever geodesy stands behind it.
#pragma once

#include <cstdint>
#include <span>

namespace datum {

// Where a coordinate's eight-decimal text is not known without the exact formatter.
inline constexpr std::int64_t no_eight_decimal_units = -1;

// Latitudes and longitudes in degrees, moved in place; the units get each
// coordinate's value in 1e-8 degree as printf's "%.8f" rounds it, or no_eight_decimal_units.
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

// A coordinate within this many degrees of a tie between two eight-decimal
// texts gets no units: printf's own rounding decides it.
inline constexpr double units_margin = 1e-11;

// The eight-decimal units of a value in [0, 1000) away from a tie: there the
// product value x 1e8 is within 2e-5 of the exact one and the margin is
// 0.001, so rounding it rounds as printf does. no_eight_decimal_units otherwise.
std::int64_t eight_decimal_units(double value);

// Every coordinate's units by eight_decimal_units, for a shift that moves
// the points without knowing their texts.
void give_eight_decimal_units(const ShiftBatch& batch);

// Positions already on WGS 84: left as they are, with their units.
DatumShift unchanged_positions();

}  // namespace datum
