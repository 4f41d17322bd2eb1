#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with ASan and UBSan) in build-fuzz and
# runs each for SECONDS, two at a time. Any crash, sanitizer report, leak,
# time-out or memory blow-up fails the run; the input that caused it is kept
# in fuzz/out/<target>/ (crash-*, leak-*, timeout-*, oom-*), with the log
# beside it. New inputs found go to fuzz/out/<target>/corpus, never into the
# seed corpus in fuzz/corpus/.
#   fuzz/run.sh [SECONDS]   (default 30)
# FUZZ_TARGETS="headers ini" limits the run to those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
# Every target CMake builds: one for each fuzz/fuzz_*.cpp.
all_targets=()
for src in fuzz/fuzz_*.cpp; do
  name=${src#fuzz/fuzz_}
  all_targets+=("${name%.cpp}")
done
targets=(${FUZZ_TARGETS:-${all_targets[*]}})

BUILD_TARGETS="${targets[*]/#/fuzz_}" ./scripts/build.sh build-fuzz \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPELORIN_FUZZ=ON -DPELORIN_GUI=OFF -DPELORIN_BENCH=OFF -DBUILD_TESTING=OFF

max_len() {
  case $1 in
    ini | headers | remote_address | youtube_api | dailymotion_api | peertube_api | archive_api | resolve_answer) echo 4096 ;;
    scanning) echo 20000 ;;
    *) echo 24576 ;;
  esac
}

# Runs one target; prints one summary line and returns its exit status.
run_one() {
  local t=$1 out=fuzz/out/$1
  rm -rf "$out" "$out.status"
  mkdir -p "$out/corpus"
  local rc=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/bin/fuzz_$t" "$out/corpus" $([ -d "fuzz/corpus/$t" ] && echo "fuzz/corpus/$t") \
    -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/" -print_final_stats=1 >"$out/log" 2>&1 || rc=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log" | tail -1)
  if [ "$rc" -eq 0 ]; then
    echo "fuzz_$t: ok, ${runs:-?} runs in ${seconds} s"
  else
    echo "fuzz_$t: FAILED (exit $rc), see $out/log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|artifact_prefix|Test unit written)' "$out/log" | head -20
  fi
  return "$rc"
}

for t in "${targets[@]}"; do
  # Two at a time: wait for a free slot.
  while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n || true; done
  (rc=0; run_one "$t" || rc=$?; echo "$rc" >"fuzz/out/$t.status") &
done
wait
failed=0
for t in "${targets[@]}"; do
  [ "$(cat "fuzz/out/$t.status" 2>/dev/null)" = 0 ] || failed=1
done
exit "$failed"
