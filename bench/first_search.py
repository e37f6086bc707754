#!/usr/bin/env python3
"""The first search after the table is sized or cleared, over UCI: time and page faults.

Each round sizes the table with "setoption name Hash value N" and "isready" for every
size asked, in turn, and times the "go" that follows from the start position (from
sending "go" to reading "bestmove"). Then, with the table of the last size still in
place, it times the same search after "ucinewgame" and after "Clear Hash". The page
faults of a search are the engine process's own (minor and major, from
/proc/PID/stat) between the same two moments: a table whose memory is resident when
it is sized takes none.

    bench/first_search.py --engine build/src/frontend/quorvel --hash 0 1024 --rounds 50

Run it under taskset to keep the engine on given cores. It prints each case's median,
spread and 90th percentile in milliseconds, and its faults, and the difference of each
case's median from the first size's.
"""

import argparse
import os
import statistics
import sys
import time

from clock_match import Uci

STAT_MINOR_FAULTS = 9
STAT_MAJOR_FAULTS = 11


class Engine(Uci):
    """The engine on pipes, with its page faults."""

    def faults(self):
        """Minor and major page faults so far, over all the engine's threads."""
        with open("/proc/%d/stat" % self.process.pid) as stat:
            # The command name, in parentheses, may hold spaces: count from after it.
            fields = stat.read().rsplit(")", 1)[1].split()
        # Field numbers count from the state, the first after the name, as field 3.
        return int(fields[STAT_MINOR_FAULTS - 2]) + int(fields[STAT_MAJOR_FAULTS - 2])

    def search(self, go):
        """Milliseconds and page faults from "go" to "bestmove"."""
        self.send("position startpos")
        self.ready()
        before = self.faults()
        started = time.monotonic()
        self.send(go)
        self.read_until(r"bestmove ")
        elapsed = (time.monotonic() - started) * 1000
        return elapsed, self.faults() - before


def describe(samples):
    times = sorted(ms for ms, _ in samples)
    faults = [count for _, count in samples]
    p90 = times[min(len(times) - 1, int(0.9 * len(times)))]
    return statistics.median(times), times[0], times[-1], p90, statistics.median(faults), max(faults)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", required=True)
    parser.add_argument("--hash", type=int, nargs="+", default=[0, 1024],
                        help="the sizes in MiB, each sized anew every round; the first is the reference")
    parser.add_argument("--go", default="go depth 4")
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--threads", type=int, help="the engine's Threads option; its default when left out")
    parser.add_argument("--workdir", default=".", help="where the engine runs (and logs)")
    args = parser.parse_args()

    os.makedirs(args.workdir, exist_ok=True)
    engine = Engine([os.path.abspath(args.engine)], args.workdir)
    engine.send("uci")
    engine.read_until(r"uciok$")
    if args.threads is not None:
        engine.send("setoption name Threads value %d" % args.threads)
    engine.ready()

    cases = ["Hash %d" % mib for mib in args.hash]
    last = cases[-1]
    cases += [last + " after ucinewgame", last + " after Clear Hash"]
    samples = {case: [] for case in cases}
    try:
        for _ in range(args.rounds):
            for mib in args.hash:
                engine.send("setoption name Hash value %d" % mib)
                engine.ready()
                samples["Hash %d" % mib].append(engine.search(args.go))
            engine.send("ucinewgame")
            engine.ready()
            samples[last + " after ucinewgame"].append(engine.search(args.go))
            engine.send("setoption name Clear Hash")
            engine.ready()
            samples[last + " after Clear Hash"].append(engine.search(args.go))
    finally:
        engine.quit()

    reference = describe(samples[cases[0]])[0]
    print("%s, %d rounds (ms from go to bestmove; page faults in the search)" % (args.go, args.rounds))
    for case in cases:
        median, low, high, p90, faults, most = describe(samples[case])
        print("%-32s median %7.2f, spread %7.2f..%7.2f, p90 %7.2f, faults median %d max %d; "
              "median - reference %+.2f" % (case, median, low, high, p90, faults, most,
                                            median - reference))
    return 0


if __name__ == "__main__":
    sys.exit(main())
