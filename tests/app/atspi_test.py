#!/usr/bin/python3
"""The window through the accessibility bus (AT-SPI), as a screen reader and a keyboard user
meet it.

    atspi_test.py KELV731X KELVCTL OUTPUT_DIR

Run inside its own X server and D-Bus session (atspi_test.sh). Every page is walked: no object
that takes the focus or an action may lack a name. Then, by keys alone (xdotool), a function,
a combination through the dialog, a DPI value, the report rate, a fire key's continuous flag, a
new named macro and a language switch; after the window has ended, kelvctl reads the same
virtual mouse and must find each of them there.
"""

import json
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import pyatspi  # noqa: E402

TITLE = "KELV731x Gaming Mouse v1.0"
TIMEOUT = 10  # seconds any one thing may take
READ_TIMEOUT = 60  # seconds the first read of the whole mouse may take


def fail(message):
    print(f"atspi: {message}")
    sys.exit(1)


def pump():
    """Deliver the events the bus has brought (the focus moving)."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait(condition, what, timeout=TIMEOUT):
    """The first true value of condition(), polled until the timeout."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        pump()
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    fail(f"timed out waiting for {what}")


def walk(root, shown_only=False):
    found, todo = [], [root]
    while todo:
        obj = todo.pop()
        found.append(obj)
        if shown_only and obj is not root and not obj.getState().contains(pyatspi.STATE_SHOWING):
            continue
        for i in range(obj.childCount):
            child = obj.getChildAtIndex(i)
            if child is not None:
                todo.append(child)
    return found


def actions(obj):
    try:
        return obj.queryAction().nActions
    except NotImplementedError:
        return 0


class Window:
    def __init__(self, app):
        self.app = app
        # Names and states change as the pages do: ask the window each time.
        Atspi.Accessible.set_cache_mask(app, Atspi.Cache.NONE)
        self.wid = wait(lambda: self.window_id(), "the window on the X server")
        self.focus = None
        pyatspi.Registry.registerEventListener(self.on_focus, "object:state-changed:focused")

    def on_focus(self, event):
        if event.detail1 and event.source is not None:
            self.focus = event.source

    @staticmethod
    def window_id():
        out = subprocess.run(["xdotool", "search", "--name", f"^{TITLE}$"],
                             capture_output=True, text=True).stdout.split()
        return out[0] if out else None

    def objects(self, shown_only=True):
        return walk(self.app, shown_only)

    def focused(self):
        """What the focus events last named, while it keeps the focus."""
        pump()
        obj = self.focus
        try:
            if obj is not None and obj.getState().contains(pyatspi.STATE_FOCUSED):
                return obj
        except GLib.GError:
            pass  # gone with a closed dialog
        return None

    def focused_name(self):
        obj = self.focused()
        return obj.name if obj is not None else ""

    def find(self, name, role=None):
        """The shown object of that name (every page carries its own navigation bar)."""
        for obj in self.objects():
            if (obj.name == name and (role is None or obj.getRoleName() == role) and
                    obj.getState().contains(pyatspi.STATE_SHOWING)):
                return obj
        return None

    def activate(self):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.wid], check=True)

    def key(self, *keys):
        """Keys that each move the focus, one after the other."""
        for k in keys:
            before = self.focused_name()
            subprocess.run(["xdotool", "key", k], check=True)
            wait(lambda: self.focused_name() != before, f"key {k}")

    def tab_to(self, name):
        """Tab until the control called `name` has the focus."""
        for _ in range(120):
            if self.focused_name() == name:
                return
            before = self.focused_name()
            subprocess.run(["xdotool", "key", "Tab"], check=True)
            wait(lambda: self.focused_name() != before, f"Tab towards '{name}'")
        fail(f"Tab never reached '{name}'")

    def shot(self, path):
        """A picture of the window as it is now (the focus mark drawn over the skin)."""
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.wid],
                                  capture_output=True, text=True).stdout
        at = dict(line.split("=", 1) for line in geometry.split())
        subprocess.run(["import", "-window", "root", "-crop",
                        f"{at['WIDTH']}x{at['HEIGHT']}+{at['X']}+{at['Y']}", "+repage", path],
                       check=False)

    def press(self, k, then):
        """A key, then wait until `then()` holds."""
        subprocess.run(["xdotool", "key", k], check=True)
        return wait(then, f"{k} to take effect")


def check_names(window, page):
    nameless = []
    roles = set()
    for obj in window.objects(shown_only=False):
        state = obj.getState()
        if state.contains(pyatspi.STATE_FOCUSABLE) or actions(obj) > 0:
            roles.add(obj.getRoleName())
            if not obj.name.strip():
                nameless.append(f"{obj.getRoleName()} under '{obj.parent.name}'")
    if nameless:
        fail(f"page {page}: {len(nameless)} objects without a name: " + "; ".join(nameless[:10]))
    return roles


def main():
    binary, kelvctl, out = sys.argv[1:4]
    state = os.path.join(out, "atspi-mouse.vm")
    if os.path.exists(state):
        os.remove(state)
    vm = f"--virtual-mouse={state}"
    # Fire key 1 on button 10, so that its continuous flag has a button to go to.
    subprocess.run([kelvctl, vm, "set", "button", "10", "Fire Key1"], check=True,
                   stdout=subprocess.DEVNULL)

    log_path = os.path.join(out, "atspi-window.log")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", KELV_TRACE="1")
    with open(log_path, "w") as log:
        proc = subprocess.Popen([binary, vm, "--language", "3"], env=env, stdout=log,
                                stderr=subprocess.STDOUT)
    try:
        run(proc, log_path)
    finally:
        if proc.poll() is None:
            proc.terminate()
        proc.wait(timeout=TIMEOUT)
    verify(kelvctl, vm)
    print("atspi: ok")


def run(proc, log_path):
    def app():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == "kelv731x":
                return a
        return None

    window = Window(wait(app, "the window on the accessibility bus"))
    # The whole memory read takes seconds in the sanitizer build on a busy machine.
    wait(lambda: "read-done" in open(log_path).read(), "the virtual mouse to be read",
         timeout=READ_TIMEOUT)

    # Every page, as the page tabs' own action shows it.
    roles = set()
    for page in ("Main Control", "Advanced", "Breathing Light", "Macro"):
        tab = wait(lambda: window.find(page, "page tab"), f"the page tab {page}")
        tab.queryAction().doAction(0)
        wait(lambda: tab.getState().contains(pyatspi.STATE_SELECTED), f"page {page} shown")
        roles |= check_names(window, page)
    for role in ("page tab", "push button", "radio button", "check box", "slider", "list",
                 "text", "menu item"):
        if role not in roles:
            fail(f"no {role} that can be used")
    window.find("Main Control", "page tab").queryAction().doAction(0)

    window.activate()
    # A function: button 3 becomes the middle key through the menus.
    window.tab_to("Button 3: Forward")
    window.press("Return", lambda: window.focused_name() == "Standard Mouse Key")
    window.key("Right")
    window.shot(os.path.join(os.path.dirname(log_path), "atspi-key-menu.png"))
    if window.focused_name() != "Left Key":
        fail(f"Right opened no submenu: {window.focused_name()}")
    window.key("Down", "Down")
    window.press("Return", lambda: window.focused_name() == "Button 3: Middle Key")

    # A combination through the dialog, on button 2: A with Ctrl.
    window.tab_to("Button 2: Forward")
    window.press("Return", lambda: window.focused_name() == "Standard Mouse Key")
    window.key("Up", "Up")
    if window.focused_name() != "User-defined":
        fail(f"not the User-defined item: {window.focused_name()}")
    window.press("Return", lambda: window.focused_name() == "Assembly Key")
    subprocess.run(["xdotool", "key", "a"], check=True)
    wait(lambda: (window.focused() is not None and
                  window.focused().queryText().getText(0, -1) == "A"), "A in the box")
    window.key("ctrl+Tab")
    if window.focused_name() != "Ctrl":
        fail(f"Ctrl+Tab did not reach the Ctrl box: {window.focused_name()}")
    window.press("space", lambda: window.focused().getState().contains(pyatspi.STATE_CHECKED))
    subprocess.run(["xdotool", "key", "Return"], check=True)
    wait(lambda: window.find("Button 2: Ctrl+A") is not None, "the combination on button 2")
    window.activate()

    # The Advanced page: a DPI value, the report rate and a fire key's continuous flag.
    window.tab_to("Advanced")
    window.press("Return", lambda: window.find("Advanced", "page tab").getState().contains(
        pyatspi.STATE_SELECTED))
    window.tab_to("DPI level 2: 1200 DPI")
    window.press("Right", lambda: window.focused_name() == "DPI level 2: 1600 DPI")
    window.shot(os.path.join(os.path.dirname(log_path), "atspi-dpi-bar.png"))
    window.tab_to("Report Rate: 500 Hz")
    window.press("space", lambda: window.focused().getState().contains(pyatspi.STATE_CHECKED))
    window.tab_to("Fire Key1 continuous")
    window.press("space", lambda: window.focused().getState().contains(pyatspi.STATE_CHECKED))

    # A new macro named by the name dialog, saved to the mouse.
    window.tab_to("Macro")
    window.press("Return", lambda: window.find("Macro", "page tab").getState().contains(
        pyatspi.STATE_SELECTED))
    window.tab_to("New Macro")
    window.press("Return", lambda: window.focused_name() == "Macro Name")
    subprocess.run(["xdotool", "type", "kbd"], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    wait(lambda: window.find("kbd", "list item") is not None, "the macro kbd in the list")
    window.activate()
    window.tab_to("Save Macro")
    window.press("Return", lambda: "macros-saved" in open(log_path).read())

    # The language: everything is named anew in language 1.
    window.tab_to("Language1")
    window.press("Return", lambda: window.find("按键定义", "page tab") is not None)
    if not window.focused().getState().contains(pyatspi.STATE_CHECKED):
        fail("Language1 is not the chosen language")
    check_names(window, "Macro in language 1")

    # The window ends as closing it does; the virtual mouse keeps what was written.
    proc.terminate()
    proc.wait(timeout=TIMEOUT)


def verify(kelvctl, vm):
    dump = json.loads(subprocess.run([kelvctl, vm, "dump", "--json"], check=True,
                                     capture_output=True, text=True).stdout)
    buttons = {b["button"]: b["code"] for b in dump["profiles"][0]["buttons"]}
    expected = {
        "button 3": (buttons[3], "01040000"),
        "button 2": (buttons[2], "02010400"),
        "DPI level 2": (dump["parameter"]["dpi"]["levels"][1]["value"], 1600),
        "report rate": (dump["parameter"]["reportRate"]["hz"], 500),
        "fire key 1 continuous on button 10": (int(buttons[10][2:4], 16) & 0x80, 0x80),
    }
    for what, (got, want) in expected.items():
        if got != want:
            fail(f"{what} is {got}, not {want}")
    macros = subprocess.run([kelvctl, vm, "macro", "list"], check=True, capture_output=True,
                            text=True).stdout
    if '"kbd"' not in macros:
        fail(f"no macro kbd in the mouse:\n{macros}")


if __name__ == "__main__":
    main()
