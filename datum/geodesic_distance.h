// The distance between two points on the WGS 84 ellipsoid, whatever library
// stands behind it: PROJ's geod_inverse in the programs,
// geographiclib-geodesic in the page, both GeographicLib's algorithm.
#pragma once

namespace datum {

// WGS 84's ellipsoid.
inline constexpr double wgs84_semi_major_axis = 6378137.0;  // metres
inline constexpr double wgs84_flattening = 1 / 298.257223563;

struct Geodesic {
  void* backend = nullptr;
  // Metres along the geodesic between two positions in degrees.
  double (*metres)(void* backend, double latitude1, double longitude1, double latitude2, double longitude2) = nullptr;
};

}  // namespace datum
