"""The deep scan with every type ticked finds what the headless driver finds, format by format, on
an image holding each format (carve.img): once through the image-file command and once with the
image shown as a drive letter. Every plug-in has its row on the type page, SQLite's too, and the
databases are found."""

import collections

from winlib import *  # noqa: F401,F403 (the helpers every case uses)


def _driver_counts(args, image):
    """{extension: hits} of the driver's deep scan over every format."""
    env = dict(os.environ, DRAVOLIN_BUILD_ROOT=os.path.dirname(args.build))
    result = subprocess.run([os.path.join(args.source, "scripts", "scanimage"), "list", "--mode", "6", image],
                            capture_output=True, env=env)
    lines = result.stdout.decode(errors="replace").splitlines()
    check(result.returncode == 0 and lines and lines[-1].startswith("found "), f"scanimage failed: {lines[-3:]}")
    return collections.Counter(line.split("\t")[0].rsplit(".", 1)[-1].lower() for line in lines[:-1])


def _window_counts(d, w, hits):
    """{extension: hits} of the result list's rows. The control dump names only the rows in sight
    ("#elem" lines: row, state, check, size, rectangle, name), so the list is walked a page at a
    time, as the user would, until every row has been seen."""
    names = {}
    list_rect = w.control("listFile")["rect"]
    d.click(list_rect[0] + 120, list_rect[1] + 40)
    d.key("Home")
    for _ in range(hits + 2):
        w.dump()
        with open(w.dump_path, encoding="utf-8") as f:
            for line in f.read().splitlines():
                if line.startswith("#elem\t"):
                    fields = line.split("\t")
                    names[int(fields[1])] = fields[-1]
        if len(names) >= hits:
            break
        d.key("Next")
        time.sleep(0.2)
    check(len(names) == hits, f"{len(names)} of {hits} rows came into sight")
    return collections.Counter(name.rsplit(".", 1)[-1].lower() for name in names.values())


def _scan_all_types(d, w, step):
    from cases.result_files import dump_lines
    w.wait(lambda s: s["page"] == 7, "the type page")
    time.sleep(0.5)
    rows = {r[0]: r for r in dump_lines(w, "#typerow")}
    check("FILE_TYPE_SQLITE" in rows, f"the type page has no SQLite row: {sorted(rows)}")
    w.click("ListCheckAllType")
    time.sleep(0.5)
    rows = {r[0]: r for r in dump_lines(w, "#typerow")}
    unticked = sorted(name for name, r in rows.items() if r[1] != "4")
    check(not unticked, f"rows left unticked by the check-all option: {unticked}")
    d.screenshot(f"{step}-types")
    w.click("btnNext_TypeList")
    w.wait(lambda s: s["page"] == 9, "the results page")
    state = w.wait(lambda s: s["scanning"] == 0 and s["filling"] == 0 and s["listed"] == s["hits"] and s["hits"] > 0,
                   "the end of the deep scan", timeout=180)
    counts = _window_counts(d, w, state["hits"])
    d.screenshot(f"{step}-results")
    return state["hits"], counts




def _differences(expected, hits, counts, what):
    print(f"{what}: {hits} hits, {dict(sorted(counts.items()))}")
    differ = {ext: (counts.get(ext, 0), expected.get(ext, 0)) for ext in set(expected) | set(counts)
              if counts.get(ext, 0) != expected.get(ext, 0)}
    if hits != sum(expected.values()) or differ:
        return [f"{what}: {hits} hits for the driver's {sum(expected.values())}, (window, driver) {differ}"]
    return []


def case_deepscan_formats(d, args):
    from cases.main import MainWindow, map_drive, reset_hint, unmap_drive
    from cases.result_files import fixture, windows_path
    image = fixture(args, "carve.img")
    expected = _driver_counts(args, image)
    check(all(expected.get(ext) for ext in ("bmp", "ico", "db")), f"the driver misses formats: {expected}")
    map_drive(d, "r", image, "CARVE")
    reset_hint(d)
    try:
        w = MainWindow(d, {"DRAVOLIN_TEST_FILE_CHOICE": windows_path(d, image)})
        # The image-file command.
        w.click("OrkuReocverButton")
        w.wait(lambda s: s["page"] == 6, "page 6")
        w.click("btn_LoadVirtualDisk")
        hits, counts = _scan_all_types(d, w, "image")
        faults = _differences(expected, hits, counts, "the image file")
        w.click("btnPrev_ScanResult")
        w.wait(lambda s: s["page"] == 6 and s["hits"] == 0, "page 6 after the results")
        # The same image as a drive letter, picked on page 6.
        rows, _ = w.rows("listHDAndPart")
        ours = [r for r in rows if "R:" in r["text"]]
        check(ours, f"page 6 does not list R: {[r['text'] for r in rows]}")
        r = ours[0]["rect"]
        d.click(r[0] + 10, (r[1] + r[3]) // 2)
        time.sleep(0.3)
        w.click("btnNext_HDPartListCtrl")
        hits, counts = _scan_all_types(d, w, "drive")
        faults += _differences(expected, hits, counts, "the drive")
        check(not faults, "; ".join(faults))
        w.close()
    finally:
        unmap_drive(d, "r")
