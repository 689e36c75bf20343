#!/bin/bash
# same_calc.sh OLD_BUILD NEW_BUILD
# Loads each corpus job once (with OLD_BUILD's ordune-tool) and calculates it
# with both builds' `ordune-tool calc`, each engine, comparing the saved
# projects byte for byte. Prints one line per job and engine, the CPU time
# (user + system) of each calculation, and exits 1 when any differs. Needs
# the corpus (CORPUS, default ../shared/corpus beside the source).
set -u
OLD=$(cd "${1:?usage: same_calc.sh OLD_BUILD NEW_BUILD}" && pwd)/bin/ordune-tool
NEW=$(cd "${2:?usage: same_calc.sh OLD_BUILD NEW_BUILD}" && pwd)/bin/ordune-tool
HERE=$(cd "$(dirname "$0")" && pwd)
CORPUS=${CORPUS:-$HERE/../../../shared/corpus}
[ -d "$CORPUS/boards" ] || { echo "no corpus at $CORPUS" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
B=$CORPUS/boards G=$CORPUS/gerbv-examples
jobs=(
  "d1mini|--component $B/D1MiniGSR/D1MiniGSR-F_Cu.gbr --solder $B/D1MiniGSR/D1MiniGSR-B_Cu.gbr --drill $B/D1MiniGSR/D1MiniGSR-PTH.drl --drill-units mm --route $B/D1MiniGSR/D1MiniGSR-Edge_Cuts.gbr"
  "example|--component $B/example_board_new_default/example_board-F.Cu.gbr --solder $B/example_board_new_default/example_board-B.Cu.gbr --drill $B/example_board_new_default/example_board-PTH.drl --drill-units mm --route $B/example_board_new_default/example_board-Edge.Cuts.gbr"
  "multivibrator|--solder $B/multivibrator/multivibrator-B.Cu.gbr --drill $B/multivibrator/multivibrator.drl --drill-units mm --route $B/multivibrator/multivibrator-Edge.Cuts.gbr"
  "controller|--solder $B/project-controller/project-controller-B_Cu.gbr --drill $B/project-controller/project-controller.drl --drill-units mm --route $B/project-controller/project-controller-Edge_Cuts.gbr"
  "ekf|--component $G/ekf/l1.off --component-apertures $G/ekf/ekf.gap --dialect WORKBENCH"
  "orcad|--component $G/orcad/rs232_cm.top --solder $G/orcad/rs232_cm.bot"
  "hellboard|--component $G/hellboard/hellboard.front.gbr --solder $G/hellboard/hellboard.back.gbr --drill $G/hellboard/hellboard.plated-drill.cnc --drill-units inch"
  "arduino|--component $CORPUS/tracespace/boards/arduino-uno/arduino-uno.cmp --solder $CORPUS/tracespace/boards/arduino-uno/arduino-uno.sol"
)
status=0
cpu() { awk '{ printf "%.2f", $1 + $2 }' "$1"; }
for job in "${jobs[@]}"; do
    name=${job%%|*}
    # shellcheck disable=SC2086
    if ! "$OLD" load ${job#*|} --project "$WORK/$name.prj" >/dev/null 2>&1; then
        echo "$name: does not load"
        continue
    fi
    for engine in scan offset; do
        # The project names the path it was saved to: both are saved to one.
        /usr/bin/time -o "$WORK/old.time" -f "%U %S" "$OLD" calc "$WORK/$name.prj" --out "$WORK/calc.prj" --engine $engine >/dev/null 2>&1
        mv "$WORK/calc.prj" "$WORK/$name.old.prj"
        /usr/bin/time -o "$WORK/new.time" -f "%U %S" "$NEW" calc "$WORK/$name.prj" --out "$WORK/calc.prj" --engine $engine >/dev/null 2>&1
        mv "$WORK/calc.prj" "$WORK/$name.new.prj"
        if cmp -s "$WORK/$name.old.prj" "$WORK/$name.new.prj"; then
            verdict=same
        else
            verdict=DIFFERENT
            status=1
        fi
        echo "$name $engine: $verdict (cpu old $(cpu "$WORK/old.time") s, new $(cpu "$WORK/new.time") s)"
    done
done
exit $status
