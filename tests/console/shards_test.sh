#!/usr/bin/env bash
# A benchmark spread over four shards by GNU parallel and combined gives, file
# for file and line for line, what one batch run gives: with every family,
# and with a broken file skipped (--keep-going). A missing shard or a file of
# another run stops combine with a message.
# Usage: shards_test.sh ORVO_CONSOLE REFERENCE_BENCHMARK
set -euo pipefail
console=$1
reference=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0
failures=0
check() {  # description, command...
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

cp -r "$reference/gt" "$reference/trackers" "$work/"
args=(--gt-folder "$work/gt/mot_challenge" --trackers-folder "$work/trackers/mot_challenge"
      --metrics hota,clear,identity,vace,count -j 1)

run_both() {  # name, extra batch options...; sets one_status, combined_status
  local name=$1
  shift
  one_status=0
  "$console" batch "${args[@]}" "$@" --output-folder "$work/$name-one" >"$work/$name-one.txt" || one_status=$?
  parallel --will-cite --halt never "$console" batch "${args[@]}" "$@" --shard {}/4 \
    --save-sequences "$work/$name-parts/{}" ">/dev/null" ::: 1 2 3 4 || true
  combined_status=0
  "$console" combine "$work/$name-parts/"{1,2,3,4} --output-folder "$work/$name-combined" \
    >"$work/$name-combined.txt" || combined_status=$?
}

run_both all
check "one run succeeds" test "$one_status" -eq 0
check "combined succeeds" test "$combined_status" -eq 0
check "the same result files" diff -r "$work/all-one" "$work/all-combined"
check "the same tables" cmp "$work/all-one.txt" "$work/all-combined.txt"
check "twelve per-sequence files" test "$(find "$work/all-parts" -name '*.json' | wc -l)" -eq 12
check "VACE's columns in the files" grep -q ',SFDA,' "$work/all-combined/good/pedestrian_detailed.csv"

rm "$work/trackers/mot_challenge/MOT17-train/fair/data/REF11-03.txt"
run_both skipped --keep-going
check "one run exits with 1" test "$one_status" -eq 1
check "combined exits with 1" test "$combined_status" -eq 1
check "the same files without the broken sequence" diff -r "$work/skipped-one" "$work/skipped-combined"
check "the same tables with the skipped row" cmp "$work/skipped-one.txt" "$work/skipped-combined.txt"
check "the row says why" grep -q "REF11-03  skipped: .*REF11-03.txt\": cannot be opened" "$work/skipped-combined.txt"

status=0
"$console" combine "$work/all-parts/1" "$work/all-parts/2" "$work/all-parts/4" --output-folder "$work/x" \
  2>"$work/missing.err" || status=$?
check "a missing shard is an error" test "$status" -eq 1
check "naming what is missing" grep -q 'no result for tracker "good" on sequence "REF11-03"' "$work/missing.err"
"$console" batch "${args[@]}" --preproc none --shard 2/4 --save-sequences "$work/plain-parts/2" >/dev/null
status=0
"$console" combine "$work/all-parts/1" "$work/plain-parts/2" --output-folder "$work/x" 2>"$work/mixed.err" ||
  status=$?
check "files of runs with other settings are refused" grep -q "belongs to another run" "$work/mixed.err"
status=0
"$console" combine "$work/all-parts/1" "$work/all-parts/1" 2>"$work/twice.err" || status=$?
check "a part given twice is refused" grep -q "repeats tracker" "$work/twice.err"
check "nothing written by refused runs" test ! -e "$work/x"

echo "$passes passed, $failures failed"
test "$failures" -eq 0
