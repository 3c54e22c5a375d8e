// The datum roads in the page: proj4, the script port of PROJ, moves the
// points, with EPSG:15484's parameters for the Tokyo datum and a file's own
// for any other; the units come from the moved values.
#include <emscripten.h>

#include <cstddef>

#include "datum_roads.h"

// clang-format off
EM_JS(int, page_set_up_shift, (int road, double da, double df, double dx, double dy, double dz), {
  return self.trackDatums.setUp(road, da, df, dx, dy, dz) ? 1 : 0;
});
EM_JS(void, page_shift, (int road, double* latitudes, double* longitudes, std::size_t count), {
  self.trackDatums.shift(road, HEAPF64, latitudes >> 3, longitudes >> 3, count);
});
// clang-format on

namespace gpx {

namespace {

// The page's numbers for its two converters.
struct PageRoad {
  int number;
};

void shift_on_page(void* backend, const ShiftBatch& batch) {
  page_shift(static_cast<const PageRoad*>(backend)->number, batch.latitudes.data(), batch.longitudes.data(),
             batch.latitudes.size());
  give_eight_decimal_units(batch);
}

PageRoad& tokyo_road() {
  static PageRoad road{0};
  return road;
}

PageRoad& own_parameters_road() {
  static PageRoad road{1};
  return road;
}

}  // namespace

bool tokyo_datum_shift(DatumShift& shift) {
  if (page_set_up_shift(tokyo_road().number, 0, 0, 0, 0, 0) == 0) return false;
  shift = DatumShift{&tokyo_road(), shift_on_page};
  return true;
}

bool own_parameters_datum_shift(const DatumChoice& datum, DatumShift& shift) {
  if (page_set_up_shift(own_parameters_road().number, datum.da, datum.df, datum.dx, datum.dy, datum.dz) == 0) {
    return false;
  }
  shift = DatumShift{&own_parameters_road(), shift_on_page};
  return true;
}

}  // namespace gpx
