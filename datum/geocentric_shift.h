// The datum shifts themselves, one computation for the programs and the
// page: a point on one ellipsoid's surface to geocentric coordinates, moved
// by a translation of the centre, and back to latitude and longitude on the
// other ellipsoid (the height dropped), as PROJ's cart, helmert and inverse
// cart steps do. EPSG:15484 (Tokyo to WGS 84) is such a translation, and so
// is a text file's own datum record.
#pragma once

#include <cstddef>

#include "datum_shift.h"
#include "geodesic_distance.h"
#include "interpolated_shift.h"

namespace datum {

struct Ellipsoid {
  double semi_major_axis = wgs84_semi_major_axis;  // metres
  double flattening = wgs84_flattening;
};

inline constexpr Ellipsoid wgs84_ellipsoid{};
// The Tokyo datum's.
inline constexpr Ellipsoid bessel_1841{6377397.155, 1 / 299.1528128};

struct Translation {
  double dx = 0;  // metres
  double dy = 0;
  double dz = 0;
};

// EPSG:15484's translation, Tokyo to WGS 84 for Japan, good to about 9 m.
inline constexpr Translation tokyo_to_wgs84{-146.414, 507.337, 680.507};

class GeocentricTranslation {
 public:
  GeocentricTranslation() = default;
  GeocentricTranslation(const Ellipsoid& from, const Translation& translation, const Ellipsoid& to);

  // Latitudes and longitudes in degrees, moved in place; a latitude beyond
  // the poles, or a longitude beyond ten radians (PROJ's bound), becomes
  // infinite in both, as PROJ marks a point it cannot move.
  void move(double* latitudes, double* longitudes, std::size_t count) const;

 private:
  struct Shape {
    double a = wgs84_semi_major_axis;
    double b = 0;       // the semi-minor axis
    double es = 0;      // the first eccentricity squared
    double e2s = 0;     // the second eccentricity squared
    double one_es = 1;  // 1 - es
  };
  static Shape shape_of(const Ellipsoid& ellipsoid);

  Shape from_ = shape_of(wgs84_ellipsoid);
  Translation translation_;
  Shape to_ = shape_of(wgs84_ellipsoid);
};

// The two shifts of a run behind the writer's interface: the Tokyo datum's
// through the interpolation (most points from nine exact results around
// them), a file's own parameters point by point.
class GeocentricShifts {
 public:
  GeocentricShifts() = default;
  GeocentricShifts(const GeocentricShifts&) = delete;
  GeocentricShifts& operator=(const GeocentricShifts&) = delete;

  DatumShift tokyo();
  // A local datum on WGS 84's ellipsoid less da metres and df of flattening,
  // its centre dx, dy, dz metres from WGS 84's; valid until the next call.
  DatumShift own_parameters(double da, double df, double dx, double dy, double dz);

 private:
  static void exact(void* translation, double* latitudes, double* longitudes, std::size_t count);

  GeocentricTranslation tokyo_{bessel_1841, tokyo_to_wgs84, wgs84_ellipsoid};
  InterpolatedShift tokyo_interpolated_{exact, &tokyo_};
  GeocentricTranslation own_;
};

}  // namespace datum
