#!/usr/bin/python3
"""Debian's real Orca reading the editor, in a private session whose speech-dispatcher speaks
through sd_kivo into an ALSA file capture.

Usage: orca_test.py KIVO SD_KIVO VOICE_FOLDER [FRESH_RUNS]
Orca speaks the window's title and a menu item, its echo of typed letters reaches sd_kivo,
and in FRESH_RUNS (20) fresh runs of the editor a menu opened by its mnemonic and closed with
Escape, Escape leaves the focus on the text.
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from private_session import PrivateSession, missing_programs, wait_for  # noqa: E402

KIVO, SD_KIVO, VOICE = (sys.argv[1:4] + ["", "", ""])[:3]
FRESH_RUNS = int(sys.argv[4]) if len(sys.argv) > 4 else 20
session = None
EditorWindow = None


def spoken_since(mark):
    return session.spoken()[mark:]


class OrcaReadsTheEditor(unittest.TestCase):
    def test_title_menu_item_and_typed_letters_reach_sd_kivo(self):
        mark = len(session.spoken())
        editor = EditorWindow(session, KIVO, always_on=False)
        try:
            self.assertTrue(wait_for(lambda: "КИВО" in spoken_since(mark), 30),
                            spoken_since(mark)[-500:])
            mark = len(session.spoken())
            session.keys("F10")
            self.assertTrue(wait_for(lambda: "Нов свитък" in spoken_since(mark), 15),
                            spoken_since(mark)[-500:])
            session.keys("Escape", "Escape", delay_ms=150)
            self.assertTrue(wait_for(editor.text_has_focus, 5), editor.focused())
            mark = len(session.spoken())
            session.type_text("дом")
            self.assertTrue(wait_for(lambda: all(letter in spoken_since(mark)
                                                 for letter in "дом"), 15),
                            spoken_since(mark)[-500:])
            sound = os.path.join(session.folder, "speech.raw")
            self.assertGreater(os.path.getsize(sound) if os.path.exists(sound) else 0, 0)
        finally:
            editor.close()

    def test_the_focus_comes_back_to_the_text_in_every_fresh_run(self):
        failures = []
        for run in range(FRESH_RUNS):
            editor = EditorWindow(session, KIVO, always_on=False)
            try:
                session.keys("alt+Cyrillic_ve", "Down", "Escape", "Escape")
                if not wait_for(editor.text_has_focus, 5):
                    failures.append((run, editor.focused()))
            finally:
                editor.close()
        self.assertEqual(failures, [], "%d of %d runs" % (len(failures), FRESH_RUNS))


def main():
    global session, EditorWindow
    missing = missing_programs(["orca", "/usr/bin/speech-dispatcher"])
    if missing or not os.access(KIVO, os.X_OK):
        print("skipped: missing " + ", ".join(missing or [KIVO]))
        return 77
    with PrivateSession(sd_kivo=SD_KIVO, voice_folder=VOICE, orca=True) as started:
        session = started
        os.environ.update(session.env)
        import editor_window  # pyatspi takes the session's bus when it is first imported
        EditorWindow = editor_window.EditorWindow
        result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
        return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
