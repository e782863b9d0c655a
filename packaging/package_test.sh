#!/usr/bin/env bash
# Makes the Debian package of the build, unpacks it with dpkg -x into a
# scratch folder, and runs what it installed: orvo-console --version, the
# sample (its report as the build's), the window's --version, and checks the
# data files, desktop entry, icon and man pages are where they belong and the
# package depends on the Debian libraries the programs link.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0
failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
    passes=$((passes + 1))
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/orvo_*.deb)
check "one package" test -f "$deb"
dpkg -x "$deb" "$work/root"
dpkg-deb -f "$deb" Depends >"$work/depends"
root="$work/root/usr"
check "console --version" grep -qx "orvo-console 1.3" <("$root/bin/orvo-console" --version)
"$root/bin/orvo-console" "$source/data/sample/gt.txt" "$source/data/sample/tracker.txt" >"$work/sample.txt"
"$build/src/console/orvo-console" "$source/data/sample/gt.txt" "$source/data/sample/tracker.txt" >"$work/built.txt"
check "the sample's report as the build's" cmp "$work/sample.txt" "$work/built.txt"
check "the sample's report is complete" grep -q "Configuration errors" "$work/sample.txt"
check "depends on libxml2" grep -q "libxml2" "$work/depends"
check "console man page" test -s "$root/share/man/man1/orvo-console.1.gz" -o -s "$root/share/man/man1/orvo-console.1"
if [ -x "$root/bin/orvo-evaluator" ]; then
  check "window --version" grep -q "Orvo Tracking Evaluator 1.3" \
    <(QT_QPA_PLATFORM=offscreen "$root/bin/orvo-evaluator" --version 2>/dev/null)
  check "help document" test -s "$root/share/orvo-evaluator/ORVO_EVALUATOR.HLP"
  check "history" test -s "$root/share/orvo-evaluator/history.txt"
  check "desktop entry" grep -q "^Exec=orvo-evaluator" "$root/share/applications/orvo-evaluator.desktop"
  check "icon" test -s "$root/share/icons/hicolor/scalable/apps/orvo-evaluator.svg"
  check "window man page" test -s "$root/share/man/man1/orvo-evaluator.1.gz" -o -s "$root/share/man/man1/orvo-evaluator.1"
  check "depends on Qt" grep -q "libqt6widgets6" "$work/depends"
  # The video is the window's: a package without it needs no FFmpeg.
  check "depends on FFmpeg" grep -q "libavformat" "$work/depends"
fi
echo "$passes passed, $failures failed"
test "$failures" -eq 0
