"""The running window as assistive technology reaches it, and a user's hands on it (xdotool)."""
import os
import subprocess
import sys
import time

import pyatspi

# The first titles of the shipped collection, in its order.
TITLES = ["感遇·其一", "梦李白·其二", "送綦毋潜落第还乡", "送别", "青溪", "渭川田家", "西施咏", "秋登兰山寄张五"]
ENTRY_COUNT = 409
# Titles of the shipped collection that hold 月.
MOON_COUNT = 13


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def wait_for(what, find, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree is still being built
            found = None
        if found is not None:
            return found
        time.sleep(0.2)
    fail(f"{what} did not appear within {seconds} s")


def application():
    pid = int(os.environ["ORVANTA_PID"])
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find(root, predicate, depth=12):
    if root is None or depth < 0:
        return None
    if predicate(root):
        return root
    if root.getRole() == pyatspi.ROLE_TABLE:  # its cells are reached through the table
        return None
    for i in range(root.childCount):
        found = find(root.getChildAtIndex(i), predicate, depth - 1)
        if found is not None:
            return found
    return None


def by_role(role, name=None):
    return lambda node: node.getRole() == role and (name is None or node.name == name)


class Window:
    """The program's frame and the controls a test acts on, found once the list is filled."""

    def __init__(self):
        self.app = wait_for("the program on the accessibility bus", application)
        self.frame = wait_for("the window", lambda: find(self.app, lambda n: n.getRole() in (
            pyatspi.ROLE_FRAME, pyatspi.ROLE_FILLER, pyatspi.ROLE_WINDOW), depth=1))
        self.table = wait_for("the filled list", self._filled_table)
        self.keyword = find(self.frame, by_role(pyatspi.ROLE_TEXT, "搜索关键词"))
        self.pane = find(self.frame, by_role(pyatspi.ROLE_TEXT, "信息内容"))
        self.buttons = {}
        for caption in ("搜索", "刷新", "复制", "上一章", "下一章"):
            self.buttons[caption] = find(self.frame, by_role(pyatspi.ROLE_PUSH_BUTTON, caption))
        for name, control in [("keyword box", self.keyword), ("reader pane", self.pane), *self.buttons.items()]:
            if control is None:
                fail(f"the {name} is not in the accessible tree")
        # Screen places are taken now: the driving thread only moves the mouse and types.
        self.cell_centres = [centre(self.cell(row)) for row in range(6)]
        self.places = {name: centre(node) for name, node in
                       [("keyword", self.keyword), ("pane", self.pane), *self.buttons.items()]}

    def _filled_table(self):
        table = find(self.frame, by_role(pyatspi.ROLE_TABLE))
        return table if table is not None and table.queryTable().nRows >= len(TITLES) else None

    def cell(self, row):
        return self.table.queryTable().getAccessibleAt(row, 0)

    def status_bar(self):
        return find(self.frame, by_role(pyatspi.ROLE_STATUS_BAR))


def centre(node):
    x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return x + width // 2, y + height // 2


def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True)


def click(place):
    xdotool("mousemove", *place, "click", 1)


def key(*names):
    xdotool("key", "--delay", 120, *names)


def type_text(text):
    xdotool("type", "--delay", 80, text)
