#!/bin/bash
# random_boards.sh BUILD [FIRST_SEED] [COUNT] [SHARDS]
# Judges COUNT random boards (default 1000) from FIRST_SEED on (default 2000,
# seeds no test run uses) with both engines, hairline fills, outlined pads and necks
# on, through the isolation corpus test of BUILD/bin/test_planning, in SHARDS
# (default 4) gtest shards run side by side. Each shard's output is kept in
# OUT (default a new folder under /tmp, printed), and the table of its
# layers is summed up per engine and kind of layer by summary.py.
set -u
BIN=$(cd "${1:?usage: random_boards.sh BUILD [FIRST_SEED] [COUNT] [SHARDS]}" && pwd)/bin/test_planning
FIRST=${2:-2000}
COUNT=${3:-1000}
SHARDS=${4:-4}
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=${OUT:-$(mktemp -d /tmp/random_boards.XXXXXX)}
mkdir -p "$OUT"
echo "shard outputs in $OUT" >&2
start=$(date +%s)
pids=()
for ((k = 0; k < SHARDS; ++k)); do
    ORDUNE_RANDOM_FIRST_SEED=$FIRST ORDUNE_RANDOM_BOARDS=$COUNT \
    ORDUNE_RANDOM_HAIRLINES=1 ORDUNE_RANDOM_OUTLINED=1 ORDUNE_RANDOM_NECKS=1 \
    GTEST_TOTAL_SHARDS=$SHARDS GTEST_SHARD_INDEX=$k \
        "$BIN" --gtest_filter='Boards/IsolationCorpus.*/random_*' >"$OUT/shard$k.txt" 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
echo "$COUNT boards in $(( $(date +%s) - start )) s wall, $SHARDS shards; tests failing: $status" >&2
python3 "$HERE/summary.py" "$OUT"/shard*.txt
exit $status
