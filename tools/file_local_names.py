#!/usr/bin/env python3
"""Fails when two sources of one library or test program define the same file-local name.

A unity build compiles a target's sources several to a translation unit. There, two file-local
functions of one name and signature no longer compile, and two of one name but different
parameters silently become overloads of each other: a call in one file may then reach the other
file's helper. So within a target, every function, variable and type in an anonymous namespace or
declared static at namespace scope has a name of its own.

A target is a folder: each layer under src/ (its files form one library) and each folder under
tests/ (one test program, which also compiles tests/support/test_main.cpp). The names are read
with Universal Ctags.

Usage: file_local_names.py ROOT [--quiet]
Exit status: 0 without a shared name, 1 with one (each is listed), 2 when ctags is missing.
"""
import collections
import glob
import json
import os
import re
import shutil
import subprocess
import sys

# gtest's macros read as function definitions at namespace scope.
MACROS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "INSTANTIATE_TEST_SUITE_P",
          "TYPED_TEST_SUITE", "REGISTER_TYPED_TEST_SUITE_P"}
ANONYMOUS = re.compile(r"__anon[0-9a-f]+$")


def file_local_names(files):
    """name -> {(file, kind)} for every file-local name that the files define."""
    out = subprocess.run(
        ["ctags", "--output-format=json", "--fields=+SKsZE", "--extras=-q",
         "--kinds-C++=+fpvtcsgeu", "-f", "-"] + files,
        capture_output=True, text=True, check=True).stdout
    names = collections.defaultdict(set)
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") != "tag" or tag["name"] in MACROS:
            continue
        extras = tag.get("extras", "")
        if "anonymous" in extras:  # lambdas and the anonymous namespaces themselves
            continue
        scope = tag.get("scope", "")
        in_anonymous = tag.get("scopeKind") == "namespace" and ANONYMOUS.search(scope)
        static = ("fileScope" in extras and tag.get("scopeKind") in (None, "namespace")
                  and "__anon" not in scope and tag["kind"] in ("function", "variable"))
        if in_anonymous or static:
            names[tag["name"]].add((tag["path"], tag["kind"]))
    return names


def targets(root):
    """(name, files) of each library and test program."""
    shared = sorted(glob.glob(os.path.join(root, "tests/support/*.cpp")))
    for base, extra in (("src", []), ("tests", shared)):
        for folder in sorted(glob.glob(os.path.join(root, base, "*/"))):
            if os.path.basename(folder.rstrip("/")) in ("support", "structure"):
                continue
            files = sorted(glob.glob(os.path.join(folder, "**/*.cpp"), recursive=True))
            if base == "src":
                files = [f for f in files if not f.endswith("src/app/main.cpp")]
            if files:
                yield os.path.relpath(folder, root).rstrip("/"), files + extra


def main(argv):
    root = argv[1] if len(argv) > 1 and not argv[1].startswith("--") else "."
    quiet = "--quiet" in argv
    if not shutil.which("ctags"):
        print("file_local_names: ctags (Universal Ctags) is not installed", file=sys.stderr)
        return 2
    shared_names = 0
    for target, files in targets(root):
        names = file_local_names(files)
        for name in sorted(names):
            places = sorted(names[name])
            if len({path for path, _ in places}) < 2:
                continue
            shared_names += 1
            where = ", ".join(f"{os.path.relpath(path, root)} ({kind})" for path, kind in places)
            print(f"{target}: {name}: {where}")
        if not quiet:
            print(f"{target}: {len(files)} files", file=sys.stderr)
    return 1 if shared_names else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
