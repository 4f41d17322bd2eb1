#!/usr/bin/env bash
# Soak: RUNS search runs in one process against the demo server, across the
# three sources; the resident memory must grow by less than 5 % from run 50
# to the last run. Then ASAN_RUNS runs of the same under AddressSanitizer and
# LeakSanitizer, which must end without any report.
#   bench/soak.sh [RUNS] [ASAN_RUNS]   (defaults 500 and 100)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-500}
asan_runs=${2:-100}

BUILD_TARGETS="soak_bench pelorin-demo-server" ./scripts/build.sh build-rel -DPELORIN_GUI=OFF
BUILD_TARGETS="soak_bench" ./scripts/build.sh build-rel-asan \
  -DPELORIN_SANITIZE=ON -DPELORIN_GUI=OFF -DPELORIN_BENCH=ON

out=$(mktemp)
build-rel/bin/pelorin-demo-server --port 0 >"$out" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 100); do
  grep -q '^listening on ' "$out" && break
  sleep 0.1
done
host=$(sed -n 's/^listening on //p' "$out")
[ -n "$host" ] || { echo "the demo server did not start" >&2; exit 1; }

echo "== $runs runs, release build"
build-rel/bin/soak_bench --host "$host" --runs "$runs" --early 50 --max-growth 5

echo "== $asan_runs runs, AddressSanitizer and LeakSanitizer"
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build-rel-asan/bin/soak_bench --host "$host" --runs "$asan_runs" --early 10 --max-growth 0
echo "no sanitizer report"
