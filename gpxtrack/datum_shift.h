#pragma once

#include <proj.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace gpxtrack {

// Tokyo datum to WGS 84 through PROJ's EPSG:15484, at a small cost per point.
//
// The shift between the two datums changes by well under a nanodegree over a
// few kilometres, so most points take it from a biquadratic through nine of
// PROJ's own results around them. Where that could round to other eight
// decimals than PROJ's result for the point itself, the point goes to PROJ:
// the written digits are PROJ's either way.
class DatumShift {
 public:
  DatumShift() = default;
  DatumShift(const DatumShift&) = delete;
  DatumShift& operator=(const DatumShift&) = delete;
  ~DatumShift();

  // False when PROJ cannot build the operation.
  bool set_up();

  // Where a coordinate's eight-decimal text is known without the exact
  // formatter: its value in units of 1e-8 degree, as printf rounds it.
  static constexpr std::int64_t no_units = -1;

  // Latitudes and longitudes in degrees, transformed in place; the units
  // arrays get each one's eight-decimal units, or no_units.
  void transform(double* latitudes, double* longitudes, std::int64_t* latitude_units, std::int64_t* longitude_units,
                 std::size_t count);

  // Every point through PROJ; what transform() must agree with.
  void transform_directly(double* latitudes, double* longitudes, std::size_t count);

 private:
  // A square of 1/32 degree with PROJ's shifts at its corners, edge middles
  // and centre: nodes (k, l) at latitude (row + k/2)/32, longitude (column +
  // l/2)/32.
  struct Cell {
    std::int32_t row = 0;
    std::int32_t column = 0;
    bool filled = false;
    bool usable = false;
    std::array<double, 9> latitude_shift{};
    std::array<double, 9> longitude_shift{};
  };

  static constexpr double cells_per_degree = 32;
  static constexpr std::size_t cache_size = 1024;
  static constexpr std::size_t pending_capacity = 512;

  const Cell& cell_for(std::int32_t row, std::int32_t column);
  void fill(Cell& cell);
  void queue_directly(double* latitude, double* longitude, std::int64_t* latitude_units, std::int64_t* longitude_units);
  void flush_pending();

  PJ_CONTEXT* context_ = nullptr;
  PJ* operation_ = nullptr;
  std::array<Cell, cache_size> cells_{};
  std::array<double*, pending_capacity> pending_latitude_{};
  std::array<double*, pending_capacity> pending_longitude_{};
  std::array<double, pending_capacity> pending_latitude_value_{};
  std::array<double, pending_capacity> pending_longitude_value_{};
  std::size_t pending_ = 0;
};

}  // namespace gpxtrack
