/*
 * Picks a datum's road from the start of its name, and reads and bounds the five parameters only
 * for names that are neither Tokyo nor WGS 84.
 */
#include "datum_choice.h"

#include <cmath>

#include "decimal_digit.h"
#include "decimal_reading.h"
#include "track_text.h"

namespace datum {

namespace {

// Every datum in use differs from WGS 84 by far less: the largest ellipsoid
// differences are under 1 km in the axis and 1e-4 in the flattening, the
// largest centre shifts under 2 km.
constexpr double largest_da = 2000;
constexpr double largest_df = 1e-3;
constexpr double largest_shift = 5000;
constexpr std::size_t parameter_count = 5;

}  // namespace

// Scans the whole text by hand before converting it, so trailing characters are refused. "5." and
// ".5" pass; ".", "1e" and an empty text do not.
bool read_whole_number(std::string_view text, double& value) {
  text = track::without_blanks(text);
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < text.size() && track::is_decimal_digit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && track::is_decimal_digit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    for (; i < text.size() && track::is_decimal_digit(text[i]); ++i) ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  if (i != text.size()) return false;
  // value is already overwritten when a result that is not finite returns false.
  value = track::read_decimal(text);
  return std::isfinite(value);
}

bool choose_datum(std::string_view name, std::span<const std::string_view> numbers, double df_scale,
                  DatumChoice& choice) {
  // Starting afresh leaves all five parameters at 0 on the two named roads.
  choice = DatumChoice{name, DatumRoad::own_parameters};
  // Only the start counts, so "Tokyo mean" matches, and its numbers are not looked at.
  if (name.starts_with("Tokyo")) {
    choice.road = DatumRoad::tokyo;
    return true;
  }
  if (name.starts_with("WGS 84") || name.starts_with("WGS84")) {
    choice.road = DatumRoad::wgs84;
    return true;
  }
  // Numbers beyond the fifth are ignored.
  if (numbers.size() < parameter_count) return false;
  double* const values[parameter_count] = {&choice.da, &choice.df, &choice.dx, &choice.dy, &choice.dz};
  for (std::size_t i = 0; i < parameter_count; ++i) {
    if (!read_whole_number(numbers[i], *values[i])) return false;
  }
  // Scaled before the limit, which is for the flattening itself: with df_scale 10000, 0.10037483
  // becomes 0.000010037483.
  choice.df /= df_scale;
  // The limits themselves are refused. On false, choice may hold some or all of the numbers.
  return std::fabs(choice.da) < largest_da && std::fabs(choice.df) < largest_df &&
         std::fabs(choice.dx) < largest_shift && std::fabs(choice.dy) < largest_shift &&
         std::fabs(choice.dz) < largest_shift;
}

}  // namespace datum
