// The outputs a file of each format allows, gpxtrack's documents and the
// other programs', and which time their stamps carry (the suite's time conventions).
const READ_IN_ZONE = ', read in the zone named on this card';

// gpxtrack's other documents, for every file, and which times each carries.
function documentDownloads(read) {
  return [
    { program: 'gpxtrack', format: 'kml', label: 'KML', extension: '.kml',
      time: `Times in UTC: each segment's time span, each waypoint's time${read}.` },
    { program: 'gpxtrack', format: 'geojson', label: 'GeoJSON', extension: '.geojson',
      time: `Times in UTC: each track's start and end, and every point's in coordinateProperties.times${read}.` },
    { program: 'gpxtrack', format: 'csv', label: 'CSV', extension: '.csv',
      time: `Times in UTC and in Japan Standard Time (UTC+9), a column each${read}.` },
  ];
}

export const DOWNLOADS = {
  'drive log': [
    { program: 'gpxtrack', label: 'GPX', extension: '.gpx', time: 'Times in UTC.' },
    ...documentDownloads(''),
    { program: 'logtrack', label: 'Track text', extension: '.txt',
      time: 'Times in Japan Standard Time (UTC+9), as logtrack writes them.' },
    { program: 'pcxtrack', label: 'PCX5', extension: '.pcx',
      time: 'Times 9 hours after Japan Standard Time (UTC+18): pcxtrack takes track text as UTC.' },
    { program: 'dmslist', label: 'DMS listing', extension: '.lst',
      time: 'Times 9 hours after Japan Standard Time (UTC+18): dmslist takes track text as UTC.' },
    { program: 'unitlist', label: 'Unit list', extension: '.units', time: 'No times: the first 750 points.' },
  ],
  'track text': [
    { program: 'gpxtrack', label: 'GPX', extension: '.gpx', time: 'Times in UTC, read in the zone named on this card.' },
    ...documentDownloads(READ_IN_ZONE),
    { program: 'pcxtrack', label: 'PCX5', extension: '.pcx',
      time: 'Times 9 hours after the track text\'s (UTC+9 for a receiver\'s UTC text).' },
    { program: 'dmslist', label: 'DMS listing', extension: '.lst',
      time: 'Times 9 hours after the track text\'s (UTC+9 for a receiver\'s UTC text).' },
    { program: 'unitlist', label: 'Unit list', extension: '.units', time: 'No times: the first 750 points.' },
  ],
  PCX5: [
    { program: 'gpxtrack', label: 'GPX', extension: '.gpx', time: 'Times in UTC, read in the zone named on this card.' },
    ...documentDownloads(READ_IN_ZONE),
  ],
};

// A download's name among a card's: the program's, and the format's for gpxtrack's other documents.
export function downloadKey(program, format = '') {
  return format ? `${program}:${format}` : program;
}

// A program's exit status when it could not do its job; unitlist's 2 (cut at 750 points) still gives a file.
export const FAILED_STATUS = 1;
