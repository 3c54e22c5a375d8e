/*
 * Rounds coordinates to whole units of 1e-8 degree, and builds on that the shift that leaves
 * positions alone.
 */
#include "datum_shift.h"

#include <cmath>

namespace datum {

std::int64_t eight_decimal_units(double value) {
  constexpr double scale = 1e8;  // eight decimals
  // Written as a negation so that NaN is turned away too, before the cast to an integer.
  if (!(value >= 0 && value < 1000)) return no_eight_decimal_units;
  const double scaled = value * scale;
  const auto whole = static_cast<std::int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);
  // 0.000000015 scales to about 1.5, a tie, and gets no units.
  if (std::fabs(fraction - 0.5) < units_margin * scale) return no_eight_decimal_units;
  return whole + (fraction > 0.5 ? 1 : 0);
}

void give_eight_decimal_units(const ShiftBatch& batch) {
  for (std::size_t i = 0; i < batch.latitudes.size(); ++i) {
    batch.latitude_units[i] = eight_decimal_units(batch.latitudes[i]);
    batch.longitude_units[i] = eight_decimal_units(batch.longitudes[i]);
  }
}

DatumShift unchanged_positions() {
  return DatumShift{nullptr, [](void*, const ShiftBatch& batch) { give_eight_decimal_units(batch); }};
}

}  // namespace datum
