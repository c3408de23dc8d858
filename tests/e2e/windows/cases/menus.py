"""The pop-up menus of the main window: the main menu opened by its caption button, closed by Esc,
and its About item; the result list's menu opened by a right click after a scan of a fixture volume,
and its items' effects."""

import re
import xml.etree.ElementTree as ET

from winlib import *  # noqa: F401,F403 (the helpers every case uses)
from cases.main import MainWindow, map_drive, reset_hint, scan_volume, unmap_drive


def menus(d):
    return [w for w in d.windows("MenuWnd") if w["visible"]]


def wait_menu(d, present, what, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        shown = menus(d)
        if bool(shown) == present:
            return shown
        time.sleep(0.2)
    raise Failure(f"{what}: the menu is {'missing' if present else 'still open'} after {timeout} s")


def menu_items(w):
    """The open menu's controls by name, from its own control dump (the test build's)."""
    if os.path.exists(w.dump_path):
        os.remove(w.dump_path)
    result = w.d.run(w.d.program("DravolinWindowProbe.exe"), "dump", "MenuWnd", timeout=60)
    check(result.returncode == 0, "the menu did not write its control dump")
    items = {}
    with open(w.dump_path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            name, cls, rect, visible, enabled, text = (line.split("\t") + [""] * 6)[:6]
            if name:
                items[name] = dict(cls=cls, rect=ints(rect), visible=visible == "1", enabled=enabled == "1",
                                   text=text)
    return items


def click_item(d, item):
    r = item["rect"]
    d.click((r[0] + r[2]) // 2, (r[1] + r[3]) // 2)


def about_floats(source):
    """The About dialog's named floats in client coordinates (its body lies below the 30-pixel band)."""
    root = ET.parse(os.path.join(source, "skin", "dlg_about.xml")).getroot()
    band, body = root.find("VerticalLayout")[0], root.find("VerticalLayout")[1]
    top = int(band.get("height"))
    floats = {}
    for control in body:
        if control.get("float") == "true" and control.get("name"):
            x1, y1, x2, y2 = ints(control.get("pos"))
            floats[control.get("name")] = (x1, y1 + top, x2, y2 + top)
    return floats


def dialogs(d):
    return [w for w in d.windows("DravolinDlg") if w["visible"]]


def wait_no_dialog(d, what, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline and dialogs(d):
        time.sleep(0.2)
    check(not dialogs(d), f"{what} stayed open")


def case_menus_main(d, args):
    reset_hint(d)
    w = MainWindow(d)
    button = w.control("btnMen")["rect"]
    # Opened by its button, below the button's left edge.
    w.click("btnMen")
    menu = wait_menu(d, True, "the main menu")[0]
    check(tuple(menu["rect"][:2]) == (button[0], button[3]),
          f"the main menu opened at {menu['rect'][:2]}, not below the button at {button[0]},{button[3]}")
    time.sleep(0.4)
    d.screenshot("main-menu")
    items = menu_items(w)
    expected = {"menuUpdate": "检查更新", "menuSite": "访问官网", "menuFeedback": "意见反馈", "menuAbout": "关于我们"}
    for name, text in expected.items():
        check(name in items and items[name]["visible"] and items[name]["enabled"], f"the main menu lacks {name}")
        check(items[name]["text"] == text, f"{name} reads {items[name]['text']!r}")
    tops = [items[n]["rect"][1] for n in expected]
    check(tops == sorted(tops), f"the main menu's items are out of order: {tops}")
    # Esc closes it without any command: no dialog, the window stays on its page.
    d.key("Escape")
    wait_menu(d, False, "Esc")
    check(not dialogs(d) and w.process.poll() is None, "Esc on the menu did more than close it")
    check(w.state()["page"] == 0, "Esc on the menu left the home page")
    # A click elsewhere takes the focus away and closes it too.
    w.click("btnMen")
    wait_menu(d, True, "the main menu again")
    # The click lands below the caption band: a press on the band starts the window manager's move
    # of the window, and one as short as a test's click ends only at the next click.
    title = w.control("HomeTitle")["rect"]
    d.click(title[0] + 10, (title[1] + title[3]) // 2)
    wait_menu(d, False, "a click outside the menu")
    check(not dialogs(d), "a click outside the menu opened a dialog")
    # About: the menu closes, then the dialog shows the executable's version.
    w.click("btnMen")
    wait_menu(d, True, "the main menu for About")
    click_item(d, menu_items(w)["menuAbout"])
    about = d.wait_window("DravolinDlg", timeout=30)
    check(not menus(d), "the menu stayed open under the About dialog")
    time.sleep(0.8)
    shot = d.screenshot("about")
    floats = about_floats(args.source)
    with open(os.path.join(args.source, "app", "win32", "Dravolin.rc"), encoding="utf-8", errors="replace") as f:
        version = re.search(r'VALUE "FileVersion", "([0-9.]+)"', f.read()).group(1)
    if shutil.which("tesseract"):
        x1, y1, x2, y2 = floats["LabelVersion"]
        left, top = about["rect"][0], about["rect"][1]
        crop = os.path.join(d.artifacts, f"{d.case}-version.png")
        subprocess.run(["convert", shot, "-crop", f"{x2 - x1}x{y2 - y1}+{left + x1}+{top + y1}", "+repage",
                        "-resize", "400%", crop], check=True)
        read = subprocess.run(["tesseract", crop, "-", "--psm", "7"], capture_output=True, text=True).stdout.strip()
        check(read == version, f"the About dialog shows the version {read!r}, expected {version!r}")
    x1, y1, x2, y2 = floats["btnClose"]
    d.click(about["rect"][0] + (x1 + x2) // 2, about["rect"][1] + (y1 + y2) // 2)
    wait_no_dialog(d, "the About dialog")
    # One choice, one dialog: nothing opens again after it closed.
    time.sleep(1.0)
    check(not dialogs(d), "About opened a second time")
    w.close()


def case_menus_list(d, args):
    image = os.path.join(args.build, "..", "fixtures", "ntfs-scan.img")
    if not os.path.exists(image):
        raise Skip("the fixture ntfs-scan.img is missing")
    reset_hint(d)
    map_drive(d, "m", os.path.abspath(image), "FIXTURE")
    try:
        w = MainWindow(d)
        state = scan_volume(d, w, "m")
        check(state["found"] > 0, "the scan found nothing to show a menu for")
        # The rows, whatever view an earlier run left in the settings.
        w.click("optListView")
        time.sleep(0.5)
        box = w.control("listFile")["rect"]
        header = w.control("FileName")["rect"]
        # The first row lies right below the header.
        row_y = header[3] + 11
        x = box[0] + 80

        def right_click(px, py):
            subprocess.run(["xdotool", "mousemove", str(px), str(py)], env=d.env, check=True)
            time.sleep(0.3)
            subprocess.run(["xdotool", "click", "3"], env=d.env, check=True)

        # Below the rows, with no row selected yet: the menu opens, without the preview.
        right_click(x, box[3] - 20)
        wait_menu(d, True, "the list menu without a selection")
        items = menu_items(w)
        check(not items["menuReView"]["enabled"], "the preview is offered with no row selected")
        check(items["menuRestore"]["enabled"], "recover is not offered with no row selected")
        d.screenshot("no-selection")
        d.key("Escape")
        wait_menu(d, False, "Esc on the list menu")
        right_click(x, row_y)
        menu = wait_menu(d, True, "the list menu")[0]
        check(tuple(menu["rect"][:2]) == (x, row_y), f"the list menu opened at {menu['rect'][:2]}, not at the mouse")
        time.sleep(0.4)
        d.screenshot("list-menu")
        items = menu_items(w)
        for name in ("menuRestore", "menuReView", "menuThumbView", "menuListView", "menuCheckAll"):
            check(name in items and items[name]["visible"], f"the list menu lacks {name}")
        # The right click selected the row, so the preview is offered.
        check(items["menuReView"]["enabled"], "the preview is disabled with a row selected")
        # Select-all: the menu closes and every file is checked.
        before = w.state()["checked"]
        click_item(d, items["menuCheckAll"])
        wait_menu(d, False, "the chosen item")
        state = w.wait(lambda s: s["checked"] == s["found"], f"every file checked (from {before})", timeout=20)
        time.sleep(0.4)
        d.screenshot("checked-all")
        # Preview: the row's preview window opens over the main window.
        right_click(x, row_y)
        wait_menu(d, True, "the list menu again")
        click_item(d, menu_items(w)["menuReView"])
        preview = d.wait_window("DravolinDlg", timeout=30)
        check(not menus(d), "the menu stayed open under the preview")
        time.sleep(0.8)
        d.screenshot("preview")
        d.key("Escape")
        wait_no_dialog(d, "the preview window", timeout=30)
        check(w.process.poll() is None, "the program ended with the preview")
        w.close()
    finally:
        unmap_drive(d, "m")
