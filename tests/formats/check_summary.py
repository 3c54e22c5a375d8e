#!/usr/bin/env python3
"""gpxtrack --summary against the GPX of the same files: a row for each
track, its points and segments as the GPX has them, its distance the sum of
geod -I +ellps=WGS84 (PROJ's command) over consecutive points of each
segment within 0.01 %, its duration and driving time from the GPX's times.
A step over which the record paused for a stop's length (five minutes, the
default) is no distance and no driving: no figure bridges a pause.
  check_summary.py GPXTRACK [--time-zone=+HH:MM] INPUT..."""
import csv
import datetime
import io
import subprocess
import sys
import xml.etree.ElementTree as ET

NS = {"g": "http://www.topografix.com/GPX/1/1"}
STOP_SECONDS = 300


def seconds(text):
    return datetime.datetime.fromisoformat(text.replace("Z", "+00:00")).timestamp()


def duration(text):
    hours, minutes, rest = text.split(":")
    return int(hours) * 3600 + int(minutes) * 60 + float(rest)


def main():
    gpxtrack, *rest = sys.argv[1:]
    options = [a for a in rest if a.startswith("--")]
    inputs = [a for a in rest if not a.startswith("--")]
    table = subprocess.run([gpxtrack, "--summary", *options, *inputs], capture_output=True).stdout.decode("utf-8-sig")
    rows = list(csv.DictReader(io.StringIO(table)))
    expected = []
    for path in inputs:
        root = ET.fromstring(subprocess.run([gpxtrack, *options, path], capture_output=True).stdout)
        for track in root.findall("g:trk", NS):
            segments = [[(p.get("lat"), p.get("lon"), p.findtext("g:time", namespaces=NS))
                         for p in s.findall("g:trkpt", NS)] for s in track.findall("g:trkseg", NS)]
            steps = [(a, b) for s in segments for a, b in zip(s, s[1:])
                     if seconds(b[2]) - seconds(a[2]) < STOP_SECONDS]
            pairs = [f"{a[0]} {a[1]} {b[0]} {b[1]}" for a, b in steps]
            geod = subprocess.run(["geod", "-I", "+ellps=WGS84", "-f", "%.9f"], input="\n".join(pairs) + "\n",
                                  capture_output=True, text=True, check=True).stdout
            metres = sum(float(line.split()[2]) for line in geod.splitlines() if line.strip())
            driving = sum(seconds(b[2]) - seconds(a[2]) for a, b in steps)
            expected.append((track.findtext("g:name", namespaces=NS), metres, driving,
                             seconds(segments[-1][-1][2]) - seconds(segments[0][0][2]),
                             sum(len(s) for s in segments), len(segments)))
    problems = []
    if len(rows) != len(expected):
        problems.append(f"{len(rows)} rows for {len(expected)} tracks")
    for row, (name, metres, driving, whole, points, segments) in zip(rows, expected):
        if row["name"] != name or int(row["points"]) != points or int(row["segments"]) != segments:
            problems.append(f"{row['name']}: {row['points']} points in {row['segments']} segments, the GPX {points} in {segments}")
        if abs(float(row["distance_km"]) * 1000 - metres) > max(0.0001 * metres, 0.5):
            problems.append(f"{name}: {row['distance_km']} km, geod over the GPX {metres / 1000:.6f} km")
        if abs(duration(row["duration"]) - whole) > 1e-6 or abs(duration(row["driving_time"]) - driving) > 1e-6:
            problems.append(f"{name}: lasts {row['duration']} driving {row['driving_time']}, the GPX {whole} s, {driving} s")
    for line in problems:
        print(line)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
