#!/bin/bash
# mutation_run.sh BUILD_DIR [COPIES] [JOBS]
# Mutated copies of the corpus's copper layers through the whole path
# calculation: each copy is loaded as the component side (`ordune-tool
# load`), and a project that loads is calculated by both engines (`calc
# --engine scan` and `--engine offset`), every run under `timeout 60` and
# an address-space limit of 8 GB (prlimit --as). COPIES mutated copies of
# each layer (default 10), JOBS runs at once (default 2). The mutations:
# bit flips, a cut-off file, a coordinate or aperture made huge (up to the
# format's limit), an arc whose centre lies far off or that turns a full
# circle of a huge radius, and a large or crossed region inserted among the
# blocks. Prints, per stage, how the runs ended: done, ended with a message
# (the tool exits non-zero having said why), aborted (a signal), or over
# the time limit; and the slowest runs. Seeded: the same copies each run
# (SEED, default 52). Not part of the test run; needs python3 and the
# corpus (CORPUS, default ../shared/corpus beside the source). Raw results
# are kept in $OUT.
set -eu
BUILD=$(cd "${1:?usage: mutation_run.sh BUILD_DIR [COPIES] [JOBS]}" && pwd)
COPIES=${2:-10}
JOBS=${3:-2}
HERE=$(cd "$(dirname "$0")" && pwd)
CORPUS=${CORPUS:-$HERE/../../shared/corpus}
OUT=${OUT:-/tmp/ordune-mutation-run-$$}
SEED=${SEED:-52}
TOOL=$BUILD/bin/ordune-tool
[ -x "$TOOL" ] || { echo "no $TOOL" >&2; exit 1; }
[ -d "$CORPUS/boards" ] || { echo "no corpus at $CORPUS" >&2; exit 1; }
mkdir -p "$OUT/layers"
export LC_ALL=C

B=$CORPUS/boards G=$CORPUS/gerbv-examples
layers=(
  "$B/D1MiniGSR/D1MiniGSR-F_Cu.gbr" "$B/D1MiniGSR/D1MiniGSR-B_Cu.gbr"
  "$B/example_board_new_default/example_board-F.Cu.gbr"
  "$B/example_board_new_default/example_board-B.Cu.gbr"
  "$B/multivibrator/multivibrator-B.Cu.gbr" "$B/project-controller/project-controller-B_Cu.gbr"
  "$B/D1MiniGSR/D1MiniGSR-Edge_Cuts.gbr" "$B/multivibrator/multivibrator-Edge.Cuts.gbr"
  "$G/orcad/rs232_cm.top" "$G/orcad/rs232_cm.bot" "$G/orcad/rs232_cm.smt" "$G/orcad/rs232_cm.smb"
  "$G/orcad/rs232_cm.sst" "$G/orcad/rs232_cm.ssb" "$G/orcad/rs232_cm.ast" "$G/orcad/rs232_cm.asb"
  "$G/numpres/numpres.pcb.output_group1.grb" "$G/numpres/numpres.pcb.output_group2.grb"
  "$G/numpres/numpres.pcb.output_componentmask.grb" "$G/numpres/numpres.pcb.output_soldermask.grb"
  "$G/numpres/numpres.pcb.output_componentsilk.grb"
  "$G/nollezappare/EtchLayer2Bottom.gdo" "$G/nollezappare/AssemblyTop.gdo"
  "$G/polarity/6_vbat.gbr" "$G/exposure/example.grb" "$G/uwe/example.gbr"
  "$G/hellboard/hellboard.back.gbr" "$G/hellboard/hellboard.fab.gbr"
  "$G/Mentor-BoardStation/artwork_1.grb" "$G/ekf/l1.off"
)

python3 - "$OUT/layers" "$COPIES" "$SEED" "${layers[@]}" <<'EOF'
import os, random, re, sys
out, copies, seed, layers = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
rng = random.Random(seed)
NUM = re.compile(rb"([XYIJ])(-?\d+)")

def blocks_at(data):
    # Offsets just after a block's terminator, outside parameters.
    spots, inside = [], False
    for i, c in enumerate(data):
        if c == ord('%'):
            inside = not inside
        elif c == ord('*') and not inside:
            spots.append(i + 1)
    return spots or [len(data)]

def insert(data, text):
    at = rng.choice(blocks_at(data))
    return data[:at] + b"\n" + text + b"\n" + data[at:]

def bit_flips(data):
    b = bytearray(data)
    for _ in range(rng.randint(1, 8)):
        i = rng.randrange(len(b))
        b[i] ^= 1 << rng.randrange(8)
    return bytes(b)

def cut(data):
    return data[:rng.randrange(1, len(data))]

def huge_number(data):
    found = list(NUM.finditer(data))
    if not found:
        return bit_flips(data)
    m = rng.choice(found)
    digits = rng.choice([b"9" * len(m.group(2).lstrip(b"-")), b"99999999", b"9999999999",
                         b"2147483647", b"99999999999999", m.group(2) + b"000000"])
    return data[:m.start(2)] + rng.choice([b"", b"-"]) + digits + data[m.end(2):]

def huge_aperture(data):
    size = rng.choice([b"999.0", b"99999", b"39.37", b"1e9"])
    return insert(data, b"%ADD999C," + size + b"*%\nD999*X0Y0D03*")

def extreme_arc(data):
    far = rng.choice([b"99999999", b"9999999", b"2000000", b"99999999999"])
    return insert(data, rng.choice([
        b"G75*G03X0Y0I" + far + b"J0D01*",
        b"G75*G02X100Y100I-" + far + b"J" + far + b"D01*",
        b"G74*G03X1000Y0I" + far + b"J" + far + b"D01*",
        b"G03X5000Y5000I1J1D01*",
        b"G75*X0Y0D02*G03X0Y0I" + far + b"J0D01*"]))

def region(data):
    far = rng.choice([b"9999999", b"99999999", b"500000"])
    return insert(data, rng.choice([
        b"G36*X0Y0D02*X" + far + b"Y0D01*X" + far + b"Y" + far + b"D01*X0Y" + far + b"D01*X0Y0D01*G37*",
        b"G36*X0Y0D02*X" + far + b"Y" + far + b"D01*X" + far + b"Y0D01*X0Y" + far + b"D01*X0Y0D01*G37*",
        b"G36*G75*X0Y0D02*G03X0Y0I" + far + b"J0D01*G37*",
        b"G36*X0Y0D02*" + b"".join(b"X%dY%dD01*" % (rng.randrange(10**6), rng.randrange(10**6))
                                   for _ in range(200)) + b"G37*"]))

kinds = [("flip", bit_flips), ("cut", cut), ("number", huge_number), ("aperture", huge_aperture),
         ("arc", extreme_arc), ("region", region)]
for path in layers:
    data = open(path, "rb").read()
    base = os.path.basename(path)
    for k in range(copies):
        name, mutate = kinds[k % len(kinds)]
        open(os.path.join(out, f"{base}.{k:02d}.{name}"), "wb").write(mutate(data))
EOF

run() {  # run COPY: one copy through load and both engines; one result line per stage
    local copy=$1 name; name=$(basename "$copy")
    local args=(--component "$copy")
    case "$name" in l1.off.*) args+=(--component-apertures "$CORPUS/gerbv-examples/ekf/ekf.gap" --dialect WORKBENCH) ;; esac
    limited() {  # limited STAGE COMMAND...: "name stage status seconds message?"
        local stage=$1; shift
        local t0 t1 status=0
        t0=$(date +%s.%N)
        timeout 60 prlimit --as=$((8 << 30)) "$@" >/dev/null 2>"$OUT/$name.$stage.err" || status=$?
        t1=$(date +%s.%N)
        local said=0
        grep -q '^\[Ordune\]\|^ordune-tool' "$OUT/$name.$stage.err" && said=1
        echo "$name $stage $status $(python3 -c "print(f'{$t1 - $t0:.2f}')") $said"
        return $status
    }
    limited load "$TOOL" load "${args[@]}" --project "$OUT/$name.prj" || return 0
    limited scan "$TOOL" calc "$OUT/$name.prj" --out "$OUT/$name.scan.prj" --engine scan || true
    limited offset "$TOOL" calc "$OUT/$name.prj" --out "$OUT/$name.offset.prj" --engine offset || true
    rm -f "$OUT/$name".*prj
}
export -f run
export OUT TOOL CORPUS

ls "$OUT/layers"/* | xargs -P "$JOBS" -I{} bash -c 'run "$@"' _ {} >"$OUT/results"

python3 - "$OUT/results" <<'EOF'
import collections, sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
print(f"{len(set(r[0] for r in rows))} mutated copies")
print(f"{'stage':8} {'runs':>5} {'done':>5} {'message':>8} {'aborted':>8} {'over 60 s':>9} {'slowest s':>10}")
for stage in ("load", "scan", "offset"):
    rs = [r for r in rows if r[1] == stage]
    status = [int(r[2]) for r in rs]
    done = sum(1 for s in status if s == 0)
    over = sum(1 for s in status if s == 124)
    aborted = sum(1 for s in status if s > 128 or s in (125, 126, 127))
    message = sum(1 for r, s in zip(rs, status) if s not in (0, 124) and s <= 128 and r[4] == "1")
    silent = len(rs) - done - over - aborted - message
    slowest = max((float(r[3]) for r in rs), default=0.0)
    print(f"{stage:8} {len(rs):5} {done:5} {message:8} {aborted:8} {over:9} {slowest:10.2f}"
          + (f"   ({silent} failed without a message)" if silent else ""))
print("slowest runs:")
for r in sorted(rows, key=lambda r: -float(r[3]))[:5]:
    print("  ", " ".join(r))
bad = [r for r in rows if int(r[2]) > 128 or int(r[2]) == 124]
for r in bad:
    print("  ABORTED or OVER TIME:", " ".join(r))
EOF
echo "raw results: $OUT/results"
