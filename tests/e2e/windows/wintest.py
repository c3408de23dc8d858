#!/usr/bin/env python3
"""The program's windows under Wine on an X server of the test's own (Xvfb).

The window tests have a Wine prefix of their own (BUILD/wineprefix-windows): Wine's desktop takes the
display of the process that starts a session, and the other Windows tests run without one. Each
case waits for the session of the one before to end, so each starts on its own X server.

Input is real: pointer moves, clicks and keys go through the X server (xdotool), at positions taken
from the skin's layouts. What the system knows about a window (its class, title, state) comes from a
probe program that runs in the same Wine session. Every case leaves screenshots in
BUILD/artifacts/<case>-<step>.png. Exit code 0 passed, 1 failed, 77 skipped.
"""

import argparse
import configparser
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

SKIPPED = 77
MB_YESNO = 0x4
MB_ICONERROR = 0x10
MB_ICONWARNING = 0x20
MB_ICONINFORMATION = 0x40
HTML = 0x80000000  # the message probe's own flag: show the text as markup


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Desktop:
    """An X server for one case, and the Wine session of the build's prefix on it."""

    def __init__(self, args, case):
        self.build = args.build
        self.source = args.source
        self.case = case
        for tool in ("Xvfb", "xdotool", "import", "convert", "wine", "winepath"):
            if shutil.which(tool) is None:
                raise Skip(f"{tool} is not installed")
        self.artifacts = os.path.join(self.build, "artifacts")
        os.makedirs(self.artifacts, exist_ok=True)
        self.prefix = os.path.join(self.build, "wineprefix-windows")
        subprocess.run(["sh", os.path.join(self.source, "scripts", "wineprefix"), self.prefix], check=True)
        self.processes = []
        self.xvfb = None
        base = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self._end_session(base)
        self.display = self._start_xvfb()
        self.env = dict(base, DISPLAY=self.display)

    @staticmethod
    def _end_session(env):
        """Waits for the prefix's Wine session (the one before this case) to end."""
        try:
            subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        except subprocess.TimeoutExpired:
            raise Failure("the Wine session of the case before did not end")

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.time() + 30
        while not number.endswith(b"\n") and time.time() < deadline:
            ready, _, _ = select.select([read_end], [], [], 1)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.strip():
            raise Skip("Xvfb did not start")
        return ":" + number.decode().strip()

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait(timeout=30)
        try:
            self._end_session(self.env)
        finally:
            if self.xvfb and self.xvfb.poll() is None:
                self.xvfb.terminate()
                self.xvfb.wait(timeout=30)

    def program(self, name):
        return os.path.join(self.build, name)

    def start(self, exe, *args, cwd=None):
        process = subprocess.Popen(["wine", exe, *args], env=self.env, cwd=cwd or self.build,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def run(self, exe, *args, timeout=120):
        # Standard error stays out of pipes: Wine's helper processes inherit it and keep it open.
        return subprocess.run(["wine", exe, *args], env=self.env, cwd=self.build, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout)

    def windows(self, window_class):
        """The top-level windows of a class: dicts of count, visible, iconic, foreground, rect, title."""
        result = self.run(self.program("DravolinWindowProbe.exe"), "class", window_class)
        found = []
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            info, _, title = line.partition(" title=")
            fields = dict(item.split("=", 1) for item in info.split())
            fields["title"] = title
            fields["rect"] = [int(v) for v in fields["rect"].split(",")]
            for key in ("count", "visible", "iconic", "foreground", "enabled"):
                fields[key] = int(fields[key])
            found.append(fields)
        return found

    def wait_window(self, window_class, timeout=60, condition=lambda w: w["visible"]):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for window in self.windows(window_class):
                if condition(window):
                    return window
            time.sleep(0.3)
        raise Failure(f"no window of class {window_class} within {timeout} s")

    def x_window_named(self, name, timeout=60):
        """The X window id of a top-level window with exactly this title, as the X server has it."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            result = subprocess.run(["xdotool", "search", "--name", f"^{name}$"], env=self.env,
                                    capture_output=True)
            ids = result.stdout.split()
            if ids:
                return ids[0].decode()
            time.sleep(0.3)
        return None

    def screenshot(self, step):
        path = os.path.join(self.artifacts, f"{self.case}-{step}.png")
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def click(self, x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=self.env, check=True)
        time.sleep(0.4)
        subprocess.run(["xdotool", "click", "1"], env=self.env, check=True)

    def key(self, name):
        subprocess.run(["xdotool", "key", name], env=self.env, check=True)

    def unix_temp_folder(self):
        result = self.run(self.program("DravolinWindowProbe.exe"), "temp")
        windows_path = result.stdout.decode("utf-8").strip()
        unix = subprocess.run(["winepath", "-u", windows_path], env=self.env, capture_output=True, check=True)
        return unix.stdout.decode("utf-8").strip()


def wait_exit(process, timeout, what):
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what} did not end within {timeout} s")


def lang_text(source, section, key):
    parser = configparser.ConfigParser(interpolation=None, comment_prefixes=(";",), strict=False)
    parser.optionxform = str
    with open(os.path.join(source, "lang", "cn.txt"), encoding="utf-8") as f:
        parser.read_file(f)
    return parser[section][key]


def ints(text):
    return [int(v) for v in text.split(",")]


class MessageBoxLayout:
    """Where the buttons of "dlg_message" are, in client coordinates, read from the layout."""

    def __init__(self, source):
        root = ET.parse(os.path.join(source, "skin", "dlg_message.xml")).getroot()
        self.width, self.height = ints(root.get("size"))
        frame = root.find("VerticalLayout")
        band, body = frame[0], frame[1]
        self.band_height = int(band.get("height"))
        caption_close = band.find("Button[@name='btnClose']")
        self.caption_close = (self.width - int(caption_close.get("width")), 0, self.width, self.band_height)
        self.floats = {}
        for control in body:
            if control.get("float") == "true" and control.get("name"):
                x1, y1, x2, y2 = ints(control.get("pos"))
                self.floats[control.get("name")] = (x1, y1 + self.band_height, x2, y2 + self.band_height)


class MainFrameLayout:
    """Where the window buttons of "skin.xml" are: a right-hand group of fixed-width buttons."""

    def __init__(self, source):
        root = ET.parse(os.path.join(source, "skin", "skin.xml")).getroot()
        self.width, self.height = ints(root.get("size"))
        band = root.find("VerticalLayout").find("HorizontalLayout[@name='captionBar']")
        group = band[-1]
        row = group.find("HorizontalLayout")
        x = self.width - int(group.get("width"))
        self.buttons = {}
        for button in row:
            if button.get("visible") == "false":
                continue
            width = int(button.get("width"))
            self.buttons[button.get("name")] = (x, 0, x + width, int(row.get("height")))
            x += width


def centre(window_rect, client_rect):
    return (window_rect[0] + (client_rect[0] + client_rect[2]) // 2,
            window_rect[1] + (client_rect[1] + client_rect[3]) // 2)


def dark_share(image, rect):
    """The share of the pixels inside rect of a screenshot that are darker than mid-grey."""
    x1, y1, x2, y2 = rect
    result = subprocess.run(["convert", image, "-crop", f"{x2 - x1}x{y2 - y1}+{x1}+{y1}", "+repage",
                             "-colorspace", "Gray", "-threshold", "50%", "-format", "%[fx:1-mean]", "info:"],
                            capture_output=True, check=True)
    return float(result.stdout)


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
    d.click(*centre(rect, layout.buttons["btnClose"]))
    check(wait_exit(program, 30, "the program after its close button") == 0, "the program ended with an error")
    # A second run finds the same archive and writes nothing.
    program = d.start(d.program("Dravolin.exe"))
    window = d.wait_window("DravolinWndClass")
    check(os.stat(skin_zip).st_mtime_ns == written, "the skin archive was written again though it was right")
    d.screenshot("again")
    d.click(*centre(window["rect"], layout.buttons["btnClose"]))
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
    d.click(*centre(window["rect"], layout.buttons["btnClose"]))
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


def case_message_box(d, args):
    layout = MessageBoxLayout(args.source)
    key = "UninstText"
    check(lang_text(args.source, "Message", key), f"the language file has no text for {key}")
    # (what, flags, how the box is closed, the code it must return)
    cases = [
        ("yes", MB_YESNO, ("click", layout.floats["btnYes"]), 6),
        ("no", MB_YESNO, ("click", layout.floats["btnClose"]), 7),
        ("caption-close", MB_YESNO | MB_ICONWARNING, ("click", layout.caption_close), 7),
        ("escape", MB_YESNO | MB_ICONERROR, ("key", "Escape"), 7),
        # One button: it stands where the cancel button would.
        ("one-button", MB_ICONINFORMATION, ("click", layout.floats["btnClose"]), 6),
    ]
    for what, flags, (action, target), expected in cases:
        probe = d.start(d.program("DravolinMessageProbe.exe"), key, str(flags))
        window = d.wait_window("DravolinDlg")
        rect = window["rect"]
        check(rect[2] - rect[0] == layout.width, f"{what}: the box is not the layout's width")
        time.sleep(0.7)
        shot = d.screenshot(what)
        # The text is drawn: its area is no longer plain white.
        text_area = layout.floats["context"]
        screen_text = (rect[0] + text_area[0], rect[1] + text_area[1], rect[0] + text_area[2], rect[1] + text_area[3])
        check(dark_share(shot, screen_text) > 0.002, f"{what}: no text drawn in the box")
        if action == "click":
            d.click(*centre(rect, target))
        else:
            d.key(target)
        code = wait_exit(probe, 30, f"the {what} box")
        check(code == expected, f"{what}: the box returned {code}, expected {expected}")


def case_message_box_layout(d, args):
    layout = MessageBoxLayout(args.source)
    font = d.run(d.program("DravolinMessageProbe.exe"), "font")
    check(font.returncode == 0, "the layouts' face cannot draw Chinese: " + font.stdout.decode("utf-8", "replace"))
    # A quit message that arrives while a box is open ends the box and stays for the outer loop.
    quit = d.run(d.program("DravolinMessageProbe.exe"), "quit")
    check(quit.returncode == 0, "the box's modal loop swallowed the quit message")
    # (flags, the picture shown, whether the cancel button shows)
    cases = [
        (MB_ICONERROR | MB_ICONINFORMATION | MB_YESNO, "infoLogo", True),
        (MB_ICONERROR | MB_ICONWARNING | MB_YESNO, "errorLogo", True),
        (MB_ICONWARNING | MB_YESNO, "warnLogo", True),
        (MB_YESNO, "infoLogo", True),
        (MB_ICONINFORMATION, "infoLogo", False),
        (HTML | MB_YESNO, "infoLogo", True),
    ]
    text = "确定要卸载吗？"
    for flags, picture, two_buttons in cases:
        result = d.run(d.program("DravolinMessageProbe.exe"), "inspect", str(flags), text)
        report = dict(line.split("=", 1) for line in result.stdout.decode("utf-8").splitlines() if "=" in line)
        for logo in ("infoLogo", "errorLogo", "warnLogo"):
            check(report.get(logo) == ("1" if logo == picture else "0"), f"flags {flags:#x}: {logo} is {report.get(logo)}")
        yes_visible, yes_rect = report["btnYes"].split()
        close_visible, _ = report["btnClose"].split()
        check(yes_visible == "1", f"flags {flags:#x}: no yes button")
        check(close_visible == ("1" if two_buttons else "0"), f"flags {flags:#x}: cancel button shown wrongly")
        expected_yes = layout.floats["btnYes"] if two_buttons else layout.floats["btnClose"]
        check(tuple(ints(yes_rect)) == expected_yes, f"flags {flags:#x}: yes button at {yes_rect}, expected {expected_yes}")
        check(report["caption"] == "caption", "the caption was not set")
        context, _, html = report["context"].rpartition(" html=")
        check(context == text, f"the text is {context!r}")
        check(html == ("1" if flags & HTML else "0"), "the markup switch was not applied")
        check(report.get("btnLeft", "0").split()[0] == "0", "the third button shows")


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


CASES = {
    "program_starts": case_program_starts,
    "second_start": case_second_start,
    "message_box": case_message_box,
    "message_box_layout": case_message_box_layout,
    "crash_dump": case_crash_dump,
    "skin_lost": case_skin_lost,
    "signed_extension": case_signed_extension,
    "uninstall": case_uninstall,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    desktop = None
    try:
        desktop = Desktop(args, args.case)
        CASES[args.case](desktop, args)
    except Skip as reason:
        print(f"skipped: {reason}")
        return SKIPPED
    except Failure as failure:
        if desktop:
            try:
                desktop.screenshot("failure")
            except Exception:
                pass
        print(f"FAILED: {failure}")
        return 1
    finally:
        if desktop:
            desktop.close()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
