#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the real program through the accessibility bus, as a screen reader
does: starts it with a file, walks its tree over AT-SPI and checks what a
user of a screen reader is told.

    atspi.py PROGRAM english|german

english: the find bar's fields are named by their labels, its close button
has a name and a tooltip, the Go To and open dialogs' fields are named, the editor
offers its text and its caret. german: under LANG=de_DE.UTF-8 the menus, the
status bar, the open dialog (with the toolkit's own texts) and a message box
speak German.

Run under an X server and a D-Bus session bus of its own
(dbus-run-session); the accessibility bus starts on demand."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


def wait_for(what, predicate, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = predicate()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def named(app, role, name):
    roles = role if isinstance(role, tuple) else (role,)
    for node in walk(app):
        try:
            if node.getRole() in roles and node.name == name:
                return node
        except Exception:
            continue
    return None


def showing(node):
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


def names(app, role):
    roles = role if isinstance(role, tuple) else (role,)
    found = []
    for node in walk(app):
        try:
            if node.getRole() in roles:
                found.append(node.name)
        except Exception:
            continue
    return found


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "50", *keys], check=False)


def expect(app, role, name, what):
    node = wait_for(what, lambda: named(app, role, name))
    if not node:
        fail("%s: nothing of role %s is named %r; those there are named %r" % (what, role, name, names(app, role)))
    return node


def english(app, work):
    editor = wait_for("the editor", lambda: next(
        (n for n in walk(app) if n.getRole() == pyatspi.ROLE_TEXT and "needle" in n.queryText().getText(0, -1)),
        None))
    if not editor:
        fail("no text in the tree holds the file's text")
    else:
        text = editor.queryText()
        if text.getText(0, -1) != "a needle in a haystack\n":
            fail("the editor's text reads %r" % text.getText(0, -1))
        key("ctrl+Home", "Right", "Right")
        if not wait_for("the caret", lambda: text.caretOffset == 2, 10):
            fail("the editor's caret is at %d, not 2 after two Right keys" % text.caretOffset)

    key("ctrl+h")
    expect(app, pyatspi.ROLE_TEXT, "Find:", "the find field")
    expect(app, pyatspi.ROLE_TEXT, "Replace:", "the replace field")
    close = expect(app, pyatspi.ROLE_PUSH_BUTTON, "Close find bar", "the find bar's close button")
    if close and close.description != "Close find bar":
        fail("the find bar's close button tells %r as its tooltip" % close.description)
    key("Escape")

    key("ctrl+g")
    expect(app, pyatspi.ROLE_TEXT, "Go to line", "the Go To dialog's field")
    key("Escape")

    key("ctrl+o")
    expect(app, pyatspi.ROLE_TEXT, "File name:", "the open dialog's name field")
    key("Escape")


def german(app, work):
    for menu in ("Datei", "Bearbeiten", "Fenster"):
        expect(app, pyatspi.ROLE_MENU_ITEM, menu, "the menu bar")
    for item in ("Öffnen", "Speichern", "Alle speichern", "Schließen", "Beenden"):
        expect(app, pyatspi.ROLE_MENU_ITEM, item, "the file menu")
    expect(app, pyatspi.ROLE_LABEL, "Zeile 1 von 1", "the status bar")
    expect(app, pyatspi.ROLE_LABEL, "Spalte 1", "the status bar")
    expect(app, pyatspi.ROLE_LABEL, "Reiner Text, UTF-8, LF", "the status bar")
    # The toolkit's own texts, from its catalogue.
    key("ctrl+o")
    expect(app, (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME), "Bio.dat-Datei laden", "the open dialog")
    expect(app, pyatspi.ROLE_LABEL, "Dateiname:", "the open dialog")
    expect(app, pyatspi.ROLE_PUSH_BUTTON, "Abbrechen", "the open dialog")
    key("Escape")
    if not wait_for("the open dialog to go", lambda: not showing(
            named(app, (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME), "Bio.dat-Datei laden")), 20):
        fail("the open dialog did not close on Escape")
    key("ctrl+End")
    subprocess.run(["xdotool", "type", "--delay", "50", "x"], check=False)
    expect(app, pyatspi.ROLE_LABEL, "Geändert", "the status bar")
    key("ctrl+F4")
    expect(app, (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT), "Bestätigen", "the question before closing")
    expect(app, pyatspi.ROLE_LABEL,
           "'%s' wurde geändert.\r\nWollen Sie die Änderungen speichern?" % os.path.join(work, "needle.txt"),
           "the question before closing")
    expect(app, pyatspi.ROLE_PUSH_BUTTON, "Ja", "the question's buttons")
    expect(app, pyatspi.ROLE_PUSH_BUTTON, "Nein", "the question's buttons")
    key("alt+n")


def main():
    program, mode = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp()
    with open(os.path.join(work, "needle.txt"), "w") as file:
        file.write("a needle in a haystack\n")
    environment = dict(os.environ, HOME=work, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    if mode == "german":
        environment.update(LANG="de_DE.UTF-8", LANGUAGE="", LC_ALL="")
    else:
        environment.update(LANG="C.UTF-8", LANGUAGE="", LC_ALL="")
    started = subprocess.Popen([program, "needle.txt"], cwd=work, env=environment)
    try:
        app = wait_for("the program on the accessibility bus", lambda: application(started.pid), 60)
        if not app:
            fail("the program did not show on the accessibility bus")
        else:
            wait_for("its window", lambda: named(app, pyatspi.ROLE_FRAME, "Valdrenn Bio Editor"), 30)
            subprocess.run(["xdotool", "search", "--sync", "--name", "Valdrenn Bio Editor", "windowactivate", "--sync"],
                           check=False, timeout=30)
            (german if mode == "german" else english)(app, work)
    finally:
        started.kill()
        started.wait()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        sys.exit(1)
    print("all names found")


main()
