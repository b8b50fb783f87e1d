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
home=$tmp/home
mkdir -p "$home"
run() {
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
