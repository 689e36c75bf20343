"""timed_run.py STDERR_FILE COMMAND...: runs the command with its output to
/dev/null and its errors to STDERR_FILE, and prints its wall time, its CPU
time (user + system, every thread) and its peak resident memory (kB),
timed to the microsecond (GNU time counts hundredths, too coarse for runs
of a tenth of a second). Exits as the command did."""
import os
import sys
import time

start = time.perf_counter()
pid = os.posix_spawnp(sys.argv[2], sys.argv[2:], os.environ,
                      file_actions=[(os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
                                    (os.POSIX_SPAWN_OPEN, 2, sys.argv[1],
                                     os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)])
_, status, usage = os.wait4(pid, 0)
wall = time.perf_counter() - start
print(f"{wall:.6f} {usage.ru_utime + usage.ru_stime:.6f} {usage.ru_maxrss}")
sys.exit(os.waitstatus_to_exitcode(status))
