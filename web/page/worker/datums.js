// What the core asks of the page's script (web/core/page_datum_roads.cpp):
// the geodesics of the trip table by geographiclib-geodesic, GeographicLib's
// algorithm as the programs' PROJ. The datum shifts themselves are the
// programs' own C++ in the core. The core calls this as its module's
// trackDatums (core.js hands it over).
import geodesic from 'geographiclib-geodesic';

export const datums = Object.freeze({
  // Metres between two positions on the WGS 84 ellipsoid.
  metres(latitude1, longitude1, latitude2, longitude2) {
    return geodesic.Geodesic.WGS84.Inverse(latitude1, longitude1, latitude2, longitude2, geodesic.Geodesic.DISTANCE).s12;
  },
});
