"""Reads the grid of a running stravo through AT-SPI, as a screen reader does: finds the
program on the accessibility bus, its table of rows, and prints the table's size, its column
headers and the two cells of the first row with their descriptions, one per line. Waits for
the program to appear. With "focus" after the seconds to wait, it then clicks the first row,
presses Down, and prints each cell it is told has the focus."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def find(node, matches, depth=0):
    """The first accessible under `node`, depth first, for which `matches` is true."""
    if node is None or depth > 40:
        return None
    if matches(node):
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), matches, depth + 1)
        if found is not None:
            return found
    return None


def main():
    deadline = time.time() + float(sys.argv[1] if len(sys.argv) > 1 else 20)
    table = None
    while table is None and time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name.lower() == "stravo":
                table = find(app, lambda n: n.getRole() == pyatspi.ROLE_TABLE)
        if table is None:
            time.sleep(0.2)
    if table is None:
        print("no table of rows found on the accessibility bus")
        return 1
    grid = table.queryTable()
    print(f"table {table.name} {grid.nRows}x{grid.nColumns}")
    print("headers " + " | ".join(grid.getColumnDescription(c) for c in range(grid.nColumns)))
    for column in range(grid.nColumns):
        cell = grid.getAccessibleAt(0, column)
        print(f"cell 0 {column} {cell.getRoleName()}: {cell.name} [{cell.description}]")
    if len(sys.argv) > 2 and sys.argv[2] == "focus":
        listen_to_focus(grid.getAccessibleAt(0, 0))
    return 0


def listen_to_focus(first_cell):
    """Clicks `first_cell`, then presses Down once it has the focus, and prints the cells
    that take the focus; gives up after ten seconds."""
    x, y, width, height = first_cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    focused = []

    def keys(*args):
        subprocess.run(["xdotool", *args], check=False)
        return False

    def heard(event):
        if event.detail1 != 1 or event.source.getRole() != pyatspi.ROLE_TABLE_CELL:
            return
        print(f"focused {event.source.getRoleName()}: {event.source.name}", flush=True)
        focused.append(event.source.name)
        if len(focused) == 1:
            GLib.idle_add(keys, "key", "--clearmodifiers", "Down")
        else:
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused")
    GLib.timeout_add(300, keys, "mousemove", str(x + width // 2), str(y + height // 2),
                     "click", "1")
    GLib.timeout_add(10000, lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()


if __name__ == "__main__":
    sys.exit(main())
