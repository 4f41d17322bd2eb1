#!/usr/bin/env bash
# Fails when a C++ file of the tree departs from .clang-format; prints the
# places. Mend them with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' ':!:fuzz/corpus/**' | xargs -0 clang-format --dry-run --Werror
