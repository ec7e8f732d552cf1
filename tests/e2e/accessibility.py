"""What the program shows, read the way a screen reader reads it: through the desktop's accessibility
bus (AT-SPI). Covers the program's own widgets and the page's content alike."""

import pyatspi

from harness import start_accessibility_bus, wait_for

start_accessibility_bus()
# A page process that hangs must not hang the test: ask each object for a short while only.
pyatspi.setTimeout(3000, 15000)


def application(pid):
    """The accessible application of process `pid`, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    # Nothing here runs an event loop, so the cached tree would never learn of new windows or pages.
    desktop.clear_cache()
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                app.clear_cache()
                return app
        except Exception:  # an application that went away while being asked
            continue
    return None


def _walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from _walk(child, depth + 1)


def _text(node):
    try:
        return node.queryText().getText(0, -1)
    except Exception:
        return ""


def _showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find(pid, role, name):
    """The first showing accessible of `role` (e.g. "push button") named `name`, or None."""
    app = application(pid)
    for node in _walk(app):
        try:
            if node.getRoleName() == role and node.name == name and _showing(node):
                return node
        except Exception:
            continue
    return None


def find_all(pid, role):
    """Every showing accessible of `role`."""
    found = []
    for node in _walk(application(pid)):
        try:
            if node.getRoleName() == role and _showing(node):
                found.append(node)
        except Exception:
            continue
    return found


def focused(pid):
    """The (role, name) of each showing accessible that has the keyboard focus."""
    found = []
    for node in _walk(application(pid)):
        try:
            if _showing(node) and node.getState().contains(pyatspi.STATE_FOCUSED):
                found.append((node.getRoleName(), node.name))
        except Exception:
            continue
    return found


def wait_find(pid, role, name, timeout=20.0):
    return wait_for(lambda: find(pid, role, name), timeout, interval=0.3, what=f"a {role} '{name}' on screen")


def shown_text(pid):
    """Every name and text the program shows now, in tree order."""
    parts = []
    for node in _walk(application(pid)):
        if not _showing(node):
            continue
        for part in (getattr(node, "name", ""), _text(node)):
            if part and part not in parts:
                parts.append(part)
    return parts


def wait_text(pid, fragment, timeout=20.0):
    """Waits until some shown name or text holds `fragment`; returns all shown texts."""
    def seen():
        parts = shown_text(pid)
        return parts if any(fragment in part for part in parts) else None
    return wait_for(seen, timeout, interval=0.3, what=f"'{fragment}' on screen")


def click(display, node):
    """Clicks the middle of `node` with the pointer, as a person would."""
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    display.x("xdotool", "mousemove", "--sync", str(extents.x + extents.width // 2),
              str(extents.y + extents.height // 2), "click", "1")


def type_into_field(display, pid, word, settled=lambda: None):
    """Types `word` into the text field that has the keyboard, letter by letter as a person would;
    once `settled()` has returned, returns where its first letter stood when typed alone and where
    its first and last letters stand now, with the field's own extents: (alone, first, last, field).
    A field too narrow for the word scrolls its first letter away to the left."""
    def field_holding(text):
        return wait_for(lambda: next((node for node in find_all(pid, "text") if _text(node) == text), None),
                        what=f"'{text}' typed")

    # As a person does, once the field shows it has the keyboard.
    wait_for(lambda: any(role == "text" for role, _ in focused(pid)), what="a text field to have the keyboard")
    display.x("xdotool", "type", word[0])
    alone = field_holding(word[0]).queryText().getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
    display.x("xdotool", "type", "--delay", "40", word[1:])
    field = field_holding(word)
    settled()
    text = field.queryText()
    return (alone, text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS),
            text.getCharacterExtents(len(word) - 1, pyatspi.DESKTOP_COORDS),
            field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
