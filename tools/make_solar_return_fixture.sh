#!/usr/bin/env bash
# Writes tests/calc/fixtures/solar_returns.txt from solar_return_fixture.c. The tests read the file; they
# never run this. Run again (and commit the result) only when the charts change.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/fixture" "$here/tools/solar_return_fixture.c" -lswe -lm
SE_EPHE_PATH="$(pkg-config --variable=ephedir swe 2>/dev/null || echo /usr/share/libswe/ephe)" \
  "$work/fixture" > "$here/tests/calc/fixtures/solar_returns.txt"
echo "wrote tests/calc/fixtures/solar_returns.txt"
