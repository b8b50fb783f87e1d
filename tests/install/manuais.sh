#!/usr/bin/env bash
# Each program's manual page lists exactly the options the program takes.
# The programs print their option tables with --help (zelto_host: its
# QCommandLineParser; zelto-balanco: opcoesBalanco(); zdb: kCommands), and
# their parsers refuse any option outside that table; so an option is added,
# renamed or dropped in one place, and this test fails until the page follows.
#
#   manuais.sh ZELTO_HOST ZELTO_BALANCO ZDB SOURCE_DIR
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 ZELTO_HOST ZELTO_BALANCO ZDB SOURCE_DIR" >&2; exit 2; }
host=$1 balanco=$2 zdb=$3 src=$4
failures=0
fail() { echo "FALHA: $*" >&2; failures=$((failures + 1)); }
export QT_QPA_PLATFORM=offscreen

long_options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
# The options a page names anywhere, with roff's escapes read ("\-" is "-",
# "\fB" a font change); its comment lines left out.
page_options() {
    grep -v '^\.\\"' "$1" | sed 's/\\-/-/g; s/\\f[BIRP]//g' | long_options
}

compare() { # program page help-text
    local name=$1 page=$2 help=$3 from_help from_page
    [ -f "$page" ] || { fail "$name: no manual page $page"; return; }
    grep -q '^\.SH NOME' "$page" && grep -q '^\.SH OPÇÕES\|^\.SH COMANDOS' "$page" ||
        fail "$name: $page has no NOME and OPÇÕES (or COMANDOS) sections"
    from_help=$(long_options <<<"$help")
    from_page=$(page_options "$page")
    [ -n "$from_help" ] || fail "$name --help names no option"
    local missing extra
    missing=$(comm -23 <(echo "$from_help") <(echo "$from_page") | tr '\n' ' ')
    extra=$(comm -13 <(echo "$from_help") <(echo "$from_page") | tr '\n' ' ')
    [ -z "$missing" ] || fail "$name: options missing from $page: $missing"
    [ -z "$extra" ] || fail "$name: $page names options the program does not take: $extra"
}

compare zelto_host "$src/host/zelto_host.1" "$("$host" --help)"
compare zelto-balanco "$src/host/zelto-balanco.1" "$("$balanco" --help)"
compare zdb "$src/server/zdb/zdb.1" "$("$zdb" --help)"

# Every option --help prints is one the parser takes: never refused as unknown.
# zdb gets a value and a last argument no command takes, so that it stops at
# usage and never runs.
for option in $("$balanco" --help | long_options); do
    [ "$option" = --help ] && continue
    err=$("$balanco" "$option" 2>&1 >/dev/null || true)
    grep -qE "opção desconhecida: $option( |$)" <<<"$err" && fail "zelto-balanco refuses $option, which --help lists"
done
while read -r _ command synopsis; do
    for option in $(long_options <<<"$synopsis"); do
        rc=0
        err=$("$zdb" "$command" "$option" valor --nenhuma 2>&1 >/dev/null) || rc=$?
        [ "$rc" -eq 2 ] || fail "zdb $command $option valor --nenhuma: status $rc, not usage: $err"
        grep -qE "unexpected argument $option( |$)" <<<"$err" && fail "zdb $command refuses $option, which --help lists"
    done
done < <("$zdb" --help | grep '^  zdb ')

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "the manual pages name every option of zelto_host, zelto-balanco and zdb, and no other"
