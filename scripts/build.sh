#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh DIR [cmake options...]
# BUILD_TARGETS, when set, limits the build to those targets; PELORIN_JOBS, when
# set, the number of compile jobs (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
# Line tables only as debug information: backtraces and profiles keep their
# files and lines, and the build is quicker than with full debug information.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@" >/dev/null
targets=()
for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" -j"${PELORIN_JOBS:-$(nproc)}" "${targets[@]}"
