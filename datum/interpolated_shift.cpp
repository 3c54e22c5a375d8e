/*
 * Shifts a batch of points in place, taking each shift from a cache of grid cells where it can and
 * from the exact operation where it cannot. For each point, transform finds the cell, has it
 * filled on first use, and weighs its nine stored shifts; points outside the limits, in an
 * unusable cell or too near a tie join a queue instead. The queue goes to the exact operation in
 * blocks and holds pointers into the batch, so it is emptied before transform returns, while the
 * cells stay for later batches.
 */
#include "interpolated_shift.h"

#include <cmath>

namespace datum {

namespace {

// The biquadratic stays within 2e-13 degrees of the exact operation over all
// of Japan (the tests hold it under 1e-12); a point is given to
// the exact operation when either coordinate lies within this much of a tie
// between two eight-decimal texts.
constexpr double rounding_margin = 1e-11;
constexpr double scale = 1e8;  // eight decimals
// The margin in units of the eighth decimal, 0.001.
constexpr double scaled_margin = rounding_margin * scale;
static_assert(rounding_margin == units_margin);

// Where the biquadratic's error is shown by the tests to stay far inside the
// margin (it passes 1e-11 towards 73 degrees) and longitudes cannot wrap.
constexpr double latitude_limit = 60;
constexpr double longitude_limit = 179;

// Taking the floor keeps the fraction in [0, 1) for negative values too: -0.000000015 scales to
// -1.5, whose floor is -2, leaving 0.5, a tie.
bool near_a_tie(double value) {
  const double scaled = value * scale;
  return std::fabs(scaled - std::floor(scaled) - 0.5) < scaled_margin;
}

// Lagrange weights of the nodes 0, 1, 2 at t in [0, 2).
std::array<double, 3> weights(double t) { return {(t - 1) * (t - 2) / 2, t * (2 - t), t * (t - 1) / 2}; }

}  // namespace

// Needs the cell's row and column already set. With row 1120, the middle nodes (k = 1) lie at
// 1120.5 / 32 = 35.015625 degrees.
void InterpolatedShift::fill(Cell& cell) {
  std::array<double, node_count> latitudes;
  std::array<double, node_count> longitudes;
  for (std::size_t k = 0; k < nodes_per_side; ++k) {
    for (std::size_t l = 0; l < nodes_per_side; ++l) {
      latitudes[nodes_per_side * k + l] = (cell.row + static_cast<double>(k) / 2) / cells_per_degree;
      longitudes[nodes_per_side * k + l] = (cell.column + static_cast<double>(l) / 2) / cells_per_degree;
    }
  }
  // The exact operation overwrites its input, and the node positions are still needed to get the
  // shifts by subtraction.
  std::array<double, node_count> new_latitudes = latitudes;
  std::array<double, node_count> new_longitudes = longitudes;
  exact_(context_, new_latitudes.data(), new_longitudes.data(), node_count);
  cell.usable = true;
  for (std::size_t i = 0; i < node_count; ++i) {
    cell.latitude_shift[i] = new_latitudes[i] - latitudes[i];
    cell.longitude_shift[i] = new_longitudes[i] - longitudes[i];
    // One bad node rules out the whole cell, because every interpolation in it uses all nine.
    if (!std::isfinite(new_latitudes[i]) || !std::isfinite(new_longitudes[i]) ||
        std::fabs(new_longitudes[i]) > longitude_limit + 1)
      cell.usable = false;
  }
  // Set for an unusable cell as well, so that its failure is remembered and not computed again for
  // each point.
  cell.filled = true;
}

// Each cell has one possible slot, and a newcomer overwrites what is there, so the reference holds
// only until the next call. Negative rows and columns wrap as unsigned numbers. Row 1120, column
// 4470 gives 45367830 % 1024 = slot 534.
const InterpolatedShift::Cell& InterpolatedShift::cell_for(std::int32_t row, std::int32_t column) {
  const auto slot =
      (static_cast<std::uint32_t>(row) * cell_hash_multiplier + static_cast<std::uint32_t>(column)) % cache_size;
  Cell& cell = cells_[slot];
  // An empty slot reads as row 0, column 0, which is a real cell, hence the separate flag.
  if (!cell.filled || cell.row != row || cell.column != column) {
    cell.row = row;
    cell.column = column;
    fill(cell);
  }
  return cell;
}

void InterpolatedShift::queue_directly(double* latitude, double* longitude, std::int64_t* latitude_units,
                                       std::int64_t* longitude_units) {
  *latitude_units = no_eight_decimal_units;
  *longitude_units = no_eight_decimal_units;
  // Makes room before storing; a full queue would otherwise be written past its end.
  if (pending_ == pending_capacity) flush_pending();
  pending_latitude_[pending_] = latitude;
  pending_longitude_[pending_] = longitude;
  pending_latitude_value_[pending_] = *latitude;
  pending_longitude_value_[pending_] = *longitude;
  ++pending_;
}

void InterpolatedShift::flush_pending() {
  if (pending_ == 0) return;
  // The values were copied side by side when queued, so scattered points go through in one call.
  exact_(context_, pending_latitude_value_.data(), pending_longitude_value_.data(), pending_);
  for (std::size_t i = 0; i < pending_; ++i) {
    *pending_latitude_[i] = pending_latitude_value_[i];
    *pending_longitude_[i] = pending_longitude_value_[i];
  }
  pending_ = 0;
}

void InterpolatedShift::transform(const ShiftBatch& batch) {
  const std::span<double> latitudes = batch.latitudes;
  const std::span<double> longitudes = batch.longitudes;
  const std::span<std::int64_t> latitude_units = batch.latitude_units;
  const std::span<std::int64_t> longitude_units = batch.longitude_units;
  for (std::size_t i = 0; i < latitudes.size(); ++i) {
    const double latitude = latitudes[i];
    const double longitude = longitudes[i];
    // Written as a negation so that a NaN, which fails every comparison, also takes the exact
    // path.
    if (!(std::fabs(latitude) < latitude_limit && std::fabs(longitude) < longitude_limit)) {
      queue_directly(&latitudes[i], &longitudes[i], &latitude_units[i], &longitude_units[i]);
      continue;
    }
    // Scaling by powers of two keeps these exact.
    const double row_position = std::floor(latitude * cells_per_degree);
    const double column_position = std::floor(longitude * cells_per_degree);
    const Cell& cell = cell_for(static_cast<std::int32_t>(row_position), static_cast<std::int32_t>(column_position));
    if (!cell.usable) {
      queue_directly(&latitudes[i], &longitudes[i], &latitude_units[i], &longitude_units[i]);
      continue;
    }
    // Latitude 35.01 is 1120.32 cells, so t = 0.64 and the weights are 0.2448, 0.8704 and -0.1152,
    // which add up to 1.
    const std::array<double, 3> across = weights((latitude * cells_per_degree - row_position) * 2);
    const std::array<double, 3> along = weights((longitude * cells_per_degree - column_position) * 2);
    double latitude_shift = 0;
    double longitude_shift = 0;
    for (std::size_t k = 0; k < nodes_per_side; ++k) {
      const double row_latitude = along[0] * cell.latitude_shift[nodes_per_side * k] +
                                  along[1] * cell.latitude_shift[nodes_per_side * k + 1] +
                                  along[2] * cell.latitude_shift[nodes_per_side * k + 2];
      const double row_longitude = along[0] * cell.longitude_shift[nodes_per_side * k] +
                                   along[1] * cell.longitude_shift[nodes_per_side * k + 1] +
                                   along[2] * cell.longitude_shift[nodes_per_side * k + 2];
      latitude_shift += across[k] * row_latitude;
      longitude_shift += across[k] * row_longitude;
    }
    const double new_latitude = latitude + latitude_shift;
    const double new_longitude = longitude + longitude_shift;
    const std::int64_t new_latitude_units = eight_decimal_units(new_latitude);
    const std::int64_t new_longitude_units = eight_decimal_units(new_longitude);
    // Tested before anything is stored, since the queue must read the point's original
    // coordinates.
    if ((new_latitude_units == no_eight_decimal_units && near_a_tie(new_latitude)) ||
        (new_longitude_units == no_eight_decimal_units && near_a_tie(new_longitude))) {
      queue_directly(&latitudes[i], &longitudes[i], &latitude_units[i], &longitude_units[i]);
      continue;
    }
    latitudes[i] = new_latitude;
    longitudes[i] = new_longitude;
    latitude_units[i] = new_latitude_units;
    longitude_units[i] = new_longitude_units;
  }
  // Without this the last, partly filled block would keep its unshifted coordinates.
  flush_pending();
}

}  // namespace datum
