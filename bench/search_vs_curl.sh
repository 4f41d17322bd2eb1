#!/usr/bin/env bash
# The two figures of the search against plain fetching, side by side in one
# run:
#  1. bench/search_bench's rounds: a 49-page search run, the loader alone and
#     plain libcurl, in-process, on one core (ratios within rounds);
#  2. a whole `pelorin-cli search --source Google kedi` against the demo
#     server, next to one `curl` fetching the same pages on one connection,
#     each process on one core and the server on another, in rounds of random
#     order (median and quartiles of the ratios within rounds).
#   bench/search_vs_curl.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 60)
# Cores: PELORIN_BENCH_CORE (default 1) for the client side, PELORIN_SERVER_CORE
# (default 0) for the demo server.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-60}
core=${PELORIN_BENCH_CORE:-1}
server_core=${PELORIN_SERVER_CORE:-0}
bin="$build/bin"
work=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$work"' EXIT

echo "== search_bench, one core (core $core)"
taskset -c "$core" "$bin/search_bench" --benchmark_filter=PairedRounds 2>/dev/null |
  grep -o 'within rounds.*'

# The demo server on a free port; it ends when this script closes its input.
exec 3> >(taskset -c "$server_core" "$bin/pelorin-demo-server" --port 0 --end-with-input \
  > "$work/server.out" 2>&1)
for _ in $(seq 100); do
  grep -q 'listening on' "$work/server.out" 2>/dev/null && break
  sleep 0.05
done
host=$(sed -n 's/^listening on \([^ ]*\).*/\1/p' "$work/server.out" | head -1)
[ -n "$host" ] || { echo "the demo server did not start" >&2; exit 1; }

# The program's settings with every web host at this server (bytes as they
# are: the file is code page 1254 with CR LF).
LC_ALL=C sed "s/127\.0\.0\.1:8461/$host/g" "$bin/pelorin.Ini" > "$work/pelorin.Ini"

# The pages the search asks for: from the first, up to and including the
# first that holds no result (the search stops after it).
urls=()
for k in $(seq 49); do
  url="http://$host/videosearch?q=kedi&so=0&start=$(((k - 1) * 10))"
  urls+=("$url")
  curl -s -A Pelorin/2.0 "$url" | grep -q 'docid%3D' || break
done
rows=$("$bin/pelorin-cli" search --source Google --ini "$work/pelorin.Ini" kedi 2>/dev/null | wc -l)
echo "== whole pelorin-cli search against curl (${#urls[@]} pages, $rows rows, $rounds rounds)"

now() { date +%s%N; }
run_cli() {
  taskset -c "$core" "$bin/pelorin-cli" search --source Google --ini "$work/pelorin.Ini" kedi \
    > /dev/null 2>&1
}
run_curl() {
  local args=()
  for url in "${urls[@]}"; do args+=(-o /dev/null "$url"); done
  taskset -c "$core" curl -s -A Pelorin/2.0 "${args[@]}"
}
run_cli; run_curl  # warm the caches
ratios=()
cli_total=0
curl_total=0
for _ in $(seq "$rounds"); do
  if ((RANDOM % 2)); then
    a=$(now); run_cli; b=$(now); run_curl; c=$(now)
    cli=$((b - a)); plain=$((c - b))
  else
    a=$(now); run_curl; b=$(now); run_cli; c=$(now)
    plain=$((b - a)); cli=$((c - b))
  fi
  cli_total=$((cli_total + cli))
  curl_total=$((curl_total + plain))
  ratios+=("$(awk -v x="$cli" -v y="$plain" 'BEGIN { printf "%.4f", x / y }')")
done
printf '%s\n' "${ratios[@]}" | sort -n | awk -v cli="$cli_total" -v plain="$curl_total" \
  -v n="$rounds" '
  { a[NR] = $1 }
  END {
    printf "pelorin-cli / curl: median %.3f (quartiles %.3f-%.3f); mean times %.1f ms and %.1f ms\n",
      a[int((NR + 1) / 2)], a[int((NR + 3) / 4)], a[int((3 * NR + 1) / 4)],
      cli / n / 1e6, plain / n / 1e6
  }'
