#!/usr/bin/env python3
"""Fails when a source file includes what its layer may not use, or when includes form a circle.

Usage: tools/check_layers.py [SOURCE_ROOT]   (default: the folder above this script)

The layers, bottom up: platform/ (its interfaces; platform/qt/ and platform/alsa/ implement
them), resources/, engine/, frontend/, documents/, shell/, app/. A file may include its own
folder and what its row below lists; tests/, bench/ and fuzz/ may include anything.

Two kinds of circle fail: one of includes between files, and one between units, where a unit
is a header and the .cpp of the same name taken as one (timbre.cpp including sound_table.h
while sound_table.cpp includes timbre.h is a circle no single file shows).
"""

import collections
import fnmatch
import os
import re
import sys

SOUND = ["platform/sound_output.h", "platform/wav_header.h"]
TEXT = ["platform/cp1251.h", "platform/cp1251_literal.h", "platform/utf8.h"]
MESSAGES = ["platform/program_name.h"]  # the prefix of every message on standard error
# The one way the programs write a file; the engine writes its WAV output through it.
FILES = ["platform/file_replacement.h", "platform/output_file.h"]
# Our own shared modules: the engine loads its audio encoders through them, and is one.
MODULES = ["platform/program_module.h", "platform/module_build.h"]
PLATFORM = ["platform/*"]  # the interfaces, not their implementations in platform/qt/, /alsa/
QT = ["<Q*>", "<q*>"]
ALSA = ["<alsa/*>"]

# Folder -> the includes its files may use besides the standard and system libraries. The
# longest folder that holds a file gives its row; a pattern's "*" stays within one folder.
MAY_INCLUDE = {
    "platform/": PLATFORM,
    "platform/qt/": PLATFORM + ["platform/qt/*"] + QT,
    "platform/alsa/": PLATFORM + ["platform/alsa/*"] + ALSA,
    "resources/": ["resources/*"],
    "engine/": ["engine/*"] + SOUND + MESSAGES + FILES + MODULES,
    "frontend/": ["frontend/*", "engine/*"] + SOUND + TEXT + MESSAGES + FILES,
    "documents/": ["documents/*", "resources/*"] + PLATFORM,
    "shell/": ["shell/*", "documents/*", "frontend/*", "engine/*", "resources/*"] + PLATFORM,
    "tools/voicebuild/": ["tools/voicebuild/*", "engine/*"] + SOUND + TEXT + MESSAGES,
    "app/": None,  # the wiring: anything
    "tests/": None,
    "bench/": None,
    "fuzz/": None,
}

# Angle-bracket includes that belong to one layer; every other one is a system library.
GUARDED_SYSTEM = QT + ALSA

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".cpp")


def matches(pattern, name):
    return fnmatch.fnmatchcase(name, pattern) and (
        name.count("/") == pattern.count("/") or pattern.startswith("<"))


def row_of(path):
    folders = [f for f in MAY_INCLUDE if path.startswith(f)]
    return max(folders, key=len) if folders else None


def source_files(root):
    for top in sorted({folder.split("/")[0] for folder in MAY_INCLUDE}):
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def includes_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            found = INCLUDE.match(line)
            if found:
                quoted = found.group(1) == '"'
                yield number, found.group(2) if quoted else "<" + found.group(2) + ">"


def layer_errors(root, files):
    errors = []
    for path in files:
        folder = row_of(path)
        allowed = MAY_INCLUDE.get(folder)
        if allowed is None:
            continue
        for number, name in includes_of(root, path):
            system = name.startswith("<")
            if system and not any(matches(p, name) for p in GUARDED_SYSTEM):
                continue
            if not any(matches(p, name) for p in allowed):
                errors.append(f"{path}:{number}: includes {name}, which {folder} may not use "
                              f"(it may use {', '.join(allowed)})")
    return errors


def include_circle(root, files):
    """One circle of quoted includes between the project's files, or None."""
    known = set(files)
    edges = {path: [name for _, name in includes_of(root, path) if name in known]
             for path in files}
    state = {}  # path -> "open" while on the walk's stack, "done" after
    stack = []

    def walk(path):
        state[path] = "open"
        stack.append(path)
        for name in edges[path]:
            if state.get(name) == "open":
                return stack[stack.index(name):] + [name]
            if name not in state:
                circle = walk(name)
                if circle:
                    return circle
        stack.pop()
        state[path] = "done"
        return None

    for path in files:
        if path not in state:
            circle = walk(path)
            if circle:
                return circle
    return None


def unit_of(path):
    return os.path.splitext(path)[0]


def unit_includes(root, files):
    """Unit -> {another unit it includes: the first (file, line, header) that does}."""
    known = set(files)
    edges = collections.defaultdict(dict)
    for path in files:
        unit = unit_of(path)
        edges[unit]  # a unit that includes nothing of ours is still a unit
        for number, name in includes_of(root, path):
            if name in known and unit_of(name) != unit:
                edges[unit].setdefault(unit_of(name), (path, number, name))
    return edges


def strong_components(edges):
    """The groups of units that reach each other (Tarjan), each sorted, groups of one left out."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for other in sorted(edges[unit]):
            if other not in index:
                visit(other)
                low[unit] = min(low[unit], low[other])
            elif other in on_stack:
                low[unit] = min(low[unit], index[other])
        if low[unit] == index[unit]:
            group = []
            while not group or group[-1] != unit:
                group.append(stack.pop())
                on_stack.discard(group[-1])
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(max(sys.getrecursionlimit(), 4 * len(edges) + 100))
    for unit in sorted(edges):
        if unit not in index:
            visit(unit)
    return groups


def shortest_circle(edges, group):
    """The shortest way from the group's first unit back to itself, inside the group."""
    start, members = group[0], set(group)
    came_from = {start: None}
    queue = collections.deque([start])
    while queue:
        unit = queue.popleft()
        for other in sorted(edges[unit]):
            if other == start:
                way = [start]
                while unit is not None:
                    way.append(unit)
                    unit = came_from[unit]
                return way[::-1]
            if other in members and other not in came_from:
                came_from[other] = unit
                queue.append(other)
    return [start]


def describe_circle(edges, circle):
    steps = []
    for unit, other in zip(circle, circle[1:]):
        path, number, name = edges[unit][other]
        steps.append(f"{path}:{number} includes {name}")
    return " -> ".join(circle) + " (" + "; ".join(steps) + ")"


def unit_circles(root, files):
    """Each circle between units, described."""
    edges = unit_includes(root, files)
    circles = []
    for group in strong_components(edges):
        text = describe_circle(edges, shortest_circle(edges, group))
        if len(group) > 2:
            text += f"; the units {', '.join(group)} all reach each other"
        circles.append(text)
    return circles


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))
    files = list(source_files(root))
    errors = layer_errors(root, files)
    circle = include_circle(root, files)
    if circle:
        errors.append("includes form a circle: " + " -> ".join(circle))
    errors += ["units form a circle: " + text for text in unit_circles(root, files)]
    for error in errors:
        print(error, file=sys.stderr)
    if not errors:
        print(f"layers kept: {len(files)} files, no include climbs a layer, no include circle, "
              "no circle of units")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
