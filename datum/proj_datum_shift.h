// Datum shifts to WGS 84 through PROJ: the Tokyo datum by EPSG:15484 at a
// small cost per point, or a datum given by its own Helmert parameters.
#pragma once

#include <proj.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "datum_shift.h"

namespace datum {

// The shift between the two datums changes by well under a nanodegree over a
// few kilometres, so most points take it from a biquadratic through nine of
// PROJ's own results around them. Where that could round to other eight
// decimals than PROJ's result for the point itself, the point goes to PROJ:
// the written digits are PROJ's either way.
class ProjDatumShift {
 public:
  ProjDatumShift() = default;
  ProjDatumShift(const ProjDatumShift&) = delete;
  ProjDatumShift& operator=(const ProjDatumShift&) = delete;
  ~ProjDatumShift();

  // Tokyo to WGS 84; false when PROJ cannot build the operation.
  bool set_up();

  // A local datum on WGS 84's ellipsoid less da (metres) and df (flattening),
  // shifted by dx, dy, dz metres to WGS 84's centre; every point through
  // PROJ. False when PROJ cannot build the operation.
  bool set_up_helmert(double da, double df, double dx, double dy, double dz);

  void transform(const ShiftBatch& batch);

  // Every point through PROJ; what transform() must agree with.
  void transform_directly(std::span<double> latitudes, std::span<double> longitudes);

  // This shift behind the writer's interface.
  DatumShift interface();

 private:
  // A square of 1/32 degree with PROJ's shifts at its corners, edge middles
  // and centre: nodes (k, l) at latitude (row + k/2)/32, longitude (column +
  // l/2)/32.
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

  bool create(const char* definition);

  PJ_CONTEXT* context_ = nullptr;
  bool interpolate_ = true;
  PJ* operation_ = nullptr;
  std::array<Cell, cache_size> cells_{};
  std::array<double*, pending_capacity> pending_latitude_{};
  std::array<double*, pending_capacity> pending_longitude_{};
  std::array<double, pending_capacity> pending_latitude_value_{};
  std::array<double, pending_capacity> pending_longitude_value_{};
  std::size_t pending_ = 0;
};

}  // namespace datum
