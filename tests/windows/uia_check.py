#!/usr/bin/env python3
"""Checks what Wine's UI Automation client was told of orvanta.exe on the walk uia-run makes.

  uia_check.py TOLD TITLES [TRACE]

TOLD is uia_client's output; TITLES the collection's titles in order; TRACE the program's output
with Wine's uiautomation trace, where a Wine that does not pass notifications on records them. Checks what a screen reader
such as NVDA is given: each control's type, name and AutomationId as laid out, the list's shown rows
named by their titles and its row headers by numbers, the status line after a search and a
refresh, the focus events of each key, the message box, and one element with the keyboard focus.
"""
import re
import sys

BUTTON, EDIT, HYPERLINK, STATUS_BAR, TAB, TAB_ITEM, TABLE, TEXT, WINDOW = (
    50000, 50004, 50005, 50017, 50018, 50019, 50036, 50020, 50032)
DATA_ITEM, HEADER_ITEM = 50029, 50034


def read(path):
    """The steps in order: (step, [element lines], [focus lines]), and each step's notifications."""
    steps = []
    notifications = []
    with open(path, encoding="utf-8", errors="replace") as told:
        for raw in told:
            fields = raw.rstrip("\r\n").replace("\r", "").split("\t")
            if fields[0] == "step":
                # The waits after a key belong to it: its focus events come while they run.
                if not fields[1].startswith("wait:") or not steps:
                    steps.append((fields[1], [], []))
                    notifications.append([])
            elif steps and fields[0] == "notification" and len(fields) == 4:
                notifications[-1].append(fields[2])
            elif steps and len(fields) == 6:
                kind, control, name, automation_id, class_name, focused = fields
                element = {"type": int(control or 0), "name": name, "id": automation_id,
                           "class": class_name, "focused": focused == "1"}
                (steps[-1][2] if kind == "focus" else steps[-1][1]).append(element)
    return steps, notifications


def raised_in_trace(path):
    """The texts of the notifications the program raised, as Wine's stub of UiaRaiseNotificationEvent
    writes them: L"\\68a6\\674e..." (each character not in ASCII as four hex digits)."""
    raised = []
    with open(path, encoding="utf-8", errors="replace") as trace:
        for line in trace:
            m = re.search(r'UiaRaiseNotificationEvent \([^,]*, \d+, \d+, L"((?:[^"\\]|\\.)*)"', line)
            if m:
                raised.append(re.sub(r"\\([0-9a-f]{4})", lambda h: chr(int(h.group(1), 16)), m.group(1)))
    return raised


def main():
    steps, notifications = read(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as f:
        titles = [line.rstrip("\n") for line in f]
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    trees = [elements for step, elements, _ in steps if step == "tree"]
    check(len(trees) == 4, f"{len(trees)} trees read, not 4")
    if len(trees) != 4:
        return report(failures)

    def by_id(tree, last):
        return [e for e in tree if e["id"].split(".")[-1] == last]

    # The controls as laid out, on the first page: type, name, AutomationId.
    start = trees[0]
    check(start and start[0]["type"] == WINDOW and start[0]["name"].startswith("Orvanta "),
          f"the window is {start[0] if start else None}")
    laid_out = [
        ("searchkeyword", EDIT, "搜索关键词"), ("Button_Search", BUTTON, "搜索"), ("Button_Refresh", BUTTON, "刷新"),
        ("Button_Copy", BUTTON, "复制"), ("DBGrid1", TABLE, "标题列表"), ("Memo_Info", EDIT, "信息内容"),
        ("Button1", BUTTON, "上一章"), ("Button2", BUTTON, "下一章"), ("Button_Close", BUTTON, "退出"),
        ("Button_Updata", BUTTON, "软件升级"), ("StatusBar1", STATUS_BAR, None),
        ("StatusPanel0", None, f"共{len(titles)}条信息"), ("Image1", HYPERLINK, None), ("Label6", HYPERLINK, None),
        ("Label7", HYPERLINK, None), ("Label8", HYPERLINK, None), ("Label9", HYPERLINK, None),
    ]
    for last, control, name in laid_out:
        found = by_id(start, last)
        if len(found) != 1:
            failures.append(f"{len(found)} elements with the AutomationId ...{last}, not one")
            continue
        element = found[0]
        check(control is None or element["type"] == control, f"{last} is of type {element['type']}, not {control}")
        check(element["name"] == name if name is not None else bool(element["name"]) or control == STATUS_BAR,
              f"{last} is named {element['name']!r}, not {name!r}")
    tabs = [e for e in start if e["type"] == TAB_ITEM]
    check([t["name"] for t in tabs] == ["信息管理", "关于我们"], f"the page tabs are {[t['name'] for t in tabs]}")
    check(any(e["type"] == TAB and e["name"] == "信息管理" for e in start), "no tab list named by its page")

    # The list's shown rows by their titles, its row headers by numbers; never a glyph.
    def rows(tree):
        return [e["name"] for e in tree if e["type"] == DATA_ITEM]

    def row_headers(tree):
        return [e["name"] for e in tree if e["type"] == HEADER_ITEM and e["name"] not in ("标题", "编号", "内容")]

    shown = rows(start)
    check(len(shown) >= 10 and shown == titles[:len(shown)], f"the rows read {shown[:5]}..., not the first titles")
    for number, tree in enumerate(trees, 1):
        headers = row_headers(tree)
        check(headers and all(h.isdigit() for h in headers),
              f"tree {number}: row headers named {sorted(set(h for h in headers if not h.isdigit()))[:5]}")
    hits = [t for t in titles if "月" in t]
    found_rows = rows(trees[2])
    check(found_rows and found_rows == hits[:len(found_rows)], f"after the search the rows read {found_rows[:5]}")

    # The status line after a search and after a refresh.
    def status(tree):
        return [e["name"] for e in by_id(tree, "StatusPanel0")]

    check(status(trees[2]) == [f"关于月的信息,共搜索到{len(hits)}条"], f"after the search the status line is {status(trees[2])}")
    check(status(trees[3]) == [f"共{len(titles)}条信息"], f"after the refresh the status line is {status(trees[3])}")

    # One element with the keyboard focus (the window itself tells it is active).
    for number, tree in enumerate(trees, 1):
        focused = [f"{e['type']} {e['name'] or e['id']}" for e in tree[1:] if e["focused"]]
        check(len(focused) == 1, f"tree {number}: the keyboard focus is told on {focused}")

    # What each key's focus event names: the last one on a control. A window activated (the main
    # window as the message box closes, the box as it opens) tells its own focus after its control's.
    keys = [(step, events) for step, _, events in steps if step.startswith("key:") or step.startswith("text:")]
    reached = []
    for step, events in keys:
        named = [f"{e['type']} {e['name']}" for e in events if e["type"] != WINDOW]
        reached.append((step, named[-1] if named else None))
    expected = [
        ("key:tab", f"{DATA_ITEM} {titles[0]}"), ("key:down", f"{DATA_ITEM} {titles[1]}"),
        ("key:down", f"{DATA_ITEM} {titles[2]}"), ("key:up", f"{DATA_ITEM} {titles[1]}"), ("key:enter", None),
        ("key:shift+tab", f"{DATA_ITEM} {titles[0]}"), ("key:shift+tab", f"{TAB_ITEM} 信息管理"),
        ("key:shift+tab", f"{HYPERLINK} 官方网站"), ("key:shift+tab", f"{HYPERLINK} 学习园地"),
        ("key:shift+tab", f"{HYPERLINK} 诗词库"), ("key:shift+tab", f"{HYPERLINK} 支持站"),
        ("key:shift+tab", f"{HYPERLINK} Orvanta 唐诗三百首 · 宋诗一百首"),
        ("key:shift+tab", f"{BUTTON} 软件升级"), ("key:shift+tab", f"{BUTTON} 退出"), ("key:shift+tab", f"{BUTTON} 下一章"),
        ("key:enter", None), ("key:enter", None), ("key:shift+tab", f"{BUTTON} 上一章"), ("key:shift+tab", f"{EDIT} 信息内容"), ("key:shift+tab", f"{EDIT} 搜索关键词"),
        ("text:月", None), ("key:shift+tab", f"{BUTTON} 搜索"), ("key:enter", None),
        ("key:shift+tab", f"{BUTTON} 刷新"), ("key:enter", None),
        ("key:tab", f"{BUTTON} 搜索"), ("key:tab", f"{EDIT} 搜索关键词"), ("key:ctrl+a", None), ("key:backspace", None),
        ("key:shift+tab", f"{BUTTON} 搜索"), ("key:enter", f"{BUTTON} 确定"), ("key:enter", f"{BUTTON} 搜索"),
    ]
    check(len(reached) == len(expected), f"{len(reached)} keys pressed, not {len(expected)}")
    for (step, got), (want_step, want) in zip(reached, expected):
        check(step == want_step and got == want, f"{step}: the focus event names {got!r}, not {want!r}")

    # What is announced away from the focus, as UI Automation notifications: the entry shown by
    # Enter on a row and by 下一章 (title and author), the status line after a search and a refresh.
    def author(title):
        return title + "，作者："
    wanted = [author(titles[1]), author(titles[1]), author(titles[2]), f"关于月的信息,共搜索到{len(hits)}条",
              f"共{len(titles)}条信息"]
    told = [(step, said) for (step, _, _), said in zip(steps, notifications) if said]
    if told:  # a UI Automation that passes them on: each after its key
        announced = [said[-1] for _, said in told]
    elif len(sys.argv) > 3:  # Wine 10: as the program raised them
        announced = raised_in_trace(sys.argv[3])
        print(f"notifications raised (Wine passes none on): {announced}")
    else:
        announced = []
    check(len(announced) == len(wanted) and all(a.startswith(w) for a, w in zip(announced, wanted)),
          f"the notifications were {announced}, not {wanted}")

    # As the message box closes, the last focus event names the control the focus went back to,
    # not the main window (a screen reader would read the window's title).
    closing = [events for step, _, events in steps if step == "key:enter"][-1]
    check(closing and closing[-1]["type"] == BUTTON and closing[-1]["name"] == "搜索",
          f"as the box closed the last focus event named {closing[-1] if closing else None}")

    # The message box: its text and its button, the button with the focus.
    dialog = next((elements for step, elements, _ in steps if step.startswith("dialog:")), [])
    check(any(e["type"] == TEXT and e["name"] == "请输入搜索关键词！" for e in dialog), "the message box's text is not read")
    buttons = [e for e in dialog if e["type"] == BUTTON]
    check([b["name"] for b in buttons] == ["确定"], f"the message box's buttons are {[b['name'] for b in buttons]}")
    focused = [f"{e['type']} {e['name']}" for e in dialog[1:] if e["focused"]]
    check(focused == [f"{BUTTON} 确定"], f"in the message box the keyboard focus is told on {focused}")
    return report(failures)


def report(failures):
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("UI Automation: the controls, rows, status line, focus events and message box as a screen reader needs them")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
