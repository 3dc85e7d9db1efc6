#!/usr/bin/env python3
"""Runs tools/check_layers.py on small source trees written here and checks what it says."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                       "check_layers.py")


def check(files):
    """Writes {path: text} into a fresh tree and returns the checker's (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return run.returncode, run.stdout + run.stderr


def include(*headers):
    return "".join(f'#include "{h}"\n' for h in headers)


class UnitCircles(unittest.TestCase):
    def test_units_without_a_circle_pass(self):
        code, output = check({
            "engine/alpha.h": "", "engine/alpha.cpp": include("engine/alpha.h", "engine/beta.h"),
            "engine/beta.h": "", "engine/beta.cpp": include("engine/beta.h"),
        })
        self.assertEqual(code, 0, output)
        self.assertIn("no circle of units", output)

    def test_a_cpp_closing_a_circle_through_headers_fails(self):
        # No file circle: each .cpp includes the other's header, the headers include nothing.
        code, output = check({
            "engine/alpha.h": "", "engine/alpha.cpp": include("engine/alpha.h", "engine/beta.h"),
            "engine/beta.h": "", "engine/beta.cpp": include("engine/beta.h", "engine/alpha.h"),
        })
        self.assertEqual(code, 1, output)
        self.assertIn("units form a circle: engine/alpha -> engine/beta -> engine/alpha "
                      "(engine/alpha.cpp:2 includes engine/beta.h; "
                      "engine/beta.cpp:2 includes engine/alpha.h)", output)
        self.assertNotIn("includes form a circle", output)

    def test_a_longer_circle_through_a_header_only_unit_fails(self):
        code, output = check({
            "shell/state.h": include("shell/first.h"),
            "shell/first.h": "", "shell/first.cpp": include("shell/second.h"),
            "shell/second.h": "", "shell/second.cpp": include("shell/state.h"),
        })
        self.assertEqual(code, 1, output)
        self.assertIn("units form a circle: shell/first -> shell/second -> shell/state -> "
                      "shell/first", output)

    def test_every_circle_is_reported(self):
        code, output = check({
            "engine/a.h": "", "engine/a.cpp": include("engine/b.h"),
            "engine/b.h": "", "engine/b.cpp": include("engine/a.h"),
            "frontend/c.h": "", "frontend/c.cpp": include("frontend/d.h"),
            "frontend/d.h": "", "frontend/d.cpp": include("frontend/c.h"),
        })
        self.assertEqual(code, 1, output)
        self.assertEqual(output.count("units form a circle"), 2, output)


if __name__ == "__main__":
    unittest.main()
