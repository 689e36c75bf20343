#!/usr/bin/env python3
"""Sums up the layer tables the isolation corpus test prints (one file per
gtest shard) for the random boards: per engine and kind of layer the boards
judged, the boards leaving nets joined that the tool could part (and the
pairs), the boards with a layer beyond its allowance (against gerbv's copper
or the records' shapes), and for T1ISO the boards cutting deeper than 1 mil
into the records' exact copper with the deepest; then every board beyond its
allowance or joining nets, and every T1ISO deeper than 1 mil, one line per
layer."""
import sys
from collections import defaultdict

COLUMNS = ("engine board side layer kind tool allow nets crowded joined deepest "
           "offend copper records offendShapes").split()

rows = []
for path in sys.argv[1:]:
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) != len(COLUMNS) or not parts[1].startswith("random_"):
                continue
            rows.append(dict(zip(COLUMNS, parts)))

groups = defaultdict(lambda: {"boards": set(), "joined": set(), "pairs": 0, "beyond": set(),
                              "deep": set(), "deepest": 0.0, "where": ""})
findings = []
deep = []
for r in rows:
    g = groups[(r["engine"], r["kind"])]
    g["boards"].add(r["board"])
    joined = int(r["joined"]) if r["joined"] != "-" else 0
    g["pairs"] += joined
    if joined:
        g["joined"].add(r["board"])
    beyond = int(r["offend"]) + int(r["offendShapes"])
    if beyond:
        g["beyond"].add(r["board"])
    if joined or beyond:
        findings.append(r)
    if r["layer"] == "T1ISO" and r["kind"] == "iso":
        depth = float(r["records"])
        if depth > 1.0:
            g["deep"].add(r["board"])
            deep.append(r)
        if depth > g["deepest"]:
            g["deepest"], g["where"] = depth, r["board"] + " " + r["side"]

print("| engine | layers | boards judged | boards with nets joined (pairs) | boards beyond allowance "
      "| boards with T1ISO deeper than 1 mil (exact) | deepest T1ISO (exact), mil |")
print("|---|---|---|---|---|---|---|")
for engine in ("scan", "offset"):
    for kind in ("iso", "clear"):
        g = groups.get((engine, kind))
        if not g:
            continue
        iso = kind == "iso"
        print(f"| {engine} | {'isolation' if iso else 'clearing'} | {len(g['boards'])} "
              f"| {len(g['joined'])} ({g['pairs']}) | {len(g['beyond'])} "
              f"| {len(g['deep']) if iso else '-'} "
              f"| {'%.3f (%s)' % (g['deepest'], g['where']) if iso else '-'} |")
if findings:
    print("\nlayers beyond their allowance or joining nets:")
    for r in findings:
        print(" ".join(r[c] for c in COLUMNS))
if deep:
    print("\nT1ISO layers cutting deeper than 1 mil into the records' copper (deepest first):")
    for r in sorted(deep, key=lambda r: -float(r["records"])):
        print(" ".join(r[c] for c in COLUMNS))
