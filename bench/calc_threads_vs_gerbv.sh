#!/bin/bash
# calc_threads_vs_gerbv.sh BUILD_DIR [ROUNDS] [OTHER_BUILD_DIR]
# The whole path calculation (`ordune-tool calc`, every layer of both sides,
# three tools) of two jobs with both engines on 1, 2, 4 and 8 threads
# (ORDUNE_THREADS), beside `gerbv -x png` of the same copper files, in one
# run, taking turns in a random order each round, ROUNDS times (default 3):
#   hellboard  the largest corpus board (front and back copper, its drill file)
#   dense      the dense synthetic board of load/make_boards.py (front and back)
# Prints per job and engine the median wall and CPU time (user + system) of
# each thread count, the wall time against one thread's and against gerbv's
# read-and-draw. With OTHER_BUILD_DIR that build's calculation is timed in
# the same rounds too (a row "other": a before and after in one run). The
# machine may be shared: the load average at the start and the end is
# printed. Needs gerbv and python3; the corpus is looked for at CORPUS
# (default: ../shared/corpus beside the source). Raw figures are kept in $OUT.
set -eu
BUILD=$(cd "${1:?usage: calc_threads_vs_gerbv.sh BUILD_DIR [ROUNDS] [OTHER_BUILD_DIR]}" && pwd)
ROUNDS=${2:-3}
OTHER=${3:+$(cd "$3" && pwd)}
HERE=$(cd "$(dirname "$0")" && pwd)
CORPUS=${CORPUS:-$HERE/../../shared/corpus}
OUT=${OUT:-/tmp/ordune-calc-threads-$$}
TOOL=$BUILD/bin/ordune-tool
THREADS=${THREADS:-1 2 4 8}
[ -x "$TOOL" ] || { echo "no $TOOL" >&2; exit 1; }
[ -z "$OTHER" ] || [ -x "$OTHER/bin/ordune-tool" ] || { echo "no $OTHER/bin/ordune-tool" >&2; exit 1; }
command -v gerbv >/dev/null || { echo "gerbv not found" >&2; exit 1; }
HB=$CORPUS/gerbv-examples/hellboard/hellboard
[ -f "$HB.front.gbr" ] || { echo "no corpus at $CORPUS" >&2; exit 1; }
mkdir -p "$OUT"
export LC_ALL=C
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
python3 "$HERE/load/make_boards.py" dense "$OUT" >/dev/null
jobs=(hellboard dense)
copper() {
    case $1 in
        hellboard) echo "$HB.front.gbr $HB.back.gbr" ;;
        dense) echo "$OUT/dense.front.gbr $OUT/dense.back.gbr" ;;
    esac
}
"$TOOL" load --component "$HB.front.gbr" --solder "$HB.back.gbr" --drill "$HB.plated-drill.cnc" \
    --drill-units inch --project "$OUT/hellboard.prj" >/dev/null 2>&1
"$TOOL" load --component "$OUT/dense.front.gbr" --solder "$OUT/dense.back.gbr" \
    --project "$OUT/dense.prj" >/dev/null 2>&1
measure() {  # measure LABEL COMMAND...: appends "LABEL wall cpu" to $OUT/figures
    local label=$1; shift
    if ! python3 "$HERE/timed_run.py" "$OUT/stderr" "$@" >"$OUT/time"; then
        echo "failed: $*" >&2; cat "$OUT/stderr" >&2; exit 1
    fi
    read -r wall cpu _ <"$OUT/time"
    echo "$label $wall $cpu" >>"$OUT/figures"
}
: >"$OUT/figures"
for r in $(seq 1 "$ROUNDS"); do
    echo "round $r" >&2
    for job in "${jobs[@]}"; do
        runs="gerbv"
        for engine in scan offset; do
            for n in $THREADS; do runs="$runs $engine:$n"; done
            [ -z "$OTHER" ] || runs="$runs $engine:other"
        done
        for run in $(printf '%s\n' $runs | shuf); do
            case $run in
            gerbv) measure "$job gerbv -" gerbv -x png -o "$OUT/$job.png" $(copper "$job") ;;
            *:other) measure "$job ${run%%:*} other" "$OTHER/bin/ordune-tool" calc "$OUT/$job.prj" \
                         --engine "${run%%:*}" --out "$OUT/$job.other.prj" ;;
            *) measure "$job ${run%%:*} ${run##*:}" env ORDUNE_THREADS="${run##*:}" "$TOOL" calc \
                   "$OUT/$job.prj" --engine "${run%%:*}" --out "$OUT/$job.calc.prj" ;;
            esac
        done
    done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$OUT/figures" "${jobs[@]}" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    job, engine, threads, wall, cpu = line.split()
    rows.setdefault((job, engine, threads), []).append((float(wall), float(cpu)))
med = {k: [statistics.median(v[i] for v in vals) for i in range(2)] for k, vals in rows.items()}
print(f"{'job':<10}{'engine':<8}{'threads':>8}{'wall s':>9}{'cpu s':>9}{'speedup':>8}{'vs gerbv':>10}")
for job in sys.argv[2:]:
    gerbv = med[(job, 'gerbv', '-')]
    print(f"{job:<10}{'gerbv':<8}{'-':>8}{gerbv[0]:9.3f}{gerbv[1]:9.3f}")
    for engine in ('scan', 'offset'):
        keys = sorted((k for k in med if k[0] == job and k[1] == engine),
                      key=lambda k: (k[2] == 'other', int(k[2]) if k[2].isdigit() else 0))
        one = med.get((job, engine, '1'))
        for k in keys:
            wall, cpu = med[k]
            vs1 = f"{one[0] / wall:8.2f}" if one else f"{'':>8}"
            print(f"{job:<10}{engine:<8}{k[2]:>8}{wall:9.3f}{cpu:9.3f}{vs1}{wall / gerbv[0]:10.2f}")
PY
