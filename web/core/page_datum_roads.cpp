// The datum roads in the page: proj4, the script port of PROJ, moves the
// points (and geographiclib-geodesic, the script port of GeographicLib, measures them), with EPSG:15484's parameters
// for the Tokyo datum and a file's own for any other; the units come from the moved values. The worker's datums (the
// module's trackDatums) keep one converter per road, which the run's roads name.
#include <emscripten.h>

#include <cstddef>
#include <string_view>

#include "datum_roads.h"
#include "interpolated_shift.h"

// clang-format off
EM_JS(int, page_set_up_shift, (const char* road, double da, double df, double dx, double dy, double dz), {
  return Module.trackDatums.setUp(UTF8ToString(road), da, df, dx, dy, dz) ? 1 : 0;
});
EM_JS(void, page_shift, (const char* road, double* latitudes, double* longitudes, std::size_t count), {
  Module.trackDatums.shift(UTF8ToString(road), HEAPF64, latitudes >> 3, longitudes >> 3, count);
});
EM_JS(double, page_geodesic_metres, (double latitude1, double longitude1, double latitude2, double longitude2), {
  return Module.trackDatums.metres(latitude1, longitude1, latitude2, longitude2);
});
// clang-format on

namespace datum {

namespace {

// A road by the name the page's script knows it by.
struct PageRoad {
  const char* name;
};

void shift_on_page(void* backend, const ShiftBatch& batch) {
  page_shift(static_cast<const PageRoad*>(backend)->name, batch.latitudes.data(), batch.longitudes.data(),
             batch.latitudes.size());
  give_eight_decimal_units(batch);
}

// proj4 on points in place, for the interpolation.
void exact_on_page(void* road, double* latitudes, double* longitudes, std::size_t count) {
  page_shift(static_cast<const PageRoad*>(road)->name, latitudes, longitudes, count);
}

void interpolate_on_page(void* shift, const ShiftBatch& batch) {
  static_cast<InterpolatedShift*>(shift)->transform(batch);
}

double metres_on_page(void* /*backend*/, double latitude1, double longitude1, double latitude2, double longitude2) {
  return page_geodesic_metres(latitude1, longitude1, latitude2, longitude2);
}

}  // namespace

// The Tokyo datum's points take their shift from the interpolation through
// proj4's results at its nodes, as the programs' through PROJ's: proj4 is
// called for a few points in a thousand instead of every one.
struct DatumRoads::Backend {
  PageRoad tokyo{"tokyo"};
  PageRoad own_parameters{"own parameters"};
  InterpolatedShift tokyo_interpolated{exact_on_page, &tokyo};
};

DatumRoads::DatumRoads() : backend_(new Backend) {}
DatumRoads::~DatumRoads() = default;

bool DatumRoads::tokyo(DatumShift& shift) {
  if (page_set_up_shift(backend_->tokyo.name, 0, 0, 0, 0, 0) == 0) return false;
  shift = DatumShift{&backend_->tokyo_interpolated, interpolate_on_page};
  return true;
}

bool DatumRoads::own_parameters(const DatumChoice& datum, DatumShift& shift) {
  if (page_set_up_shift(backend_->own_parameters.name, datum.da, datum.df, datum.dx, datum.dy, datum.dz) == 0) {
    return false;
  }
  shift = DatumShift{&backend_->own_parameters, shift_on_page};
  return true;
}

Geodesic DatumRoads::geodesic() { return Geodesic{nullptr, metres_on_page}; }

}  // namespace datum
