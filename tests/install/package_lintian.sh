#!/usr/bin/env bash
# lintian on the packages of package_build.sh: no error, and no warning except those a
# package overrides, with the reason, in its lintian overrides (packaging/lintian/; the
# docs/install.md lists them).
#   package_lintian.sh PACKAGE_DIR
set -u
packages=$1
lintian --fail-on error,warning --show-overrides "$packages"/*.deb 2>&1 | grep -v 'root privileges'
status=${PIPESTATUS[0]}
[ "$status" = 0 ] || { echo "FAIL: lintian found errors or warnings"; exit 1; }
echo "lintian: ok"
