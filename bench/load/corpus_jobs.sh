# The corpus jobs the comparison scripts load, as "name|ordune-tool load
# arguments": each board in the variants of reading that matter (its files
# found by their names or listed, its own settings or none), a job the load
# refuses, and the dense synthetic board. Sourced: finds the corpus at
# CORPUS (default ../shared/corpus beside the source) or exits, and makes
# the dense board in WORK, a folder of its own removed at exit.
CORPUS=${CORPUS:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../../../shared/corpus}
[ -d "$CORPUS/boards" ] || { echo "no corpus at $CORPUS" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
B=$CORPUS/boards G=$CORPUS/gerbv-examples
python3 "$(dirname "${BASH_SOURCE[0]}")/make_boards.py" dense "$WORK" >/dev/null
jobs=(
  "d1mini|--component $B/D1MiniGSR/D1MiniGSR-F_Cu.gbr --solder $B/D1MiniGSR/D1MiniGSR-B_Cu.gbr --drill $B/D1MiniGSR/D1MiniGSR-PTH.drl --drill-units mm --route $B/D1MiniGSR/D1MiniGSR-Edge_Cuts.gbr"
  "d1mini-noauto|--component $B/D1MiniGSR/D1MiniGSR-F_Cu.gbr --solder $B/D1MiniGSR/D1MiniGSR-B_Cu.gbr --drill $B/D1MiniGSR/D1MiniGSR-PTH.drl --drill-units mm --file-auto 0"
  "d1mini-list|--solder $B/D1MiniGSR/D1MiniGSR-B_Cu.gbr;$B/D1MiniGSR/D1MiniGSR-Edge_Cuts.gbr"
  "example|--component $B/example_board_new_default/example_board-F.Cu.gbr --solder $B/example_board_new_default/example_board-B.Cu.gbr --drill $B/example_board_new_default/example_board-PTH.drl --drill-units mm --route $B/example_board_new_default/example_board-Edge.Cuts.gbr"
  "multivibrator|--solder $B/multivibrator/multivibrator-B.Cu.gbr --drill $B/multivibrator/multivibrator.drl --drill-units mm --route $B/multivibrator/multivibrator-Edge.Cuts.gbr"
  "controller|--solder $B/project-controller/project-controller-B_Cu.gbr --drill $B/project-controller/project-controller.drl --drill-units mm --route $B/project-controller/project-controller-Edge_Cuts.gbr"
  "controller-route-only|--route $B/project-controller/project-controller-Edge_Cuts.gbr"
  "ekf|--solder $G/ekf/l1.off --solder-apertures $G/ekf/ekf.gap"
  "ekf-apt|--component $G/ekf/l1.off --component-apertures $G/ekf/ekf_08.apt"
  "orcad|--component $G/orcad/rs232_cm.top --solder $G/orcad/rs232_cm.bot --drill $G/orcad/rs232_cm.drd"
  "orcad-noauto|--component $G/orcad/rs232_cm.top --solder $G/orcad/rs232_cm.bot --file-auto 0"
  "hellboard|--component $G/hellboard/hellboard.front.gbr --solder $G/hellboard/hellboard.back.gbr --drill $G/hellboard/hellboard.plated-drill.cnc --drill-units inch"
  "hellboard-groups|--component $G/hellboard/hellboard.group1.gbr;$G/hellboard/hellboard.group2.gbr --solder $G/hellboard/hellboard.fab.gbr"
  "hellboard-noauto|--component $G/hellboard/hellboard.front.gbr --solder $G/hellboard/hellboard.back.gbr --file-auto 0"
  "drill-only|--drill $G/hellboard/hellboard.plated-drill.cnc --drill-units inch"
  "missing|--component $WORK/none.gbr --solder $G/hellboard/hellboard.back.gbr"
  "dense|--component $WORK/dense.front.gbr --solder $WORK/dense.back.gbr"
)
