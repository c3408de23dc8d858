"""The result list at 200,000 deep-scan hits, as a user meets it after a scan of a large disk: a sort
by size both ways and by name, the name filter, tick all and a scroll to the last row, each checked
against the hits the scan found (their order, their number, the checked bytes). bench/result-list.sh
drives the same window to time these actions."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)
from cases.hits_image import hits_image
from cases.main import MainWindow, reset_hint
from cases.result_files import dump_lines, tick_rows, windows_path

HITS = 200000


def fnv(values):
    """FNV-1a over each value's text and a newline: the digest the dump gives of the shown rows."""
    h = 2166136261
    for v in values:
        for c in (str(v) + "\n").encode("utf-8"):
            h = ((h ^ c) * 16777619) & 0xFFFFFFFF
    return h


def list_state(w):
    """The "#rows" and "#input" lines of the dump, and the rows in sight (row, state, checked, size,
    rect, name)."""
    w.dump()
    rows, inputs, seen = {}, {}, []
    with open(w.dump_path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("#rows "):
                for item in line.split()[1:]:
                    k, v = item.split("=")
                    rows[k] = int(v, 16) if k in ("sizes", "names") else int(v)
            elif line.startswith("#input "):
                for item in line.split()[1:]:
                    k, v = item.split("=")
                    inputs[k] = [] if v == "-" else [int(x) for x in v.split(",")] if k == "recent" else int(v)
            elif line.startswith("#elem\t"):
                _, row, state, checked, size, rect, name = (line.split("\t") + [""] * 7)[:7]
                seen.append(dict(row=int(row), checked=checked == "1", size=int(size), rect=ints(rect), name=name))
    return rows, inputs, seen


def wait_rows(w, condition, what, timeout=60):
    deadline = time.time() + timeout
    last = None
    while time.time() < deadline:
        last = list_state(w)
        if condition(*last):
            return last
        time.sleep(0.5)
    raise Failure(f"{what}: not reached within {timeout} s ({last[0] if last else None})")


def open_hits(d, args, count, extra_env=None):
    """The program after a deep scan of an image of count hits, every hit in the row view, and the
    hits as the scan found them ([(name, size)] in the order it found them)."""
    folder = os.path.abspath(args.fixtures or os.path.join(args.build, "..", "fixtures"))
    if not os.path.exists(os.path.join(folder, "carve.img.manifest")):
        raise Skip("the carve fixture is missing")
    image, _ = hits_image(folder, count)
    reset_hint(d)
    env = {"DRAVOLIN_TEST_FILE_CHOICE": windows_path(d, image), "DRAVOLIN_TEST_FILL_MS": "20"}
    env.update(extra_env or {})
    w = MainWindow(d, env)
    w.click("OrkuReocverButton")
    w.wait(lambda s: s["page"] == 6, "page 6")
    w.click("btn_LoadVirtualDisk")
    w.wait(lambda s: s["page"] == 7, "the type page")
    time.sleep(0.5)
    tick_rows(d, w, ["FILE_TYPE_GIF"])
    w.click("btnNext_TypeList")
    w.wait(lambda s: s["page"] == 9, "the results page")
    # Each dump lists every hit, which takes the window a while at this size: the wait asks seldom.
    started = time.time()
    while True:
        state = w.state()
        if state["scanning"] == 0 and state["filling"] == 0 and state["listed"] == state["hits"] > 0:
            break
        if time.time() - started > 240:
            raise Failure(f"the deep scan and the fill did not end within 240 s (state {state})")
        time.sleep(3)
    print(f"scanned and filled {state['hits']} hits in {time.time() - started:.0f} s")
    hits = [(h[0], int(h[2])) for h in dump_lines(w, "#hit")]
    check(len(hits) == count, f"the scan found {len(hits)} of the {count} hits")
    w.click("optListView")
    wait_rows(w, lambda r, i, e: r.get("shown") == count and e and e[0]["rect"][3] - e[0]["rect"][1] == 22,
              "the row view")
    return w, hits


def case_results_large(d, args):
    w, hits = open_hits(d, args, HITS)
    sizes = [s for _, s in hits]
    d.screenshot("filled")

    # "FileSize": largest first, then smallest first, every row in place.
    w.click("FileSize")
    rows, _, seen = wait_rows(w, lambda r, i, e: r["sizes"] == fnv(sorted(sizes, reverse=True)), "largest first")
    check(rows["shown"] == HITS, f"{rows['shown']} rows shown")
    check(seen and seen[0]["size"] == max(sizes), f"the first row in sight: {seen[:1]}")
    d.screenshot("size-descending")
    w.click("FileSize")
    wait_rows(w, lambda r, i, e: r["sizes"] == fnv(sorted(sizes)), "smallest first")
    # "FileName" keeps its own direction: its first click sorts Z before A.
    w.click("FileName")
    names = sorted((n for n, _ in hits), reverse=True)
    wait_rows(w, lambda r, i, e: r["names"] == fnv(names), "names from Z to A")

    # A scroll to the end shows the last row (the End key, as the user would).
    list_rect = w.control("listFile")["rect"]
    d.click(list_rect[0] + 120, list_rect[1] + 60)
    d.key("End")
    rows, _, seen = wait_rows(w, lambda r, i, e: r["last"] == HITS - 1 and e and e[-1]["name"] == names[-1],
                              "the last row in sight")
    check(seen[-1]["rect"][3] <= list_rect[3], f"the last row lies inside the list: {seen[-1]} in {list_rect}")
    d.screenshot("end")

    # The name filter shows exactly the hits whose name holds the text, in the sorted order.
    w.click("NameFilter")
    subprocess.run(["xdotool", "type", "--delay", "60", "File00012"], env=d.env, check=True)
    kept = [n for n in names if "File00012" in n]
    rows, _, seen = wait_rows(w, lambda r, i, e: r["shown"] == len(kept) and r["names"] == fnv(kept),
                              "the name filter")
    d.screenshot("filtered")
    for _ in range(len("File00012")):
        d.key("BackSpace")
    wait_rows(w, lambda r, i, e: r["shown"] == HITS, "every row back")

    # Tick all, from the box of the type tree's top node: every hit checked, the checked bytes are
    # every hit's.
    nodes = {}
    w.dump()
    with open(w.dump_path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("#node\t"):
                _, kind, rect, checked, box, label, key = (line.split("\t") + [""] * 7)[:7]
                nodes.setdefault("first", tuple(ints(box)))
    check("first" in nodes, "the type tree shows its nodes")
    d.click(*nodes["first"])
    rows, _, seen = wait_rows(w, lambda r, i, e: r["checked"] == HITS, "every row checked")
    check(rows["bytes"] == sum(sizes), f"checked bytes {rows['bytes']}, the hits hold {sum(sizes)}")
    check(w.state()["checked"] == HITS, "the page counts every hit checked")
    check(all(e["checked"] for e in seen), "the rows in sight show their check marks")
    d.screenshot("ticked")
    w.close()
