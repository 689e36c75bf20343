#!/bin/bash
# load_vs_gerbv.sh BUILD_DIR [ROUNDS] [OTHER_BUILD_DIR]
# A job's load by BUILD_DIR/bin/ordune-tool (File/New and the project saved,
# as `ordune-tool load` does) beside `gerbv -x png` of the same copper files,
# in one run, taking turns, ROUNDS times (default 5) per board:
#   dense      the dense synthetic board of make_boards.py (front and back)
#   hellboard  the largest corpus board (front and back copper, its drill file)
#   tile1/4/16 the hellboard's front and back, alone and as 2 x 2 and 4 x 4 tilings
# Prints per board the median wall time, CPU time (user + system) and peak
# resident memory of each, ordune / gerbv for each figure, and for the
# tilings each size's times against one tile. "save floor" is what the
# project's bytes alone cost to put on disk the way the load saves them (a
# copy forced to disk, then renamed over the copy of the round before):
# disk time that gerbv, which writes a small picture, never spends. Needs
# gerbv and python3; the
# corpus is looked for at CORPUS (default: ../shared/corpus beside the source).
# With OTHER_BUILD_DIR the load of that build is timed in the same rounds
# too, and its figures printed beside (a before and after in one run).
# Within a round the programs run in a random order.
# Pin to one core with CPU=<n>. Raw figures are kept in $OUT.
set -eu
BUILD=$(cd "${1:?usage: load_vs_gerbv.sh BUILD_DIR [ROUNDS] [OTHER_BUILD_DIR]}" && pwd)
ROUNDS=${2:-5}
OTHER=${3:+$(cd "$3" && pwd)}
HERE=$(cd "$(dirname "$0")" && pwd)
CORPUS=${CORPUS:-$HERE/../../../shared/corpus}
OUT=${OUT:-/tmp/ordune-load-vs-gerbv-$$}
TOOL=$BUILD/bin/ordune-tool
[ -x "$TOOL" ] || { echo "no $TOOL" >&2; exit 1; }
[ -z "$OTHER" ] || [ -x "$OTHER/bin/ordune-tool" ] || { echo "no $OTHER/bin/ordune-tool" >&2; exit 1; }
command -v gerbv >/dev/null || { echo "gerbv not found" >&2; exit 1; }
HB=$CORPUS/gerbv-examples/hellboard/hellboard
[ -f "$HB.front.gbr" ] || { echo "no corpus at $CORPUS" >&2; exit 1; }
mkdir -p "$OUT"
PIN=()
[ -n "${CPU:-}" ] && PIN=(taskset -c "$CPU")
export LC_ALL=C

python3 "$HERE/make_boards.py" dense "$OUT"
# 4.5 inches apart in the hellboard's 2.4 inch format.
for n in 2 4; do
    for side in front back; do
        python3 "$HERE/make_boards.py" tile $n 45000 "$HB.$side.gbr" "$OUT/tile$((n * n)).$side.gbr"
    done
done

# board name, then the copper files gerbv draws, then ordune-tool's options.
boards=(dense hellboard tile1 tile4 tile16)
copper() {
    case $1 in
        dense) echo "$OUT/dense.front.gbr $OUT/dense.back.gbr" ;;
        hellboard|tile1) echo "$HB.front.gbr $HB.back.gbr" ;;
        tile*) echo "$OUT/$1.front.gbr $OUT/$1.back.gbr" ;;
    esac
}
options() {
    set -- $(copper "$1") "$1"
    local extra=()
    [ "$3" = hellboard ] && extra=(--drill "$HB.plated-drill.cnc" --drill-units inch)
    echo --component "$1" --solder "$2" "${extra[@]}"
}

measure() {  # measure LABEL COMMAND...: appends "LABEL wall cpu kB" to $OUT/figures
    local label=$1; shift
    if ! python3 "$HERE/../timed_run.py" "$OUT/stderr" "${PIN[@]}" "$@" >"$OUT/time"; then
        echo "failed: $*" >&2; cat "$OUT/stderr" >&2; exit 1
    fi
    read -r wall cpu kb <"$OUT/time"
    echo "$label $wall $cpu $kb" >>"$OUT/figures"
}

: >"$OUT/figures"
for r in $(seq 1 "$ROUNDS"); do
    echo "round $r" >&2
    for b in "${boards[@]}"; do
        # The programs take turns in a new order each round, so that none
        # always runs first (on a cold cache) or right after another.
        progs="ordune gerbv"
        [ -z "$OTHER" ] || progs="$progs other"
        for p in $(printf '%s\n' $progs | shuf); do
            case $p in
            ordune)
                measure "$b ordune" "$TOOL" load $(options "$b") --project "$OUT/$b.prj"
                measure "$b floor" sh -c 'dd if="$1" of="$2.tmp" bs=1M conv=fsync status=none && mv -f "$2.tmp" "$2"' \
                    floor "$OUT/$b.prj" "$OUT/$b.floor" ;;
            other) measure "$b other" "$OTHER/bin/ordune-tool" load $(options "$b") --project "$OUT/$b.other.prj" ;;
            gerbv) measure "$b gerbv" gerbv -x png -o "$OUT/$b.png" $(copper "$b") ;;
            esac
        done
    done
done

python3 - "$OUT/figures" "${boards[@]}" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    board, prog, wall, cpu, kb = line.split()
    rows.setdefault((board, prog), []).append((float(wall), float(cpu), int(kb)))
med = {k: [statistics.median(v[i] for v in vals) for i in range(3)] for k, vals in rows.items()}
def table(a, b, floor):
    """Per board: a's and b's wall, cpu and memory, each a / b."""
    head = f"{'board':<10}"
    for unit in (" s", " cpu", " MB"):
        head += f"{a + unit:>11}{b + unit:>11}{'ratio':>7}"
    print(head + (f"{'save floor s':>13}" if floor else ""))
    for board in sys.argv[2:]:
        x, y = med[(board, a)], med[(board, b)]
        line = f"{board:<10}"
        for i, scale in ((0, 1), (1, 1), (2, 1024)):
            line += f"{x[i] / scale:11.3f}{y[i] / scale:11.3f}{x[i] / y[i]:7.2f}"
        print(line + (f"{med[(board, 'floor')][0]:13.3f}" if floor else ""))
table("ordune", "gerbv", True)
one = med[("tile1", "ordune")]
for b in ("tile4", "tile16"):
    o, g1, g = med[(b, "ordune")], med[("tile1", "gerbv")], med[(b, "gerbv")]
    print(f"{b} against tile1: ordune wall x{o[0]/one[0]:.1f} cpu x{o[1]/one[1]:.1f} memory x{o[2]/one[2]:.1f}; "
          f"gerbv wall x{g[0]/g1[0]:.1f} cpu x{g[1]/g1[1]:.1f}")
if (sys.argv[2], "other") in med:
    table("ordune", "other", False)
print("medians of", len(rows[(sys.argv[2], 'ordune')]), "rounds; wall and cpu (user + system) in seconds")
PY
echo "raw figures: $OUT/figures"
