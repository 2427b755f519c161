#!/usr/bin/env python3
"""Draws which folder includes which and checks that every include points down.

Usage: scripts/include-graph.py [--dot]
Prints each folder's includes of other folders (or a Graphviz drawing with --dot)
and exits 1, naming the includes, if any runs up or sideways (between two folders
of one layer) or if the folders form a circle. The layers, bottom first, are the
ones docs/architecture.md describes.
"""
import collections
import os
import re
import subprocess
import sys

# Bottom first; a folder may include only folders of lower layers (and itself).
LAYERS = [
    ["engine", "platform/os"],
    ["platform/ui"],
    ["platform/png", "platform/x11host"],
    ["core"],
    ["editor"],
    ["formats/vst2", "formats/lv2", "formats/clap", "formats/vst3"],
    ["renderer/lib"],
    ["renderer/cli", "generators/editor-art", "generators/glyph-atlas", "generators/voice-model"],
    ["measure"],
    ["hosts/probe-files"],
    ["hosts/vst2-validate", "hosts/vst2-probe", "hosts/clap-probe", "hosts/vst3-probe"],
]
RANK = {unit: i for i, layer in enumerate(LAYERS) for unit in layer}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def unit_of(path):
    """The folder a path belongs to: the longest known unit that prefixes it."""
    parts = path.split("/")
    for n in (2, 1):
        unit = "/".join(parts[:n])
        if unit in RANK:
            return unit
    return None


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files = subprocess.run(["git", "-C", root, "ls-files", "*.h", "*.cpp", "*.c"], capture_output=True, text=True,
                           check=True).stdout.split()
    edges = collections.defaultdict(list)
    unknown = set()
    for f in files:
        src = unit_of(f)
        if src is None:
            if f.split("/")[0] not in ("tests", "bench"):
                unknown.add(f.split("/")[0])
            continue
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as handle:
            for inc in INCLUDE.findall(handle.read()):
                dst = unit_of(inc)
                if dst is not None and dst != src:
                    edges[(src, dst)].append(f"{f} -> {inc}")

    if "--dot" in sys.argv:
        print("digraph includes {\n  rankdir=BT;")
        for (a, b), why in sorted(edges.items()):
            print(f'  "{a}" -> "{b}" [label="{len(why)}"];')
        print("}")
    else:
        for (a, b), why in sorted(edges.items()):
            print(f"{a:24} -> {b:24} {len(why):3} includes")

    faults = []
    for unit in sorted(unknown):
        faults.append(f"{unit}/: a folder with sources in no layer (add it to LAYERS)")
    for (a, b), why in sorted(edges.items()):
        if RANK[b] >= RANK[a]:
            way = "sideways" if RANK[b] == RANK[a] else "up"
            faults.append(f"{a} includes {b} ({way}): " + "; ".join(why[:3]))
    # With every include pointing down there can be no circle; this says so plainly
    # should the layers ever be relaxed.
    graph = collections.defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    state = {}

    def visit(node, trail):
        state[node] = 1
        for nxt in sorted(graph[node]):
            if state.get(nxt) == 1:
                faults.append("circle: " + " -> ".join(trail + [node, nxt]))
            elif nxt not in state:
                visit(nxt, trail + [node])
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node, [])
    for fault in faults:
        print("FAULT:", fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
