// The programs' geodesy: PROJ's geod_inverse for the trip table's distances.
// The datum shifts are the page's computation too (geocentric_shift).
#include <geodesic.h>

#include "datum_roads.h"

namespace datum {

struct DatumRoads::Backend {
  Backend() { geod_init(&wgs84, wgs84_semi_major_axis, wgs84_flattening); }
  geod_geodesic wgs84{};
};

namespace {

double geodesic_metres(void* backend, double latitude1, double longitude1, double latitude2, double longitude2) {
  double metres = 0;
  geod_inverse(static_cast<const geod_geodesic*>(backend), latitude1, longitude1, latitude2, longitude2, &metres,
               nullptr, nullptr);
  return metres;
}

}  // namespace

Geodesic DatumRoads::geodesic() { return Geodesic{&backend_->wgs84, geodesic_metres}; }

DatumRoads::DatumRoads() : shifts_(new GeocentricShifts), backend_(new Backend) {}
DatumRoads::~DatumRoads() = default;

}  // namespace datum
