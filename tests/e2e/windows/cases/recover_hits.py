"""Recovering deep-scan hits: a disk image through "btn_LoadVirtualDisk", two formats scanned, every
hit checked and recovered into "Quelvar" (each file byte-identical to an original of the fixture),
then recovered again into the same folder: the first files stay and the second run's take free names.
And one large hit carved in small, slowed chunks: the bar moves within it, and Stop ends it there."""

import hashlib

from winlib import *  # noqa: F401,F403 (the helpers every case uses)
from cases.main import MainWindow, reset_hint
from cases.recover import _answer, _dialog_dump, _dialogs, _layout_size, _wait_dialog, _wait_drawn, _wait_gone
from cases.result_files import fixture, tick_rows, windows_path

FORMATS = ["FILE_TYPE_JPG", "FILE_TYPE_PNG"]


def _files(folder):
    """{path below folder: (sha256, mtime)} of every file under it."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = (hashlib.sha256(f.read()).hexdigest(), os.stat(path).st_mtime_ns)
    return found


def _fresh_destination(d):
    """An empty output folder of the case's own, and the file that names it to the test build's
    folder choice."""
    out = os.path.join(d.artifacts, f"{d.case}-out")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    choice = os.path.join(d.artifacts, f"{d.case}-destination.txt")
    with open(choice, "w", encoding="utf-8") as f:
        f.write(windows_path(d, out) + "\n")
    return out, choice


def case_recover_hits(d, args):
    image = fixture(args, "carve.img")
    with open(image + ".manifest", encoding="utf-8") as f:
        placed = [line.split("\t") for line in f.read().splitlines() if line]
    originals = {p[2] for p in placed if p[4] in FORMATS}
    message_size = _layout_size(d.source, "dlg_message")
    dialog_size = _layout_size(d.source, "dlg_recovering")
    out, choice = _fresh_destination(d)
    reset_hint(d)
    w = MainWindow(d, {"DRAVOLIN_TEST_FILE_CHOICE": windows_path(d, image),
                       "DRAVOLIN_TEST_RECOVER_DESTINATION": windows_path(d, choice)})
    w.click("OrkuReocverButton")
    w.wait(lambda s: s["page"] == 6, "page 6")
    w.click("btn_LoadVirtualDisk")
    w.wait(lambda s: s["page"] == 7, "the type page")
    time.sleep(0.5)
    tick_rows(d, w, FORMATS)
    w.click("btnNext_TypeList")
    w.wait(lambda s: s["page"] == 9, "the results page")
    state = w.wait(lambda s: s["scanning"] == 0 and s["filling"] == 0 and s["listed"] == s["hits"] and s["hits"] > 0,
                   "the end of the deep scan", timeout=180)
    hits = state["hits"]
    # Every hit through the type tree's top node.
    from cases.results import _nodes
    w.dump()
    top = min(_nodes(w).values(), key=lambda n: n["box"][1])
    d.click(*top["box"])
    w.wait(lambda s: s["checked"] == hits, f"all {hits} hits checked", timeout=30)
    d.screenshot("checked")

    runs = []
    for run in range(2):
        w.click("btnRestoreFiles")
        question = _wait_dialog(d, message_size, "the recovery question")
        _wait_drawn(d, question, f"question-drawn-{run}")
        # The question offers one folder per type, ticked; untick it for the numbered folders.
        box = MessageBoxLayout(d.source).floats["checkRemainFullPath"]
        d.click(question["rect"][0] + box[0] + 8, question["rect"][1] + (box[1] + box[3]) // 2)
        time.sleep(0.5)
        d.screenshot(f"question-{run}")
        _answer(d, question, "btnYes")
        _wait_gone(d, dialog_size, "the recovery dialog", 120)
        done = _wait_dialog(d, message_size, "the closing question")
        d.screenshot(f"done-{run}")
        _answer(d, done, "btnClose")  # no Explorer
        _wait_gone(d, message_size, "the closing question", 20)
        runs.append(_files(out))

    first, second = runs
    check(len(first) == hits, f"the first run wrote {len(first)} files for {hits} hits: {sorted(first)}")
    check(all(p.startswith("Quelvar" + os.sep) for p in first), f"files outside Quelvar: {sorted(first)}")
    hashes = {h for h, _ in first.values()}
    check(hashes <= originals, f"{len(hashes - originals)} recovered files match no original")
    check(originals <= hashes, f"{len(originals - hashes)} originals were not recovered")
    for path, seen in first.items():
        check(second.get(path) == seen, f"the second run changed {path}")
    added = {p: v for p, v in second.items() if p not in first}
    check(len(added) == hits, f"the second run added {len(added)} files for {hits} hits")
    check(all(p.startswith("Quelvar" + os.sep) and "(1)." in p for p in added), f"not free names: {sorted(added)}")
    check({h for h, _ in added.values()} == hashes, "the second run's files differ from the first's")
    w.close()


def _scan_image(d, w, formats):
    """The image through "btn_LoadVirtualDisk", the formats ticked, scanned; every hit checked."""
    w.click("OrkuReocverButton")
    w.wait(lambda s: s["page"] == 6, "page 6")
    w.click("btn_LoadVirtualDisk")
    w.wait(lambda s: s["page"] == 7, "the type page")
    time.sleep(0.5)
    tick_rows(d, w, formats)
    w.click("btnNext_TypeList")
    w.wait(lambda s: s["page"] == 9, "the results page")
    state = w.wait(lambda s: s["scanning"] == 0 and s["filling"] == 0 and s["listed"] == s["hits"] and s["hits"] > 0,
                   "the end of the deep scan", timeout=180)
    from cases.results import _nodes
    w.dump()
    top = min(_nodes(w).values(), key=lambda n: n["box"][1])
    d.click(*top["box"])
    w.wait(lambda s: s["checked"] == state["hits"], f"all {state['hits']} hits checked", timeout=30)
    return state["hits"]


def case_recover_hit_progress(d, args):
    image = fixture(args, "carve.img")
    message_size = _layout_size(d.source, "dlg_message")
    dialog_size = _layout_size(d.source, "dlg_recovering")
    out, choice = _fresh_destination(d)
    reset_hint(d)
    # The ISO of the fixture (616 KiB) in chunks of 16 KiB, each slowed: about ten seconds for the hit.
    w = MainWindow(d, {"DRAVOLIN_TEST_FILE_CHOICE": windows_path(d, image),
                       "DRAVOLIN_TEST_RECOVER_DESTINATION": windows_path(d, choice),
                       "DRAVOLIN_TEST_CARVE_CHUNK_BYTES": "16384",
                       "DRAVOLIN_TEST_RECOVER_CHUNK_MS": "250"})
    hits = _scan_image(d, w, ["FILE_TYPE_ISO"])
    check(hits == 1, f"the scan found {hits} ISO images, not the fixture's one")
    w.click("btnRestoreFiles")  # one hit: straight to the file it is saved as
    _wait_dialog(d, dialog_size, "the recovery dialog")
    seen = []
    controls = {}
    while len({v for v in seen if 0 < v < 1000}) < 3:
        state, controls = _dialog_dump(d, w)
        check(state.get("recovering") == 1, f"the carve ended before its bar was seen moving: {seen}")
        seen.append(state["progress"])
    d.screenshot("moving")
    print(f"the bar within the hit: {seen}")
    check(seen == sorted(seen), f"the bar went back within one hit: {seen}")
    check(seen[-1] < 900, f"the hit was nearly done before Stop could be pressed: {seen}")
    rect = [r for r in controls["btnStop"] if r["visible"]][-1]["rect"]
    started = time.time()
    d.click((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)
    _wait_gone(d, dialog_size, "the recovery dialog after Stop", 10)
    took = time.time() - started
    print(f"Stop ended the carve {took:.1f} s after the click")
    check(took < 5, f"Stop took {took:.1f} s to end the carve")
    check(not os.listdir(out), f"the stopped carve left {os.listdir(out)}")
    check(not _dialogs(d, message_size), "a closing question came after a stopped carve")
    check(w.state()["page"] == 9, "the results page was left")
    d.screenshot("stopped")
    w.close()
