#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench/) and runs them. Every figure
# is printed beside its baseline from the same run; the output ends with one
# "ratio <name> <value>" line per comparison. Arguments go to every benchmark
# program (for example --benchmark_filter=load).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake --preset bench >/dev/null
cmake --build --preset bench

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

programs=(kelvane_core_bench kelvane_cli_bench)
[ -x build-bench/bench/kelvane_startup_bench ] && programs+=(kelvane_startup_bench)

# The files the benchmarks write go to build-bench/, on the disk the project
# lives on. The ratio lines are held back and printed together at the end.
for program in "${programs[@]}"; do
  (cd build-bench && "./bench/$program" "$@") | tee "$logs/$program.log" | grep -v '^ratio '
done
echo
echo "Ratios (figure / baseline, fastest repetitions of the same run):"
cat "$logs"/*.log | grep '^ratio '
