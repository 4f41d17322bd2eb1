#!/usr/bin/env bash
# Memory at idle: the proportional set size (PSS) of the program and all its
# helper processes (the browser engine's zygotes, renderer and utility
# processes), summed from /proc/PID/smaps_rollup once the window has been
# shown and the start-up pages have settled, under a virtual X display.
#   bench/memory.sh [BUILD_DIR] [SETTLE_SECONDS]     (defaults: build, 8)
cd "$(dirname "$0")/.."
source bench/gui_common.sh
build=${1:-build}
settle=${2:-8}
gui_setup "$build"

# The process and every process below it.
descendants() {
  local pid=$1
  echo "$pid"
  local child
  for child in $(ps -o pid= --ppid "$pid"); do descendants "$child"; done
}

gui_launch
gui_wait_shown
sleep "$settle"
total=0
for pid in $(descendants "$app_pid"); do
  [ -r "/proc/$pid/smaps_rollup" ] || continue
  pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
  rss=$(awk '/^Rss:/ {print $2}' "/proc/$pid/smaps_rollup")
  type=$(tr '\0' ' ' <"/proc/$pid/cmdline" | grep -o -- '--type=[a-z-]*' || echo "main")
  printf '%7d  PSS %6d kB  RSS %6d kB  %s\n' "$pid" "$pss" "$rss" "$type"
  total=$((total + pss))
done
echo "shown after $shown_ms ms; idle PSS total: $((total / 1024)) MB ($total kB)"
