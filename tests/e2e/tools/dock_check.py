#!/usr/bin/env python3
"""Reads a layout file's window places and dock tree and checks that the open panels tile the
area below the menu bar: the panels of one leaf share its place, the leaves never overlap and
together cover the area. Prints one line per panel, "ID X Y W H"; exits 1 on a fault.

Usage: dock_check.py LAYOUT.ini WIDTH HEIGHT CLOSED-ID..."""
import sys

path, width, height = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
closed = set(sys.argv[4:])
top = round(height / 18)
windows, leaves, floating = {}, [], []
section, name = None, None
for line in open(path, encoding="utf-8"):
    line = line.rstrip("\r\n")
    if line.startswith("["):
        section = line
        name = line[len("[Window]["):-1] if line.startswith("[Window][") else None
        if name and "###" in name:
            name = name[name.index("###"):]
        continue
    if name and line.startswith(("Pos=", "Size=")):
        key, value = line.split("=")
        windows.setdefault(name, {})[key] = [float(v) for v in value.split(",")]
    if section == "[Dock][Layout]" and line.startswith("Tabs="):
        leaves.append(line[5:].split(",")[1:])
    if section == "[Dock][Layout]" and line.startswith("Float="):
        floating.append(line[6:].split(",")[0])

faults = []
rects = []
for tabs in leaves:
    shown = [t for t in tabs if t not in closed and t in windows]
    places = {tuple(windows[t]["Pos"] + windows[t]["Size"]) for t in shown}
    if len(places) > 1:
        faults.append(f"the tabs {shown} are not at one place: {places}")
    if places:
        rects.append((shown, places.pop()))
for shown, (x, y, w, h) in rects:
    for t in shown:
        print(t, int(x), int(y), int(w), int(h))
    if x < 0 or y < top or x + w > width or y + h > height:
        faults.append(f"{shown} leaves the area: {x, y, w, h}")
for i, (a, (ax, ay, aw, ah)) in enumerate(rects):
    for b, (bx, by, bw, bh) in rects[i + 1:]:
        if ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah:
            faults.append(f"{a} overlaps {b}")
covered = sum(w * h for _, (_, _, w, h) in rects)
if covered != width * (height - top):
    faults.append(f"the panels cover {covered} of {width * (height - top)} pixels: a hole")
for f in floating:
    print(f, "floating")
for f in faults:
    print("FAULT:", f, file=sys.stderr)
sys.exit(1 if faults else 0)
