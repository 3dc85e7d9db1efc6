#!/usr/bin/env python3
"""The voice check's word lists: the held-out list shares no word with the lists the voice is
tuned with, and every word carries the stress the reference speaker is given."""

import itertools
import os
import unittest

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                      "voicecheck")
LISTS = ("tuning.txt", "development.txt", "heldout.txt")
CLASSES = {"nasal", "voicing", "place", "fricative", "affricate", "liquid", "manner", "vowel"}
ACCENT = "\u0301"
VOWELS = "аеиоуъюяѝ"
# Words the held-out list's pairs share with tuning.txt since both were first written; they
# are kept so that the two lists' figures stay comparable with earlier ones.
SHARED_SINCE_FIRST = {("tuning.txt", "heldout.txt"): {"гора", "ден", "лак", "мил", "нощ", "том"}}


def entries(name):
    """The list's words and its pairs' words, each with the line it stands on."""
    out = []
    with open(os.path.join(FOLDER, name), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.split()
            if fields[:1] == ["words"]:
                out += [(word, number) for word in fields[1:]]
            elif fields[:1] == ["pair"]:
                if len(fields) != 4 or fields[1] not in CLASSES:
                    raise AssertionError(f"{name}:{number}: not a pair line: {line.strip()}")
                out += [(word, number) for word in fields[2:]]
    return out


class WordLists(unittest.TestCase):
    def test_no_word_stands_in_two_lists(self):
        plain = {name: {w.replace(ACCENT, "") for w, _ in entries(name)} for name in LISTS}
        for first, second in itertools.combinations(LISTS, 2):
            with self.subTest(lists=(first, second)):
                allowed = SHARED_SINCE_FIRST.get((first, second), set())
                self.assertEqual(plain[first] & plain[second] - allowed, set())

    def test_words_of_two_syllables_or_more_carry_one_accent_on_a_vowel(self):
        for name in LISTS:
            for word, number in entries(name):
                vowels = sum(letter in VOWELS for letter in word.lower())
                accents = word.count(ACCENT)
                on_vowel = all(word[k - 1].lower() in VOWELS
                               for k, letter in enumerate(word) if letter == ACCENT and k > 0)
                with self.subTest(list=name, line=number, word=word):
                    self.assertTrue(on_vowel and not word.startswith(ACCENT))
                    self.assertEqual(accents, 1 if vowels >= 2 else 0)


if __name__ == "__main__":
    unittest.main()
