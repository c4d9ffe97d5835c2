#!/usr/bin/python3
# Reads the program's accessibility tree from outside its process, over the AT-SPI bus as a screen
# reader does, and prints what it finds as JSON: `table` for the first table's headings and first
# row, `dialog` for the editable texts of the open dialog, `texts NAME` for every name read in the
# dialog NAME. `follow` prints, one JSON object a line, each focus the program moves, as it
# comes, until its input closes.
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The longest a follower listens: longer than any test that starts one.
FOLLOW_LIMIT_SECONDS = 280


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def dialog_of(node):
    while node is not None:
        if node.get_role() == Atspi.Role.DIALOG:
            return node.get_name()
        node = node.get_parent()
    return ""


def say(record):
    print(json.dumps(record, ensure_ascii=False), flush=True)


def follow(pid):
    def focused(event):
        node = event.source
        if event.detail1 == 1 and node is not None and node.get_process_id() == pid:
            say({"focus": node.get_name(), "role": node.get_role_name(),
                 "description": node.get_description(), "dialog": dialog_of(node)})

    def stop(*_):
        Atspi.event_quit()
        return False

    listener = Atspi.EventListener.new(focused)
    listener.register("object:state-changed:focused")
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, stop)
    GLib.timeout_add_seconds(FOLLOW_LIMIT_SECONDS, stop)
    say({"ready": True})
    Atspi.event_main()


def main():
    pid, what = int(sys.argv[1]), sys.argv[2]
    # Asking for the desktop starts the accessibility bus; the program joins it once it sees it.
    app = application(pid)
    for _ in range(150):
        if app is not None:
            break
        time.sleep(0.2)
        app = application(pid)
    if app is None:
        print(json.dumps({"error": "the program is not on the bus"}))
        return
    if what == "follow":
        follow(pid)
        return
    out = {"app": app.get_name()}
    if what == "table":
        for node in walk(app):
            if node.get_role() == Atspi.Role.TABLE and showing(node):
                table = node.get_table_iface() or node
                columns = Atspi.Table.get_n_columns(table)
                out["name"] = node.get_name()
                out["headings"] = [Atspi.Table.get_column_description(table, c) for c in range(columns)]
                out["row"] = [Atspi.Table.get_accessible_at(table, 0, c).get_name() for c in range(columns)]
                break
    elif what == "texts":
        for node in walk(app):
            if node.get_role() == Atspi.Role.DIALOG and showing(node) and node.get_name() == sys.argv[3]:
                out["dialog"] = node.get_name()
                out["texts"] = [n.get_name() for n in walk(node) if showing(n) and n.get_name()]
                break
    else:
        for node in walk(app):
            if node.get_role() == Atspi.Role.DIALOG and showing(node):
                out["dialog"] = node.get_name()
                out["fields"] = [
                    n.get_name() for n in walk(node) if n.get_role() == Atspi.Role.TEXT and showing(n)
                ]
                break
    print(json.dumps(out, ensure_ascii=False))


main()
