#!/usr/bin/python3
"""Prints a Tamberlo dialog as assistive technology sees it over AT-SPI.

  atspi_controls.py controls TITLE    the dialog, then each of its children,
                                      one line each: role|name|id|labelled by
  atspi_controls.py name TITLE ID     the name of the dialog's child with id ID
  atspi_controls.py extents TITLE ID  x y width height of that child on the
                                      screen, and the id of what is found at
                                      its centre; ID "" for the dialog itself

Waits up to 30 s for a showing dialog (or alert) named TITLE of the
application named Tamberlo, the newest one when there are several. "labelled
by" is the id of each object the control is labelled by.
"""
import sys
import time

import pyatspi


def find_dialog(title):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        found = None
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name != "Tamberlo":
                continue
            for window in app:
                if (window is not None
                        and window.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT)
                        and window.name == title
                        and window.getState().contains(pyatspi.STATE_SHOWING)):
                    found = window
        if found is not None:
            return found
        time.sleep(0.1)
    sys.exit(f"no dialog named {title!r} over AT-SPI")


def labelled_by(accessible):
    ids = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                ids.append(relation.getTarget(i).accessibleId or "?")
    return ",".join(ids)


def row(accessible):
    return "|".join([accessible.getRoleName(), accessible.name,
                     accessible.accessibleId or "", labelled_by(accessible)])


def main(args):
    if len(args) == 2 and args[0] == "controls":
        dialog = find_dialog(args[1])
        print(row(dialog))
        for child in dialog:
            print(row(child))
    elif len(args) == 3 and args[0] == "name":
        for child in find_dialog(args[1]):
            if child.accessibleId == args[2]:
                print(child.name)
                return
        sys.exit(f"no control with id {args[2]!r}")
    elif len(args) == 3 and args[0] == "extents":
        dialog = find_dialog(args[1])
        target = dialog if args[2] == "" else next(
            (child for child in dialog if child.accessibleId == args[2]), None)
        if target is None:
            sys.exit(f"no control with id {args[2]!r}")
        box = target.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        found = dialog.queryComponent().getAccessibleAtPoint(
            box.x + box.width // 2, box.y + box.height // 2, pyatspi.DESKTOP_COORDS)
        print(box.x, box.y, box.width, box.height,
              (found.accessibleId or "") if found is not None else "-")
    else:
        sys.exit(__doc__)


main(sys.argv[1:])
