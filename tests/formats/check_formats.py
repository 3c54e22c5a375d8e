#!/usr/bin/env python3
"""gpxtrack's KML, GeoJSON and CSV of an input against its GPX, as outside
readers see them: GDAL's KML and LIBKML drivers find one placemark for each
GPX segment, its GeoJSON driver one feature for each track, its CSV driver
one row for each point, each with the GPX's positions, times (Japan
Standard Time nine hours after UTC) and names; every format gives the same
messages and exit status.
  check_formats.py GPXTRACK [--time-zone=+HH:MM] INPUT..."""
import datetime
import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

NS = {"g": "http://www.topografix.com/GPX/1/1"}
FORMATS = ("gpx", "kml", "geojson", "csv")
TOLERANCE = 1e-9  # GDAL prints 15 significant digits


def parse_time(text):
    """A UTC or zoned ISO time, or GDAL's "1998/03/26 00:12:06+00", as an aware datetime (to the microsecond)."""
    text = text.strip().replace("/", "-").replace(" ", "T")
    text = re.sub(r"\+00$", "+00:00", text).replace("Z", "+00:00")
    match = re.match(r"(.*T\d\d:\d\d:\d\d)(\.\d+)?(.*)$", text)
    fraction = (match.group(2) or ".0")[1:7].ljust(6, "0")
    return datetime.datetime.fromisoformat(f"{match.group(1)}.{fraction}{match.group(3)}")


def gpx_tracks(text):
    """[(name, description or None, [[(lat, lon, time text)]])] of the GPX."""
    tracks = []
    for track in ET.fromstring(text).findall("g:trk", NS):
        segments = [[(float(p.get("lat")), float(p.get("lon")), p.findtext("g:time", namespaces=NS))
                     for p in segment.findall("g:trkpt", NS)] for segment in track.findall("g:trkseg", NS)]
        tracks.append((track.findtext("g:name", namespaces=NS), track.findtext("g:desc", namespaces=NS), segments))
    return tracks


def ogr_features(path, skip=None):
    """[(layer, {field: value}, [(lon, lat)])] as ogrinfo reads them, with a driver skipped where asked."""
    command = ["ogrinfo", "-ro", "-al", "-q"] + (["--config", "GDAL_SKIP", skip] if skip else []) + [path]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    features = []
    for line in output.splitlines():
        feature = re.match(r"OGRFeature\((.*)\):\d+$", line)
        if feature:
            features.append((feature.group(1), {}, []))
            continue
        if not features:
            continue
        field = re.match(r"  (\S+) \(\w+\) = (.*)$", line)
        if field:
            features[-1][1][field.group(1)] = field.group(2)
            continue
        geometry = re.match(r"  (MULTILINESTRING|LINESTRING|POINT)(?: Z)? \((.*)\)$", line)
        if geometry:
            numbers = re.findall(r"-?\d+(?:\.\d+)?(?:e-?\d+)?(?: -?\d+(?:\.\d+)?(?:e-?\d+)?)+", geometry.group(2))
            features[-1][2].extend(tuple(float(v) for v in n.split()[:2]) for n in numbers)
    return features


def uncut(lines, times):
    """A track's lines and times joined again where they were cut at the antimeridian, the crossing left out."""
    joined_lines, joined_times = [], []
    for line, line_times in zip(lines, times):
        if joined_lines and abs(joined_lines[-1][-1][0]) == 180 and abs(line[0][0]) == 180 \
                and joined_lines[-1][-1][0] == -line[0][0] and joined_lines[-1][-1][1] == line[0][1]:
            joined_lines[-1] = joined_lines[-1][:-1] + line[1:]
            joined_times[-1] = joined_times[-1][:-1] + line_times[1:]
        else:
            joined_lines.append(list(line))
            joined_times.append(list(line_times))
    return joined_lines, joined_times


def same_positions(read, expected):
    return len(read) == len(expected) and all(
        abs(a[0] - b[1]) <= TOLERANCE and abs(a[1] - b[0]) <= TOLERANCE for a, b in zip(read, expected))


def check(gpxtrack, options, path):
    problems = []
    runs = {f: subprocess.run([gpxtrack, f"--format={f}", *options, path], capture_output=True) for f in FORMATS}
    for f in FORMATS[1:]:
        if runs[f].returncode != runs["gpx"].returncode or runs[f].stderr != runs["gpx"].stderr:
            problems.append(f"{f}: other messages or exit status than GPX's")
    documents = {}
    for f in FORMATS:
        documents[f] = f"{path}.check.{f}".replace("/", "_")
        with open(documents[f], "wb") as out:
            out.write(runs[f].stdout)
    tracks = gpx_tracks(runs["gpx"].stdout)
    segments = [segment for _, _, track_segments in tracks for segment in track_segments]
    points = [point for segment in segments for point in segment]

    # KML: a segment's placemarks, named after its track and the segment's number, with its points and time span:
    # LIBKML reads a line twice (its gx:Track and its LineString), the KML driver its LineString alone.
    segment_names = [f"{name}, segment {n}" if name else f"Segment {n}"
                     for name, _, track_segments in tracks for n in range(1, len(track_segments) + 1)]
    for driver, skip in (("LIBKML", None), ("KML", "LIBKML")):
        named = [f for f in ogr_features(documents["kml"], skip) if re.search(r"(^S|, s)egment \d+$", f[1].get("Name", ""))]
        groups = []
        for feature in named:
            if groups and groups[-1][0][1]["Name"] == feature[1]["Name"] and driver == "LIBKML":
                groups[-1].append(feature)
            else:
                groups.append([feature])
        if [g[0][1]["Name"] for g in groups] != segment_names:
            problems.append(f"{driver}: the segments' placemarks are named {[g[0][1]['Name'] for g in groups][:4]}..., "
                            f"the GPX's segments {segment_names[:4]}...")
            continue
        for number, (group, segment) in enumerate(zip(groups, segments), 1):
            expected_count = 2 if driver == "LIBKML" and len(segment) > 1 else 1
            if len(group) != expected_count:
                problems.append(f"{driver}: segment {number} has {len(group)} placemarks, not {expected_count}")
            for layer, fields, positions in group:
                if not same_positions(positions, segment):
                    problems.append(f"{driver}: segment {number} has other positions")
                if driver != "LIBKML":
                    continue
                begin, end = (fields["timestamp"], fields["timestamp"]) if len(segment) == 1 else (fields["begin"], fields["end"])
                if parse_time(begin) != parse_time(segment[0][2]).replace(microsecond=0) and \
                        parse_time(begin) != parse_time(segment[0][2]):
                    problems.append(f"{driver}: segment {number} begins {begin}, the GPX at {segment[0][2]}")
                if parse_time(end).replace(microsecond=0) != parse_time(segment[-1][2]).replace(microsecond=0):
                    problems.append(f"{driver}: segment {number} ends {end}, the GPX at {segment[-1][2]}")
        layers = list(dict.fromkeys(layer for group in groups for layer, _, _ in group))
        if driver == "LIBKML" and layers != [name for name, _, track_segments in tracks if track_segments]:
            problems.append(f"{driver}: the folders are named {layers}, the GPX's tracks {[t[0] for t in tracks]}")

    # GeoJSON: a MultiLineString feature for each track with a segment of two points or more, cut where it
    # crosses the antimeridian, and a Point feature for each segment of one point; in GDAL and as JSON.
    lined = [t for t in tracks if any(len(s) > 1 for s in t[2])]
    features = [f for f in ogr_features(documents["geojson"]) if "start" in f[1]]
    if len(features) != len(lined):
        problems.append(f"GeoJSON: {len(features)} track features, the GPX has {len(lined)} tracks with lines")
    collection = json.loads(runs["geojson"].stdout)
    ours = [f for f in collection["features"] if f["geometry"] and f["geometry"]["type"] == "MultiLineString"]
    for number, (feature, (name, description, track_segments)) in enumerate(zip(ours, lined), 1):
        properties = feature["properties"]
        if properties["name"] != name or properties.get("desc") != description:
            problems.append(f"GeoJSON: track {number} is named {properties['name']!r}, the GPX's {name!r}")
        lines, times = uncut(feature["geometry"]["coordinates"], properties["coordinateProperties"]["times"])
        expected = [segment for segment in track_segments if len(segment) > 1]
        if [[(lat, lon) for lon, lat, *_ in line] for line in lines] != [[(p[0], p[1]) for p in s] for s in expected]:
            problems.append(f"GeoJSON: track {number} has other positions")
        if times != [[p[2] for p in s] for s in expected]:
            problems.append(f"GeoJSON: track {number} has other times")
        if properties["start"] != expected[0][0][2] or properties["end"] != expected[-1][-1][2]:
            problems.append(f"GeoJSON: track {number} runs {properties['start']} to {properties['end']}")
    point_features = [f for f in collection["features"] if f["geometry"] and f["geometry"]["type"] == "Point"
              and "time" in f["properties"] and "coordinateProperties" not in f["properties"]]
    singles = [(name, s[0]) for name, _, track_segments in tracks for s in track_segments if len(s) == 1]
    track_points = [f for f in point_features if f["properties"]["name"] in {name for name, _ in singles}]
    if [(f["properties"]["name"], tuple(f["geometry"]["coordinates"][1::-1]), f["properties"]["time"])
            for f in track_points] != [(name, (p[0], p[1]), p[2]) for name, p in singles]:
        problems.append(f"GeoJSON: {len(track_points)} points of one-point segments, the GPX has {len(singles)}")
    for number, ((_, fields, positions), (_, _, track_segments)) in enumerate(zip(features, lined), 1):
        expected = [p for segment in track_segments if len(segment) > 1 for p in segment]
        read = [p for p in positions if abs(p[0]) != 180]
        if not same_positions(read, [p for p in expected if abs(p[1]) != 180]):
            problems.append(f"GeoJSON (GDAL): track {number} has other positions")

    # CSV: a row for each point, its byte-order mark first.
    if not runs["csv"].stdout.startswith(b"\xef\xbb\xbftrack,name,segment,time_utc,time_jst,"):
        problems.append("CSV: no byte-order mark and header first")
    rows = [fields for _, fields, _ in ogr_features(documents["csv"])]
    if len(rows) != len(points):
        problems.append(f"CSV: {len(rows)} rows, the GPX has {len(points)} points")
    expected_rows = [(t, name, s, point) for t, (name, _, track_segments) in enumerate(tracks, 1)
                     for s, segment in enumerate(track_segments, 1) for point in segment]
    for row, (t, name, s, (lat, lon, time)) in zip(rows, expected_rows):
        utc = parse_time(time)
        if (int(row["track"]), row.get("name", ""), int(row["segment"])) != (t, name, s) or \
                parse_time(row["time_utc"]) != utc or row["time_utc"] != time or \
                parse_time(row["time_jst"]) != utc or parse_time(row["time_jst"]).utcoffset() != datetime.timedelta(hours=9) or \
                abs(float(row["latitude"]) - lat) > TOLERANCE or abs(float(row["longitude"]) - lon) > TOLERANCE:
            problems.append(f"CSV: the row of track {t} segment {s} at {time} reads {row}")
            break
    for line in problems:
        print(f"{path}: {line}")
    return not problems


def main():
    gpxtrack, *rest = sys.argv[1:]
    options = [a for a in rest if a.startswith("--")]
    inputs = [a for a in rest if not a.startswith("--")]
    ok = all([check(gpxtrack, options, path) for path in inputs])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
