// The datum roads through PROJ. Its operations are built once for the roads'
// life, as its database is slow to open: a caller that runs many times (a
// fuzzer) keeps one DatumRoads.
#include "datum_roads.h"
#include "proj_datum_shift.h"

namespace datum {

struct DatumRoads::Backend {
  ProjDatumShift tokyo;
  ProjDatumShift own_parameters;
};

DatumRoads::DatumRoads() : backend_(new Backend) {}
DatumRoads::~DatumRoads() = default;

bool DatumRoads::tokyo(DatumShift& shift) {
  if (!backend_->tokyo.set_up()) return false;
  shift = backend_->tokyo.interface();
  return true;
}

bool DatumRoads::own_parameters(const DatumChoice& datum, DatumShift& shift) {
  ProjDatumShift& own = backend_->own_parameters;
  if (!own.set_up_helmert(datum.da, datum.df, datum.dx, datum.dy, datum.dz)) return false;
  shift = own.interface();
  return true;
}

}  // namespace datum
