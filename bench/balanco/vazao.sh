#!/usr/bin/env bash
# Throughput of the balance sheet on one PostgreSQL server: N batches at once
# (separate zelto-balanco processes, each running R balance sheets in a row),
# while a writer posts after the base date, for each N given.
#
#   bench/balanco/vazao.sh BUILD_DIR DATA_FOLDER DATABASE [N ...]
#
# DATA_FOLDER is the cluster's data folder (its postmaster.pid names the server
# and its Unix socket folder); DATABASE a database of it loaded with
# "zdb demo --scale S --seed 1" (user BENCH, the demo passwords of
# ZELTO_DEMO_PASSWORD / ZELTO_DEMO_ROLE_PASSWORD). R comes from RUNS (default 3);
# the stock locations from ALMOXARIFADOS (default: every active one; the stock
# section's time grows with their number faster than linearly).
# Prints per N: sheets a minute, the median and 95th percentile of one sheet's
# time, the server's CPU seconds per sheet (the postmaster's and all its
# processes', read from /proc) and the most client backends seen at once.
set -euo pipefail
BUILD_DIR=$1
DATA_DIR=$2
DATABASE=$3
shift 3
COUNTS=("${@:-1 4 16 50}")
RUNS=${RUNS:-3}
BIN="$BUILD_DIR/bin"
export ZELTO_DEMO_PASSWORD=${ZELTO_DEMO_PASSWORD:-bench-only}
export ZELTO_DEMO_ROLE_PASSWORD=${ZELTO_DEMO_ROLE_PASSWORD:-bench-only}
export QT_QPA_PLATFORM=offscreen

POSTMASTER=$(head -1 "$DATA_DIR/postmaster.pid")
SOCKET=$(sed -n 5p "$DATA_DIR/postmaster.pid")
PSQL=(psql -X -A -t -q -h "$SOCKET" -U postgres -d "$DATABASE")
SETTING="postgresql:///$DATABASE?host=$SOCKET"
TICKS=$(getconf CLK_TCK)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The server's CPU so far, in ticks: the postmaster's own and its reaped
# children's, plus the children still running.
server_ticks() {
    local total pid
    total=$(awk '{ print $14 + $15 + $16 + $17 }' "/proc/$POSTMASTER/stat")
    for pid in $(pgrep -P "$POSTMASTER"); do
        [ -r "/proc/$pid/stat" ] || continue
        total=$((total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)))
    done
    echo "$total"
}

LOCATIONS=${ALMOXARIFADOS:-$("$BIN/zdb" sql --db "$SETTING" --user bench --demo \
    "select codigo_almoxarifado from zelto_mat.almoxarifado where ativo = 1 order by 1" |
    tail -n +2 | paste -sd, -)}

one_process() { # $1: the process's number; each sheet's seconds into its file
    local i start end
    for ((i = 0; i < RUNS; i++)); do
        start=$(date +%s.%N)
        "$BIN/zelto-balanco" --db "$SETTING" --user bench --demo --empresa 0 --empresa-local 0 \
            --periodo 01/01/2025 31/12/2025 --data-base 31/12/2025 \
            --almoxarifado "$LOCATIONS" --csv "$WORK/linhas-$1.csv" >/dev/null 2>"$WORK/erro-$1"
        end=$(date +%s.%N)
        echo "$end - $start" | bc >>"$WORK/tempos"
    done
}

# Posts after the base date (the year 2026) until told to stop: bank
# balances of new minutes, one commit five times a second (as an office's
# desks post; its few milliseconds of server time count in the CPU figure).
writer() {
    local day=0
    while [ ! -f "$WORK/parar" ]; do
        "${PSQL[@]}" -c "INSERT INTO zelto_fin.saldo_conta (sequencial_conta_corrente, data,
            valor_debito, valor_credito) SELECT sequencial_conta_corrente,
            timestamp '2026-01-01' + $day * interval '1 minute', 1, 2 FROM zelto_fin.conta_corrente
            ON CONFLICT DO NOTHING" >/dev/null
        day=$((day + 1))
        sleep 0.2
    done
}

backends() {
    while [ ! -f "$WORK/parar" ]; do
        "${PSQL[@]}" -c "SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend'
            AND datname = '$DATABASE'" >>"$WORK/backends" 2>/dev/null || true
        sleep 0.5
    done
}

printf '%-4s %-6s %-12s %-9s %-9s %-14s %s\n' N sheets sheets/min median p95 server-CPU/sheet backends
for n in ${COUNTS[@]}; do
    rm -f "$WORK/tempos" "$WORK/backends" "$WORK/parar"
    writer &
    w=$!
    backends &
    b=$!
    before=$(server_ticks)
    start=$(date +%s.%N)
    pids=()
    for ((p = 0; p < n; p++)); do
        one_process "$p" &
        pids+=($!)
    done
    wait "${pids[@]}"
    end=$(date +%s.%N)
    after=$(server_ticks)
    touch "$WORK/parar"
    wait "$w" "$b"
    failed=$(cat "$WORK"/erro-* | grep -c . || true)
    sheets=$(wc -l <"$WORK/tempos")
    sort -n "$WORK/tempos" | awk -v n="$n" -v total="$sheets" -v wall="$(echo "$end - $start" | bc)" \
        -v cpu="$(echo "($after - $before) / $TICKS" | bc -l)" \
        -v most="$(sort -n "$WORK/backends" | tail -1)" -v failed="$failed" '
        { t[NR] = $1 }
        END {
            median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            i = int(0.95 * NR + 0.999); if (i < 1) i = 1; if (i > NR) i = NR
            printf "%-4d %-6d %-12.1f %-9.2f %-9.2f %-14.2f %s%s\n", n, total, total * 60 / wall,
                   median, t[i], cpu / total, most, failed ? "  (" failed " error lines)" : ""
        }'
done
