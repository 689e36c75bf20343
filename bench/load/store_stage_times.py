#!/usr/bin/env python3
"""store_stage_times.py REF_BUILD NEW_BUILD PROJECT... [--runs N] [--engine E] [--threads T]

The time `ordune-tool calc` spends opening its project, switching sides and
saving, by two builds in one run: each calculation runs under `perf record`
(sampling every 0.25 ms with call stacks), REF and NEW taking turns, and the
samples of the calling thread are sorted by the stage on their stack:
  open    CVelmDoc::LoadProject and the working side's LoadTempFile after it
  save    CVelmDoc::SaveProject
  switch  CVelmDoc::SwitchSide, each call on its own
Prints per project, build and stage the median over the runs of the stage's
wall time (its first sample to its last, plus one period) and of its CPU time
(its samples); a side switch as the mean of the calls in one run. Needs perf
and a build with debug information (RelWithDebInfo)."""
import os, statistics, subprocess, sys, tempfile

FREQ = 4000
def has(frames, symbol):
    return any(symbol in f for f in frames)


# Each stage by the frames on a sample's stack (the tool's own OpenProject
# is inlined into its caller: its two calls stand for it).
STAGES = [
    ("open", lambda fr: has(fr, "CVelmDoc::LoadProject") or
     (has(fr, "CVelmDoc::LoadTempFile") and not has(fr, "CVelmDoc::SwitchSide"))),
    ("save", lambda fr: has(fr, "CVelmDoc::SaveProject")),
    ("switch", lambda fr: has(fr, "CVelmDoc::SwitchSide")),
]


def stage_times(data):
    script = subprocess.run(["perf", "script", "-i", data, "--no-inline", "-F", "pid,tid,time,ip,sym"],
                            capture_output=True, text=True).stdout
    samples = []  # (time, frames) of the calling thread
    head, frames = None, []
    for line in script.splitlines() + [""]:
        if not line.strip():
            if head and head[0] == head[1]:
                samples.append((head[2], frames))
            head, frames = None, []
        elif line[0] == "\t":
            frames.append(line.strip().split(" ", 1)[-1])
        else:
            parts = line.split()  # PID/TID TIME:
            pid, tid = parts[0].split("/")
            head = (pid, tid, float(parts[1].rstrip(":")))
    period = 1.0 / FREQ
    result = {}
    for name, inStage in STAGES:
        times = [t for t, fr in samples if inStage(fr)]
        calls, start, last = [], None, None
        for t in times:
            if start is not None and t - last > 0.05:  # a gap: the next call
                calls.append((start, last, count))
                start = None
            if start is None:
                start, count = t, 0
            last, count = t, count + 1
        if start is not None:
            calls.append((start, last, count))
        if calls:
            wall = statistics.mean(e - s + period for s, e, _ in calls)
            cpu = statistics.mean(c * period for _, _, c in calls)
            result[name] = (wall * 1000, cpu * 1000, len(calls))
    return result


def main():
    args = sys.argv[1:]
    opts = {"--runs": "3", "--engine": "offset", "--threads": "8"}
    rest = []
    while args:
        a = args.pop(0)
        if a in opts:
            opts[a] = args.pop(0)
        else:
            rest.append(a)
    if len(rest) < 3:
        sys.exit(__doc__)
    builds = {"ref": os.path.join(rest[0], "bin/ordune-tool"), "new": os.path.join(rest[1], "bin/ordune-tool")}
    env = dict(os.environ, ORDUNE_THREADS=opts["--threads"])
    with tempfile.TemporaryDirectory() as work:
        for project in rest[2:]:
            got = {b: {s: [] for s, _ in STAGES} for b in builds}
            for _ in range(int(opts["--runs"])):
                for b, tool in builds.items():
                    data = os.path.join(work, "perf.data")
                    subprocess.run(["perf", "record", "-q", "-F", str(FREQ), "--call-graph", "dwarf,16384",
                                    "-o", data, tool, "calc", project, "--engine", opts["--engine"],
                                    "--out", os.path.join(work, "out.prj")],
                                   env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    for s, v in stage_times(data).items():
                        got[b][s].append(v)
            print(f"{os.path.basename(project)} ({opts['--engine']}, {opts['--threads']} threads, "
                  f"median of {opts['--runs']}): wall / CPU ms")
            for s, _ in STAGES:
                line = f"  {s:7s}"
                for b in builds:
                    v = got[b][s]
                    if v:
                        line += (f"  {b} {statistics.median(x[0] for x in v):6.1f} / "
                                 f"{statistics.median(x[1] for x in v):6.1f}")
                        if s == "switch":
                            line += f" (x{v[0][2]})"
                print(line)


if __name__ == "__main__":
    main()
