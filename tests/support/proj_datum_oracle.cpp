#include "proj_datum_oracle.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "geodesic_distance.h"

namespace oracles {

namespace {

// Tokyo to WGS 84 for Japan, a three-parameter Helmert shift accurate to
// about 9 m, named by its code so that no grid file or network takes part.
constexpr const char* tokyo_to_wgs84 = "urn:ogc:def:coordinateOperation:EPSG::15484";

// PROJ writes some messages (a missing database among them) to standard
// error whatever the log level, with bare LF ends; the suite reports the
// failure itself, so PROJ's own words are dropped.
void drop_proj_message(void*, int, const char*) {}

void proj_in_place(PJ* operation, double* latitudes, double* longitudes, std::size_t count) {
  // The operation's axes are latitude, longitude, in degrees.
  proj_trans_generic(operation, PJ_FWD, latitudes, sizeof(double), count, longitudes, sizeof(double), count, nullptr, 0,
                     0, nullptr, 0, 0);
}

// The same on the ellipsoid's surface, for a pipeline through geocentric
// coordinates, which needs a height: one value for every point.
void proj_in_place_at_height_0(PJ* operation, double* latitudes, double* longitudes, std::size_t count) {
  double height = 0;
  proj_trans_generic(operation, PJ_FWD, latitudes, sizeof(double), count, longitudes, sizeof(double), count, &height, 0,
                     1, nullptr, 0, 0);
}

}  // namespace

ProjDatumShift::~ProjDatumShift() {
  if (operation_ != nullptr) proj_destroy(operation_);
  if (context_ != nullptr) proj_context_destroy(context_);
}

bool ProjDatumShift::create(const char* definition) {
  if (operation_ != nullptr) return true;
  if (context_ == nullptr) {
    context_ = proj_context_create();
    proj_context_set_enable_network(context_, 0);
    proj_log_func(context_, nullptr, drop_proj_message);
    proj_log_level(context_, PJ_LOG_NONE);
  }
  operation_ = proj_create(context_, definition);
  return operation_ != nullptr;
}

bool ProjDatumShift::set_up() {
  at_height_0_ = false;
  return create(tokyo_to_wgs84);
}

namespace {

constexpr const char* helmert_pipeline =
    "+proj=pipeline +step +proj=axisswap +order=2,1 +step +proj=unitconvert +xy_in=deg +xy_out=rad "
    "+step +proj=cart +a=%.17g +f=%.17g +step +proj=helmert +x=%.17g +y=%.17g +z=%.17g "
    "+step +inv +proj=cart +ellps=WGS84 +step +proj=unitconvert +xy_in=rad +xy_out=deg "
    "+step +proj=axisswap +order=2,1";
constexpr std::size_t helmert_numbers = 5;
// "%.17g" of any double: a sign, 17 digits, the point and "e-308".
constexpr std::size_t longest_g17 = 1 + 17 + 1 + 5;
constexpr std::size_t helmert_pipeline_capacity =
    std::char_traits<char>::length(helmert_pipeline) + helmert_numbers * longest_g17 + 1;

}  // namespace

bool ProjDatumShift::set_up_helmert(double da, double df, double dx, double dy, double dz) {
  // Latitude and longitude in degrees, as the EPSG operation takes them,
  // through geocentric coordinates on each ellipsoid.
  constexpr double wgs84_a = datum::wgs84_semi_major_axis;
  constexpr double wgs84_f = datum::wgs84_flattening;
  std::array<char, helmert_pipeline_capacity> definition{};
  const int written =
      std::snprintf(definition.data(), definition.size(), helmert_pipeline, wgs84_a - da, wgs84_f - df, dx, dy, dz);
  if (written < 0 || static_cast<std::size_t>(written) >= definition.size()) return false;
  at_height_0_ = true;
  if (operation_ != nullptr) proj_destroy(operation_);
  operation_ = nullptr;
  return create(definition.data());
}

void ProjDatumShift::transform(std::span<double> latitudes, std::span<double> longitudes) {
  if (at_height_0_) {
    proj_in_place_at_height_0(operation_, latitudes.data(), longitudes.data(), latitudes.size());
    return;
  }
  proj_in_place(operation_, latitudes.data(), longitudes.data(), latitudes.size());
}

}  // namespace oracles
