// PROJ's own datum shifts, every point through the library, as the tests'
// oracle for the suite's geocentric_shift: the Tokyo datum by EPSG:15484,
// and a datum of its own Helmert parameters by PROJ's pipeline through
// geocentric coordinates.
#pragma once

#include <proj.h>

#include <span>

namespace oracles {

class ProjDatumShift {
 public:
  ProjDatumShift() = default;
  ProjDatumShift(const ProjDatumShift&) = delete;
  ProjDatumShift& operator=(const ProjDatumShift&) = delete;
  ~ProjDatumShift();

  // Tokyo to WGS 84; false when PROJ cannot build the operation.
  bool set_up();

  // A local datum on WGS 84's ellipsoid less da (metres) and df (flattening),
  // shifted by dx, dy, dz metres to WGS 84's centre. False when PROJ cannot
  // build the operation.
  bool set_up_helmert(double da, double df, double dx, double dy, double dz);

  // Latitudes and longitudes in degrees, moved in place.
  void transform(std::span<double> latitudes, std::span<double> longitudes);

 private:
  bool create(const char* definition);

  PJ_CONTEXT* context_ = nullptr;
  PJ* operation_ = nullptr;
  bool at_height_0_ = false;
};

}  // namespace oracles
