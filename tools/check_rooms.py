#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the include graph of the program's sources has no arrow back up.

    check_rooms.py SRC     exits 1, naming each arrow, when one points up

The rooms of src/, from the bottom up, and what each may include besides
itself: a room includes only rooms below it. Inside a room, each module (a
header and its source) may include others of the same room, but never in a
circle: the modules of a room then stand one above the other too (the line
editor on the screen cursor, the console on the editor). The implementations
of the platform (posix/, windows/, web/) are included by nobody outside
them: CMake chooses one. The program's entries (main, and the page's entry
that the web build puts in place of it) are the room on top of every other,
entry/, with no exception to the rule. Tests beside the code (NAME_test.cpp) are no room of the house
and may use any, so they are left out; so are includes from outside src/
(tests/support).
"""
import os
import re
import sys

# Each room's level: a room may include rooms of a lower level only.
LEVELS = {
    "": 0,  # failure.h
    "text": 1,
    "platform": 1,
    "constellation": 2,
    "platform/posix": 2,
    "platform/windows": 2,
    "platform/web": 2,
    "catalog": 3,
    "driver": 4,
    "entry": 5,  # the program's entries: main, and the page's in the web build
}
CHOSEN_BY_CMAKE = ("platform/posix", "platform/windows", "platform/web")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def module_of(path):
    """The room (folder) and the module name of a file relative to src/."""
    folder, name = os.path.split(path)
    stem = re.sub(r"\.(h|cpp|inc)$", "", name)
    return folder, stem


def sources(src):
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if re.search(r"\.(h|cpp|inc)$", name) and not name.endswith("_test.cpp"):
                yield os.path.relpath(os.path.join(folder, name), src)


def find_cycle(edges):
    """One circle among the modules of a room, as a list, or None."""
    state = {}

    def visit(node, trail):
        state[node] = "open"
        trail.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, trail)
                if found:
                    return found
        trail.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def check(src):
    faults = []
    inside = {}  # room -> module -> modules of the same room it includes
    for path in sources(src):
        room, module = module_of(path)
        if room not in LEVELS:
            faults.append(f"{path}: in {room or 'src'}/, which is no known room")
            continue
        with open(os.path.join(src, path), encoding="utf-8") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            target = os.path.normpath(included)
            if not os.path.exists(os.path.join(src, target)):
                continue  # not a file of src/
            to_room, to_module = module_of(target)
            if to_room not in LEVELS:
                faults.append(f"{path} includes {included}, in no known room")
            elif to_room == room:
                if to_module != module:
                    inside.setdefault(room, {}).setdefault(module, set()).add(to_module)
            elif to_room in CHOSEN_BY_CMAKE:
                faults.append(f"{path} includes {included}: only CMake chooses a platform's implementation")
            elif LEVELS[to_room] >= LEVELS[room]:
                faults.append(f"{path} includes {included}: {room or 'src'}/ stands below {to_room or 'src'}/ "
                              f"or beside it")
    for room, edges in sorted(inside.items()):
        cycle = find_cycle(edges)
        if cycle:
            faults.append(f"{room or 'src'}/: an arrow back up, a circle of includes: {' -> '.join(cycle)}")
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault, file=sys.stderr)
    if not faults:
        print("no arrow points up")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
