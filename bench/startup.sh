#!/usr/bin/env bash
# Start-up time: from launching the program until its main window is first
# painted, with the demo server running, under a virtual X display (Xvfb).
#   bench/startup.sh [BUILD_DIR] [RUNS]     (defaults: build, 7)
# Prints each run and the median in milliseconds. The first run also pays
# for cold disk caches; the median is the figure to quote.
cd "$(dirname "$0")/.."
source bench/gui_common.sh
build=${1:-build}
runs=${2:-7}
gui_setup "$build"

times=()
for i in $(seq "$runs"); do
  gui_launch
  gui_wait_shown
  gui_stop
  times+=("$shown_ms")
  echo "run $i: $shown_ms ms (of which in main: $main_ms ms)"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "startup median: $median ms (launch to window shown, $runs runs)"
