#!/usr/bin/python3
"""Presses a control of a program's window through the accessibility interface (AT-SPI), as a
screen reader does, or lists the names of a window's controls of one role.

  atspi_press.py press PID WINDOW ROLE NAME   calls the control's first action ("press", "toggle")
  atspi_press.py names PID WINDOW ROLE        prints the names of the window's controls of ROLE

PID: the program's process; WINDOW: its window's title; ROLE: "push button", "radio button",
"check box". Exits 1 when the program, window or control is not found (within a few seconds)."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def application(pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def descendants(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for index in range(node.get_child_count()):
        yield from descendants(node.get_child_at_index(index), depth + 1)


def window(app, title):
    for index in range(app.get_child_count()):
        child = app.get_child_at_index(index)
        if child is not None and child.get_name() == title:
            return child
    return None


def controls(top, role):
    return [node for node in descendants(top) if node.get_role_name() == role]


def main(args):
    command, pid, title, role = args[0], int(args[1]), args[2], args[3]
    found = None
    for _ in range(50):
        app = application(pid)
        top = window(app, title) if app is not None else None
        if top is not None:
            if command == "names":
                for node in controls(top, role):
                    print(node.get_name())
                return 0
            found = next((n for n in controls(top, role) if n.get_name() == args[4]), None)
            if found is not None:
                break
        time.sleep(0.2)
    if found is None:
        print("not found: %s %r in %r" % (role, args[-1], title), file=sys.stderr)
        return 1
    actions = found.get_action_iface()
    if actions is None or actions.get_n_actions() == 0:
        print("no action", file=sys.stderr)
        return 1
    print(actions.get_action_name(0))
    return 0 if actions.do_action(0) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
