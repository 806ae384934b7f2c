#!/bin/bash
# Makes a fresh profile under $1 (a folder) holding [count] generated charts, for looking at the
# chart browser:
#     tools/demo/fill-demo-charts.sh /tmp/profile 300
#     HOME=/tmp/profile XDG_CONFIG_HOME=/tmp/profile/.config XDG_DATA_HOME=/tmp/profile/.local/share \
#         xvfb-run -a -s "-screen 0 1600x1000x24" build/orvelle
set -euo pipefail
profile=${1:?profile folder}
count=${2:-300}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build}
cmake --build "$build" --target fill_demo_charts >/dev/null
mkdir -p "$profile/.config" "$profile/.local/share"
HOME=$profile XDG_CONFIG_HOME=$profile/.config XDG_DATA_HOME=$profile/.local/share \
    QT_QPA_PLATFORM=offscreen "$build/tools/fill_demo_charts" "$count"
