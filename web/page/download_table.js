// The outputs a file of each format allows, gpxtrack's documents and the
// other programs', and which time their stamps carry (the suite's time conventions).
// Each download's label and which times it carries are words of the page
// (words/): `label`, a format's own name or the key of its words; `time`,
// the key of its words and their values.

// gpxtrack's other documents, for every file, and which times each carries (`inZone`: read in the card's zone).
function documentDownloads(inZone) {
  return [
    { program: 'gpxtrack', format: 'kml', label: 'KML', extension: '.kml', time: ['timeKml', inZone] },
    { program: 'gpxtrack', format: 'geojson', label: 'GeoJSON', extension: '.geojson', time: ['timeGeojson', inZone] },
    { program: 'gpxtrack', format: 'csv', label: 'CSV', extension: '.csv', time: ['timeCsv', inZone] },
  ];
}

export const DOWNLOADS = {
  'drive log': [
    { program: 'gpxtrack', label: 'GPX', extension: '.gpx', time: ['timeUtc'] },
    ...documentDownloads(false),
    { program: 'logtrack', label: 'trackTextLabel', labelWords: true, extension: '.txt', time: ['timeLogtrack'] },
    { program: 'pcxtrack', label: 'PCX5', extension: '.pcx', time: ['timeAfterJst', 'pcxtrack'] },
    { program: 'dmslist', label: 'dmsLabel', labelWords: true, extension: '.lst', time: ['timeAfterJst', 'dmslist'] },
    { program: 'unitlist', label: 'unitLabel', labelWords: true, extension: '.units', time: ['timeNone'] },
  ],
  'track text': [
    { program: 'gpxtrack', label: 'GPX', extension: '.gpx', time: ['timeUtcInZone'] },
    ...documentDownloads(true),
    { program: 'pcxtrack', label: 'PCX5', extension: '.pcx', time: ['timeAfterText'] },
    { program: 'dmslist', label: 'dmsLabel', labelWords: true, extension: '.lst', time: ['timeAfterText'] },
    { program: 'unitlist', label: 'unitLabel', labelWords: true, extension: '.units', time: ['timeNone'] },
  ],
  PCX5: [
    { program: 'gpxtrack', label: 'GPX', extension: '.gpx', time: ['timeUtcInZone'] },
    ...documentDownloads(true),
  ],
};

// A download's name among a card's: the program's, and the format's for gpxtrack's other documents.
export function downloadKey(program, format = '') {
  return format ? `${program}:${format}` : program;
}

// A program's exit status when it could not do its job; unitlist's 2 (cut at 750 points) still gives a file.
export const FAILED_STATUS = 1;
