// A datum shift that most points take from a biquadratic through nine
// exact results around them, and the rest (points near a tie between two
// eight-decimal texts, or outside the area the tests hold it to) from the
// exact operation itself: the written digits are the exact operation's
// either way, at a small cost per point. The exact operation is the
// geocentric translation (geocentric_shift), in the programs and the page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "datum_shift.h"

namespace datum {

class InterpolatedShift {
 public:
  // Moves points in place, exactly, from the one datum to the other.
  using Exact = void (*)(void* context, double* latitudes, double* longitudes, std::size_t count);
  InterpolatedShift(Exact exact, void* context) : exact_(exact), context_(context) {}
  InterpolatedShift(const InterpolatedShift&) = delete;
  InterpolatedShift& operator=(const InterpolatedShift&) = delete;

  void transform(const ShiftBatch& batch);

 private:
  // A square of 1/32 degree with the exact shifts at its corners, edge
  // middles and centre: nodes (k, l) at latitude (row + k/2)/32, longitude
  // (column + l/2)/32.
  static constexpr std::size_t nodes_per_side = 3;  // a biquadratic needs three per direction
  static constexpr std::size_t node_count = nodes_per_side * nodes_per_side;

  struct Cell {
    std::int32_t row = 0;
    std::int32_t column = 0;
    bool filled = false;
    bool usable = false;
    std::array<double, node_count> latitude_shift{};
    std::array<double, node_count> longitude_shift{};
  };

  static constexpr double cells_per_degree = 32;
  static constexpr std::size_t cache_size = 1024;
  // Fibonacci hashing, 2^16 x (sqrt(5) - 1) / 2: neighbouring rows land far apart.
  static constexpr std::uint32_t cell_hash_multiplier = 40503;
  static constexpr std::size_t pending_capacity = 512;

  const Cell& cell_for(std::int32_t row, std::int32_t column);
  void fill(Cell& cell);
  void queue_directly(double* latitude, double* longitude, std::int64_t* latitude_units, std::int64_t* longitude_units);
  void flush_pending();

  Exact exact_;
  void* context_;
  std::array<Cell, cache_size> cells_{};
  std::array<double*, pending_capacity> pending_latitude_{};
  std::array<double*, pending_capacity> pending_longitude_{};
  std::array<double, pending_capacity> pending_latitude_value_{};
  std::array<double, pending_capacity> pending_longitude_value_{};
  std::size_t pending_ = 0;
};

}  // namespace datum
