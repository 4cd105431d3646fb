"""What a screen reader is told: the AT-SPI events the running window sends while a user clicks,
types and steps through it, and the status line and window as a screen reader finds them.

Run by in-session beside the program. Prints each failure and exits 1 if there is any."""
import sys
import threading
import time

import pyatspi
from gi.repository import GLib

from orvanta_window import ENTRY_COUNT, MOON_COUNT, TITLES, Window, click, key, type_text, xdotool

CHAT_GROUP = sys.argv[1]
VERSION_TEXT = sys.argv[2]
STEP_DEADLINE = 30  # seconds a step's events may take on a busy machine
SETTLE = 0.3  # then a moment more, for the events that follow the awaited one

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


window = Window()

# What a screen reader finds without any event: the window and the status line.
check(window.frame.getRole() == pyatspi.ROLE_FRAME and window.frame.name == f"Orvanta {VERSION_TEXT}",
      f"the window is a {window.frame.getRoleName()} named {window.frame.name!r}, "
      f"not a frame named 'Orvanta {VERSION_TEXT}'")
bar = window.status_bar()
check(bar is not None, "no object with the status-bar role under the window")
if bar is not None:
    panels = [bar.getChildAtIndex(i) for i in range(bar.childCount)]
    read = [(p.name, p.description) for p in panels]
    check(read == [(f"共{ENTRY_COUNT}条信息", "状态栏：信息条数"), (CHAT_GROUP, "状态栏：用户交流群")],
          f"the status panels read {read}")
    texts = [p.queryText().getText(0, -1) for p in panels]
    check(texts == [f"共{ENTRY_COUNT}条信息", CHAT_GROUP], f"the status panels' text is {texts}")

# Each step: what the user does, then what the events of that step must say.
events = []
step = ["start"]


def record(event):
    try:
        source = event.source
        events.append((step[0], event.type, source.getRole(), source.name, event.detail1,
                       event.any_data if isinstance(event.any_data, str) else None))
    except Exception as error:  # an object gone before its event was read
        events.append((step[0], event.type, None, None, event.detail1, repr(error)))


EVENT_TYPES = ["focus:", "object:state-changed:focused", "object:state-changed:selected",
               "object:active-descendant-changed", "object:selection-changed",
               "object:property-change:accessible-name", "object:text-changed:insert",
               "object:state-changed:showing"]

status_texts = {
    "search 月": f"关于月的信息,共搜索到{MOON_COUNT}条",
    "refresh": f"共{ENTRY_COUNT}条信息",
    "search zzz9": "关于zzz9的信息,共搜索到0条",
}


def in_step(name):
    return [e for e in events if e[0] == name]


waited_out = []  # steps whose awaited event never came: their checks below say what is missing


def wait_until(done):
    deadline = time.monotonic() + STEP_DEADLINE
    while not done():
        if time.monotonic() > deadline:
            waited_out.append(step[0])
            break
        time.sleep(0.05)
    time.sleep(SETTLE)


def from_pane(keys):
    name, step[0] = step[0], "into the pane of " + step[0]
    click(window.places["pane"])
    wait_until(lambda: any(e[1] == "focus:" for e in in_step(step[0])))
    step[0] = name
    key(keys)


def search(word, close_box=False):
    # The typing is not part of what the search step hears; the search waits until it is in.
    name, step[0] = step[0], "typing " + word
    click(window.places["keyword"])
    type_text(word)
    wait_until(lambda: "".join(e[5] or "" for e in in_step(step[0]) if e[1] == "object:text-changed:insert").endswith(word))
    step[0] = name
    click(window.places["搜索"])
    if close_box:  # the message box about no hits, once it is there
        wait_until(lambda: any(e[2] == pyatspi.ROLE_ALERT for e in in_step(name)))
        key("Return")


# What ends each step's wait: an event naming what the step reaches.
def named(title, types=("focus:", "object:state-changed:selected", "object:state-changed:focused")):
    return lambda events: any(e[1] in types and e[3] == title and (e[1] == "focus:" or e[4] == 1) for e in events)


def notified(text):
    return lambda events: any(e[1] == "object:state-changed:showing" and e[3] == text and e[4] == 1 for e in events)


STEPS = [
    *[(f"click row {row}", lambda row=row: click(window.cell_centres[row]), named(TITLES[row])) for row in range(4)],
    ("Down to row 4", lambda: key("Down"), named(TITLES[4])),
    ("Up to row 3", lambda: key("Up"), named(TITLES[3])),
    ("wheel down to row 4", lambda: xdotool("mousemove", *window.cell_centres[2], "click", 5), named(TITLES[4])),
    ("下一章 to row 5", lambda: click(window.places["下一章"]), named(TITLES[5])),
    ("上一章 to row 4", lambda: click(window.places["上一章"]), named(TITLES[4])),
    ("Tab from the pane", lambda: from_pane("Tab"), named("上一章", ("focus:",))),
    ("Shift+Tab from the pane", lambda: from_pane("shift+Tab"), named("搜索关键词", ("focus:",))),
    ("search 月", lambda: search("月"), notified(status_texts["search 月"])),
    ("refresh", lambda: click(window.places["刷新"]), notified(status_texts["refresh"])),
    # a digit: no pinyin, no hit
    ("search zzz9", lambda: search("zzz9", close_box=True), notified(status_texts["search zzz9"])),
]


def drive():
    try:
        for name, action, reached in STEPS:
            step[0] = name
            action()
            wait_until(lambda: reached(in_step(name)))
        step[0] = "end"
    finally:
        GLib.idle_add(pyatspi.Registry.stop)


pyatspi.Registry.registerEventListener(record, *EVENT_TYPES)
threading.Thread(target=drive, daemon=True).start()
pyatspi.Registry.start()


def focus_names(name):
    return [e[3] for e in in_step(name)
            if e[1] == "focus:" or (e[1] == "object:state-changed:focused" and e[4] == 1)]


def row_reached(name, title, focused=True, moved=True):
    """The events of a step that reaches a row name that row's title: as focused where the list has
    the keyboard focus, as selected where the row changed."""
    cells = [e for e in in_step(name) if e[2] == pyatspi.ROLE_TABLE_CELL]
    focus = [e[3] for e in cells if e[1] == "focus:" or (e[1] == "object:state-changed:focused" and e[4] == 1)]
    check(all(n == title for n in focus) and (focus or not focused),
          f"{name}: the focus events name {focus}, not only {title!r}")
    if focused:
        last = [e for e in in_step(name) if e[1] == "focus:"][-1:]
        check(last and last[0][3] == title, f"{name}: the last focus event names {last}, not {title!r}")
    selected = [e[3] for e in cells if e[1] == "object:state-changed:selected" and e[4] == 1]
    check(all(n == title for n in selected) and (selected or not moved),
          f"{name}: the selection events name {selected}, not only {title!r}")


row_reached("click row 0", TITLES[0], moved=False)  # the first row is selected from the start
for row in range(1, 4):
    row_reached(f"click row {row}", TITLES[row])
row_reached("Down to row 4", TITLES[4])
row_reached("Up to row 3", TITLES[3])
row_reached("wheel down to row 4", TITLES[4])
# The buttons keep the keyboard focus: the row they reach is told as selected.
row_reached("下一章 to row 5", TITLES[5], focused=False)
row_reached("上一章 to row 4", TITLES[4], focused=False)

tab = focus_names("Tab from the pane")
check(tab and tab[-1] == "上一章", f"Tab from the pane moved the focus to {tab}, not to 上一章")
back = focus_names("Shift+Tab from the pane")
check(back and back[-1] == "搜索关键词", f"Shift+Tab from the pane moved the focus to {back}, not to the keyword box")
# A click into the box, from the refresh button, names the box as the focus: what a screen reader
# says on that click.
into = focus_names("typing zzz9")
check(into and into[-1] == "搜索关键词", f"the click into the keyword box moved the focus to {into}, not to the box")
pane_text = window.pane.queryText().getText(0, -1)
check("\t" not in pane_text, "a tab character was typed into the reader pane")

for name, text in status_texts.items():
    carried = [e[5] for e in in_step(name) if e[1] == "object:text-changed:insert"]
    check(text in carried, f"{name}: no text-changed event carries {text!r} (carried: {carried})")
    renamed = [e[3] for e in in_step(name) if e[1] == "object:property-change:accessible-name"]
    check(text in renamed, f"{name}: no name-change event for a panel reading {text!r} (names: {renamed})")
    # A screen reader speaks a notification when it shows: the count panel says so each time.
    shown = [(e[2], e[3]) for e in in_step(name) if e[1] == "object:state-changed:showing" and e[4] == 1]
    check((pyatspi.ROLE_NOTIFICATION, text) in shown,
          f"{name}: no notification showing {text!r} (shown: {shown})")

if waited_out:
    print(f"no awaited event within {STEP_DEADLINE} s in: {waited_out}")
if failures:
    for message in failures:
        print(f"FAIL: {message}")
    print("--- events heard")
    for e in events:
        print(e)
    sys.exit(1)
print(f"heard {len(events)} events; every step named what the user reached")
