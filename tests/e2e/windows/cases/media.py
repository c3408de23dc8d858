"""The media player on a deleted sound of a volume: opened from the results page, it reads the file,
shows its controls and its length, and pause, the five-second steps, the position slider, play and
mute change what it shows."""

from winlib import *  # noqa: F401,F403 (the helpers every case uses)

# The pages of "tabCaption".
MUSIC, VIDEO, ERROR, WAITING = 0, 1, 2, 3
PLAYER = "DravolinDlg"


class Player:
    """The media player window of the test build (or the preview window), through its control dump."""

    def __init__(self, d, w):
        self.d, self.w = d, w
        self.window = d.wait_window(PLAYER, timeout=60)

    def dump(self):
        path = self.w.dump_path
        if os.path.exists(path):
            os.remove(path)
        result = self.d.run(self.d.program("DravolinWindowProbe.exe"), "dump", PLAYER, timeout=60)
        check(result.returncode == 0, "the media player did not write its control dump")
        state, controls = {}, {}
        with open(path, encoding="utf-8") as f:
            for line in f.read().splitlines():
                if line.startswith("#state "):
                    state = {k: int(v) for k, v in (item.split("=") for item in line.split()[1:])}
                    continue
                name, cls, rect, visible, enabled, text = (line.split("\t") + [""] * 6)[:6]
                controls[name] = dict(cls=cls, rect=ints(rect), visible=visible == "1", enabled=enabled == "1",
                                      text=text)
        return state, controls

    def wait(self, condition, what, timeout=30):
        """The state and controls once the condition holds for them."""
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            last = self.dump()
            if condition(*last):
                return last
            time.sleep(0.3)
        raise Failure(f"{what}: not shown within {timeout} s (state {last[0] if last else None}, time "
                      f"{last[1].get('labelPlayTime', {}).get('text') if last else None!r})")

    def click(self, name, controls, x_share=0.5):
        r = controls[name]["rect"]
        self.d.click(r[0] + int((r[2] - r[0]) * x_share), (r[1] + r[3]) // 2)


def times(controls):
    """(position, duration) of the time label, as its texts."""
    position, _, duration = controls["labelPlayTime"]["text"].partition(" / ")
    return position, duration


def case_media_player_sound(d, args):
    from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive, wait_closed
    image = os.path.join(args.fixtures, "media.img")
    if not args.fixtures or not os.path.isfile(image):
        raise Skip("fixture media.img is missing (tests/fixtures/make-media needs root and FUSE)")
    map_drive(d, "m", image, "MEDIA")
    reset_hint(d)
    try:
        w = MainWindow(d)
        scan_volume(d, w, "m")
        # Only the sound is listed; its row selected, the preview button opens the player.
        w.click("NameFilter")
        d.key("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "60", "tone"], env=d.env, check=True)
        w.wait(lambda s: s["visible"] == 1, "only tone.wav listed", timeout=30)
        shown = d.x_shown()  # the main window alone
        list_rect = w.control("listFile")["rect"]
        row = ((list_rect[0] + list_rect[2]) // 2, list_rect[1] + 22 + 11)
        d.click(*row)
        time.sleep(0.5)
        w.click("btnReview")
        player = Player(d, w)

        # The file is read and plays: the music page, every control enabled, the length of the
        # three-second tone, and a position that moves.
        state, controls = player.wait(lambda s, c: s.get("page") == MUSIC and times(c)[1] == "00:00:03",
                                      "the music page with the tone's length")
        check(state["loaded"] == 132344, f"the player read {state['loaded']} bytes of the 132344-byte file")
        check("tone.wav" in controls["PlayerTitle"]["text"], f"the title is {controls['PlayerTitle']['text']!r}")
        for name in ("btnPause", "btnFastBackward", "sliderPlay", "btnFastForward", "labelPlayTime", "btnVolume",
                     "sliderVol"):
            check(controls[name]["visible"] and controls[name]["enabled"], f"{name} is not shown enabled")
        check(not controls["btnPlay"]["visible"] and not controls["btnVolumeZero"]["visible"],
              "play and unmute are shown while the tone plays")
        d.screenshot("playing")

        # Paused, back to the start and on to the end by the five-second steps.
        player.click("btnPause", controls)
        state, controls = player.wait(lambda s, c: c["btnPlay"]["visible"] and not c["btnPause"]["visible"],
                                      "the play button after pause")
        player.click("btnFastBackward", controls)
        state, controls = player.wait(lambda s, c: s["position"] == 0 and times(c)[0] == "00:00:00",
                                      "the start after five seconds back")
        d.screenshot("paused-at-start")
        player.click("btnFastForward", controls)
        state, controls = player.wait(lambda s, c: times(c)[0] == "00:00:03", "the end after five seconds on")

        # A press in the middle of the position slider seeks there (1.5 s of 3).
        player.click("sliderPlay", controls, 0.5)
        state, controls = player.wait(lambda s, c: times(c)[0] == "00:00:01" and
                                      14000000 <= s["position"] <= 16000000, "the middle after the slider")
        d.screenshot("seeked")

        # Playing again, the position moves on to the end of the tone.
        player.click("btnPlay", controls)
        state, controls = player.wait(lambda s, c: times(c)[0] in ("00:00:02", "00:00:03") and
                                      c["btnPause"]["visible"], "the position moving on after play", timeout=20)

        # Mute shows unmute; a touch of the volume slider gives the sound back.
        player.click("btnVolume", controls)
        state, controls = player.wait(lambda s, c: c["btnVolumeZero"]["visible"] and not c["btnVolume"]["visible"],
                                      "unmute after mute")
        player.click("sliderVol", controls, 0.8)
        state, controls = player.wait(lambda s, c: c["btnVolume"]["visible"] and not c["btnVolumeZero"]["visible"],
                                      "the volume button after the volume slider")
        d.screenshot("volume")

        player.click("btnClose", controls)
        main = wait_closed(d, shown, "the player")
        check(w.process.poll() is None, "the program ended with the player")
        check(main["enabled"], "the main window is still disabled when the player is no longer shown")

        # The main window takes the next click at once: a double click on the row plays it again; Esc
        # closes the player.
        w.double_click(*row)
        player = Player(d, w)
        state, controls = player.wait(lambda s, c: s.get("page") == MUSIC and "tone.wav" in c["PlayerTitle"]["text"],
                                      "the music page again after a double click")
        d.screenshot("double-click")
        d.key("Escape")
        check(wait_closed(d, shown, "the player on Esc")["enabled"], "the main window is disabled after Esc")
        w.close()
    finally:
        unmap_drive(d, "m")


def case_media_player_no_sound_device(d, args):
    """A prefix without any sound output: the sound does not play, the error page says that there is
    no sound device, the play button shows play, and no decoder is offered for a format the system
    plays."""
    from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive, wait_closed
    image = os.path.join(args.fixtures, "media.img")
    if not args.fixtures or not os.path.isfile(image):
        raise Skip("fixture media.img is missing (tests/fixtures/make-media needs root and FUSE)")
    map_drive(d, "m", image, "MEDIA")
    reset_hint(d)
    try:
        # Wine's sound drivers switched off: the program finds no sound device at all.
        silent = d.env["WINEDLLOVERRIDES"] + ";winealsa.drv,winepulse.drv,wineoss.drv=d"
        w = MainWindow(d, extra_env={"WINEDLLOVERRIDES": silent})
        scan_volume(d, w, "m")
        w.click("NameFilter")
        d.key("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "60", "tone"], env=d.env, check=True)
        w.wait(lambda s: s["visible"] == 1, "only tone.wav listed", timeout=30)
        # The name filter keeps its whole border while the user types in it.
        filter_shot = d.screenshot("filter")
        box = w.control("NameFilter")["rect"]
        top_border = (box[0] + 8, box[1], box[2] - 8, box[1] + 1)
        check(dark_share(filter_shot, top_border) == 0 and
              abs(float(subprocess.run(["convert", filter_shot, "-crop", f"{box[2] - box[0] - 16}x1+{box[0] + 8}+{box[1]}",
                                        "+repage", "-format", "%[fx:mean]", "info:"], capture_output=True,
                                       check=True).stdout) - 0xDD / 255) < 0.06,
              "the name filter's top border is covered while it has the focus")
        shown = d.x_shown()
        list_rect = w.control("listFile")["rect"]
        d.click((list_rect[0] + list_rect[2]) // 2, list_rect[1] + 22 + 11)
        time.sleep(0.5)
        w.click("btnReview")
        player = Player(d, w)
        reason = lang_text(args.source, "UI", "MediaNoSoundDevice")
        state, controls = player.wait(lambda s, c: s.get("page") == ERROR and c["errText"]["text"] == reason,
                                      "the error page saying there is no sound device")
        check(controls["btnPlay"]["visible"] and not controls["btnPause"]["visible"],
              "the play button does not show play though nothing plays")
        time.sleep(1)
        d.screenshot("no-sound-device")
        boxes = [b for b in d.windows("DravolinDlg") if b["visible"]]
        check(len(boxes) == 1, f"{len(boxes)} dialogs are open: a decoder was offered for a wave sound")
        d.key("Escape")
        check(wait_closed(d, shown, "the player on Esc")["enabled"], "the main window is disabled after Esc")
        w.close()
    finally:
        unmap_drive(d, "m")
