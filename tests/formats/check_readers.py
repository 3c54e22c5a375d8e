#!/usr/bin/env python3
"""gpxtrack's KML and GeoJSON of an input as the readers that were wrong
about them read them, against its GPX:
- KML: fastkml (with shapely) reads the file whole; every track's folder and
  placemarks refer to a style of the Document in its track's colour, and do
  so still after a round trip through GDAL's LIBKML driver (ogr2ogr); every
  segment of two points or more has a gx:Track whose times and positions are
  the GPX's point by point, as gpsbabel -i kml and togeojson read them
  (togeojson's features come as JSON from the file named by --togeojson=);
  every geometry has one dimensionality, with heights only where all its
  points have one; a segment is named after its track;
- GeoJSON: every geometry is valid for GEOS (shapely's is_valid; a line
  of a segment whose points all stand at one place, which GEOS finds too
  short, is only counted), has one
  dimensionality, and no line steps across the antimeridian; a track's
  times are as many as its positions, line by line.
  check_readers.py GPXTRACK [--time-zone=+HH:MM] [--togeojson=SCRIPT,NODE_MODULES] INPUT..."""
import datetime
import json
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import shapely.geometry
from fastkml import kml as fastkml

NS = {"g": "http://www.topografix.com/GPX/1/1", "k": "http://www.opengis.net/kml/2.2",
      "gx": "http://www.google.com/kml/ext/2.2"}
# The page's track colours in KML's order (opacity, blue, green, red): part of the output format.
COLOURS = ["ffad5c0b", "ff2b39c0", "ff49841e", "ffad448e", "ff0e77b9", "ff8b7a11", "ff2632a9", "ff53402e"]
TOLERANCE = 1e-9


def parse_time(text):
    """An ISO time ("Z" or an offset, any fraction) as an aware datetime, to the microsecond; None for none."""
    if text is None:
        return None
    match = re.match(r"(.*T\d\d:\d\d:\d\d)(\.\d+)?(Z|[+-]\d\d:\d\d)$", text.strip())
    fraction = (match.group(2) or ".0")[1:7].ljust(6, "0")
    zone = "+00:00" if match.group(3) == "Z" else match.group(3)
    return datetime.datetime.fromisoformat(f"{match.group(1)}.{fraction}{zone}")


def gpx_tracks(text):
    """[(name, [[(lat, lon, time text, height or None)]])] of the GPX."""
    tracks = []
    for track in ET.fromstring(text).findall("g:trk", NS):
        segments = [[(float(p.get("lat")), float(p.get("lon")), p.findtext("g:time", namespaces=NS),
                      p.findtext("g:ele", namespaces=NS)) for p in s.findall("g:trkpt", NS)]
                    for s in track.findall("g:trkseg", NS)]
        tracks.append((track.findtext("g:name", namespaces=NS), segments))
    return tracks


def segment_name(track_name, number):
    return f"{track_name}, segment {number}" if track_name else f"Segment {number}"


def close(a, b):
    return abs(a - b) <= TOLERANCE


def styles_of(document):
    """{id: LineStyle colour} of the Document's own styles, in an ElementTree KML."""
    return {s.get("id"): s.findtext("k:LineStyle/k:color", namespaces=NS) for s in document.findall("k:Style", NS)}


def check_kml(text, tracks, problems, togeojson):
    # fastkml refused a file whose coordinates mix two and three dimensions.
    document = fastkml.KML()
    try:
        document.from_string(text)
    except Exception as error:  # fastkml raises whatever shapely or its parser raise
        problems.append(f"fastkml: {error}")
        return
    fast_document = next(iter(document.features()))
    fast_styles = {s.id for s in fast_document.styles()}
    fast_folders = [f for f in fast_document.features() if type(f).__name__ == "Folder" and f.name in
                    {name for name, _ in tracks}]
    for number, folder in enumerate(fast_folders, 1):
        if folder.styleUrl is None or folder.styleUrl.lstrip("#") not in fast_styles:
            problems.append(f"fastkml: the folder of track {number} refers to no style of the Document")

    root = ET.fromstring(text)
    kml_document = root.find("k:Document", NS)
    styles = styles_of(kml_document)
    # A track's folder has a style; a route's has none.
    folders = [f for f in kml_document.findall("k:Folder", NS) if f.find("k:styleUrl", NS) is not None]
    lined = [(name, segments) for name, segments in tracks if segments]
    if len(folders) != len(lined):
        problems.append(f"KML: {len(folders)} track folders, the GPX has {len(lined)} tracks")
        return
    for number, (folder, (name, segments)) in enumerate(zip(folders, lined), 1):
        colour = COLOURS[(number - 1) % len(COLOURS)]
        for element in [folder] + folder.findall("k:Placemark", NS):
            url = element.findtext("k:styleUrl", namespaces=NS) or ""
            if styles.get(url.lstrip("#")) != colour:
                problems.append(f"KML: track {number}'s {url!r} is not its colour {colour}")
                break
        placemarks = folder.findall("k:Placemark", NS)
        names = [p.findtext("k:name", namespaces=NS) for p in placemarks]
        expected_names = [n for s, segment in enumerate(segments, 1)
                          for n in [segment_name(name, s)] * (2 if len(segment) > 1 else 1)]
        if names != expected_names:
            problems.append(f"KML: track {number}'s placemarks are named {names[:3]}..., not {expected_names[:3]}...")
            continue
        tracks_read = [p.find("gx:Track", NS) for p in placemarks if p.find("gx:Track", NS) is not None]
        long_segments = [segment for segment in segments if len(segment) > 1]
        if len(tracks_read) != len(long_segments):
            problems.append(f"KML: track {number} has {len(tracks_read)} gx:Tracks for {len(long_segments)} lines")
            continue
        for s, (gx_track, segment) in enumerate(zip(tracks_read, long_segments), 1):
            whens = [w.text for w in gx_track.findall("k:when", NS)]
            coords = [c.text.split() for c in gx_track.findall("gx:coord", NS)]
            if whens != [p[2] for p in segment]:
                problems.append(f"KML: track {number} line {s}: gx:Track's times are not the GPX's")
            if len(coords) != len(segment) or not all(
                    close(float(c[0]), p[1]) and close(float(c[1]), p[0]) for c, p in zip(coords, segment)):
                problems.append(f"KML: track {number} line {s}: gx:Track's positions are not the GPX's")
            dimensions = 3 if all(p[3] is not None for p in segment) else 2
            if any(len(c) != dimensions for c in coords):
                problems.append(f"KML: track {number} line {s}: gx:coords not all of {dimensions} dimensions")
    for coordinates in root.iter(f"{{{NS['k']}}}coordinates"):
        if len({len(t.split(",")) for t in coordinates.text.split()}) != 1:
            problems.append(f"KML: coordinates of mixed dimensions: {coordinates.text.split()[:3]}")

    # The styles through a round trip in GDAL's LIBKML driver, which found none in the folders.
    with tempfile.TemporaryDirectory() as work:
        source, copy = os.path.join(work, "in.kml"), os.path.join(work, "out.kml")
        with open(source, "wb") as out:
            out.write(text)
        subprocess.run(["ogr2ogr", "-f", "LIBKML", copy, source], check=True, capture_output=True)
        copied = ET.parse(copy).getroot().find("k:Document", NS)
        copied_styles = styles_of(copied)
        for number, (name, segments) in enumerate(lined, 1):
            colour = COLOURS[(number - 1) % len(COLOURS)]
            wanted = {segment_name(name, s) for s in range(1, len(segments) + 1)}
            urls = [p.findtext("k:styleUrl", namespaces=NS) or "" for p in copied.iter(f"{{{NS['k']}}}Placemark")
                    if p.findtext("k:name", namespaces=NS) in wanted]
            if not urls or any(copied_styles.get(u.lstrip("#")) != colour for u in urls):
                problems.append(f"LIBKML round trip: track {number}'s placemarks lose their colour {colour}")

        # gpsbabel reads a track's times from its gx:Track (from a LineString's span it spreads them evenly).
        babel = subprocess.run(["gpsbabel", "-i", "kml", "-f", source, "-o", "gpx,gpxver=1.1", "-F", "-"], check=True,
                               capture_output=True).stdout
    read = [(t.findtext("g:name", namespaces=NS), [parse_time(p.findtext("g:time", namespaces=NS))
                                                   for p in t.findall("g:trkseg/g:trkpt", NS)])
            for t in ET.fromstring(babel).findall("g:trk", NS)]
    for name, segments in lined:
        for s, segment in enumerate(segments, 1):
            if len(segment) < 2:
                continue
            times = [parse_time(p[2]) for p in segment]
            if (segment_name(name, s), times) not in read:
                problems.append(f"gpsbabel: no track {segment_name(name, s)!r} with the GPX's times")

    if togeojson:
        script, modules = togeojson
        with tempfile.NamedTemporaryFile(suffix=".kml") as source:
            source.write(text)
            source.flush()
            features = json.loads(subprocess.run(["node", script, modules, source.name], check=True,
                                                 capture_output=True, text=True).stdout)
        timed = {(f["properties"].get("name"), tuple(f["properties"]["coordinateProperties"]["times"]))
                 for f in features if "coordinateProperties" in f["properties"]}
        for name, segments in lined:
            for s, segment in enumerate(segments, 1):
                if len(segment) > 1 and (segment_name(name, s), tuple(p[2] for p in segment)) not in timed:
                    problems.append(f"togeojson: no line {segment_name(name, s)!r} with the GPX's times")


def positions_of(geometry):
    """Every position of a GeoJSON geometry, and its lines (for a LineString or MultiLineString)."""
    kind, coordinates = geometry["type"], geometry["coordinates"]
    if kind == "Point":
        return [coordinates], []
    lines = [coordinates] if kind == "LineString" else coordinates
    return [p for line in lines for p in line], lines


def check_geojson(text, tracks, problems):
    # A segment whose points all stand at one place stays a line, of no length, which GEOS calls invalid: as
    # many such lines as the GPX has such segments (a segment of one point is a Point).
    standing = sum(1 for _, segments in tracks for s in segments if len(s) > 1 and len({p[:2] for p in s}) == 1)
    no_length = 0
    for number, feature in enumerate(json.loads(text)["features"], 1):
        geometry = feature["geometry"]
        if geometry is None:
            continue
        positions, lines = positions_of(geometry)
        if geometry["type"] == "MultiLineString":
            no_length += sum(1 for line in lines if len(set(map(tuple, line))) == 1)
            geometry = {"type": "MultiLineString", "coordinates": [line for line in lines if len(set(map(tuple, line))) > 1]}
        try:
            valid = not geometry["coordinates"] or shapely.geometry.shape(geometry).is_valid
        except ValueError as error:  # shapely refuses mixed dimensions outright
            problems.append(f"shapely: feature {number}: {error}")
            continue
        if not valid:
            problems.append(f"GeoJSON: feature {number}, a {geometry['type']}, is not valid for GEOS")
        if len({len(p) for p in positions}) != 1:
            problems.append(f"GeoJSON: feature {number} mixes dimensions")
        if any(abs(b[0] - a[0]) > 180 for line in lines for a, b in zip(line, line[1:])):
            problems.append(f"GeoJSON: feature {number} steps across the antimeridian uncut")
        times = feature["properties"].get("coordinateProperties", {}).get("times")
        if geometry["type"] == "MultiLineString" and [len(t) for t in times] != [len(line) for line in lines]:
            problems.append(f"GeoJSON: feature {number}'s times are not as many as its positions")
    if no_length != standing:
        problems.append(f"GeoJSON: {no_length} lines of no length, the GPX has {standing} segments standing still")


def check(gpxtrack, options, togeojson, path):
    problems = []
    runs = {f: subprocess.run([gpxtrack, f"--format={f}", *options, path], capture_output=True).stdout
            for f in ("gpx", "kml", "geojson")}
    tracks = gpx_tracks(runs["gpx"])
    check_kml(runs["kml"], tracks, problems, togeojson)
    check_geojson(runs["geojson"], tracks, problems)
    for line in problems:
        print(f"{path}: {line}")
    return not problems


def main():
    gpxtrack, *rest = sys.argv[1:]
    togeojson = next((a.split("=", 1)[1].split(",") for a in rest if a.startswith("--togeojson=")), None)
    options = [a for a in rest if a.startswith("--") and not a.startswith("--togeojson=")]
    inputs = [a for a in rest if not a.startswith("--")]
    ok = all([check(gpxtrack, options, togeojson, path) for path in inputs])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
