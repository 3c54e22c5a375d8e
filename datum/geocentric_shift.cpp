/*
 * Moves points between ellipsoids by way of geocentric coordinates: out from the source ellipsoid
 * at height 0, along by the translation, and back to the target. GeocentricShifts wraps this as
 * DatumShift values whose backend points at its own members, so it must outlive them and stay
 * where it is.
 */
#include "geocentric_shift.h"

#include <cmath>
#include <limits>

#include "portable_trig.h"

namespace datum {

namespace {

// Degrees to radians and back as PROJ's unitconvert steps do: by the factor
// of a degree, and by its inverse.
constexpr double radians_per_degree = 3.14159265358979311600e+00 / 180;
constexpr double degrees_per_radian = 1 / radians_per_degree;
// PROJ takes a latitude up to 1e-12 radians past a pole as the pole, and
// no longitude beyond ten radians.
constexpr double pole_tolerance_degrees = 1e-12 * degrees_per_radian;
constexpr double right_angle_degrees = 90;
// About 573 degrees, so longitudes more than once round are still taken.
constexpr double longest_longitude_degrees = 10 * degrees_per_radian;
constexpr double infinite = std::numeric_limits<double>::infinity();

}  // namespace

// Works out once what move() needs for each point: the polar semi-axis b and the squares of the
// first (es) and second (e2s) eccentricity.
GeocentricTranslation::Shape GeocentricTranslation::shape_of(const Ellipsoid& ellipsoid) {
  Shape shape;
  const double f = ellipsoid.flattening;
  shape.a = ellipsoid.semi_major_axis;
  shape.b = shape.a * (1 - f);
  shape.es = f * (2 - f);
  shape.one_es = 1 - shape.es;
  shape.e2s = shape.es / shape.one_es;
  return shape;
}

GeocentricTranslation::GeocentricTranslation(const Ellipsoid& from, const Translation& translation, const Ellipsoid& to)
    : from_(shape_of(from)), translation_(translation), to_(shape_of(to)) {}

void GeocentricTranslation::move(double* latitudes, double* longitudes, std::size_t count) const {
  for (std::size_t i = 0; i < count; ++i) {
    double latitude = latitudes[i];
    const double longitude = longitudes[i];
    // Written as a negated "within range" so that NaN, for which each comparison is false, lands
    // here too.
    if (!(std::fabs(latitude) <= right_angle_degrees + pole_tolerance_degrees &&
          std::fabs(longitude) <= longest_longitude_degrees)) {
      // Both coordinates are marked, and the rest of the batch goes on.
      latitudes[i] = infinite;
      longitudes[i] = infinite;
      continue;
    }
    if (std::fabs(latitude) > right_angle_degrees) latitude = std::copysign(right_angle_degrees, latitude);
    // To geocentric coordinates on the source ellipsoid, at height 0.
    const SineCosine phi = sine_cosine(latitude * radians_per_degree);
    const SineCosine lambda = sine_cosine(longitude * radians_per_degree);
    // The radius of curvature across the meridian: a at the equator, growing towards the poles.
    const double n = from_.a / std::sqrt(1 - from_.es * phi.sine * phi.sine);
    const double x = n * phi.cosine * lambda.cosine + translation_.dx;
    const double y = n * phi.cosine * lambda.sine + translation_.dy;
    const double z = n * from_.one_es * phi.sine + translation_.dz;
    // Back to latitude and longitude on the target ellipsoid by Bowring's
    // step from the parametric latitude, as PROJ's inverse cart.
    const double p = std::sqrt(x * x + y * y);
    // The parametric latitude's tangent is z * a / (p * b); dividing both parts by their norm
    // gives its cosine and sine with no trigonometric call.
    const double y_theta = z * to_.a;
    const double x_theta = p * to_.b;
    const double norm = std::sqrt(y_theta * y_theta + x_theta * x_theta);
    // The norm is 0 only at the Earth's centre, where 1 and 0 stand in for 0 / 0.
    const double c = norm == 0 ? 1 : x_theta / norm;
    const double s = norm == 0 ? 0 : y_theta / norm;
    const double y_phi = z + to_.e2s * to_.b * s * s * s;
    const double x_phi = p - to_.es * to_.a * c * c * c;
    // On the axis x_phi is not positive; the pole on z's side is given instead of a division by
    // zero.
    const double new_latitude =
        x_phi <= 0 ? std::copysign(right_angle_degrees, z) : arctangent(y_phi / x_phi) * degrees_per_radian;
    latitudes[i] = new_latitude;
    longitudes[i] = arctangent2(y, x) * degrees_per_radian;
  }
}

void GeocentricShifts::exact(void* translation, double* latitudes, double* longitudes, std::size_t count) {
  static_cast<const GeocentricTranslation*>(translation)->move(latitudes, longitudes, count);
}

DatumShift GeocentricShifts::tokyo() {
  // The lambda captures nothing, as a plain function pointer requires; its state comes in through
  // backend.
  return DatumShift{&tokyo_interpolated_, [](void* shift, const ShiftBatch& batch) {
                      static_cast<InterpolatedShift*>(shift)->transform(batch);
                    }};
}

DatumShift GeocentricShifts::own_parameters(double da, double df, double dx, double dy, double dz) {
  // The parameters are WGS 84 less local: da 739.845 gives an axis of 6378137 - 739.845 =
  // 6377397.155 m.
  const Ellipsoid local{wgs84_semi_major_axis - da, wgs84_flattening - df};
  // There is one own_, so a second call also changes what a shift returned earlier does.
  own_ = GeocentricTranslation(local, Translation{dx, dy, dz}, wgs84_ellipsoid);
  return DatumShift{&own_, [](void* translation, const ShiftBatch& batch) {
                      // The latitudes' count serves for both spans, so the longitudes must be at
                      // least as many.
                      static_cast<const GeocentricTranslation*>(translation)
                          ->move(batch.latitudes.data(), batch.longitudes.data(), batch.latitudes.size());
                      // Comes after the move, since the units describe the moved values.
                      give_eight_decimal_units(batch);
                    }};
}

}  // namespace datum
