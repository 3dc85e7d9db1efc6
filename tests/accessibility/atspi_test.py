#!/usr/bin/python3
"""The editor's real window through AT-SPI, as a screen reader sees it, in a private session.

Usage: atspi_test.py KIVO PACED_SINK
After each way of closing a menu the focused object is the text; the text, the status bar and
every menu item have names, menu keys are key bindings and not part of the name; the voice
choices are check boxes; F10 opens the menu bar; a key the reader would speak stops КИВО's
speech at once.
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from private_session import PrivateSession, missing_programs, wait_for  # noqa: E402

KIVO = sys.argv[1] if len(sys.argv) > 1 else ""
PACED_SINK = sys.argv[2] if len(sys.argv) > 2 else ""
session = None
pyatspi = None
EditorWindow = None


def settle(editor, check, seconds=3):
    return wait_for(check, seconds)


class FocusAfterMenus(unittest.TestCase):
    def setUp(self):
        self.editor = EditorWindow(session, KIVO)

    def tearDown(self):
        self.editor.close()

    def test_every_way_of_closing_a_menu_gives_the_focus_back_to_the_text(self):
        ways = {
            "F10, Escape, Escape": ["F10", "Escape", "Escape"],
            "Alt+В, Down, Escape, Escape": ["alt+Cyrillic_ve", "Down", "Escape", "Escape"],
            "an item chosen": ["F10", "Return"],  # "&Нов свитък"
            "a dialog that closes": ["F10", "Down", "Return", "sleep", "Escape"],  # "&Отвори..."
            "the context menu": ["shift+F10", "Escape"],
        }
        for name, keys in ways.items():
            with self.subTest(name):
                for key in keys:
                    if key == "sleep":
                        time.sleep(1.0)
                    else:
                        session.keys(key)
                        time.sleep(0.05)
                self.assertTrue(settle(self.editor, self.editor.text_has_focus),
                                "%s: focus on %s" % (name, self.editor.focused()))

    def test_f10_focuses_the_menu_bar(self):
        session.keys("F10")
        self.assertTrue(settle(self.editor, lambda: ("menu item", "Нов свитък")
                               in self.editor.focused()), self.editor.focused())
        session.keys("Escape", "Escape")
        self.assertTrue(settle(self.editor, self.editor.text_has_focus), self.editor.focused())


class Names(unittest.TestCase):
    def setUp(self):
        self.editor = EditorWindow(session, KIVO)

    def tearDown(self):
        self.editor.close()

    def test_the_text_the_status_bar_and_every_menu_item_are_named(self):
        self.assertEqual([n.name for n in self.editor.nodes("text")][:1], ["Текст"])
        self.assertEqual([n.name for n in self.editor.nodes("status bar")], ["Състояние"])
        items = self.editor.nodes("menu item") + self.editor.nodes("check box")
        self.assertGreater(len(items), 60)
        for item in items:
            self.assertTrue(item.name.strip(), "a nameless item beside %r" % item.parent.name)
            self.assertNotIn("\t", item.name)

    def test_menu_keys_are_key_bindings(self):
        bindings = {}
        for item in self.editor.nodes("menu item"):
            action = item.queryAction()
            bindings[item.name] = [action.getKeyBinding(i) for i in range(action.nActions)]
        self.assertIn("Ctrl+N", ";".join(bindings["Нов свитък"]))
        self.assertIn("Ctrl+G", ";".join(bindings["Говори"]))
        self.assertIn("Esc", ";".join(bindings["Спри веднага"]))

    def test_the_check_mark_choices_are_check_boxes(self):
        boxes = self.editor.nodes("check box")
        self.assertEqual(len(boxes), 46)  # the 44 voice settings, the word wrap, the keys
        checked = [b.name for b in boxes if b.getState().contains(pyatspi.STATE_CHECKED)]
        self.assertIn("Нормална скорост", checked)
        self.assertIn("Пренасяне на редовете", checked)
        self.assertLess(len(checked), 46)
        self.assertNotIn("Обичайни клавиши", checked)


class SpeechGivesWay(unittest.TestCase):
    def test_a_key_the_reader_speaks_stops_kivos_speech_at_once(self):
        text = os.path.join(session.folder, "dalgo.txt")
        with open(text, "w", encoding="utf-8") as out:
            out.write("Това е дълъг текст, който се чете бавно и дълго. " * 40)
        editor = EditorWindow(session, KIVO, text)
        try:
            session.keys("ctrl+g")
            self.assertTrue(wait_for(lambda: session.editor_sound_bytes() > 384000 // 2, 10),
                            "КИВО never spoke")
            session.keys("Right")
            self.assertTrue(wait_for(lambda: "Спрях веднага." in editor.status(), 5),
                            editor.status())
            heard = session.editor_sound_bytes()
            time.sleep(1.0)
            # No more than what the device and its pipe held: a quarter of a second, where the
            # speech would have gone on for seconds.
            self.assertLess(session.editor_sound_bytes() - heard, 384000 // 4)
        finally:
            editor.close()


def main():
    global session, pyatspi, EditorWindow
    missing = missing_programs()
    if missing or not os.access(KIVO, os.X_OK):
        print("skipped: missing " + ", ".join(missing or [KIVO]))
        return 77
    with PrivateSession(paced_sink=PACED_SINK) as started:
        session = started
        os.environ.update(session.env)
        # pyatspi takes the session's bus when it is first imported.
        import pyatspi as atspi
        import editor_window
        pyatspi = atspi
        EditorWindow = editor_window.EditorWindow
        result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
        return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
