#!/usr/bin/env bash
# Installs the build into a scratch prefix with `cmake --install`, builds
# the Debian package with `cpack -G DEB`, unpacks it into a scratch root
# with `dpkg-deb -x`, and runs both installed binaries on a copy of the
# examples: their console and both files must equal those of the build
# tree's binary. A package made without dpkg-shlibdeps has the fixed Depends
# line and says so. Exits 77 (skipped) when cpack or dpkg-deb is missing.
# Usage: install_and_package_test.sh BUILD_DIR BUILD_BINARY EXAMPLES_DIR VERSION LICENSE
set -euo pipefail
build_dir=$1 build_binary=$2 examples=$3 version=$4 license=$5

for tool in cpack dpkg-deb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: no $tool"
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs BINARY on a fresh copy of the examples in DIR; keeps its console.
run_examples() { # binary dir
  mkdir -p "$2"
  cp "$examples"/* "$2"/
  (cd "$2" && printf '1234567\n4\n' | "$1" >console 2>errors) || fail "$1 exited with status $?"
  [ ! -s "$2/errors" ] || fail "$1 wrote to standard error: $(cat "$2/errors")"
}

same_run() { # dir expected_dir what
  for file in console 1234567.txt 1234567.err; do
    cmp -s "$1/$file" "$2/$file" || fail "$3: $file differs from the build tree's"
  done
}

run_examples "$build_binary" "$scratch/expected"
[ -s "$scratch/expected/1234567.txt" ] || fail "the build tree's binary wrote no summary"

# cmake --install into a prefix of its own.
cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
ls "$scratch"/prefix/share/man/man1/cifsum.1* >/dev/null 2>&1 || fail "no manual page under share/man/man1"
[ -f "$scratch/prefix/share/doc/cifsum/copyright" ] || fail "no share/doc/cifsum/copyright"
[ "$("$scratch/prefix/bin/cifsum" --version | head -n 1)" = "cifsum $version" ] || fail "installed --version"
run_examples "$scratch/prefix/bin/cifsum" "$scratch/from-prefix"
same_run "$scratch/from-prefix" "$scratch/expected" "cmake --install"

# make_package NAME PATH: the Debian package, made by cpack with that PATH
# (its log in $scratch/NAME.log), is $deb; $depends its Depends line.
make_package() {
  local library
  (cd "$build_dir" && PATH=$2 "$cpack" -G DEB -B "$scratch/$1" >"$scratch/$1.log" 2>&1) ||
    { cat "$scratch/$1.log" >&2; fail "cpack -G DEB ($1)"; }
  deb=$(ls "$scratch/$1"/*.deb)
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libstdc++6 libdeflate0; do
    [[ "$depends" == *"$library"* ]] || fail "$1: Depends lacks $library: $depends"
  done
  # A binary that loads libsqlite3 needs its package installed with it.
  if readelf -d "$build_dir/src/driver/cifsum" 2>/dev/null | grep -q 'NEEDED.*libsqlite3'; then
    [[ "$depends" == *libsqlite3-0* ]] || fail "$1: Depends lacks libsqlite3-0: $depends"
  fi
}
fixed_depends_note="no dpkg-shlibdeps (package dpkg-dev) or no file (package file)"
cpack=$(command -v cpack)

# Made where dpkg-shlibdeps or file is not on the PATH, the package keeps the
# fixed Depends line, and cpack says so.
make_package fixed-depends /nonexistent
grep -q "$fixed_depends_note" "$scratch/fixed-depends.log" || fail "a package without dpkg-shlibdeps says nothing"

# The Debian package, made with the machine's tools.
make_package package "$PATH"
if command -v dpkg-shlibdeps >/dev/null && command -v file >/dev/null; then
  grep -q "Generating dependency list" "$scratch/package.log" || fail "dpkg-shlibdeps was not run"
  ! grep -q "$fixed_depends_note" "$scratch/package.log" || fail "the fixed Depends line was used beside dpkg-shlibdeps"
  how="from dpkg-shlibdeps"
else
  grep -q "$fixed_depends_note" "$scratch/package.log" || fail "a package without dpkg-shlibdeps says nothing"
  how="the fixed line: no dpkg-shlibdeps or file"
fi
[ "$(dpkg-deb -f "$deb" Package)" = cifsum ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no description"
dpkg-deb -x "$deb" "$scratch/root"
[ -x "$scratch/root/usr/bin/cifsum" ] || fail "no usr/bin/cifsum in the package"
[ -f "$scratch/root/usr/share/man/man1/cifsum.1.gz" ] || [ -f "$scratch/root/usr/share/man/man1/cifsum.1" ] ||
  fail "no manual page in the package"
[ "$("$scratch/root/usr/bin/cifsum" --version | head -n 1)" = "cifsum $version" ] || fail "packaged --version"
copyright=$scratch/root/usr/share/doc/cifsum/copyright
[ -f "$copyright" ] || fail "no usr/share/doc/cifsum/copyright in the package"
grep -q "^License: MIT$" "$copyright" || fail "the copyright file names no MIT licence"
# The licence text as LICENSE has it, but for the indent and the " ." lines.
sed -n '/^License: MIT$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$scratch/license"
cmp -s "$scratch/license" "$license" || fail "the copyright file's licence differs from LICENSE"
"$scratch/root/usr/bin/cifsum" --version | grep -q "^License: MIT" || fail "--version names no licence"
run_examples "$scratch/root/usr/bin/cifsum" "$scratch/from-package"
same_run "$scratch/from-package" "$scratch/expected" "dpkg-deb -x"

echo "installed and packaged cifsum $version ($(basename "$deb"), Depends: $depends, $how) run the examples alike"
