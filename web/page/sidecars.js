// The photos' places as files for other programs: XMP sidecars, and a CSV
// that ExifTool writes into copies of the photos.
import { strToU8, zipSync } from 'fflate';
import { csvField } from './csv.js';

// A position as XMP writes it: degrees, then minutes to eight decimals, and the hemisphere.
function xmpCoordinate(degrees, positive, negative) {
  const magnitude = Math.abs(degrees);
  let whole = Math.floor(magnitude);
  let minutes = ((magnitude - whole) * 60).toFixed(8);
  if (minutes.startsWith('60')) {
    whole += 1;
    minutes = (0).toFixed(8);
  }
  return `${whole},${minutes}${degrees < 0 ? negative : positive}`;
}

const xmlText = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

function sidecar(photo) {
  return ['<?xml version="1.0" encoding="UTF-8"?>',
    '<x:xmpmeta xmlns:x="adobe:ns:meta/">',
    ' <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">',
    '  <rdf:Description rdf:about="" xmlns:exif="http://ns.adobe.com/exif/1.0/">',
    `   <exif:GPSLatitude>${xmpCoordinate(photo.place.latitude, 'N', 'S')}</exif:GPSLatitude>`,
    `   <exif:GPSLongitude>${xmpCoordinate(photo.place.longitude, 'E', 'W')}</exif:GPSLongitude>`,
    `   <exif:GPSTimeStamp>${xmlText(new Date(photo.utc).toISOString())}</exif:GPSTimeStamp>`,
    '   <exif:GPSMapDatum>WGS-84</exif:GPSMapDatum>',
    '  </rdf:Description>',
    ' </rdf:RDF>',
    '</x:xmpmeta>', ''].join('\n');
}

// A photo's name without its extension, as most programs name its sidecar.
const baseName = (name) => name.replace(/\.[^.]*$/, '');

// A zip of the tagged photos' sidecars, each named after its photo whole (`full`, as darktable) or without its
// extension, in its folder's path where it came from a chosen folder (as "Download all" keeps the files' folders),
// so that two IMG_0001.JPG of two folders get a sidecar each. Two photos of one path (chosen twice, or from two
// choices of files) keep apart as "IMG_0001 (2).xmp".
export function sidecarsZip(tagged, full) {
  const files = {};
  for (const photo of tagged) {
    const stem = full ? photo.path : baseName(photo.path);
    let name = `${stem}.xmp`;
    for (let n = 2; name in files; n++) name = `${stem} (${n}).xmp`;
    files[name] = strToU8(sidecar(photo));
  }
  return new Blob([zipSync(files, { level: 0 })], { type: 'application/zip' });
}

// For exiftool -csv=: the photos by their paths from where ExifTool is run (their names in their folder, or the
// chosen folder's paths from the folder above it), EXIF's GPS tags.
export function exiftoolCsv(tagged) {
  const lines = ['SourceFile,GPSLatitude,GPSLatitudeRef,GPSLongitude,GPSLongitudeRef,GPSDateTime,GPSMapDatum'];
  for (const photo of tagged) {
    const { latitude, longitude } = photo.place;
    const time = new Date(photo.utc).toISOString().replace(/-/g, ':').replace('T', ' ').replace(/\.000Z$/, 'Z');
    lines.push([csvField(photo.path), Math.abs(latitude).toFixed(9), latitude < 0 ? 'S' : 'N',
      Math.abs(longitude).toFixed(9), longitude < 0 ? 'W' : 'E', time, 'WGS-84'].join(','));
  }
  return new Blob([lines.map((line) => `${line}\n`).join('')], { type: 'text/csv' });
}
