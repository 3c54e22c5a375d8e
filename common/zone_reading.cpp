/*
 * Checks a zone text's shape, sign and range, and sets seconds only when all of them hold.
 */
#include "zone_reading.h"

#include <cstddef>

#include "layout.h"
#include "stamp_shapes.h"

namespace track {

namespace {

constexpr std::int64_t largest_zone_hours = 24;  // logtrack | pcxtrack stamps lie 18 hours east of UTC

}  // namespace

bool read_zone(std::string_view text, std::int64_t& seconds) {
  constexpr std::size_t sign_place = layout_field(zone_shape, 'S').offset;
  // The shape is tested first, since the sign and digits are then read from fixed places.
  if (!matches_layout<zone_shape>(text) || (text[sign_place] != '+' && text[sign_place] != '-')) return false;
  const std::int64_t hours = digit_field<zone_shape, 'h'>(text.data());
  const std::int64_t minutes = digit_field<zone_shape, 'm'>(text.data());
  // "24:00" passes, "24:01" does not.
  if (minutes >= 60 || hours * 60 + minutes > largest_zone_hours * 60) return false;
  // "-03:30" gives -(10800 + 1800) = -12600.
  seconds = (hours * 3600 + minutes * 60) * (text[sign_place] == '-' ? -1 : 1);
  return true;
}

}  // namespace track
