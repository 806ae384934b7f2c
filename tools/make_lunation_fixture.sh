#!/usr/bin/env bash
# Writes tests/calc/fixtures/lunations.txt from lunation_fixture.c. The tests read the file; they never
# run this. Run again (and commit the result) only when the cases change.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/fixture" "$here/tools/lunation_fixture.c" -lswe -lm
SE_EPHE_PATH="$(pkg-config --variable=ephedir swe 2>/dev/null || echo /usr/share/libswe/ephe)" \
  "$work/fixture" > "$here/tests/calc/fixtures/lunations.txt"
echo "wrote tests/calc/fixtures/lunations.txt"
