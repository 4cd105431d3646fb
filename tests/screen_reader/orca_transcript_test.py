"""What a screen reader says: Orca itself, without a speech server, while a user clicks rows,
steps down, searches and asks for the status bar. What Orca says is read from its debug output,
which Orca 43 and Orca 48 both write ("SPEECH OUTPUT: '...'" for each utterance).

Run by in-session beside the program. Prints the transcript of every step and exits 1 if any
step did not say what the user reached."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from orvanta_window import ENTRY_COUNT, MOON_COUNT, TITLES, Window, click, fail, key, type_text

# No speech server (with one, Orca would wait for a sound server there is not): Orca finds no
# factory of that name, goes on without speech and still writes each utterance to its debug
# output, here line by line so it can be read meanwhile.
CUSTOMIZATIONS = """
import orca.debug
import orca.settings
orca.settings.speechServerFactory = "none"
orca.settings.speechFactoryModules = []
orca.settings.enableBraille = False
orca.settings.enableSound = False
orca.debug.debugFile = open({path!r}, "w", encoding="utf-8", buffering=1)
orca.debug.debugLevel = orca.debug.LEVEL_INFO
"""
UTTERANCE = re.compile(r"SPEECH OUTPUT: .*")


class Transcript:
    def __init__(self, path):
        self.path = path
        self.read = 0

    def lines(self):
        """What Orca has said so far, an utterance a line; the rest of the debug output is left out."""
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                found = (UTTERANCE.search(line) for line in f)
                return [m.group(0) for m in found if m]
        except FileNotFoundError:
            return []

    def wait_for(self, text, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if any(text in line for line in self.lines()):
                return True
            time.sleep(0.2)
        return False

    def said_after(self, expected, seconds=30, settle=1.0):
        """What was said since the last call: once each expected text was said in order (or the time
        is up), and Orca has then been quiet for a moment."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and find_in_order(self.lines()[self.read:], expected):
            time.sleep(0.2)
        time.sleep(settle)
        lines = self.lines()
        said, self.read = lines[self.read:], len(lines)
        return said


def find_in_order(said, expected):
    """The first expected text that is not said after the ones before it, or None. An expected
    tuple is one thing said in any of its words (Orca's versions name some roles differently)."""
    for text in expected:
        words = text if isinstance(text, tuple) else (text,)
        at = next((i for i, line in enumerate(said) if any(word in line for word in words)), None)
        if at is None:
            return text
        said = said[at + 1:]
    return None


def start_orca(prefs):
    transcript = os.path.join(prefs, "debug.log")
    with open(os.path.join(prefs, "orca-customizations.py"), "w", encoding="utf-8") as f:
        f.write(CUSTOMIZATIONS.format(path=transcript))
    orca = subprocess.Popen(["orca", "-u", prefs], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return orca, Transcript(transcript)


def stop_orca(orca):
    # Orca acts on SIGTERM only when an event wakes it.
    orca.send_signal(signal.SIGTERM)
    subprocess.run(["xdotool", "key", "shift"], check=False)
    try:
        orca.wait(timeout=3)
    except subprocess.TimeoutExpired:
        orca.kill()
        orca.wait()


if shutil.which("orca") is None:
    fail("Orca is not installed (make deps installs it)")
window = Window()
prefs = tempfile.mkdtemp(prefix="orca-")
orca, transcript = start_orca(prefs)
failures = []
heard = []
try:
    if not transcript.wait_for("Screen reader on", 60):
        fail("Orca did not start: " + repr(transcript.lines()))
    transcript.said_after([], settle=1.0)

    def step(name, expected, action):
        """Orca says each expected text, in this order, after the action."""
        action()
        said = transcript.said_after(expected)
        heard.append((name, said))
        missing = find_in_order(said, expected)
        if missing is not None:
            failures.append(f"{name}: Orca did not say {missing!r}")

    for row in range(3):
        step(f"click row {row}", [TITLES[row]], lambda: click(window.cell_centres[row]))
    step("Down", [TITLES[3]], lambda: key("Down"))

    # The click into the box is no step of its own: Orca before 46, handling a click, asks for the
    # object under the pointer and, if that is already focused, takes it as the focus without a
    # word. When the box has taken the focus by then (a busy machine), its focus event is old news
    # and Orca says only the emptied line: "blank". Orca 46 dropped that look-up; the window sends
    # the same events either way (the events test checks them).
    def search():
        click(window.places["keyword"])
        type_text("月")
        deadline = time.monotonic() + 30
        while window.keyword.queryText().getText(0, -1) != "月" and time.monotonic() < deadline:
            time.sleep(0.1)
        transcript.said_after([], settle=0.5)  # the typing is echoed
        click(window.places["搜索"])

    found = f"关于月的信息,共搜索到{MOON_COUNT}条"
    step("search 月", [found], search)
    # Orca's command: its modifier and the keypad's Enter, twice (once says the title).
    # The role's name: "statusbar" in Orca 43, "status bar" in Orca 48.
    step("read the status bar", [("statusbar", "status bar"), found], lambda: key("KP_Insert+KP_Enter", "KP_Insert+KP_Enter"))
    step("refresh", [f"共{ENTRY_COUNT}条信息"], lambda: click(window.places["刷新"]))

    # The list with the keyboard: back from 刷新 through 复制 into the list at its current row,
    # out of it backwards to the page tabs, and in again forwards.
    step("Shift+Tab into the list", ["复制", TITLES[0]], lambda: key("shift+Tab", "shift+Tab"))
    step("Shift+Tab out of the list", ["信息管理"], lambda: key("shift+Tab"))
    step("Tab into the list", [TITLES[0]], lambda: key("Tab"))
    step("Down", [TITLES[1]], lambda: key("Down"))

    # Enter shows the row's entry; the focus stays on the row, and the entry shown is announced:
    # its title and its author.
    def shown(title):
        deadline = time.monotonic() + 10
        while not window.pane.queryText().getText(0, -1).startswith(f'"{title}"') and time.monotonic() < deadline:
            time.sleep(0.1)
        return window.pane.queryText().getText(0, -1).startswith(f'"{title}"')

    step("Enter on the row", [f"{TITLES[1]}，作者："], lambda: (key("Return"), shown(TITLES[1])))
    said = heard[-1][1]
    if not shown(TITLES[1]):
        failures.append("Enter on the row: the reader does not show " + TITLES[1])
    for wrong in ("信息内容", "错误", "blank"):
        if any(wrong in line for line in said):
            failures.append(f"Enter on the row: Orca said {wrong!r}: {said}")
    step("Tab on after it", [TITLES[2]], lambda: key("Tab"))

    # 下一章 with the keyboard (Ctrl+Tab leaves the list for 复制): the focus stays on the button,
    # and each entry it shows is announced.
    step("Ctrl+Tab and Tab to 下一章", ["复制", "下一章"], lambda: key("ctrl+Tab", *["Tab"] * 6))
    step("Enter on 下一章", [f"{TITLES[3]}，作者："], lambda: (key("Return"), shown(TITLES[3])))
    step("Enter on 下一章 again", [f"{TITLES[4]}，作者："], lambda: (key("Return"), shown(TITLES[4])))

    # On past the buttons to the links, each named as it shows; then the pages' tabs, and the
    # about page, whose texts are said with its tab.
    step("Tab to the links", ["退出", "软件升级", "Orvanta 唐诗三百首", "支持站", "诗词库", "学习园地", "官方网站"],
         lambda: key(*["Tab"] * 7))
    step("Tab to the pages' tabs", ["信息管理"], lambda: key("Tab"))
    step("Right to 关于我们", ["关于我们", "软件名称：Orvanta，软件版本："], lambda: key("Right"))
finally:
    stop_orca(orca)

# The stack of pages is no part of what is said.
for name, said in heard:
    if any("layered pane" in line for line in said):
        failures.append(f"{name}: Orca said 'layered pane': {said}")
for name, said in heard:
    print(f"{name}: {said}")
if failures:
    for message in failures:
        print(f"FAIL: {message}")
    sys.exit(1)
print("Orca said what the user reached at every step")
