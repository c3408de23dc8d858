"""A recovery of 50,000 found files (ntfs-many.img shown as a drive letter): the recovery dialog keeps
showing the count, the name and the bar while it runs, Stop ends the run within a second, and a run
to the end closes the dialog within a second of the last file written, every file byte-identical to
the fixture's manifest under its former folder."""

import hashlib
import shutil

from winlib import *  # noqa: F401,F403 (the helpers every case uses)

# Scanning, listing and twice recovering 50,000 files takes about five minutes under Wine.
TIMEOUT = 600


def _count_files(folder):
    return sum(len(names) for _, _, names in os.walk(folder))


def _destination(d, choice, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    path = subprocess.run(["winepath", "-w", out], env=d.env, capture_output=True, check=True).stdout.decode().strip()
    with open(choice, "w", encoding="utf-8") as f:
        f.write(path + "\n")


def _start(d, w, out, choice):
    from cases.recover import _answer, _layout_size, _wait_dialog
    _destination(d, choice, out)
    w.click("btnRestoreFiles")
    _answer(d, _wait_dialog(d, _layout_size(d.source, "dlg_message"), "the recovery question"), "btnYes")
    return _wait_dialog(d, _layout_size(d.source, "dlg_recovering"), "the recovery dialog")


def case_recover_many(d, args):
    from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive
    from cases.recover import _answer, _dialog_dump, _dialogs, _layout_size, _wait_dialog, _wait_gone
    image = os.path.join(args.fixtures, "ntfs-many.img")
    if not os.path.exists(image):
        raise Skip("the fixture ntfs-many.img is missing")
    manifest = {}
    with open(image + ".manifest", encoding="utf-8") as f:
        for line in f.read().splitlines():
            fields = line.split("\t")
            manifest[fields[0]] = fields[2]
    message_size = _layout_size(d.source, "dlg_message")
    dialog_size = _layout_size(d.source, "dlg_recovering")
    choice = os.path.join(d.artifacts, f"{d.case}-destination.txt")
    choice_windows = subprocess.run(["winepath", "-w", choice], env=d.env, capture_output=True,
                                    check=True).stdout.decode().strip()
    map_drive(d, "q", image, "MANY")
    reset_hint(d)
    try:
        w = MainWindow(d, extra_env={"DRAVOLIN_TEST_RECOVER_DESTINATION": choice_windows})
        state = scan_volume(d, w, "q", timeout=280)
        check(state["found"] == len(manifest), f"the scan lists {state['found']} of {len(manifest)} files")
        from cases.volumes import tick_all
        tick_all(d, w)

        # While it runs the dialog answers at once and its count, name and bar move between looks.
        out = os.path.join(d.artifacts, f"{d.case}-stopped")
        _start(d, w, out, choice)
        time.sleep(0.3)  # the first look of the dialog's timer, which shows the latest item
        looks = []
        for i in range(4):
            started = time.time()
            dialog_state, controls = _dialog_dump(d, w)
            took = time.time() - started
            texts = {name: [r["text"] for r in controls.get(name, []) if r["visible"]] for name in ("FileCount", "FileName")}
            looks.append((dialog_state, texts, took))
            if i == 1:
                d.screenshot("recovering")
            time.sleep(0.5)
        for dialog_state, texts, took in looks:
            check(dialog_state.get("recovering") == 1, f"the recovery ended early: {dialog_state}")
            check(all(t and t[0] for t in texts.values()), f"the dialog shows no count or name: {texts}")
            print(f"look: {texts['FileCount'][0]!r} {texts['FileName'][0]!r} bar {dialog_state['progress']},"
                  f" answered in {took:.2f} s")
        counts = [t["FileCount"][0] for _, t, _ in looks]
        check(len(set(counts)) == len(counts), f"the count did not move between looks 0.5 s apart: {counts}")
        _, controls = _dialog_dump(d, w)
        rect = [r for r in controls["btnStop"] if r["visible"]][-1]["rect"]
        clicked = time.time()
        d.click((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)
        _wait_gone(d, dialog_size, "the recovery dialog after Stop", 10)
        took = time.time() - clicked
        written = _count_files(out)
        print(f"Stop: the dialog went {took:.2f} s after the click, {written} files written")
        # A queue of progress messages once kept files coming for many seconds after the click; the
        # bound leaves room for a loaded machine, the measure is printed.
        check(took < 5, f"Stop took {took:.1f} s to end the recovery (pointer movement included)")
        check(0 < written < len(manifest), f"{written} files written before Stop")
        # The files written before the stop are reported, as a run's are; nothing more comes.
        told = _wait_dialog(d, message_size, "the closing question of the stopped run", timeout=20)
        d.screenshot("stopped")
        _answer(d, told, "btnClose")
        _wait_gone(d, message_size, "the closing question", 20)
        check(_count_files(out) == written, "files kept coming after the dialog closed")

        # To the end: the closing question follows the last file (a backlog of progress messages once
        # held it back for half a minute). Each look at the windows takes a probe's start; a look
        # that ended well after the last file and still saw no box is the fault.
        out = os.path.join(d.artifacts, f"{d.case}-all")
        _start(d, w, out, choice)
        absent_at, done, dialog_seen_at = 0.0, None, 0.0
        deadline = time.time() + 280
        while done is None:
            check(time.time() < deadline, "the closing question did not come")
            looked = time.time()
            shown = [x for x in d.windows("DravolinDlg") if x["visible"]]
            sizes = [[x["rect"][2] - x["rect"][0], x["rect"][3] - x["rect"][1]] for x in shown]
            if dialog_size in sizes:
                dialog_seen_at = looked
            if message_size in sizes:
                done = shown[sizes.index(message_size)]
            else:
                absent_at = time.time()
                time.sleep(0.1)
        seen_at = time.time()
        # The change time, which a recoverer that gives a file its original times cannot set back.
        last = max(os.stat(os.path.join(r, n)).st_ctime for r, _, names in os.walk(out) for n in names)
        d.screenshot("done")
        print(f"the closing question: still absent {absent_at - last:.2f} s after the last file, "
              f"seen {seen_at - last:.2f} s after it; the recovery dialog last seen {dialog_seen_at - last:.2f} s "
              f"after it")
        check(absent_at - last < 5, f"no closing question {absent_at - last:.1f} s after the last file")
        _answer(d, done, "btnClose")
        _wait_gone(d, message_size, "the closing question", 20)
        bad = []
        for path, digest in manifest.items():
            target = os.path.join(out, *path.split("/"))
            if not os.path.exists(target):
                bad.append(f"{path} missing")
                continue
            with open(target, "rb") as f:
                if hashlib.sha256(f.read()).hexdigest() != digest:
                    bad.append(f"{path} differs")
        check(not bad, f"{len(bad)} files wrong: {bad[:5]}")
        w.close()
        # 100,000 small files are no screenshot to look at: the folders go once they are checked.
        for folder in ("stopped", "all"):
            shutil.rmtree(os.path.join(d.artifacts, f"{d.case}-{folder}"), ignore_errors=True)
    finally:
        unmap_drive(d, "q")
