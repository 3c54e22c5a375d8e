#!/usr/bin/env python3
"""Reads a GPX document of gpxtrack back with gpsbabel and GDAL and checks
that both find its waypoints, routes and track points with the same names,
positions and times, in the same order.
  read_back_parts.py DOCUMENT.gpx"""
import csv
import io
import subprocess
import sys
import xml.etree.ElementTree as ET

NS = {"g": "http://www.topografix.com/GPX/1/1"}


def ours(path):
    """(kind, route or track number, lat, lon, name, time to the millisecond) of every point."""
    root = ET.parse(path).getroot()
    points = []

    def add(kind, number, element):
        time = element.findtext("g:time", default="", namespaces=NS)
        if time:
            whole, _, fraction = time.rstrip("Z").partition(".")
            time = whole.replace("-", "/").replace("T", " ") + "." + (fraction + "000")[:3]
        points.append((kind, number, float(element.get("lat")), float(element.get("lon")),
                       element.findtext("g:name", default="", namespaces=NS), time))

    for w in root.findall("g:wpt", NS):
        add("wpt", 0, w)
    for r, route in enumerate(root.findall("g:rte", NS)):
        for p in route.findall("g:rtept", NS):
            add("rtept", r, p)
    for t, track in enumerate(root.findall("g:trk", NS)):
        for segment in track.findall("g:trkseg", NS):
            for p in segment.findall("g:trkpt", NS):
                add("trkpt", t, p)
    routes = [r.findtext("g:name", default="", namespaces=NS) for r in root.findall("g:rte", NS)]
    return points, routes


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def gdal(path):
    points = []
    layers = [("wpt", "waypoints", None), ("rtept", "route_points", "route_fid"), ("trkpt", "track_points", "track_fid")]
    for kind, layer, number in layers:
        fields = ",".join(f for f in (number, "name", "time") if f)
        text = run(["ogr2ogr", "-f", "CSV", "/vsistdout/", path, layer, "-lco", "GEOMETRY=AS_XY", "-select", fields])
        for row in csv.DictReader(io.StringIO(text)):
            time = row["time"].removesuffix("+00")
            if time and "." not in time:
                time += ".000"
            points.append((kind, int(row[number]) if number else 0, float(row["Y"]), float(row["X"]),
                           row.get("name", "") if kind != "trkpt" else "", time))
    routes = [row["name"] for row in csv.DictReader(io.StringIO(
        run(["ogr2ogr", "-f", "CSV", "/vsistdout/", path, "routes", "-select", "name"])))]
    return points, routes


def gpsbabel(path):
    """gpsbabel's unicsv: positions to six decimals, times to the second."""
    points = []
    for kind, flag in (("wpt", "-w"), ("rtept", "-r"), ("trkpt", "-t")):
        text = run(["gpsbabel", flag, "-i", "gpx", "-f", path, "-o", "unicsv,utc=0", "-F", "-"])
        for row in csv.DictReader(io.StringIO(text)):
            time = (row["Date"] + " " + row["Time"]) if row.get("Date") else ""
            points.append((kind, float(row["Latitude"]), float(row["Longitude"]),
                           row.get("Name", "") if kind != "trkpt" else "", time))
    return points


def main():
    path = sys.argv[1]
    mine, my_routes = ours(path)
    theirs, their_routes = gdal(path)
    bad = []
    if len(mine) != len(theirs):
        bad.append(f"GDAL reads {len(theirs)} points, the document has {len(mine)}")
    for a, b in zip(mine, theirs):
        names_differ = a[0] != "trkpt" and a[4] != b[4]
        if a[:2] != b[:2] or abs(a[2] - b[2]) > 1e-9 or abs(a[3] - b[3]) > 1e-9 or names_differ or a[5] != b[5]:
            bad.append(f"GDAL reads {b}, the document has {a}")
    if my_routes != their_routes:
        bad.append(f"GDAL's routes {their_routes}, the document's {my_routes}")
    babel = gpsbabel(path)
    if len(mine) != len(babel):
        bad.append(f"gpsbabel reads {len(babel)} points, the document has {len(mine)}")
    for a, b in zip(mine, babel):
        time = a[5][:19].replace("/", "/")
        names_differ = a[0] != "trkpt" and a[4] != b[3]
        if a[0] != b[0] or abs(a[2] - b[1]) > 1e-6 or abs(a[3] - b[2]) > 1e-6 or names_differ or time != b[4][:19]:
            bad.append(f"gpsbabel reads {b}, the document has {a}")
    for line in bad[:10]:
        print(f"{path}: {line}")
    if not mine:
        print(f"{path}: no points to compare")
        return 1
    return 1 if bad else 0


sys.exit(main())
