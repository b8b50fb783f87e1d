#!/usr/bin/env bash
# Measures the balance sheet lines statement at scales 1 and 0.1:
#   bench/balanco/medir.sh [BUILD_DIR]
# Makes the two databases with "zdb demo" when missing (BUILD_DIR/bench-data,
# or the folder named by ZELTO_BENCH_DATA),
# runs balanco_bench on each under /usr/bin/time -v (all companies, the year
# 2025, base date 31/12/2025, every active stock location), prints the ratio
# of the medians and each scale's statement in passes over its main tables,
# then the per-section times and plans at scale 1.
set -euo pipefail
BUILD_DIR=${1:-build}
BIN="$BUILD_DIR/bin"
DATA="${ZELTO_BENCH_DATA:-$BUILD_DIR/bench-data}"
mkdir -p "$DATA"
# Throw-away passwords of the benchmark databases' demo users.
export ZELTO_DEMO_PASSWORD=${ZELTO_DEMO_PASSWORD:-bench-only}
export ZELTO_DEMO_ROLE_PASSWORD=${ZELTO_DEMO_ROLE_PASSWORD:-bench-only}
for scale in 1 0.1; do
    db="$DATA/scale-$scale.db"
    [ -f "$db" ] || "$BIN/zdb" demo --db "$db" --scale "$scale" --seed 1
done
declare -A median
for scale in 0.1 1; do
    echo "== scale $scale"
    out=$(/usr/bin/time -v "$BIN/balanco_bench" --db "$DATA/scale-$scale.db" --runs 5 2>&1)
    echo "$out" | grep -E '^(database|warm-up|run|median|one pass|peak)'
    median[$scale]=$(echo "$out" | sed -n 's/^median of [0-9]* warm runs: \([0-9.]*\) s$/\1/p')
done
awk -v a="${median[1]}" -v b="${median[0.1]}" 'BEGIN { printf "ratio scale 1 / scale 0.1: %.1f\n", a / b }'
echo "== scale 1, per section"
"$BIN/balanco_bench" --db "$DATA/scale-1.db" --runs 1 --secoes --planos | sed -n '/^$/,$p'
