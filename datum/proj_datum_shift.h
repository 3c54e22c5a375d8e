// Datum shifts to WGS 84 through PROJ: the Tokyo datum by EPSG:15484 at a
// small cost per point, or a datum given by its own Helmert parameters.
#pragma once

#include <proj.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "datum_shift.h"
#include "interpolated_shift.h"

namespace datum {

// The Tokyo datum's shift through PROJ takes most points from the
// interpolation (InterpolatedShift) through PROJ's own results; a datum of
// its own parameters goes through PROJ point by point.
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
  // PROJ's operation on points in place, for the interpolation.
  static void exact(void* self, double* latitudes, double* longitudes, std::size_t count);

  bool create(const char* definition);

  PJ_CONTEXT* context_ = nullptr;
  bool interpolate_ = true;
  PJ* operation_ = nullptr;
  InterpolatedShift interpolated_{exact, this};
};

}  // namespace datum
