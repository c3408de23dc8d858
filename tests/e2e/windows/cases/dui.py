"""The skinned library's controls in a window of their own: a picture drawn from memory, a slider
moved by the mouse and by keys, controls hidden and shown drawn again by the library alone, and a
pop-up that closes on Esc, on lost focus and on a choice."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)


class ProbeLog:
    """The lines the library probe writes, read as they come."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path, encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f]

    def wait(self, line, timeout=30, after=0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if line in self.lines()[after:]:
                return
            time.sleep(0.2)
        raise Failure(f"the probe never wrote {line!r}; it wrote {self.lines()[after:]}")

    def rects(self):
        found = {}
        for line in self.lines():
            if line.startswith("rect "):
                _, name, *values = line.split()
                found[name] = [int(v) for v in values]
        return found


def pixel(image, x, y):
    result = subprocess.run(["convert", image, "-format", f"%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]",
                             "-crop", f"1x1+{x}+{y}", "+repage", "info:"], capture_output=True, check=True)
    return tuple(int(v) for v in result.stdout.decode().split(","))


def near(colour, expected, slack=40):
    return all(abs(a - b) <= slack for a, b in zip(colour, expected))


def popups(d):
    return [w for w in d.windows("MenuWnd") if w["visible"]]


def case_dui_controls(d, args):
    folder = tempfile.mkdtemp(prefix="dravolin-dui-")
    log = ProbeLog(os.path.join(folder, "probe.log"))
    try:
        windows_log = subprocess.run(["winepath", "-w", log.path], env=d.env, capture_output=True,
                                     check=True).stdout.decode().strip()
        probe = d.start(d.program("DravolinDuiProbe.exe"), windows_log)
        window = d.wait_window("DravolinDuiProbe")
        log.wait("slider thumb 10")
        rects = log.rects()
        origin = window["rect"][:2]

        def screen(x, y):
            return origin[0] + x, origin[1] + y

        time.sleep(0.5)
        shot = d.screenshot("window")
        # The picture in memory is stored bottom-up; drawn right, red is at the top left.
        left, top, right, bottom = rects["picture"]
        quarters = {"top left": ((left + right) // 2 - 32, (top + bottom) // 2 - 32, (255, 0, 0)),
                    "top right": ((left + right) // 2 + 32, (top + bottom) // 2 - 32, (0, 255, 0)),
                    "bottom left": ((left + right) // 2 - 32, (top + bottom) // 2 + 32, (0, 0, 255)),
                    "bottom right": ((left + right) // 2 + 32, (top + bottom) // 2 + 32, (255, 255, 0))}
        for where, (x, y, colour) in quarters.items():
            got = pixel(shot, *screen(x, y))
            check(near(got, colour), f"the picture's {where} is {got}, expected {colour}")
        # The native child window sits in its host control: its face is the system's dialog grey.
        nl, nt, nr, nb = rects["native"]
        check(not near(pixel(shot, *screen(nl + 4, nt + 4)), (0xF4, 0xF7, 0xFB), 4),
              "no native child window in the host control")

        # The slider: 210 pixels, a 10-pixel thumb, 0 to 100. A click a quarter along moves it there.
        sl, st, sr, sb = rects["sliderVol"]
        cy = (st + sb) // 2
        d.click(*screen(sl + 5 + 50, cy))
        log.wait("value 25")
        d.key("Right")
        log.wait("value 26")
        d.key("Right")
        log.wait("value 27")
        d.key("Home")
        log.wait("value 0")
        # A drag from the thumb to three quarters along.
        subprocess.run(["xdotool", "mousemove", *map(str, screen(sl + 5, cy))], env=d.env, check=True)
        subprocess.run(["xdotool", "mousedown", "1"], env=d.env, check=True)
        for x in (sl + 40, sl + 100, sl + 5 + 150):
            subprocess.run(["xdotool", "mousemove", *map(str, screen(x, cy))], env=d.env, check=True)
            time.sleep(0.1)
        subprocess.run(["xdotool", "mouseup", "1"], env=d.env, check=True)
        log.wait("value 75")
        time.sleep(0.3)
        shot = d.screenshot("slider")
        thumb_x = sl + 150 + 5
        check(near(pixel(shot, *screen(thumb_x, cy)), (0x1E, 0x8F, 0xD6)), "the thumb is not drawn at 75")

        # F2 hides the red box and shows the green one for the first time; nothing else in the window
        # asks to be drawn, so only the library's own marks bring the change to the screen.
        seen = len(log.lines())
        d.key("F2")
        log.wait("painted", after=seen)
        old_left, old_top, old_right, old_bottom = rects["boxOld"]
        new_left, new_top, new_right, new_bottom = log.rects()["boxNew"]
        check(new_left == old_left and new_right < old_right, f"the green box is at {log.rects()['boxNew']}")
        shown = screen((new_left + new_right) // 2, (new_top + new_bottom) // 2)
        left_place = screen((new_right + old_right) // 2, (old_top + old_bottom) // 2)
        deadline = time.time() + 10
        while True:
            shot = d.screenshot("swapped")
            if near(pixel(shot, *shown), (0x2D, 0xB8, 0x4D)) or time.time() > deadline:
                break
            time.sleep(0.2)  # the next look at the screen, not a wait for the window
        check(near(pixel(shot, *shown), (0x2D, 0xB8, 0x4D)), "the box shown for the first time is not drawn")
        got = pixel(shot, *left_place)
        check(near(got, (0xF4, 0xF7, 0xFB), 8), f"the place the hidden box left still shows {got}")

        # The pop-up: Esc closes it.
        bl, bt, br, bb = rects["btnMenu"]
        button = screen((bl + br) // 2, (bt + bb) // 2)
        for way in ("escape", "lost-focus"):
            seen = len(log.lines())
            d.click(*button)
            log.wait("popup open", after=seen)
            d.wait_window("MenuWnd")
            popup = popups(d)[0]
            check(popup["rect"][0] == origin[0] + bl and popup["rect"][1] == origin[1] + bb,
                  f"the pop-up opened at {popup['rect'][:2]}, not below the button")
            time.sleep(0.4)
            d.screenshot(f"popup-{way}")
            if way == "escape":
                d.key("Escape")
            else:
                # A click elsewhere in the window takes the focus away from the pop-up.
                d.click(*screen(sr + 120, cy))
            log.wait("popup closed", after=seen)
            check(not popups(d), f"the pop-up is still there after {way}")
            check(probe.poll() is None, f"the window went away with the pop-up ({way})")
        # A choice closes the pop-up and reaches the window after it.
        seen = len(log.lines())
        d.click(*button)
        log.wait("popup open", after=seen)
        popup = d.wait_window("MenuWnd")
        pl, pt = popup["rect"][:2]
        d.click(pl + 60, pt + 1 + 31 + 15)
        log.wait("chosen menuBeta", after=seen)
        lines = log.lines()[seen:]
        check(lines.index("popup closed") < lines.index("chosen menuBeta"),
              f"the choice arrived before the pop-up closed: {lines}")
        time.sleep(0.3)
        d.screenshot("chosen")
        subprocess.run(["xdotool", "mousemove", *map(str, screen(sr + 120, cy))], env=d.env, check=True)
        d.key("Escape")
        check(wait_exit(probe, 30, "the probe after Esc") == 0, "the probe ended with an error")
        log.wait("end")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
