"""The program's start and end: its window, a second start, the uninstall switch, the crash
dump, a lost skin and the signature check of the extension library."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)


def case_program_starts(d, args):
    product = lang_text(args.source, "UI", "ProductName")
    skin_zip = os.path.join(d.unix_temp_folder(), "Dravolin", "SKIN.zip")
    if os.path.exists(skin_zip):
        os.remove(skin_zip)
    layout = MainFrameLayout(args.source)
    program = d.start(d.program("Dravolin.exe"))
    window = d.wait_window("DravolinWndClass")
    check(window["count"] == 1, f"{window['count']} main windows")
    check(window["title"] == product, f"title {window['title']!r}, expected {product!r}")
    rect = window["rect"]
    check(rect[2] - rect[0] == layout.width and rect[3] - rect[1] == layout.height,
          f"window {rect} is not the layout's {layout.width} x {layout.height}")
    check(d.x_window_named(product) is not None, "the X server has no window with the product name")
    with open(os.path.join(args.build, "skin", "SKIN.zip"), "rb") as f:
        carried = f.read()
    with open(skin_zip, "rb") as f:
        check(f.read() == carried, "the unpacked skin archive differs from the one the program carries")
    written = os.stat(skin_zip).st_mtime_ns
    time.sleep(0.5)
    d.screenshot("main")
    close_main_window(d, rect, program)
    check(wait_exit(program, 30, "the program after its close button") == 0, "the program ended with an error")
    # A second run finds the same archive and writes nothing.
    program = d.start(d.program("Dravolin.exe"))
    window = d.wait_window("DravolinWndClass")
    check(os.stat(skin_zip).st_mtime_ns == written, "the skin archive was written again though it was right")
    d.screenshot("again")
    close_main_window(d, window["rect"], program)
    wait_exit(program, 30, "the program after its close button")


def case_second_start(d, args):
    layout = MainFrameLayout(args.source)
    first = d.start(d.program("Dravolin.exe"))
    window = d.wait_window("DravolinWndClass")
    time.sleep(0.5)
    d.click(*centre(window["rect"], layout.buttons["btnMin"]))
    d.wait_window("DravolinWndClass", 30, lambda w: w["iconic"] == 1)
    d.screenshot("minimised")
    second = d.start(d.program("Dravolin.exe"))
    check(wait_exit(second, 60, "the second start") == 0, "the second start ended with an error")
    window = d.wait_window("DravolinWndClass", 30, lambda w: w["iconic"] == 0)
    check(window["count"] == 1, f"{window['count']} main windows after the second start")
    check(window["foreground"] == 1, "the first window was not brought to the front")
    check(first.poll() is None, "the first instance ended")
    time.sleep(0.5)
    d.screenshot("restored")
    close_main_window(d, window["rect"], first)
    wait_exit(first, 30, "the first instance after its close button")


def case_uninstall(d, args):
    layout = MessageBoxLayout(args.source)
    first = d.start(d.program("Dravolin.exe"))
    d.wait_window("DravolinWndClass")
    # (the answer, where it is clicked, whether the running copy must be gone afterwards)
    for answer, button, closes in [("no", "btnClose", False), ("yes", "btnYes", True)]:
        uninstalling = d.start(d.program("Dravolin.exe"), "/uninstall")
        box = d.wait_window("DravolinDlg")
        time.sleep(0.7)
        d.screenshot(f"question-{answer}")
        d.click(*centre(box["rect"], layout.floats[button]))
        # Asked to close the way the user would, the running copy ends; the uninstaller itself
        # ("uninst.exe") is not part of this build, so starting it fails quietly.
        check(wait_exit(uninstalling, 60, f"the uninstalling start ({answer})") == 0, "the uninstalling start failed")
        if closes:
            check(wait_exit(first, 30, "the running copy after the uninstall question") == 0,
                  "the running copy ended with an error")
            check(not d.windows("DravolinWndClass"), "the main window is still there")
        else:
            check(first.poll() is None, "the running copy ended though the answer was no")
            window = d.wait_window("DravolinWndClass")
            check(window["enabled"] == 1, "the running copy's window stayed disabled after the question")


def case_crash_dump(d, args):
    folder = tempfile.mkdtemp(prefix="dravolin-crash-")
    try:
        probe = os.path.join(folder, "DravolinCrashProbe.exe")
        shutil.copy(d.program("DravolinCrashProbe.exe"), probe)
        dump = os.path.join(folder, "Tmp.dll")

        caught = d.run(probe, "caught", timeout=60)
        output = caught.stdout.decode("utf-8", "replace")
        check(caught.returncode == 0 and "caught c0000005" in output and "caught again" in output,
              f"a fault inside a catch-all handler was not caught there: {output!r}")
        check(not os.path.exists(dump), "a caught fault left a dump")

        # (mode, the low byte of the exit code, which is the exception code)
        cases = [("fault", 0x05), ("overflow", 0xFD), ("throw", 0x58), ("thread", 0x05)]
        for mode, exit_code in cases:
            with open(dump, "wb") as f:
                f.write(b"an older dump")
            process = d.start(probe, mode, cwd=folder)
            box = d.x_window_named("except", timeout=90)
            check(box is not None, f"{mode}: no crash box")
            # The dump is complete before the box waits for the user.
            with open(dump, "rb") as f:
                head = f.read(4)
            check(head == b"MDMP", f"{mode}: no minidump when the box showed ({head!r})")
            time.sleep(0.5)
            d.screenshot(mode)
            subprocess.run(["xdotool", "windowfocus", "--sync", box], env=d.env)
            d.key("Return")
            try:
                code = process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                # The box did not take the key: press its button.
                geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", box], env=d.env,
                                          capture_output=True).stdout.decode()
                g = dict(line.split("=") for line in geometry.split())
                d.click(int(g["X"]) + int(g["WIDTH"]) // 2, int(g["Y"]) + int(g["HEIGHT"]) - 24)
                code = wait_exit(process, 30, f"{mode}: the crashed probe")
            check(code == exit_code, f"{mode}: ended with {code:#x}, expected {exit_code:#x}")
            check(os.path.getsize(dump) > 1024, f"{mode}: the dump is too small")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def case_skin_lost(d, args):
    temp = d.unix_temp_folder()
    folder = os.path.join(temp, "Dravolin")
    aside = folder + f".aside-{os.getpid()}"
    moved = os.path.exists(folder)
    if moved:
        os.rename(folder, aside)
    try:
        # A file where the skin folder goes: the archive cannot be put there.
        with open(folder, "wb") as f:
            f.write(b"in the way")
        program = d.start(d.program("Dravolin.exe"))
        dialog = d.wait_window("#32770")
        check(dialog["title"] == "错误", f"the dialog's title is {dialog['title']!r}")
        time.sleep(0.5)
        d.screenshot("dialog")
        check(not d.windows("DravolinWndClass"), "the main window opened without a skin")
        box = d.x_window_named("错误", timeout=10)
        if box:
            subprocess.run(["xdotool", "windowfocus", "--sync", box], env=d.env)
        d.key("Escape")
        check(wait_exit(program, 30, "the program after the skin-lost dialog") == 0, "the program ended with an error")
        check(not d.windows("DravolinWndClass"), "the main window opened after the skin-lost dialog")
    finally:
        if os.path.isfile(folder):
            os.remove(folder)
        if moved:
            os.rename(aside, folder)


def case_signed_extension(d, args):
    signing = os.path.join(args.build, "testdata", "signing")
    probe = d.program("DravolinSignatureProbe.exe")
    trusted = d.run(probe, "trust", os.path.join(signing, "ca.der"))
    check(trusted.returncode == 0, "the test authority could not be put in the root store")
    # (library, whether it loads): only an intact signature of a trusted authority loads.
    cases = [("casigned.dll", True), ("tampered.dll", False), ("othersigned.dll", False),
             ("selfsigned.dll", False), ("unsigned.dll", False)]
    for name, loads in cases:
        result = d.run(probe, "load", os.path.join(signing, name))
        said = result.stdout.decode("utf-8", "replace").strip()
        check((result.returncode == 0) == loads, f"{name}: {said}, expected {'loaded' if loads else 'refused'}")
