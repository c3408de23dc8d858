"""The main window of the tests' build (DravolinTest.exe, the program with its control dump): the
home page and its five modes, the mode strips, the window buttons, Esc, the close question, the
volume page on a fixture image shown as a drive letter, and a scan started from it."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)

MAIN = "DravolinWndClass"
MODES = [  # home button, mode, its page's strip option
    ("RecoverFileButton", 1, "tabDeletedFileRy"),
    ("FormatHDButton", 2, "tabFormattedRy"),
    ("RecoverUButton", 3, "tabUSBRy"),
    ("PartitionLostButton", 5, "tabPartMissRy"),
    ("OrkuReocverButton", 6, "tabDeepRy"),
]


class MainWindow:
    """The test build of the program, and what its control dump says."""

    def __init__(self, d, extra_env=None):
        self.d = d
        self.dump_path = os.path.join(d.artifacts, f"{d.case}-controls.txt")
        if os.path.exists(self.dump_path):
            os.remove(self.dump_path)
        windows_path = subprocess.run(["winepath", "-w", self.dump_path], env=d.env, capture_output=True,
                                      check=True).stdout.decode().strip()
        env = dict(d.env, DRAVOLIN_CONTROL_DUMP=windows_path, **(extra_env or {}))
        self.process = subprocess.Popen(["wine", d.program("DravolinTest.exe")], env=env, cwd=d.build,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        d.processes.append(self.process)
        self.window = d.wait_window(MAIN)
        self.wait(lambda s: s["page"] == 0, "the home page")

    def dump(self):
        """The state line and the controls: {name: [records]}, each record a dict."""
        if os.path.exists(self.dump_path):
            os.remove(self.dump_path)
        result = self.d.run(self.d.program("DravolinWindowProbe.exe"), "dump", MAIN, timeout=60)
        check(result.returncode == 0, "the main window did not write its control dump")
        state, controls = {}, {}
        with open(self.dump_path, encoding="utf-8") as f:
            for line in f.read().splitlines():
                if line.startswith("#state "):
                    state = {k: int(v) for k, v in (item.split("=") for item in line.split()[1:])}
                    continue
                if line.startswith("#"):
                    continue  # the lines of a view of its own (tree nodes, result elements)
                name, cls, rect, visible, enabled, text = (line.split("\t") + [""] * 6)[:6]
                controls.setdefault(name, []).append(dict(cls=cls, rect=ints(rect), visible=visible == "1",
                                                          enabled=enabled == "1", text=text))
        return state, controls

    def state(self):
        return self.dump()[0]

    def control(self, name, controls=None):
        """The visible control of that name."""
        controls = controls if controls is not None else self.dump()[1]
        for record in controls.get(name, []):
            if record["visible"]:
                return record
        raise Failure(f"no visible control named {name}")

    def visible(self, name):
        return any(r["visible"] for r in self.dump()[1].get(name, []))

    def click(self, name):
        r = self.control(name)["rect"]
        self.d.click((r[0] + r[2]) // 2, (r[1] + r[3]) // 2)

    def double_click(self, x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=self.d.env, check=True)
        time.sleep(0.4)
        subprocess.run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"], env=self.d.env, check=True)

    def wait(self, condition, what, timeout=60):
        deadline = time.time() + timeout
        last = {}
        while time.time() < deadline:
            last = self.state()
            if condition(last):
                return last
            time.sleep(0.3)
        raise Failure(f"{what}: not reached within {timeout} s (state {last})")

    def rows(self, list_name):
        """The rows of a list, as the texts of their "diskName" labels inside the list's rectangle."""
        controls = self.dump()[1]
        box = self.control(list_name, controls)["rect"]
        names = [r for r in controls.get("diskName", []) if r["visible"]
                 and box[0] <= r["rect"][0] < box[2] and box[1] <= r["rect"][1] < box[3]]
        return names, controls

    def close(self):
        """Answers the close question yes (when it comes) and waits for the end."""
        self.click("btnClose")
        deadline = time.time() + 20
        while time.time() < deadline and self.process.poll() is None:
            boxes = [w for w in self.d.windows("DravolinDlg") if w["visible"]]
            if boxes:
                time.sleep(0.5)
                layout = MessageBoxLayout(self.d.source)
                self.d.click(*centre(boxes[0]["rect"], layout.floats["btnYes"]))
                break
            time.sleep(0.3)
        check(wait_exit(self.process, 30, "the program after its close button") == 0, "the program ended with an error")


def scan_volume(d, w, letter, timeout=180):
    """Picks the volume of a drive letter on page 1, starts its deleted-file scan and waits for the
    end of the scan and of the fill; the state line then."""
    w.click("RecoverFileButton")
    w.wait(lambda s: s["page"] == 1, "page 1")
    rows, _ = w.rows("listDisk")
    ours = [r for r in rows if f"{letter.upper()}:" in r["text"]]
    check(ours, f"page 1 does not list {letter.upper()}: {[r['text'] for r in rows]}")
    r = ours[0]["rect"]
    d.click(r[0] + 10, (r[1] + r[3]) // 2)
    time.sleep(0.3)
    w.click("btnNext_DiskListCtrl")
    w.wait(lambda s: s["page"] == 9, "the results page")
    return w.wait(lambda s: s["scanning"] == 0 and s["filling"] == 0 and s["listed"] == s["found"],
                  "the end of the scan and of the fill", timeout=timeout)


def wait_closed(d, shown, what):
    """Waits until no dialog is shown, and returns the main window as the system has it right then;
    then waits until the X server shows no more windows than `shown` (see Desktop.wait_x_gone)."""
    deadline = time.time() + 20
    while time.time() < deadline and any(x["visible"] for x in d.windows("DravolinDlg")):
        time.sleep(0.3)
    check(not any(x["visible"] for x in d.windows("DravolinDlg")), f"{what} did not close")
    main = d.windows(MAIN)[0]
    while time.time() < deadline and not d.x_shown() <= shown:
        time.sleep(0.2)
    check(d.x_shown() <= shown, f"the X window of {what} stayed on the screen")
    return main


def reset_hint(d):
    subprocess.run(["wine", "reg", "delete", r"HKLM\Software\Microsoft\Dravolin", "/v", "hint", "/f", "/reg:32"],
                   env=d.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def map_drive(d, letter, image, label, kind="hd"):
    """Shows an image to the prefix as a drive letter: the raw device is the image, the root a folder
    of the case's own (with the label Wine reads from it); kind is Wine's drive type ("hd", "floppy").
    Wine's mount manager reads the drives when its session starts, so the session before ends first."""
    root = os.path.join(d.artifacts, f"{d.case}-drive-{letter}")
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root, ".windows-label"), "w") as f:
        f.write(label + "\n")
    subprocess.run(["wine", "reg", "add", r"HKLM\Software\Wine\Drives", "/v", f"{letter}:", "/d", kind, "/f"],
                   env=d.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    d._end_session(d.env)
    devices = os.path.join(d.prefix, "dosdevices")
    for name, target in ((f"{letter}:", root), (f"{letter}::", image)):
        path = os.path.join(devices, name)
        if os.path.lexists(path):
            os.remove(path)
        os.symlink(target, path)
    return root


def unmap_drive(d, letter):
    devices = os.path.join(d.prefix, "dosdevices")
    for name in (f"{letter}:", f"{letter}::"):
        path = os.path.join(devices, name)
        if os.path.lexists(path):
            os.remove(path)
    subprocess.run(["wine", "reg", "delete", r"HKLM\Software\Wine\Drives", "/v", f"{letter}:", "/f"],
                   env=d.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def case_main_navigation(d, args):
    reset_hint(d)
    w = MainWindow(d)
    time.sleep(0.5)
    d.screenshot("home")
    state, controls = w.dump()
    for button, _, _ in MODES:
        record = w.control(button, controls)
        check(record["enabled"], f"{button} is disabled")
    check(w.control("HomeTitle", controls)["text"] == lang_text(args.source, "UI", "HomeTitle"),
          "the home page's title is not the language file's")
    for button, mode, option in MODES:
        w.click(button)
        state = w.wait(lambda s: s["page"] == mode, f"page {mode} after {button}")
        check(state["mode"] == mode, f"mode {state['mode']} after {button}")
        time.sleep(0.5)
        d.screenshot(f"mode{mode}")
        # The page's own strip marks its mode (the option is drawn selected: its text in primary blue).
        strip = w.control(option)
        check(strip["visible"], f"{option} is not shown on page {mode}")
        w.click("btnPrevToHome")
        w.wait(lambda s: s["page"] == 0, f"home after page {mode}")
    # A mode tab of a source page opens that mode's page.
    w.click("RecoverFileButton")
    w.wait(lambda s: s["page"] == 1, "page 1")
    w.click("tabDeepRy")
    state = w.wait(lambda s: s["page"] == 6, "page 6 from the mode strip of page 1")
    check(state["mode"] == 6, "the mode strip did not change the mode")
    w.click("tabUSBRy")
    w.wait(lambda s: s["page"] == 3, "page 3 from the mode strip of page 6")
    d.screenshot("strip")
    # Esc does nothing.
    d.key("Escape")
    time.sleep(1)
    check(w.process.poll() is None and d.windows(MAIN), "Esc closed the main window")
    check(w.state()["page"] == 3, "Esc changed the page")
    # Maximise and restore swap their buttons.
    w.click("btnMax")
    deadline = time.time() + 20
    while time.time() < deadline and not w.visible("btnRestore"):
        time.sleep(0.3)
    check(w.visible("btnRestore") and not w.visible("btnMax"), "maximising did not swap the buttons")
    d.screenshot("maximised")
    # Without a window manager the X window keeps its place and size, so the restore button lies
    # outside what the X server shows: the restore comes as the system's command instead.
    check(d.run(d.program("DravolinWindowProbe.exe"), "restore", MAIN).returncode == 0, "no restore")
    deadline = time.time() + 20
    while time.time() < deadline and not w.visible("btnMax"):
        time.sleep(0.3)
    check(w.visible("btnMax") and not w.visible("btnRestore"), "restoring did not swap the buttons")
    w.close()


def case_main_keys(d, args):
    """Keys as on Windows on the home page and in a box over it: Enter presses nothing until Tab has
    put the focus (and its mark) on a card, then presses that card; in the close question Esc
    cancels, and Space on the cancel button closes the box without pressing the card behind it."""
    reset_hint(d)
    w = MainWindow(d)
    time.sleep(0.5)
    before = d.screenshot("home")
    # Nothing has the focus: Enter opens nothing ("载入扫描结果" least of all).
    d.key("Return")
    time.sleep(1.5)
    check(w.state()["page"] == 0, "Enter on the home page left it")
    check(not [b for b in d.windows("DravolinDlg") + d.windows("#32770") if b["visible"]],
          "Enter on the home page opened a window")
    # Tab puts the focus on the first card, and the screen shows its mark; Enter presses it.
    d.key("Tab")
    time.sleep(0.7)
    marked = d.screenshot("tab")
    card = w.control("RecoverFileButton")["rect"]
    frame = (card[0] + 2, card[1] + 2, card[2] - 2, card[1] + 5)
    check(dark_share(marked, frame) > dark_share(before, frame) + 0.2, "Tab shows no focus mark on the first card")
    d.key("Return")
    w.wait(lambda s: s["page"] == 1, "page 1 after Enter on the first card")
    d.screenshot("enter")
    w.click("btnPrevToHome")
    w.wait(lambda s: s["page"] == 0, "home again")

    def answer_box(keys, step):
        w.click("btnClose")
        d.wait_window("DravolinDlg")
        time.sleep(0.7)
        for key in keys:
            d.key(key)
            time.sleep(0.3)
        deadline = time.time() + 20
        while time.time() < deadline and [b for b in d.windows("DravolinDlg") if b["visible"]]:
            time.sleep(0.3)
        check(not [b for b in d.windows("DravolinDlg") if b["visible"]], f"{step}: the box stayed open")
        time.sleep(1)
        d.screenshot(step)
        check(w.process.poll() is None, f"{step}: the program ended")

    # Esc cancels the close question; Space on its cancel button does too, and the key does not
    # press the card that has the main window's focus behind it.
    answer_box(["Escape"], "escape")
    answer_box(["Tab", "space"], "space")
    check(w.state()["page"] == 0, "the Space that closed the box pressed the card behind it")
    w.close()


def case_main_close_question(d, args):
    reset_hint(d)
    w = MainWindow(d)
    layout = MessageBoxLayout(args.source)
    w.click("btnClose")
    box = d.wait_window("DravolinDlg")
    time.sleep(0.7)
    d.screenshot("question")
    # Tick "DontShowAgain" and answer no: the window stays and the hint is stored.
    d.click(*centre(box["rect"], layout.floats["checkRemainFullPath"]))
    time.sleep(0.3)
    d.screenshot("ticked")
    d.click(*centre(box["rect"], layout.floats["btnClose"]))
    deadline = time.time() + 20
    while time.time() < deadline and [b for b in d.windows("DravolinDlg") if b["visible"]]:
        time.sleep(0.3)
    check(w.process.poll() is None, "answering no closed the program")
    # The window stores the hint once the question's modal run has returned.
    deadline = time.time() + 20
    while True:
        query = d.run("reg", "query", r"HKLM\Software\Microsoft\Dravolin", "/v", "hint", "/reg:32")
        if b"0x0" in query.stdout or time.time() > deadline:
            break
        time.sleep(0.3)
    check(b"0x0" in query.stdout, f"the hint was not stored: {query.stdout!r}")
    # The next close asks nothing.
    w.click("btnClose")
    check(wait_exit(w.process, 30, "the program after the second close") == 0, "the program ended with an error")
    reset_hint(d)


def case_main_volume_scan(d, args):
    image = os.path.join(args.build, "..", "fixtures", "ntfs-scan.img")
    if not os.path.exists(image):
        raise Skip("the fixture ntfs-scan.img is missing")
    reset_hint(d)
    # The drive is in place before the session starts, as a disk present at boot is.
    map_drive(d, "m", os.path.abspath(image), "FIXTURE")
    try:
        w = MainWindow(d)
        w.click("RecoverFileButton")
        w.wait(lambda s: s["page"] == 1, "page 1")
        rows, controls = w.rows("listDisk")
        texts = [r["text"] for r in rows]
        ours = [r for r in rows if "M:" in r["text"]]
        check(ours, f"page 1 does not list the fixture volume: {texts}")
        # Wine reads no label from an NTFS device, and the volume list names a volume without one
        # with the "LocalDiskVolumeName" text.
        labels = ("FIXTURE", lang_text(args.source, "UI", "LocalDiskVolumeName"))
        check(any(ours[0]["text"] == f"{label} (M:\\)" for label in labels),
              f"the row does not show the label: {ours[0]['text']!r}")
        infos = [r for r in controls.get("diskInfo", []) if r["visible"]
                 and abs(r["rect"][1] - ours[0]["rect"][1]) < 40]
        check(infos and "NTFS" in infos[0]["text"], f"the row does not show NTFS: {infos}")
        time.sleep(0.5)
        d.screenshot("volumes")
        # The other pages that list volumes: page 2 (every volume) and page 6 (drives, then volumes).
        for tab, page, listing in (("tabFormattedRy", 2, "listAllDisk"), ("tabDeepRy", 6, "listHDAndPart")):
            w.click(tab)
            w.wait(lambda s: s["page"] == page, f"page {page}")
            listed, _ = w.rows(listing)
            check([r for r in listed if "M:" in r["text"]], f"page {page} does not list the volume: {listed}")
            if page == 6:
                # The physical drives come first (Wine reports one), then the volumes.
                drives = [i for i, r in enumerate(listed) if r["text"].startswith("HD")]
                volumes = [i for i, r in enumerate(listed) if ":\\" in r["text"]]
                check(drives and max(drives) < min(volumes), f"page 6 does not list the drives first: {listed}")
            time.sleep(0.3)
            d.screenshot(f"page{page}")
        w.click("tabDeletedFileRy")
        w.wait(lambda s: s["page"] == 1, "page 1 again")
        # Next without a selection: "SelectDisk".
        w.click("btnNext_DiskListCtrl")
        box = d.wait_window("DravolinDlg")
        time.sleep(0.5)
        d.screenshot("select-disk")
        layout = MessageBoxLayout(args.source)
        # A box with one button shows it in the cancel button's place.
        d.click(*centre(box["rect"], layout.floats["btnClose"]))
        deadline = time.time() + 20
        while time.time() < deadline and [b for b in d.windows("DravolinDlg") if b["visible"]]:
            time.sleep(0.3)
        check(w.state()["page"] == 1, "next without a selection left the page")
        # With the row selected, next opens the results page and the scan runs to its end.
        r = ours[0]["rect"]
        d.click(r[0] + 10, (r[1] + r[3]) // 2)
        time.sleep(0.3)
        w.click("btnNext_DiskListCtrl")
        state = w.wait(lambda s: s["page"] == 9, "the results page")
        time.sleep(0.4)
        d.screenshot("results")
        state = w.wait(lambda s: s["scanning"] == 0, "the end of the scan", timeout=120)
        expected = subprocess.run([os.path.join(args.source, "scripts", "scanimage"), "list", "--mode", "1",
                                   os.path.abspath(image)], capture_output=True, env=dict(
                                       os.environ, DRAVOLIN_BUILD_ROOT=os.path.dirname(args.build)))
        found = [l for l in expected.stdout.decode().splitlines() if l.startswith("found ")]
        check(found, f"scanimage printed no count: {expected.stdout[-300:]!r}")
        check(state["found"] == int(found[-1].split()[1]),
              f"the window has {state['found']} files, scanimage finds {found[-1]}")
        check(state["frames"] > 0, "the busy picture never drew a frame")
        d.screenshot("finished")
        w.close()
    finally:
        unmap_drive(d, "m")


def case_main_removable(d, args):
    image = os.path.join(args.build, "..", "fixtures", "fat32.img")
    if not os.path.exists(image):
        raise Skip("the fixture fat32.img is missing")
    reset_hint(d)
    unmap_drive(d, "r")
    w = MainWindow(d)
    w.click("RecoverUButton")
    w.wait(lambda s: s["page"] == 3, "page 3")
    time.sleep(0.5)
    check(w.visible("DiskListEmpty") and not w.visible("DiskList"), "page 3 does not show its empty state")
    d.screenshot("empty")
    w.click("ScanRemoveableDisk")
    box = d.wait_window("DravolinDlg")
    time.sleep(0.5)
    d.screenshot("none")
    layout = MessageBoxLayout(args.source)
    d.click(*centre(box["rect"], layout.floats["btnClose"]))
    deadline = time.time() + 20
    while time.time() < deadline and [b for b in d.windows("DravolinDlg") if b["visible"]]:
        time.sleep(0.3)
    w.close()
    # Wine's mount manager learns of drives when its session starts, so the removable drive comes
    # in between two runs, as a stick plugged in while the program is closed.
    d._end_session(d.env)
    map_drive(d, "r", os.path.abspath(image), "STICK", kind="floppy")
    try:
        w = MainWindow(d)
        w.click("RecoverUButton")
        w.wait(lambda s: s["page"] == 3, "page 3 with a removable drive")
        deadline = time.time() + 30
        while time.time() < deadline and not w.visible("DiskList"):
            time.sleep(0.3)
        check(not w.visible("DiskListEmpty"), "the empty state stays with a removable drive")
        rows, _ = w.rows("listRemoveableDisk")
        check([r for r in rows if "R:" in r["text"]], f"page 3 does not list the removable volume: {rows}")
        time.sleep(0.3)
        d.screenshot("listed")
        # The refresh builds the rows again from the volumes it finds, one row per volume.
        w.click("ScanRemoveableDiskTop")
        rows, _ = w.rows("listRemoveableDisk")
        check(len([r for r in rows if "R:" in r["text"]]) == 1, f"the refresh doubled the rows: {rows}")
        w.close()
    finally:
        unmap_drive(d, "r")


def case_main_lost_partitions(d, args):
    disk = os.path.join(args.build, "..", "fixtures", "lost-primary.img")
    volume = os.path.join(args.build, "..", "fixtures", "ntfs-scan.img")
    if not os.path.exists(disk) or not os.path.exists(volume):
        raise Skip("the fixtures lost-primary.img and ntfs-scan.img are missing")
    disk = os.path.abspath(disk)
    reset_hint(d)
    # Drive 0 is the disk whose table lost its first entry; M: is a volume on it, so the quick
    # search runs there at start-up.
    map_drive(d, "m", os.path.abspath(volume), "FIXTURE")
    try:
        windows_disk = subprocess.run(["winepath", "-w", disk], env=d.env, capture_output=True,
                                      check=True).stdout.decode().strip()
        w = MainWindow(d, {"DRAVOLIN_TEST_DISK0": windows_disk, "DRAVOLIN_TEST_DISK0_VOLUME": "M"})
        w.click("PartitionLostButton")
        w.wait(lambda s: s["page"] == 5, "page 5")
        time.sleep(0.5)
        rows, _ = w.rows("listLostDisk")
        expected = subprocess.run([os.path.join(args.source, "scripts", "scanimage"), "partitions", "--quick", disk],
                                  capture_output=True, env=dict(os.environ,
                                                                DRAVOLIN_BUILD_ROOT=os.path.dirname(args.build)))
        found = [l.split("\t") for l in expected.stdout.decode().splitlines() if l and not l.startswith("#")]
        check(found, f"scanimage found no lost partition: {expected.stdout!r}")
        check(len(rows) == len(found), f"page 5 lists {[r['text'] for r in rows]}, the quick search finds {found}")
        for row, partition in zip(rows, found):
            label, kind = partition[5], int(partition[4])
            check(row["text"].startswith(label) and row["text"].endswith({7: "NTFS", 11: "FAT32", 6: "FAT",
                                                                           -7: "exFAT"}.get(kind, "")),
                  f"the row {row['text']!r} is not the partition {partition}")
        check(not w.visible("LostPartitionHint") and w.visible("LostPartitionHintTop"),
              "the page still shows its empty state")
        d.screenshot("found")
        # The listing of the partition runs to its end on the results page.
        r = rows[0]["rect"]
        d.click(r[0] + 10, (r[1] + r[3]) // 2)
        time.sleep(0.3)
        w.click("btnNext_HDListCtrl")
        w.wait(lambda s: s["page"] == 9, "the results page")
        state = w.wait(lambda s: s["scanning"] == 0, "the end of the listing", timeout=120)
        check(state["found"] > 0, "the listing found no file on the lost partition")
        d.screenshot("listed")
        w.close()
    finally:
        unmap_drive(d, "m")
