"""The editor's window as a screen reader sees it over AT-SPI (pyatspi, imported once the
private session's bus is in the environment)."""

import subprocess

import pyatspi

from private_session import wait_for


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


class EditorWindow:
    """One run of the editor in the session, found on the AT-SPI bus by its process.

    always_on: Qt serves AT-SPI without a screen reader running (with Orca it does anyway)."""

    def __init__(self, session, kivo, *arguments, always_on=True):
        env = dict(session.env, QT_QPA_PLATFORM="xcb")
        if always_on:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.process = session.start([kivo] + list(arguments), "kivo", env)
        self.app = wait_for(self.find_app, 30)
        if self.app is None:
            raise RuntimeError("the editor did not appear on the AT-SPI bus")
        if not wait_for(lambda: ("text", "Текст") in self.focused() or self.focused(), 10):
            raise RuntimeError("the editor's window never took the focus")

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app if app.childCount > 0 else None
            except Exception:
                continue
        return None

    def focused(self):
        found = []
        for node in walk(self.app):
            try:
                if node.getState().contains(pyatspi.STATE_FOCUSED):
                    found.append((node.getRoleName(), node.name))
            except Exception:
                continue
        return found

    def text_has_focus(self):
        focused = self.focused()
        return ("text", "Текст") in focused and not any(
            role in ("menu bar", "menu item", "check box", "popup menu") for role, _ in focused)

    def nodes(self, role):
        return [n for n in walk(self.app) if n.getRoleName() == role]

    def status(self):
        bar = self.nodes("status bar")[0]
        return " ".join(bar.getChildAtIndex(i).name for i in range(bar.childCount))

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
