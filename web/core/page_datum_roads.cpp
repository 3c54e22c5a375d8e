// The page's geodesy: geographiclib-geodesic, the script port of
// GeographicLib, measures the trip table's distances, as PROJ's geod_inverse
// in the programs. The datum shifts are the programs' own C++
// (geocentric_shift), so the page writes the programs' digits.
#include <emscripten.h>

#include "datum_roads.h"

// clang-format off
EM_JS(double, page_geodesic_metres, (double latitude1, double longitude1, double latitude2, double longitude2), {
  return Module.trackDatums.metres(latitude1, longitude1, latitude2, longitude2);
});
// clang-format on

namespace datum {

namespace {

double metres_on_page(void* /*backend*/, double latitude1, double longitude1, double latitude2, double longitude2) {
  return page_geodesic_metres(latitude1, longitude1, latitude2, longitude2);
}

}  // namespace

struct DatumRoads::Backend {};

DatumRoads::DatumRoads() : shifts_(new GeocentricShifts), backend_(new Backend) {}
DatumRoads::~DatumRoads() = default;

Geodesic DatumRoads::geodesic() { return Geodesic{nullptr, metres_on_page}; }

}  // namespace datum
