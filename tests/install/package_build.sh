#!/usr/bin/env bash
# The Debian packages made from this build by `make deb`'s packaging rules (CPack) into
# OUT_DIR, once for the package tests that install and lint them.
#   package_build.sh BUILD_DIR OUT_DIR
set -u
build=$1
out=$2
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$out" && mkdir -p "$out" || fail "cannot make $out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
rm -rf "$out/_CPack_Packages"
for name in vellaxo vellaxo-demo; do
  [ -s "$(echo "$out/${name}"_*.deb)" ] || fail "no package $name"
done
echo "packages: $(cd "$out" && echo *.deb)"
