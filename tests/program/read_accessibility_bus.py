#!/usr/bin/python3
# Reads the program's accessibility tree from outside its process, over the AT-SPI bus as a screen
# reader does, and prints what it finds as JSON: `table` for the first table's headings and first
# row, `fields` for the editable texts of the open dialog.
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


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
