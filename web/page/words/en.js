// The page's words in English. ja.js holds the same keys in Japanese; a
// function takes the same values in both. Texts marked HTML are the
// table's own markup (data-words-html), never a file's.
const megabytes = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;
const files = (count) => `${count} ${count === 1 ? 'file' : 'files'}`;

export default {
  // The page's markup (index.html).
  pageTitle: 'drivelog-tracks: drive logs, track text and PCX5 on a map and as GPX',
  languageLabel: 'Language',
  lede: 'Opens car-navigation drive logs (NYP, DriveLog), track text and PCX5 files on a map, trip by trip, and ' +
    'converts them to GPX, KML, GeoJSON, CSV, track text, PCX5, DMS listings and unit lists with the suite\'s own ' +
    'programs, here in this browser: no file leaves your computer.',
  mapRegion: 'Map of the tracks',
  panelRegion: 'Files and trips',
  filesHeading: 'Files',
  chooseFiles: 'Choose drive logs, track text or PCX5 files, or drop files or folders here',
  chooseFolder: 'or choose a whole folder',
  zoneLegend: 'Times in track text and PCX5 files are in',
  zoneJapanHtml: 'Japan time (as <code>logtrack</code> writes)',
  zoneUtc: 'UTC (as most receivers write)',
  zoneKind: 'As the file\'s kind says',
  zoneOther: 'Another offset',
  zoneOffsetHelp: 'from UTC, as +09:00 or -05:30',
  zoneHelpHtml: 'Changing it reads the open files again; the choice is remembered. On the command line these are ' +
    '<code>gpxtrack --time-zone=+09:00</code>, <code>--time-zone=+00:00</code>, no <code>--time-zone</code>, and ' +
    '<code>--time-zone=±HH:MM</code>.',
  tripsHeading: 'Trips',
  tripsFrom: 'From',
  tripsTo: 'to',
  downloadTripTable: 'Download the trip table',
  downloadStops: 'Download the stops',
  tripDaysHelp: 'the days the trips start, in Japan Standard Time: the list, the map, the table and the downloads ' +
    'hold those trips, and the stops that begin on them.',
  tripListLabel: 'Trips and stops by day, each trip in its line\'s colour',
  mapHeading: 'Map',
  backgroundLegend: 'Map background',
  backgroundOutline: 'Outline of land and sea',
  backgroundOutlineHelp: 'Natural Earth\'s coastlines, which come with this page: nothing is fetched.',
  backgroundOnline: 'OpenStreetMap tiles from the internet',
  backgroundOnlineHelp: 'The tiles are fetched from OpenStreetMap\'s servers, which then learn which area is shown.',
  backgroundFile: 'A map file of your own',
  mapFileLabel: 'PMTiles map file',
  backgroundFileHelp: 'A PMTiles archive, raster or vector, read here in parts: nothing is sent anywhere. A reloaded ' +
    'page cannot keep the file: choose it again (until then the outline is shown).',
  choiceRemembered: 'The choice is remembered.',
  tripTableHeading: 'Trip table',
  tripsCaption: 'Trips',
  earlierTrips: 'Earlier trips',
  laterTrips: 'Later trips',
  photosHeading: 'Photos',
  photosHelp: 'Photos get their places on these drives from their times. They are read here, on this computer: ' +
    'nothing is written into them, and nothing is sent anywhere.',
  photosLabel: 'Photos',
  photoFolder: 'or a folder of photos',
  camerasHelp: 'Each camera has its own time zone (the one its clock was set to; a photo that says its own zone, ' +
    'OffsetTimeOriginal, keeps it) and clock offset in seconds (its clock minus the true time: a camera 95 s slow is ' +
    '-95). Or choose "Find the offset" on one of its photos and then its place on the map; on two or more photos, for a ' +
    'clock that drifts.',
  camerasCaption: 'Cameras',
  cameraColumn: 'Camera',
  photosColumn: 'Photos',
  cameraZone: 'Time zone',
  cameraOffset: 'Clock offset (s)',
  referencesColumn: 'References',
  driftColumn: 'Drift',
  gapLimit: 'Gap limit (s)',
  gapLimitHelp: 'a photo taken outside a segment gets the nearest fix only this near in time.',
  photosCaption: 'Photos on the drives',
  photoColumn: 'Photo',
  cameraTimeColumn: 'Camera time',
  jst: 'JST',
  utc: 'UTC',
  placeColumn: 'Place',
  clockOffsetColumn: 'Clock offset',
  sidecarsLegend: 'The sidecars\' names',
  sidecarPlain: 'IMG_0001.xmp (most programs)',
  sidecarFull: 'IMG_0001.JPG.xmp (darktable)',
  downloadSidecars: 'Download the XMP sidecars',
  downloadPhotoCsv: 'Download the CSV for ExifTool',
  photoCsvHelpHtml: 'The CSV writes the places into copies with ExifTool, run in the photos\' folder: ' +
    '<code>exiftool -csv=photos.csv -o tagged/ .</code> (the originals stay as they are).',
  allHeading: 'Download all',
  allLegend: 'Every file\'s, as one zip: which of them',
  downloadAll: 'Download all',
  resultsHeading: 'Results',

  // The files' formats, as the core names them, in words.
  formatName: (format) => format,

  // A file's card (cards.js).
  zoneNotApplied: (words, format) => `The zone chosen above, ${words}, does not apply to ${format}s: their records carry UTC.`,
  zoneReadAs: (words) => `Times read as ${words}.`,
  zoneReadAsKind: (words, format) => `Times read as ${words}, as ${format} is when no zone is chosen.`,
  zoneReadAgain: (words) => `Read as ${words} instead`,
  queued: 'Queued',
  converting: 'Converting…',
  readShare: (share, size) => `Converting: ${Math.floor(share * 100)}% of ${megabytes(size)} read…`,
  failedInBrowser: (message) => `The conversion failed in the browser: ${message}`,
  converted: (format, seconds) => `${format}, converted in ${seconds.toFixed(1)} s.`,
  stopped: (format, seconds) =>
    `${format}, stopped with an error (exit status 1) in ${seconds.toFixed(1)} s; what was converted so far is kept.`,
  emptyFile: 'An empty file: there is nothing in it to read.',
  noDriveLog: 'Not a drive log, track text or PCX5 file (a picture or other file, say): nothing in it could be read.',
  cutShort: (fileBytes, neededBytes) => (neededBytes > 0
    ? `A drive log cut short after ${fileBytes} of ${neededBytes} bytes: what was converted up to there is kept.`
    : `A drive log cut short after ${fileBytes} bytes: its end, an NYP file's directory of blocks, is missing.`),
  programMessages: 'The program\'s messages',
  messagesOf: (name) => `Messages for ${name}`,
  moreLines: (more) => `… and ${more} more lines`,
  downloadMessages: 'Download all the messages',
  alreadyOpen: (name, open) => (name === open ? `${name} is already open: the same file, not opened again.`
    : `${name} is already open as ${open}: the same content, not opened again.`),
  unreadable: (message) => `This file could not be read from the drop (${message}). Choose it with the file chooser ` +
    'above instead.',
  mapFailed: (message) => `The map could not draw this file: ${message}`,
  tripTableFailed: (message) => `The trip table failed in the browser: ${message}`,
  remove: 'Remove',
  removeFile: (name) => `Remove ${name}`,
  waypoint: 'waypoint',
  route: 'route',
  routePoints: (count) => `${count} points`,
  waypointsCaption: 'Waypoints and routes on the map',
  kindColumn: 'Kind',
  nameColumn: 'Name',
  whereColumn: 'Where',
  tracksCaption: 'Tracks on the map',
  trackColumn: 'Track',
  descriptionColumn: 'Description',
  pointsColumn: 'Points',
  segmentsColumn: 'Segments',
  firstPointColumn: 'First point',
  lastPointColumn: 'Last point',

  // A card's downloads (downloads.js, download_table.js).
  download: (label) => `Download ${label}`,
  trackTextLabel: 'Track text',
  dmsLabel: 'DMS listing',
  unitLabel: 'Unit list',
  notAvailable: (program, status, said) => `Not available: ${program} stopped (exit status ${status}): ${said}`,
  saved: (name, time) => `Saved ${name}. ${time}`,
  writtenSoFar: (step, bytes) => `Converting (${step}): ${(bytes / 1e6).toFixed(1)} MB written so far…`,
  noDownloads: 'No downloads: no points were read from this file.',
  timeUtc: 'Times in UTC.',
  timeUtcInZone: 'Times in UTC, read in the zone named on this card.',
  timeKml: (inZone) => `Times in UTC: each segment's time span, each waypoint's time` +
    `${inZone ? ', read in the zone named on this card' : ''}.`,
  timeGeojson: (inZone) => 'Times in UTC: each track\'s start and end, and every point\'s in ' +
    `coordinateProperties.times${inZone ? ', read in the zone named on this card' : ''}.`,
  timeCsv: (inZone) => 'Times in UTC and in Japan Standard Time (UTC+9), a column each' +
    `${inZone ? ', read in the zone named on this card' : ''}.`,
  timeLogtrack: 'Times in Japan Standard Time (UTC+9), as logtrack writes them.',
  timeAfterJst: (program) => `Times 9 hours after Japan Standard Time (UTC+18): ${program} takes track text as UTC.`,
  timeAfterText: 'Times 9 hours after the track text\'s (UTC+9 for a receiver\'s UTC text).',
  timeNone: 'No times: the first 750 points.',

  // "Download all" (archive.js).
  archiveTrackText: 'Track text (drive logs)',
  archivePcx5: 'PCX5 (drive logs and track text)',
  archiveDms: 'DMS listing (drive logs and track text)',
  archiveUnits: 'Unit list (drive logs and track text)',
  archiveSaved: (count) => `Saved drivelog-tracks.zip: ${count} files.`,
  archiveFailed: (message) => `The zip failed in the browser: ${message}`,

  // The opening's progress (progress.js).
  opening: (done, total) => `Opening ${done} of ${total} files`,
  opened: (total) => `Opened ${files(total)}.`,

  // The zone's choice (zone_choice.js).
  japanTime: 'Japan time',
  japanTimeWith: (zone) => `Japan time (${zone})`,
  notAZone: 'Not a time zone: write it as +09:00 or -05:30',
  kindDetail: (zones) => `(${zones.join(', ')})`,
  kindZone: (format, words) => `${format} ${words}`,

  // The trip list and the chosen trip (trip_list.js).
  noTrips: 'No trips yet: open drive logs, track text or PCX5 files, and their trips are listed here.',
  noTripsInDates: 'No trip starts on the days chosen.',
  withoutTimes: 'Without times',
  showAllTrips: 'Show all trips',
  downloadsOf: (name) => `Downloads of ${name}`,
  trip: (name) => `Trip ${name}`,
  km: 'km',
  kmh: 'km/h',
  fileFigure: 'File',
  startFigure: 'Start',
  endFigure: 'End',
  distanceFigure: 'Distance',
  durationFigure: 'Duration',
  drivingFigure: 'Driving time',
  averageFigure: 'Average speed',
  topFigure: 'Top speed',
  pointsFigure: 'Points',
  pointsInSegments: (points, segments) => `${points} in ${segments} segments`,

  // The diary: the stops among the trips, the months' totals (diary.js).
  stopLine: (arrival, departure, length) => `Stop ${arrival}–${departure}, ${length}`,
  stopLineInZone: (arrival, departure, zone, length) => `Stop ${arrival}–${departure} ${zone}, ${length}`,
  stopMinutes: (minutes) => `${minutes} min`,
  stopHours: (hours, minutes) => `${hours} h ${minutes} min`,
  monthHeading: (year, month) => `${['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August',
    'September', 'October', 'November', 'December'][month - 1]} ${year}`,
  tripsFigure: 'Trips',
  stopsFigure: 'Stops',
  stopsFailed: (message) => `The stops could not be found in the browser: ${message}`,
  stopsNotRun: (status) => `gpxtrack --stops wrote nothing for these files (exit status ${status}).`,

  // The trip table (trips.js).
  startJstColumn: 'Start (JST)',
  endJstColumn: 'End (JST)',
  startUtcColumn: 'Start (UTC)',
  endUtcColumn: 'End (UTC)',
  distanceColumn: 'Distance (km)',
  averageColumn: 'Average speed (km/h)',
  topColumn: 'Top speed (km/h)',
  showTrip: (name, start) => `Show ${name} (${start}) on the map`,
  tripsShown: (first, last, total) => `Trips ${first} to ${last} of ${total}`,
  tripCount: (count) => `${count} trips`,
  total: 'Total',

  // The map (map.js, background.js).
  noSpeed: 'no speed here',
  chooseMapFile: 'Choose a map file: until then the outline is shown.',
  openingMapFile: (name) => `Opening ${name}…`,
  mapFileOpened: (name, kind, minZoom, maxZoom) =>
    `${name}: ${kind}, zoom ${minZoom} to ${maxZoom}, read from this computer (nothing is sent).`,
  vectorTiles: 'vector tiles',
  rasterTiles: (type) => `raster tiles (${type})`,
  mapFileFailed: (name, message) => `${name} ${message}: the outline is shown.`,
  mapFileLost: 'A page cannot keep a chosen file when it is reloaded: choose the map file again. Until then the ' +
    'outline is shown.',

  // The photos (photos.js; the reasons are geotag.js's).
  noDateTime: 'it has no DateTimeOriginal',
  photoUnreadable: (message) => `it could not be read (${message})`,
  timeNoDate: 'its time is no date',
  noDriveOpen: 'no drive is open',
  photosPlaced: (tagged, total, inside, nearest, atStops) =>
    `${tagged} of ${total} photos placed on the drives: ${inside} inside a segment, ${nearest} at the nearest fix` +
    `${atStops > 0 ? `, ${atStops} at a stop` : ''}.`,
  placedAtStop: (arrival, length) => `at a stop, ${arrival}, ${length}`,
  photosNotPlaced: (reasons) => `Not placed: ${reasons.join(', ')}.`,
  notPlaced_noDrive: (count) => `${count} as no drive is open`,
  notPlaced_gap: (count) => `${count} in a gap longer than the gap limit`,
  notPlaced_before: (count) => `${count} before the first fix of their day`,
  notPlaced_after: (count) => `${count} after the last fix of their day`,
  notPlaced_noTrack: (count) => `${count} on a day with no track`,
  notPlaced_noDate: (count) => `${count} whose time is no date`,
  notPlaced_notRead: (count) => `${count} not read`,
  openDrivesFirst: 'Open the drives first (under "Files"): the photos get their places on them.',
  unknownCamera: 'unknown camera',
  cameraName: (name, serial) => (serial ? `${name}, No. ${serial}` : name),
  cameraZoneOf: (camera) => `Time zone of ${camera}`,
  cameraOffsetOf: (camera) => `Clock offset of ${camera} (s)`,
  referenceText: (name, offset, start) => `${name}: ${offset} s at ${start} JST`,
  forgetReference: 'Forget',
  forgetReferenceOf: (name) => `Forget the reference ${name}`,
  driftPerDay: (offset) => `${offset} s a day`,
  notRead: (error) => `Not read: ${error}.`,
  notTagged: (reason) => `Not tagged: ${reason}`,
  placeHow: (how) => how,
  showPhoto: 'Show on the map',
  showPhotoOf: (name) => `Show ${name} on the map`,
  photoOnDrive: (name, time, how) => `${name}, ${time} Japan time (${how})`,
  findOffset: 'Find the offset',
  findOffsetOf: (name, camera) => `Find the clock offset of ${camera} from where ${name} was taken`,
  clickPlace: (name) => `Click the place on the map where ${name} was taken (or move the map there and press Enter on it).`,
  noTrackPoints: 'There are no track points to find the offset by.',
  photoNoDate: (name) => `${name}'s time is no date.`,
  offsetFound: (offset, name, camera) =>
    `The clock offset of ${camera} is ${offset} s, from ${name} at the track point nearest to its place; ` +
    'its photos alone moved.',
  driftFound: (camera, count, offset) =>
    `The clock of ${camera} drifts ${offset} s a day, from its ${count} references; its photos alone moved.`,

  // The names of the map's lines and marks for a screen reader (map.js).
  mapLine: (name) => `The line of ${name}`,
  mapStart: (name) => `The start of ${name}`,
  mapEnd: (name) => `The end of ${name}`,
  mapSegmentStart: (name) => `A segment's start in ${name}`,
  mapWaypoint: (name) => `Waypoint ${name}`,
  mapRoute: (name) => `Route ${name}`,
  mapPhoto: (name) => `Photo ${name}`,
  mapStop: (day, line) => `${line} on ${day}`,

  // The orders of the trip list and the trip table (trip_list.js, trips.js).
  sortBy: 'Sort by',
  sortStart: 'Start',
  sortDistance: 'Distance, longest first',
  sortDuration: 'Duration, longest first',
  filesOrder: "The files' order",
  ascending: (title) => `${title}, ascending`,
  descending: (title) => `${title}, descending`,
  // The chosen trip's speed chart (speed_chart.js).
  speedChartHeading: 'Speed against the clock',
  speedChartLabel: (name) => `Speed of ${name} against the time: the Left and Right arrows step from point to point, ` +
    'and the map marks the point',
  speedChartSummary: (from, to, words, top, average) => `From ${from} to ${to} (${words}); top speed ${top}, average ` +
    `${average}, as the trip's figures say. The line breaks where a segment ends or the record pauses; pauses of ` +
    '5 min or more are shaded.',
  speedChartPoint: (time, words, speed) => `${time} (${words}): ${speed}`,
  speedChartTime: (words) => `Time (${words})`,
  speedChartSpeed: 'Speed (km/h)',
  speedChartThinned: (kept, points) => `Drawn from ${kept} of the trip's ${points} points: of a long file the map ` +
    'keeps every second, fourth … point.',
  speedChartNoTimes: 'The trip\'s points have no times: there is no speed to draw against the clock.',
  speedChartPhotos: (count) => `The times of ${count === 1 ? 'a photo are' : `${count} photos are`} marked as ticks on ` +
    'the time axis.',
  mapChartPoint: 'The speed chart\'s point',
};
