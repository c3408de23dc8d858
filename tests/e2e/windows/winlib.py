#!/usr/bin/env python3
"""The program's windows under Wine on an X server of the test's own (Xvfb).

The window cases spread over a few Wine prefixes of their own, BUILD/wineprefix-windows-<shard>
(`--shard`; the build gives each case its shard and runs a shard's cases one at a time, the shards
side by side). Without a shard a Desktop is in BUILD/wineprefix-windows, the prefix of the online
services' dialogs. Wine's desktop takes the display of the process that starts a session, and the
other Windows tests run without one: each case waits for the session of the one before in its
prefix to end, so each starts on its own X server.

Nothing a case uses may be shared with a case of another shard: what it writes goes under
BUILD/artifacts/<case>-..., temporary folders of its own or the prefix; a server it starts listens
on a port the system chose; what lies in the program's folder for one module's cases is that
module's own lock (EXCLUSIVE = "name" in the module, read by the build).

Each case's X server runs openbox with the settings of openbox/rc.xml (DRAVOLIN_WINDOW_MANAGER=0:
none), so maximising, focus and activation go as on a desktop.

Input is real: pointer moves, clicks and keys go through the X server (xdotool), at positions taken
from the skin's layouts. What the system knows about a window (its class, title, state) comes from a
probe program that runs in the same Wine session. Every case leaves screenshots in
BUILD/artifacts/<case>-<step>.png. Exit code 0 passed, 1 failed, 77 skipped.
"""

import argparse
import importlib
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
# "0" in this variable runs the window cases without a window manager.
WINDOW_MANAGER_VARIABLE = "DRAVOLIN_WINDOW_MANAGER"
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
        shard = getattr(args, "shard", None)
        self.prefix = os.path.join(self.build, "wineprefix-windows" if shard is None else f"wineprefix-windows-{shard}")
        subprocess.run(["sh", os.path.join(self.source, "scripts", "wineprefix"), self.prefix], check=True)
        self.processes = []
        self.xvfb = None
        self.window_manager = None
        base = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
                    # No sound card here: ALSA's null device stands in for one.
                    ALSA_CONFIG_PATH=os.path.join(self.source, "tests", "win", "alsa-null.conf"))
        self._end_session(base)
        self.display = self._start_xvfb()
        self.env = dict(base, DISPLAY=self.display)
        try:
            self._start_window_manager()
        except (Skip, Failure):
            # The case never gets this desktop to close: its X server ends here.
            if self.window_manager:
                self.window_manager.kill()
                self.window_manager.wait(timeout=30)
            self.xvfb.terminate()
            self.xvfb.wait(timeout=30)
            raise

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

    def _start_window_manager(self):
        """Starts openbox with the cases' own settings on the case's X server, unless
        DRAVOLIN_WINDOW_MANAGER is "0": without a window manager, faults of maximising, focus and
        activation stay hidden."""
        if os.environ.get(WINDOW_MANAGER_VARIABLE, "1") == "0":
            return
        for tool in ("openbox", "xprop"):
            if shutil.which(tool) is None:
                raise Skip(f"{tool} is not installed (scripts/setup installs it; {WINDOW_MANAGER_VARIABLE}=0 runs "
                           "the cases without a window manager)")
        config = os.path.join(self.source, "tests", "e2e", "windows", "openbox", "rc.xml")
        self.window_manager = subprocess.Popen(
            ["openbox", "--sm-disable", "--config-file", config], env=self.env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The manager is ready once it has named its check window on the root window.
        deadline = time.time() + 30
        while time.time() < deadline:
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                 capture_output=True).stdout.decode()
            if "window id" in out:
                return
            if self.window_manager.poll() is not None:
                break
            time.sleep(0.1)
        raise Failure("openbox did not start on the case's X server")

    @property
    def managed(self):
        """Whether a window manager runs on the case's X server."""
        return self.window_manager is not None

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait(timeout=30)
        try:
            self._end_session(self.env)
        finally:
            if self.window_manager and self.window_manager.poll() is None:
                self.window_manager.terminate()
                self.window_manager.wait(timeout=30)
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
        """The top-level windows of a class: dicts of count, visible, iconic, zoomed, foreground, rect, title."""
        result = self.run(self.program("DravolinWindowProbe.exe"), "class", window_class)
        found = []
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            info, _, title = line.partition(" title=")
            fields = dict(item.split("=", 1) for item in info.split())
            fields["title"] = title
            fields["rect"] = [int(v) for v in fields["rect"].split(",")]
            for key in ("count", "visible", "iconic", "zoomed", "foreground", "enabled"):
                fields[key] = int(fields[key])
            found.append(fields)
        return found

    def children(self, window_class):
        """The child controls of the first visible window of the class: (class, visible, text) each."""
        result = self.run(self.program("DravolinWindowProbe.exe"), "children", window_class)
        found = []
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            info, _, text = line.partition(" text=")
            fields = dict(item.split("=", 1) for item in info.split())
            found.append((fields.get("class", ""), fields.get("visible") == "1", text))
        return found

    def wait_window(self, window_class, timeout=60, condition=lambda w: w["visible"]):
        """The first window of the class that meets the condition, once two reports in a row agree
        on its place: a dialog is visible from its creation, before it is centred."""
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            found = None
            for window in self.windows(window_class):
                if condition(window):
                    found = window
                    break
            if found and last and found["rect"] == last["rect"]:
                return found
            last = found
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

    def x_shown(self):
        """The ids of the X windows the X server shows now (viewable): the ones that take clicks."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "."], env=self.env,
                                capture_output=True)
        return set(result.stdout.split())

    def wait_x_gone(self, rect, timeout=20):
        """Waits until the X server shows no window at a screen rectangle (x1, y1, x2, y2) of a dialog
        that Windows has already hidden. Without a window manager, Wine keeps a hidden dialog's X window
        on the screen for two seconds (it waits for a window-manager state that never comes), and a
        click there in that time is lost."""
        want = {"X": rect[0], "Y": rect[1], "WIDTH": rect[2] - rect[0], "HEIGHT": rect[3] - rect[1]}
        deadline = time.time() + timeout
        while time.time() < deadline:
            def placed(window):
                out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.env,
                                     capture_output=True).stdout.decode()
                fields = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
                return all(fields.get(k) == str(v) for k, v in want.items())
            if not any(placed(window.decode()) for window in self.x_shown()):
                return
            time.sleep(0.2)
        raise Failure(f"the X server still shows a window at {rect} after {timeout} s")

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
    folder = os.path.join(source, "lang", "cn")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".txt"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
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


def close_main_window(d, window_rect, process):
    """Presses the main window's close button and answers its question (when it asks) yes."""
    layout = MainFrameLayout(d.source)
    d.click(*centre(window_rect, layout.buttons["btnClose"]))
    deadline = time.time() + 20
    while time.time() < deadline and process.poll() is None:
        boxes = [w for w in d.windows("DravolinDlg") if w["visible"]]
        if boxes:
            time.sleep(0.5)
            d.click(*centre(boxes[0]["rect"], MessageBoxLayout(d.source).floats["btnYes"]))
            break
        time.sleep(0.3)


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


def load_cases():
    """Every function named case_<name> of the modules in cases/, one module per window."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")
    found = {}
    for file in sorted(os.listdir(folder)):
        if not file.endswith(".py"):
            continue
        module = importlib.import_module("cases." + file[:-3])
        for name, value in vars(module).items():
            if name.startswith("case_") and callable(value):
                found[name[len("case_"):]] = value
    return found


def main():
    CASES = load_cases()
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--fixtures", default="", help="the folder of the fixture images")
    parser.add_argument("--shard", type=int, default=0, help="the Wine prefix of the case: BUILD/wineprefix-windows-SHARD")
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
