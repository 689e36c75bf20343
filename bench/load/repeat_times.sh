#!/bin/bash
# repeat_times.sh REFERENCE_BUILD_DIR BUILD_DIR [TIMEOUT_SECONDS]
# Reads the Gerber files of make_repeats.py (copies by step and repeat, the
# same copies written out, regions of 100,000 and 1,000,000 vertices) as a
# job's component side with `ordune-tool load` of two builds, and with
# `gerbv -x png` where gerbv is installed, and prints the wall time of each
# and whether the two builds saved the same project, byte for byte (both
# save to one path: a project names itself). A read that runs past the
# timeout (default 600 s) is stopped and shown as such.
set -eu
REF=$(cd "${1:?usage: repeat_times.sh REFERENCE_BUILD_DIR BUILD_DIR [TIMEOUT]}" && pwd)
NEW=$(cd "${2:?usage: repeat_times.sh REFERENCE_BUILD_DIR BUILD_DIR [TIMEOUT]}" && pwd)
LIMIT=${3:-600}
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$(mktemp -d /tmp/ordune-repeat-times-XXXXXX)
trap 'rm -rf "$OUT"' EXIT
python3 "$HERE/make_repeats.py" "$OUT"

# timed NAME COMMAND...: the seconds it took, or ">LIMIT s" when stopped.
timed() {
  local t0 t1 status=0
  t0=$(date +%s.%N)
  timeout "$LIMIT" "$@" >"$OUT/said" 2>&1 </dev/null || status=$?
  t1=$(date +%s.%N)
  if [ "$status" = 124 ]; then printf '>%d s' "$LIMIT"; else printf '%.2f s' "$(echo "$t1 - $t0" | bc)"; fi
}
load() {  # load BUILD NAME WHICH: the time; the project kept as WHICH.prj
  rm -f "$OUT/job.prj"
  local t
  t=$(timed "$1/bin/ordune-tool" load --component "$OUT/$2.gbr" --project "$OUT/job.prj")
  { cat "$OUT/said"; [ -f "$OUT/job.prj" ] && cat "$OUT/job.prj"; } >"$OUT/$3.prj"
  echo "$t"
}
printf '%-18s %10s %10s %10s  %s\n' file reference new gerbv project
for name in sr-region-1k sr-region-4k sr-region-40k out-region-1k out-region-4k out-region-40k \
            row-region-40k apart-region-40k sr-pads-40k poly-100k poly-1m comb-100k comb-1m; do
  ref=$(load "$REF" $name ref)
  new=$(load "$NEW" $name new)
  gerbv=-
  command -v gerbv >/dev/null && gerbv=$(timed gerbv -x png -o "$OUT/picture.png" "$OUT/$name.gbr")
  same=differs
  cmp -s "$OUT/ref.prj" "$OUT/new.prj" && same=same
  printf '%-18s %10s %10s %10s  %s\n' "$name" "$ref" "$new" "$gerbv" "$same"
done
