"""The tile view's select-all box ("全选") on the 3,000 files of ntfs-results.img: ticked, every visible
file is selected and the status line and the recover command follow, in the tile view and after a
switch to the rows; unticked, none."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)


def _status(w):
    return w.control("BottomStatus")["text"]


def case_results_select_all(d, args):
    from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive
    from cases.recover import _answer, _layout_size, _wait_dialog, _wait_gone
    image = os.path.join(args.fixtures, "ntfs-results.img")
    if not os.path.exists(image):
        raise Skip("the fixture ntfs-results.img is missing")
    message_size = _layout_size(d.source, "dlg_message")
    map_drive(d, "n", image, "RESULTS")
    reset_hint(d)
    try:
        w = MainWindow(d)
        state = scan_volume(d, w, "n")
        found = state["found"]
        check(found > 2900 and state["checked"] == 0, f"the scan: {state}")
        w.click("optThumbView")
        w.wait(lambda s: s["page"] == 9, "the tile view")
        time.sleep(0.5)
        check(w.visible("checkSelectAll"), "the tile view shows no select-all box")
        w.click("checkSelectAll")
        state = w.wait(lambda s: s["checked"] == s["visible"] == found, "every file selected by the box", timeout=60)
        check(f"已选中 {found} 个文件" in _status(w), f"the status line does not follow: {_status(w)!r}")
        d.screenshot("tiles-all")
        # The rows keep the selection, and recover takes it: its question comes, not "tick something".
        w.click("optListView")
        time.sleep(0.5)
        check(w.state()["checked"] == found, "the rows lost the selection")
        d.screenshot("rows-all")
        w.click("btnRestoreFiles")
        question = _wait_dialog(d, message_size, "the recovery question")
        d.screenshot("recover-question")
        _answer(d, question, "btnClose")  # no recovery now
        _wait_gone(d, message_size, "the recovery question", 20)
        # Unticked in the tiles: nothing selected.
        w.click("optThumbView")
        time.sleep(0.5)
        w.click("checkSelectAll")
        w.wait(lambda s: s["checked"] == 0, "nothing selected after the box is unticked", timeout=60)
        check("已选中 0 个文件" in _status(w), f"the status line does not follow: {_status(w)!r}")
        d.screenshot("tiles-none")
        # The view is a setting the next cases of this prefix start with: leave the rows.
        w.click("optListView")
        time.sleep(0.5)
        w.close()
    finally:
        unmap_drive(d, "n")
