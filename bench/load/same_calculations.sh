#!/bin/bash
# same_calculations.sh REF_BUILD NEW_BUILD [THREADS]
# Loads every corpus job of same_projects.sh (in its variants) and the dense
# synthetic board with NEW_BUILD/bin/ordune-tool, then calculates every
# path layer of the job with both engines (`ordune-tool calc --engine scan`
# and `--engine offset`) by REF_BUILD on its own, and by NEW_BUILD on one
# thread and on THREADS threads (default 8; ORDUNE_THREADS), each saving to
# the same project path, and compares the three projects byte for byte,
# with the exit codes and what each printed. Prints one line per job and
# engine and exits 1 when any differs. With FILES=1 every other Gerber file
# of the corpus (masks, silk, outlines and the single-construct files among
# them) is then taken as a one-sided job of its own, those the load refuses
# left out; FILES=only takes those alone. Needs the corpus (CORPUS, default
# ../shared/corpus beside the source).
set -u
REF=$(cd "${1:?usage: same_calculations.sh REF_BUILD NEW_BUILD [THREADS]}" && pwd)/bin/ordune-tool
NEW=$(cd "${2:?usage: same_calculations.sh REF_BUILD NEW_BUILD [THREADS]}" && pwd)/bin/ordune-tool
THREADS=${3:-8}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/corpus_jobs.sh"
jobs+=(
  "ekf-workbench|--component $G/ekf/l1.off --component-apertures $G/ekf/ekf.gap --dialect WORKBENCH"
  "numpres|--component $G/numpres/numpres.pcb.output_group1.grb --solder $G/numpres/numpres.pcb.output_group2.grb"
)
if [ "${FILES:-0}" = only ]; then jobs=(); fi
if [ "${FILES:-0}" != 0 ]; then
    while IFS= read -r file; do
        jobs+=("${file#"$CORPUS"/}|--component $file")
    done < <(find "$CORPUS" -type f | grep -v -i -E '\.(drl|drd|exc|xnc|cnc|txt|tap|apt|gap|md|json|png|svg)$|LICENSE|README' | sort)
fi
status=0
for job in "${jobs[@]}"; do
    name=${job%%|*}
    IFS=' ' read -r -a args <<<"${job#*|}"
    rm -f "$WORK/job.prj"
    if ! "$NEW" load "${args[@]}" --project "$WORK/job.prj" >/dev/null 2>&1; then
        echo "no job   $name (the load refuses it)"
        continue
    fi
    for engine in scan offset; do
        for run in ref one many; do
            tool=$NEW threads=1
            [ $run = ref ] && tool=$REF
            [ $run = many ] && threads=$THREADS
            rm -f "$WORK/out.prj"
            ORDUNE_THREADS=$threads "$tool" calc "$WORK/job.prj" --engine $engine --out "$WORK/out.prj" \
                >"$WORK/$run.out" 2>&1
            echo "exit $?" >>"$WORK/$run.out"
            if [ -f "$WORK/out.prj" ]; then mv "$WORK/out.prj" "$WORK/$run.prj"; else : >"$WORK/$run.prj"; fi
        done
        if cmp -s "$WORK/ref.prj" "$WORK/one.prj" && cmp -s "$WORK/ref.prj" "$WORK/many.prj" &&
            cmp -s "$WORK/ref.out" "$WORK/one.out" && cmp -s "$WORK/ref.out" "$WORK/many.out"; then
            echo "same     $name $engine ($(stat -c %s "$WORK/many.prj") bytes, $(tail -n1 "$WORK/many.out"))"
        else
            echo "DIFFERS  $name $engine"
            for run in one many; do
                cmp "$WORK/ref.prj" "$WORK/$run.prj" | head -1
                diff "$WORK/ref.out" "$WORK/$run.out" | head -3
            done
            status=1
        fi
    done
done
exit $status
