#!/usr/bin/env bash
# The product as an office gets it: installed into a throw-away root (by
# `cmake --install` of a build folder, or by unpacking the .deb with dpkg -x)
# and run from there with nothing of the build folder: every program and
# library finds the project's libraries through its $ORIGIN-relative RUNPATH
# and the host finds the plug-in beside them.
#
#   instalacao.sh --build BUILD_DIR      cmake --install BUILD_DIR into the root
#   instalacao.sh --deb FILE.deb BUILD_DIR   dpkg -x FILE.deb into the root
#
# BUILD_DIR is only where nothing may come from: the test fails when a path
# under it shows in a RUNPATH, in ldd's answer or among the files the dynamic
# loader opens while the programs run.
set -euo pipefail

usage() { echo "usage: $0 --build BUILD_DIR | --deb FILE.deb BUILD_DIR" >&2; exit 2; }
[ $# -ge 2 ] || usage
mode=$1
case "$mode" in
    --build) build=$(cd "$2" && pwd -P); deb="" ;;
    --deb) [ $# -eq 3 ] || usage; deb=$(realpath "$2"); build=$(cd "$3" && pwd -P) ;;
    *) usage ;;
esac
source_dir=$(cd "$(dirname "$0")/../.." && pwd -P)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zelto-instalacao.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
root=$tmp/raiz
home=$tmp/home
mkdir -p "$home"
failures=0
fail() { echo "FALHA: $*" >&2; failures=$((failures + 1)); }

if [ -n "$deb" ]; then
    dpkg -x "$deb" "$root"
else
    cmake --install "$build" --prefix "$root/usr" >"$tmp/install.log" || {
        cat "$tmp/install.log" >&2; exit 1; }
fi
usr=$root/usr

# What an office gets: the three programs, and the project's libraries and
# the plug-in in a private folder; nothing of the tests or the benchmarks.
expected_bin="zdb zelto-balanco zelto_host"
actual_bin=$( (ls "$usr/bin" 2>/dev/null || true) | sort | tr "\n" " " | sed "s/ $//")
[ "$actual_bin" = "$expected_bin" ] || fail "bin/ holds '$actual_bin', expected '$expected_bin'"
for lib in libzelto_platform_core.so libzelto_platform_db.so libzelto_platform_ui.so \
           libzelto_balanco_financeiro.so; do
    [ -f "$usr/lib/zelto/$lib" ] || fail "lib/zelto/$lib is missing"
done

# The manual pages, compressed, where man finds them, and readable.
for page in zdb zelto-balanco zelto_host; do
    file=$usr/share/man/man1/$page.1.gz
    if [ ! -f "$file" ]; then
        fail "no manual page share/man/man1/$page.1.gz"
    elif ! zcat "$file" | grep -q '^\.SH NOME'; then
        fail "share/man/man1/$page.1.gz is no Portuguese manual page"
    fi
done

# The bash completion offers what the installed programs' --help lists.
completa() { # words of the line, the last one being completed
    env -i PATH="$usr/bin:/usr/bin:/bin" HOME="$home" QT_QPA_PLATFORM=offscreen bash -c '
        source "$0/share/bash-completion/completions/$1"
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _zelto_completa "$1"
        printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' "$usr" "$@"
}
for caso in "zelto-balanco --ocu|--ocultar-saldo-zero " "zelto-balanco --detalhes|--detalhes --detalhes-xlsx " \
            "zdb |--help backup check create demo sql " "zdb check --|--db --quick " \
            "zelto_host --open|--open-report "; do
    read -r -a palavras <<<"${caso%%|*}"
    [[ "${caso%%|*}" == *" " ]] && palavras+=("")
    obtido=$(completa "${palavras[@]}" 2>&1)
    [ "$obtido" = "${caso#*|}" ] || fail "completion of '${caso%%|*}': '$obtido', expected '${caso#*|}'"
done

# Every ELF file: its RUNPATH is relative to where it lies, and ldd finds
# each library it needs, the project's ones inside the root.
elves=()
while IFS= read -r -d '' f; do
    head -c 4 "$f" | grep -q 'ELF' && elves+=("$f")
done < <(find "$usr" -type f -print0)
[ ${#elves[@]} -ge 7 ] || fail "only ${#elves[@]} ELF files installed"
for f in "${elves[@]}"; do
    name=${f#"$root"}
    runpath=$(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
    case "$runpath" in
        '$ORIGIN' | '$ORIGIN/../lib/zelto') ;;
        *) fail "$name: RUNPATH '$runpath' (expected \$ORIGIN or \$ORIGIN/../lib/zelto)" ;;
    esac
    deps=$(env -u LD_LIBRARY_PATH ldd "$f" 2>&1) || fail "$name: ldd failed: $deps"
    grep -q 'not found' <<<"$deps" && fail "$name: $(grep 'not found' <<<"$deps" | tr -s ' \t' ' ')"
    grep -F -q "$build" <<<"$deps" && fail "$name: a library from the build folder: $deps"
    while read -r lib _ path _; do
        [ -n "$path" ] && path=$(realpath -m "$path")
        case "$lib" in
            libzelto_*) [ "${path#"$usr/lib/zelto/"}" != "$path" ] ||
                fail "$name: $lib resolved to '$path', not inside the installed root" ;;
        esac
    done <<<"$deps"
done

# The programs run from the root with a bare environment.
run() { # [NAME=VALUE...] program arguments...
    env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        ZELTO_DEMO_PASSWORD=senha-demo-de-teste ZELTO_DEMO_ROLE_PASSWORD=papel-demo-de-teste \
        LD_DEBUG=files LD_DEBUG_OUTPUT="$tmp/ld" "$@"
}
db=$tmp/demo.db
run "$usr/bin/zdb" demo --db "$db" >"$tmp/zdb.out" 2>&1 || fail "zdb demo: $(cat "$tmp/zdb.out")"
[ -s "$db" ] || fail "zdb demo wrote no database"

csv=$tmp/linhas.csv
run "$usr/bin/zelto-balanco" --db "$db" --user ana --demo --empresa 1 --empresa-local 0 \
    --periodo 01/01/2025 31/12/2025 --data-base 31/12/2025 --almoxarifado 1,2 --csv "$csv" \
    >"$tmp/balanco.out" 2>&1 || fail "zelto-balanco: $(cat "$tmp/balanco.out")"
head -n 1 "$csv" 2>/dev/null | grep -q '^CODIGO_GRANDE_GRUPO,.*,SALDO,' ||
    fail "zelto-balanco --csv: header '$(head -n 1 "$csv" 2>/dev/null)'"
grep -q '^1,ATIVO,1,CONTA MOVIMENTO,B,1,BB MOVIMENTO,' "$csv" 2>/dev/null ||
    fail "zelto-balanco --csv: no line of the demo's first bank account"

# The night batch as its service starts it: one dated folder a night, and a
# failed night leaves the earlier ones and "ultimo" as they were.
noite=$tmp/noite
noturno() { # day [stock locations]
    run ZELTO_SERVER_NAME="$db" ZELTO_USER_NAME=ana ZELTO_BALANCO_OPCOES=--demo \
        ZELTO_BALANCO_EMPRESA=1 ZELTO_BALANCO_ALMOXARIFADO="${2:-1,2}" \
        ZELTO_BALANCO_DESTINO="$noite" ${1:+ZELTO_BALANCO_DATA=$1} \
        "$usr/lib/zelto/zelto-balanco-noturno"
}
if noturno 2025-12-31 >"$tmp/noite.out" 2>&1; then
    for f in balanco.pdf balanco.xlsx linhas.csv; do
        [ -s "$noite/2025-12-31/$f" ] || fail "night batch: no 2025-12-31/$f"
    done
    grep -q '^1,ATIVO,1,CONTA MOVIMENTO,B,1,BB MOVIMENTO,' "$noite/2025-12-31/linhas.csv" ||
        fail "night batch: 2025-12-31/linhas.csv lacks the first bank account"
    [ "$(readlink "$noite/ultimo")" = 2025-12-31 ] || fail "night batch: ultimo is not 2025-12-31"
else
    fail "night batch for 2025-12-31: $(cat "$tmp/noite.out")"
fi
antes=$(cd "$noite" && md5sum 2025-12-31/* 2>/dev/null)
for dia in 2026-01-01 2025-12-31; do # a new day, and the same day again
    status=0
    noturno $dia 1,99 >"$tmp/noite.out" 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "night batch with a wrong stock location on $dia: status $status"
    grep -q 'Almoxarifado 99 não encontrado' "$tmp/noite.out" ||
        fail "night batch on $dia: $(cat "$tmp/noite.out")"
    [ "$(cd "$noite" && ls -A | tr '\n' ' ')" = "2025-12-31 ultimo " ] ||
        fail "a failed night on $dia left: $(cd "$noite" && ls -A | tr '\n' ' ')"
    [ "$(cd "$noite" && md5sum 2025-12-31/*)" = "$antes" ] ||
        fail "a failed night on $dia changed the files of 2025-12-31"
    [ "$(readlink "$noite/ultimo")" = 2025-12-31 ] || fail "a failed night on $dia moved ultimo"
done
ontem=$(date -d yesterday +%F)
noturno "" >"$tmp/noite.out" 2>&1 || fail "night batch for yesterday: $(cat "$tmp/noite.out")"
[ -s "$noite/$ontem/linhas.csv" ] || fail "night batch without a day wrote no $ontem/ (yesterday)"
for unit in zelto-balanco-noturno.service zelto-balanco-noturno.timer balanco-noturno.env; do
    [ -f "$usr/share/doc/zelto-balanco/examples/systemd/$unit" ] ||
        fail "no share/doc/zelto-balanco/examples/systemd/$unit"
done

# The units as systemd reads them (where systemd-analyze is installed), with
# the script's path moved into the root.
if command -v systemd-analyze >/dev/null; then
    mkdir -p "$tmp/units"
    for unit in zelto-balanco-noturno.service zelto-balanco-noturno.timer; do
        sed "s|^ExecStart=/usr/|ExecStart=$usr/|" \
            "$usr/share/doc/zelto-balanco/examples/systemd/$unit" >"$tmp/units/$unit"
    done
    systemd-analyze verify --man=no "$tmp/units/zelto-balanco-noturno.service" \
        "$tmp/units/zelto-balanco-noturno.timer" >"$tmp/verify.out" 2>&1 ||
        fail "systemd-analyze verify: $(cat "$tmp/verify.out")"
    # A key it does not know is only a note there, but a setting lost.
    [ ! -s "$tmp/verify.out" ] || fail "systemd-analyze verify: $(cat "$tmp/verify.out")"
else
    echo "systemd-analyze not installed: the units' syntax is not checked"
fi

run "$usr/bin/zelto_host" --help >"$tmp/help.out" 2>&1 || fail "zelto_host --help: $(cat "$tmp/help.out")"
grep -q -- '--db <arquivo>' "$tmp/help.out" || fail "zelto_host --help: $(cat "$tmp/help.out")"

# The host finds the plug-in in the private folder and shows its window.
shot=$tmp/host.png
run "$usr/bin/zelto_host" --db "$db" --user ana --demo --batch --screenshot "$shot" \
    >"$tmp/host.out" 2>&1 || fail "zelto_host: $(cat "$tmp/host.out")"
[ -s "$shot" ] || fail "zelto_host saved no picture of its window"

# Every object the dynamic loader opened came from the root or the system,
# none from the build folder or the sources.
loaded=$(cat "$tmp"/ld.* 2>/dev/null | sed -n 's/.*file=\([^ ]*\) .*/\1/p' | sort -u |
         xargs -r realpath -m)
grep -q "^$usr/lib/zelto/libzelto_balanco_financeiro.so$" <<<"$loaded" ||
    fail "the plug-in was never loaded from the root"
outside=$(cat "$tmp"/ld.* 2>/dev/null | grep -F -e "$build" -e "$source_dir" | head -n 3 || true)
[ -z "$outside" ] || fail "the loader reached the build folder or the sources: $outside"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "installed tree in $([ -n "$deb" ] && echo "$(basename "$deb")" || echo "cmake --install") runs on its own"
