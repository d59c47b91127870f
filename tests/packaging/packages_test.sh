#!/usr/bin/env bash
# Usage: packages_test.sh BUILD_DIR SOURCE_DIR LIBDIR
set -euo pipefail
build=$(realpath "$1") source=$(realpath "$2") libdir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/packages/*.deb)
names=$(for d in "${debs[@]}"; do dpkg-deb -f "$d" Package; done | sort | tr '\n' ' ')
[ "$names" = "libquira-connection-dev libquira-connection0 quira-historico quira-tools " ] ||
  fail "packages made: $names"

# Each package's dependencies come from dpkg-shlibdeps (the libraries its programs link).
depends() { dpkg-deb -f "$work"/packages/"$1"_*.deb Depends; }
for want in "quira-historico libqt6widgets6" "quira-historico libsqlite3-0" \
            "quira-tools libsodium23" "quira-tools libpq5" "libquira-connection0 libqt6core6" \
            "quira-historico libxlsxwriter4" "quira-tools libxlsxwriter4" \
            "quira-historico libminizip1" "quira-tools libminizip1" \
            "libquira-connection-dev libquira-connection0 (= "; do
  set -- $want
  grep -qF "${want#* }" <<<"$(depends "$1")" || fail "$1 does not depend on ${want#* }: $(depends "$1")"
done

root="$work/root"
for d in "${debs[@]}"; do dpkg -x "$d" "$root"; done
for f in usr/bin/quira-host usr/bin/quira-db "usr/$libdir/quira/modules/libquira_historico.so" \
         "usr/$libdir/libquira_connection.so.0" "usr/$libdir/libquira_connection.so" \
         usr/include/quira_connection.h "usr/$libdir/pkgconfig/quira-connection.pc" \
         "usr/$libdir/cmake/QuiraConnection/QuiraConnectionConfig.cmake" \
         usr/share/man/man1/quira-host.1.gz usr/share/man/man1/quira-db.1.gz \
         usr/share/applications/quira-historico.desktop \
         usr/share/icons/hicolor/scalable/apps/quira-historico.svg \
         usr/share/quira/sql/SuiteObjects.sql usr/share/quira/traducaodevexpress.ini; do
  [ -e "$root/$f" ] || fail "$f is not installed"
done

# The installed programs, with a home of their own; nothing of them may come from the build.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME"
QUIRA_ROLE_PASSWORD=segredo "$root/usr/bin/quira-db" create "$work/demo.db" --demo ||
  fail "installed quira-db create --demo"
count=$(echo "select count(*) from quira_fis.historico;" |
  "$root/usr/bin/quira-db" sql "$work/demo.db" --tsv) || fail "installed quira-db sql"
grep -qx 60 <<<"$count" || fail "demo register: $count"
smoke=$("$root/usr/bin/quira-host" --smoke --database "$work/demo.db" --language 3 2>&1) ||
  fail "installed quira-host --smoke: $smoke"
grep -qx "módulo: $root/usr/$libdir/quira/modules/libquira_historico.so" <<<"$smoke" ||
  fail "the installed host did not load the installed module: $smoke"
grep -qx "idioma ativo: 3" <<<"$smoke" || fail "installed quira-host --smoke: $smoke"
grep -qx "textos das grades: $root/usr/share/quira/traducaodevexpress.ini" <<<"$smoke" ||
  fail "the installed host's grids did not take the installed texts: $smoke"
# --module still decides.
if out=$("$root/usr/bin/quira-host" --smoke --database "$work/demo.db" \
         --module "$work/elsewhere.so" 2>&1); then fail "--module was ignored: $out"; fi
grep -q "elsewhere.so" <<<"$out" || fail "--module was ignored: $out"

# Each manual page names every option its program's --help names.
for program in quira-host quira-db; do
  page=$(zcat "$root/usr/share/man/man1/$program.1.gz" | sed 's/\\-/-/g')
  for option in $("$root/usr/bin/$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    grep -qF -- "$option" <<<"$page" || fail "$program.1 lacks $option"
  done
done
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/quira-db.1.gz" \
  "$root/usr/share/man/man1/quira-host.1.gz" 2>&1 >/dev/null || true)
[ -z "$man_warnings" ] || fail "man: $man_warnings"

# The C example, built the way a host writer builds it: pkg-config (on the unpacked tree as a
# system root), then CMake.
grep -qx "prefix=/usr" "$root/usr/$libdir/pkgconfig/quira-connection.pc" ||
  fail "quira-connection.pc: $(head -1 "$root/usr/$libdir/pkgconfig/quira-connection.pc")"
export PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_PATH="$root/usr/$libdir/pkgconfig"
export LD_LIBRARY_PATH="$root/usr/$libdir"
cc -Wall -Wextra -Werror "$source/examples/quira_host_example.c" -o "$work/example" \
  -DQUIRA_MODULE_DIR="\"$(pkg-config --variable=moduledir quira-connection)\"" \
  $(pkg-config --cflags --libs quira-connection sqlite3) || fail "example with pkg-config"
"$work/example" "$work/example.db" --no-window | grep -qx "sessão entregue ao módulo" ||
  fail "the example did not hand the session over"
cmake -S "$source/examples" -B "$work/example-cmake" -DCMAKE_PREFIX_PATH="$root/usr" \
  >"$work/example-cmake.log" 2>&1 &&
  cmake --build "$work/example-cmake" >>"$work/example-cmake.log" 2>&1 ||
  { cat "$work/example-cmake.log"; fail "example with find_package(QuiraConnection)"; }
"$work/example-cmake/quira-host-example" "$work/example.db" --no-window >/dev/null ||
  fail "the example built with CMake"

# Lintian: errors fail, warnings are shown.
lintian --tag-display-limit 0 "${debs[@]}" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q "^E:" "$work/lintian.log"; then fail "lintian reports errors"; fi
echo "packages: $names"
