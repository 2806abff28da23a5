#!/usr/bin/env bash
# Builds the ROM core's libFuzzer target with clang (ASan + UBSan, in
# build-fuzz/) and fuzzes it for a bounded time, from a freshly generated
# seed corpus. Fails on any finding; the input that caused it is kept in
# build-fuzz/findings/.
#   scripts/fuzz.sh [seconds]   default 60
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

seconds=${1:-60}
# An input describes an image: its length, header and trade tables take some
# 550 bytes, what follows is typed text (fuzz/FuzzInput.h). Longer inputs only
# type longer texts than the nickname box takes.
max_len=1024

# The fuzz preset builds the whole tree with clang, the sanitizers and
# libFuzzer's coverage counters, which steer it; only the program itself
# links libFuzzer.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

cd build-fuzz
rm -rf seeds corpus
mkdir -p corpus findings
./fuzz/kelvane_fuzz_seeds seeds

# New inputs go to corpus/; a crash, hang or leak ends the run with a
# non-zero status and leaves its input in findings/.
./fuzz/kelvane_fuzz corpus seeds \
  -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
  -reload=0 -artifact_prefix=findings/ -print_final_stats=1
