// The datum shifts the core asks for (web/core/proj4_datum_roads.cpp): proj4
// behind the core's datum interface, EPSG:15484's parameters for the Tokyo
// datum, a file's own for any other; and the geodesics of the trip table by
// geographiclib-geodesic, GeographicLib's algorithm as the programs' PROJ.
// The core calls them as its module's trackDatums (core.js hands them over).
import proj4 from 'proj4';
import geodesic from 'geographiclib-geodesic';

const WGS84_A = 6378137;
const WGS84_F = 1 / 298.257223563;

// Not frozen: the browser test wraps shift to make a core fail (worker.js's probe).
export const datums = {
  converters: new Map(),  // road name → its proj4 converter
  setUp(road, da, df, dx, dy, dz) {
    const source = road === 'tokyo'
      ? '+proj=longlat +ellps=bessel +towgs84=-146.414,507.337,680.507 +no_defs'
      : `+proj=longlat +a=${WGS84_A - da} +rf=${1 / (WGS84_F - df)} +towgs84=${dx},${dy},${dz} +no_defs`;
    try {
      this.converters.set(road, proj4(source, 'EPSG:4326'));
      return true;
    } catch {
      return false;
    }
  },
  // Metres between two positions on the WGS 84 ellipsoid.
  metres(latitude1, longitude1, latitude2, longitude2) {
    return geodesic.Geodesic.WGS84.Inverse(latitude1, longitude1, latitude2, longitude2, geodesic.Geodesic.DISTANCE).s12;
  },
  shift(road, heap, latitudes, longitudes, count) {
    const converter = this.converters.get(road);
    for (let i = 0; i < count; i++) {
      const moved = converter.forward([heap[longitudes + i], heap[latitudes + i]]);
      heap[longitudes + i] = moved[0];
      heap[latitudes + i] = moved[1];
    }
  },
};
