#!/usr/bin/env python3
"""The result list's actions in the real window: the tests' build under Wine and Xvfb after a deep
scan of an image of many small hits (the fill timer lifted to 20 ms), each action made through the
X server as a user makes it and timed by the window from the input to the end of the paint that
answers it (the longest of the waits the action's inputs caused), with the process's memory per row.
   bench/result-list-window.py --build BUILD/win --source SOURCE --fixtures FIXTURES [--hits N]
Started by result-list.sh."""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "windows"))

import winlib  # noqa: E402
from winlib import Failure, check, ints  # noqa: E402
from cases.results_large import list_state, open_hits, wait_rows  # noqa: E402


def timed(w, what, act, done, timeout=120):
    """Makes the action, waits for its result, and returns the longest input-to-paint wait of the
    inputs made since it began."""
    before = list_state(w)[1]["paints"]
    act()
    rows, inputs, seen = wait_rows(w, done, what, timeout)
    # The paints that answer the inputs may come after the result shows in the dump: let them land.
    time.sleep(0.6)
    rows, inputs, seen = list_state(w)
    new = inputs["paints"] - before
    waits = inputs["recent"][-new:] if new > 0 else []
    check(waits, f"{what}: no paint answered the input")
    return max(waits), rows, seen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--fixtures", default="")
    parser.add_argument("--hits", type=int, default=200000)
    parser.add_argument("--shard", type=int, default=9)
    args = parser.parse_args()
    args.build, args.source = os.path.abspath(args.build), os.path.abspath(args.source)
    args.fixtures = os.path.abspath(args.fixtures) if args.fixtures else ""
    d = winlib.Desktop(args, "bench_result_list")

    def xdo(*command):
        subprocess.run(["xdotool", *command], env=d.env, check=True)

    figures = []
    try:
        from cases.main import MainWindow, reset_hint
        reset_hint(d)
        # The process on its home page, before any hit: the base of the memory per row.
        w0 = MainWindow(d)
        base = list_state(w0)[1]
        w0.close()
        w, hits = open_hits(d, args, args.hits)
        count = len(hits)
        filled = list_state(w)[1]
        per_row = (filled["private"] - base["private"]) / count
        print(f"memory: private bytes {base['private']} at home, {filled['private']} with {count} rows: "
              f"{per_row:.0f} bytes a row (working set {(filled['working'] - base['working']) / count:.0f})",
              flush=True)
        list_rect = w.control("listFile")["rect"]

        sizes = sorted(s for _, s in hits)
        for header in ("FileSize", "FileName"):
            previous = list_state(w)[0]
            ms, rows, _ = timed(w, f"sort by {header}", lambda: w.click(header),
                                lambda r, i, e: r["sizes"] != previous["sizes"] or r["names"] != previous["names"])
            figures.append((f"sort by {header}", ms))
        previous = list_state(w)[0]
        d.click(list_rect[0] + 120, list_rect[1] + 60)
        time.sleep(0.5)
        ms, rows, _ = timed(w, "wheel notch", lambda: xdo("click", "5"),
                            lambda r, i, e: r["scroll"] > 0)
        figures.append(("wheel notch", ms))

        # The thumb: at the top of the bar at the list's right edge, dragged to its bottom.
        rows = list_state(w)[0]
        x = list_rect[2] - 5
        top = list_rect[1] + 26 + 6
        xdo("mousemove", str(x), str(top))
        time.sleep(0.5)

        def drag():
            xdo("mousedown", "1")
            for y in range(top, list_rect[3] + 40, 40):
                xdo("mousemove", str(x), str(y))
            xdo("mouseup", "1")

        ms, rows, seen = timed(w, "thumb drag to the end", drag, lambda r, i, e: r["last"] == r["shown"] - 1)
        figures.append(("thumb drag to the end", ms))
        print(f"the drag ends on positions {rows['first']} to {rows['last']} of {rows['shown']}", flush=True)

        w.dump()
        nodes = []
        with open(w.dump_path, encoding="utf-8") as f:
            for line in f.read().splitlines():
                if line.startswith("#node\t"):
                    nodes.append(tuple(ints(line.split("\t")[4])))
        check(len(nodes) >= 2, "the type tree shows its nodes")
        ms, rows, _ = timed(w, "tick all (the tree's top node)", lambda: d.click(*nodes[0]),
                            lambda r, i, e: r["checked"] == count)
        figures.append(("tick all (the tree's top node)", ms))
        ms, rows, _ = timed(w, "tree tick (a category)", lambda: d.click(*nodes[1]),
                            lambda r, i, e: r["checked"] == 0)
        figures.append(("tree tick (a category)", ms))

        w.click("NameFilter")
        time.sleep(0.5)
        kept = sum(1 for n, _ in hits if "File00012" in n)
        ms, rows, _ = timed(w, "name filter", lambda: xdo("type", "--delay", "150", "File00012"),
                            lambda r, i, e: r["shown"] == kept)
        figures.append(("name filter (typing File00012)", ms))
        ms, rows, _ = timed(w, "name filter cleared", lambda: [d.key("BackSpace") for _ in range(9)],
                            lambda r, i, e: r["shown"] == count)
        figures.append(("name filter cleared", ms))
        d.screenshot("bench-end")
        after = list_state(w)[1]
        w.close()
    except Failure as failure:
        print(f"FAILED: {failure}")
        d.screenshot("bench-failure")
        return 1
    finally:
        d.close()
    print(f"\nthe real window under Wine, {count} rows (input to the end of the paint that answers it):")
    for name, ms in figures:
        print(f"  {name:34} {ms:6d} ms")
    print(f"  {'memory per row':34} {per_row:6.0f} bytes (private bytes, after the fill, over the home page's)")
    print(f"  {'memory per row after the actions':34} {(after['private'] - base['private']) / count:6.0f} bytes")
    keys = " ".join(f"{name.split(' (')[0].replace(' ', '_')}_ms={ms}" for name, ms in figures)
    print(f"rows={count} {keys} bytes_per_row={per_row:.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
