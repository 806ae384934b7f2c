#!/usr/bin/env python3
"""Lists the includes from one room of src/ to another and fails on any cycle among them.

A room is a folder directly under src/ (app, calc, core, ...), except src/ui, whose rooms are
its own folders (ui/browser, ui/editing, ...), and src/ui/widgets, whose rooms are its own
folders in turn (ui/widgets/style, ui/widgets/controls, ...). A room may include another only where that
other room does not, directly or by way of others, include it back.

Usage: room_includes.py [SRC] [--quiet]
Exit status: 0 without a cycle, 1 with one (each is listed), 2 when SRC is no folder.
"""
import os
import re
import sys
from collections import defaultdict

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def room_of(relative):
    """The room of a path relative to src/, or None for a file outside every room."""
    parts = relative.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "ui" and parts[1] == "widgets" and len(parts) > 3:
        return "ui/widgets/" + parts[2]
    if parts[0] == "ui":
        return "ui/" + parts[1] if len(parts) > 2 else "ui"
    return parts[0]


def read_includes(src):
    """Every quoted include that names a file of src/: (from room, to room, including file)."""
    found = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            source = room_of(relative)
            if source is None:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                # As the build finds them: from src/ first, then beside the including file.
                for candidate in (os.path.join(src, target), os.path.join(folder, target)):
                    if os.path.isfile(candidate):
                        to = room_of(os.path.relpath(candidate, src).replace(os.sep, "/"))
                        if to is not None and to != source:
                            found.append((source, to, relative))
                        break
    return found


def cycles(edges):
    """The strongly connected groups of more than one room (Tarjan), each sorted."""
    graph = defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
        graph.setdefault(b, set())
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(max(1000, 4 * len(graph)))
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(groups)


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    quiet = "--quiet" in argv
    src = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    if not os.path.isdir(src):
        print(f"{src}: no such folder", file=sys.stderr)
        return 2
    includes = read_includes(src)
    counts = defaultdict(int)
    files = defaultdict(set)
    for a, b, path in includes:
        counts[(a, b)] += 1
        files[(a, b)].add(path)
    if not quiet:
        for (a, b), n in sorted(counts.items()):
            print(f"{a} -> {b}  ({n})")
    groups = cycles(counts.keys())
    for group in groups:
        members = set(group)
        print("cycle: " + ", ".join(group), file=sys.stderr)
        for (a, b) in sorted(counts):
            if a in members and b in members:
                print(f"  {a} -> {b}: " + ", ".join(sorted(files[(a, b)])), file=sys.stderr)
    return 1 if groups else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
