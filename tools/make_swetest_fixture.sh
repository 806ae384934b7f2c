#!/usr/bin/env bash
# Writes tests/calc/fixtures/swetest_charts.txt: reference positions from Debian's swetest, an independent
# program over the same Swiss Ephemeris library and data files. The tests read the file; they never run
# swetest. Run again (and commit the result) only when the charts below change.
#
# Lines:
#   chart  <jd_ut> <longitude> <latitude>
#   planet <body> <longitude> <latitude> <speed> <right_ascension> <declination>
#   sidtime <degrees>  (Greenwich sidereal time)
#   houses <letter> <cusp1..cusp12> <asc> <mc> <armc> <vertex> <equ_asc> <co_asc_koch> <co_asc_munkasey> <polar_asc>
#   star   <name> <longitude> <speed> <right_ascension> <declination>
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
out="$here/tests/calc/fixtures/swetest_charts.txt"
ephe="$(pkg-config --variable=ephedir swe 2>/dev/null || echo /usr/share/libswe/ephe)"
command -v swetest >/dev/null || { echo "swetest is missing (Debian package swetest)" >&2; exit 1; }

# jd_ut longitude latitude star: dates 1800-2100, latitudes -60..66.
charts=(
  "2378569.770833 -70.0 -60.0 Aldebaran"
  "2397308.093750 18.4 -33.9 Spica"
  "2414989.495833 -0.13 51.5 Regulus"
  "2423591.629167 25.0 66.0 Antares"
  "2432218.989583 19.05 47.5 Sirius"
  "2440423.345833 -74.0 40.7 Algol"
  "2447443.508333 -46.6 -23.5 Fomalhaut"
  "2451545.000000 0.0 0.0 Aldebaran"
  "2460409.263750 139.7 35.7 Vega"
  "2488434.457917 -150.0 60.0 Polaris"
)
systems="A B C D E F G H I i K L M N O P Q R S T U V W X Y"

swe() { swetest -edir"$ephe" -ut -head -ep "$@"; }

{
  echo "# Reference positions written by tools/make_swetest_fixture.sh with $(swetest -h 2>/dev/null | grep -m1 -o 'Version: [0-9.]*' || echo swetest)."
  for c in "${charts[@]}"; do
    read -r jd lon lat star <<<"$c"
    echo "chart $jd $lon $lat"
    swe -bj"$jd" -p0123456789mt -fplbsad -g' ' | awk '{ printf "planet %s %s %s %s %s %s\n", $1, $2, $3, $4, $5, $6 }'
    echo "sidtime $(swe -bj"$jd" -px -fl | tr -d ' ')"
    for h in $systems; do
      n=12; [ "$h" = G ] && n=36
      swe -bj"$jd" -p -fl -house"$lon,$lat,$h" | tr -d ' ' | awk -v h="$h" -v n="$n" '
        { v[NR] = $1 }
        END { line = "houses " h; for (i = 1; i <= 12; i++) line = line " " v[i]; for (i = n + 1; i <= n + 8; i++) line = line " " v[i]; print line }'
    done
    echo "star $star $(swe -bj"$jd" -pf -xf"$star" -flsad | awk '{ print $1, $2, $3, $4 }')"
  done
} >"$out"
echo "wrote $out"
