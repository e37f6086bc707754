#!/usr/bin/env python3
"""The include graph of src/ runs one way.

A header and its source of the same name (search/searcher.h and .cpp) form one unit.
No unit may reach itself through the units it includes, and no folder may include a
folder that stands above it: board/ and movegen/ are the game, rules/ the rules of
chess on it, search/ the searcher, frontend/ the protocols. A few headers are for
their own folder alone (INSIDE).

    check_includes.py SRC_DIR

Prints every circle and every include against the layers, and exits 1 when there is
one; 0 and a summary otherwise."""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = (".h", ".cpp")

# What each folder may not include: the folders above it.
ABOVE = {
    "board": {"rules", "search", "frontend"},
    "movegen": {"rules", "search", "frontend"},
    "rules": {"search", "frontend"},
    "search": {"frontend"},
    "platform": {"board", "movegen", "rules", "search", "frontend"},
}

# Headers that only their own folder may include: the searcher's state is for the
# walks of a search alone.
INSIDE = {"search/walk_access.h": "search"}


def read_units(src):
    """{unit: {units it includes}}, and the includes as (file, line, included path)."""
    units, includes = {}, []
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src)
            unit = os.path.splitext(relative)[0]
            units.setdefault(unit, set())
            with open(path, encoding="utf-8") as source:
                text = source.read()
            for match in INCLUDE.finditer(text):
                included = match.group(1)
                if not os.path.isfile(os.path.join(src, included)):
                    continue  # a file of the test tree, a generated one, or beside it
                line = text.count("\n", 0, match.start()) + 1
                includes.append((relative, line, included))
                target = os.path.splitext(included)[0]
                if target != unit:
                    units[unit].add(target)
    return units, includes


def circles(units):
    """The groups of units that reach each other (Tarjan's strongly connected parts)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for target in sorted(units.get(unit, ())):
            if target not in index:
                visit(target)
                low[unit] = min(low[unit], low[target])
            elif target in on_stack:
                low[unit] = min(low[unit], index[target])
        if low[unit] == index[unit]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == unit:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for unit in sorted(units):
        if unit not in index:
            visit(unit)
    return found


def against_layers(includes):
    wrong = []
    for relative, line, included in includes:
        folder = relative.split(os.sep)[0]
        target = included.split("/")[0]
        if target in ABOVE.get(folder, ()):
            wrong.append("%s:%d includes %s, which stands above %s/" % (relative, line, included,
                                                                         folder))
        elif INSIDE.get(included, folder) != folder:
            wrong.append("%s:%d includes %s, which is for %s/ alone" % (relative, line, included,
                                                                         INSIDE[included]))
    return wrong


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print("usage: check_includes.py SRC_DIR")
        return 2
    units, includes = read_units(argv[1])
    problems = ["an include circle joins " + ", ".join(group) for group in circles(units)]
    problems += against_layers(includes)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("%d units, %d includes: no circle, every include below its folder" %
          (len(units), len(includes)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
