#!/bin/bash
# same_projects.sh OLD_BUILD NEW_BUILD
# Loads every corpus job (in its variants), the dense synthetic board and the
# 4 x 4 tiling with OLD_BUILD/bin/ordune-tool and NEW_BUILD/bin/ordune-tool,
# each saving to the same project path, and compares the saved projects byte
# for byte, the exit codes and what each printed. Prints one line per job and
# exits 1 when any job differs. Needs the corpus (CORPUS, default
# ../shared/corpus beside the source).
set -u
OLD=$(cd "${1:?usage: same_projects.sh OLD_BUILD NEW_BUILD}" && pwd)/bin/ordune-tool
NEW=$(cd "${2:?usage: same_projects.sh OLD_BUILD NEW_BUILD}" && pwd)/bin/ordune-tool
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/corpus_jobs.sh"
for side in front back; do
    python3 "$HERE/make_boards.py" tile 4 45000 "$G/hellboard/hellboard.$side.gbr" "$WORK/tile16.$side.gbr" >/dev/null
done
jobs+=("tile16|--component $WORK/tile16.front.gbr --solder $WORK/tile16.back.gbr")
status=0
for job in "${jobs[@]}"; do
    name=${job%%|*}
    IFS=' ' read -r -a args <<<"${job#*|}"
    for which in old new; do
        tool=$OLD; [ $which = new ] && tool=$NEW
        rm -f "$WORK/job.prj"
        "$tool" load "${args[@]}" --project "$WORK/job.prj" >"$WORK/$which.out" 2>&1
        echo "exit $?" >>"$WORK/$which.out"
        if [ -f "$WORK/job.prj" ]; then mv "$WORK/job.prj" "$WORK/$which.prj"; else : >"$WORK/$which.prj"; fi
    done
    if cmp -s "$WORK/old.prj" "$WORK/new.prj" && cmp -s "$WORK/old.out" "$WORK/new.out"; then
        echo "same     $name ($(stat -c %s "$WORK/new.prj") bytes, $(tail -n1 "$WORK/new.out"))"
    else
        echo "DIFFERS  $name"; diff "$WORK/old.out" "$WORK/new.out" | head -5
        cmp "$WORK/old.prj" "$WORK/new.prj" | head -2
        status=1
    fi
done
exit $status
