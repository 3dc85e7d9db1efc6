#!/usr/bin/python3
"""How recognisable the voice's words are, against a reference speaker.

Each word is rendered by the voice (kivo-say) and by the reference speaker (espeak-ng's
Bulgarian voice), both turned into MFCC frames with the mean removed, and compared by dynamic
time warping. Two figures are printed for a word list:

  identification  a word of the voice counts when, of all the list's reference words, its
                  own is the nearest; the mean distance to its own says how near;
  minimal pairs   for each pair and each of its two words, the voice's word counts when the
                  reference speaker's same word is nearer than the partner; the pairs are
                  also counted by what they tell apart (nasal, voicing, place, ...).

tuning.txt and development.txt are the lists the voice is tuned with, heldout.txt one it is
never tuned on; a change is kept when the two tuning lists rise together, and one that helps
only the lists tuned on is no progress. Given several lists (--list A --list B), the check
prints each one's figures under its name and then the lists' together, with a line of the
decisions by class. Given several voices, --flips counts the words and decisions each one
gains and loses against the first: a net gain of two made of ten gained and eight lost is
noise, not progress.

Usage: voice_check.py [--kivo-say PATH] [--reference VOICE] [--list FILE]... [--misses] [--flips]
                      VOICE...
A VOICE is a voice folder, or espeak:NAME to measure one of espeak-ng's own voices; the
reference speaker measured as a voice (espeak:bg) scores 100% on a sound list.
Needs python3-numpy, python3-scipy and espeak-ng (Debian packages).
"""

import argparse
import collections
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.fft import dct
from scipy.io import wavfile
from scipy.signal import resample_poly

HERE = os.path.dirname(os.path.abspath(__file__))


def read_list(path):
    """The words and the (class, a, b) pairs of a list file."""
    words, pairs = [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if fields and fields[0] == "words":
                words += fields[1:]
            elif fields and fields[0] == "pair" and len(fields) == 4:
                pairs.append(tuple(fields[1:]))
    return words, pairs


def mfcc(signal, rate, coefficients=13, filters=26):
    if rate != 16000:
        signal = resample_poly(signal, 16000, rate)
        rate = 16000
    signal = np.append(signal[0], signal[1:] - 0.97 * signal[:-1])
    frame, hop = int(0.025 * rate), int(0.010 * rate)
    if len(signal) < frame:
        signal = np.pad(signal, (0, frame - len(signal)))
    count = 1 + (len(signal) - frame) // hop
    frames = np.stack([signal[i * hop:i * hop + frame] for i in range(count)]) * np.hamming(frame)
    spectrum = np.abs(np.fft.rfft(frames, 512)) ** 2 / 512
    mel = lambda f: 2595 * np.log10(1 + f / 700)
    hz = lambda m: 700 * (10 ** (m / 2595) - 1)
    points = hz(np.linspace(mel(60), mel(7600), filters + 2))
    bins = np.floor((512 + 1) * points / rate).astype(int)
    bank = np.zeros((filters, 257))
    for k in range(1, filters + 1):
        left, centre, right = bins[k - 1], bins[k], bins[k + 1]
        bank[k - 1, left:centre] = (np.arange(left, centre) - left) / max(centre - left, 1)
        bank[k - 1, centre:right] = (right - np.arange(centre, right)) / max(right - centre, 1)
    energies = np.log(np.maximum(spectrum @ bank.T, 1e-10))
    features = dct(energies, type=2, axis=1, norm="ortho")[:, 1:coefficients]
    return features - features.mean(axis=0)


def trimmed(signal):
    """The word without the silence around it."""
    signal = signal.astype(np.float64)
    hop = 160
    levels = np.array([np.sqrt(np.mean(signal[i:i + hop] ** 2) + 1e-9)
                       for i in range(0, max(len(signal) - hop, 1), hop)])
    loud = np.where(levels > levels.max() * 0.03)[0]
    if len(loud) == 0:
        return signal
    return signal[loud[0] * hop:(loud[-1] + 1) * hop]


def dtw_many(a, references):
    """The DTW distance of a to each reference, by anti-diagonals over all of them at once.
    A path to (n, m) never uses a column beyond m, so padding the shorter ones changes
    nothing."""
    n = len(a)
    lengths = np.array([len(b) for b in references])
    width = lengths.max()
    cost = np.zeros((len(references), n, width))
    for k, b in enumerate(references):
        cost[k, :, :len(b)] = np.sqrt(((a[:, None, :] - b[None, :, :]) ** 2).sum(axis=2))
    total = np.full((len(references), n + 1, width + 1), np.inf)
    total[:, 0, 0] = 0
    for d in range(2, n + width + 1):
        i = np.arange(max(1, d - width), min(n, d - 1) + 1)
        j = d - i
        best = np.minimum(np.minimum(total[:, i - 1, j], total[:, i, j - 1]),
                          total[:, i - 1, j - 1])
        total[:, i, j] = cost[:, i - 1, j - 1] + best
    return total[np.arange(len(references)), n, lengths] / (n + lengths)


def dtw(a, b):
    return dtw_many(a, [b])[0]


def read_features(path):
    rate, samples = wavfile.read(path)
    if samples.ndim > 1:
        samples = samples.mean(axis=1)
    return mfcc(trimmed(samples), rate)


ACCENT = "\u0301"
VOWEL_LETTERS = "аеиоуъюяѝ"
ESPEAK_VOWELS = "aeiou@"
ESPEAK_STRESS = "',"


def warn(text):
    print("voice_check: " + text, file=sys.stderr)


def plain(word):
    return word.replace(ACCENT, "")


def written_stress(word):
    """The place among its vowels of the word's vowel written with an accent, or None."""
    place = 0
    for k, letter in enumerate(word):
        if letter.lower() in VOWEL_LETTERS:
            if word[k + 1:k + 2] == ACCENT:
                return place
            place += 1
    return None


def espeak_phonemes(word, name):
    result = subprocess.run(["espeak-ng", "-v", name, "-q", "-x", word], check=True,
                            capture_output=True, text=True)
    return result.stdout.strip()


def restressed(phonemes, place):
    """The phonemes with their one stress on vowel `place`, or None when the vowels do not
    match the word's."""
    vowels = [k for k, p in enumerate(phonemes) if p in ESPEAK_VOWELS]
    if place >= len(vowels) or " " in phonemes:
        return None
    if phonemes[:vowels[place]].endswith("'"):
        return phonemes
    out = []
    for k, p in enumerate(phonemes):
        if k == vowels[place]:
            out.append("'")
        if p not in ESPEAK_STRESS:
            out.append(p)
    return "".join(out)


def reference_input(word, name):
    """What espeak-ng is given to say the word. Its Bulgarian voice stresses most words on
    the last syllable but one (вода, глава, земя, работа), so a word written with an accent
    is given as its own phonemes with the stress moved there: the words are then compared
    as Bulgarian speaks them, whether or not the measured voice stresses."""
    place = written_stress(word)
    if place is None:
        return plain(word)
    phonemes = restressed(espeak_phonemes(plain(word), name), place)
    if not phonemes:
        warn(f"{word}: the reference's vowels are not the word's; it stresses the word itself")
        return plain(word)
    return f"[[{phonemes}]]"


def render(word, voice, kivo_say, path):
    """A voice folder of ours, or "espeak:NAME" for one of espeak-ng's voices; a voice of ours
    is given the word without its accent and decides its stress itself."""
    if voice.startswith("espeak:"):
        name = voice[len("espeak:"):]
        subprocess.run(["espeak-ng", "-v", name, "-w", path, reference_input(word, name)],
                       check=True)
    else:
        subprocess.run([kivo_say, "--voice", voice, "--utf8", "-o", path],
                       input=plain(word).encode("utf-8"), check=True)


def features(words, voice, kivo_say, folder):
    out = {}
    for k, word in enumerate(words):
        path = os.path.join(folder, f"w{k}.wav")
        render(word, voice, kivo_say, path)
        out[word] = read_features(path)
    return out


def identified(ours, reference):
    """For each of the voice's words: its own word, the reference word nearest to it and the
    distance to its own."""
    names = list(reference)
    table = [reference[w] for w in names]
    out = []
    for word, feats in ours.items():
        distances = dtw_many(feats, table)
        out.append((word, names[int(np.argmin(distances))], distances[names.index(word)]))
    return out


def decided(pairs, ours, reference):
    """For each pair and each of its two words: the class, the word, its partner and whether
    the voice's word is nearer its own reference than the partner's."""
    out = []
    for kind, a, b in pairs:
        for word, partner in ((a, b), (b, a)):
            right = dtw(ours[word], reference[word]) < dtw(ours[word], reference[partner])
            out.append((kind, word, partner, right))
    return out


class Measure:
    """One voice's results on one list, or on several lists together."""

    def __init__(self, words_given, words, decisions):
        self.words_given = words_given
        self.words = words
        self.decisions = decisions

    def __add__(self, other):
        return Measure(self.words_given + other.words_given, self.words + other.words,
                       self.decisions + other.decisions)

    def by_class(self):
        right, count = collections.Counter(), collections.Counter()
        for kind, _, _, ok in self.decisions:
            right[kind] += ok
            count[kind] += 1
        return {k: (right[k], count[k]) for k in sorted(count)}

    def line(self, voice):
        # The counts beside the rounded shares: 89.6% prints as 90%, and a goal of 90% is
        # judged by the counts.
        right = sum(nearest == word for word, nearest, _ in self.words)
        share = right / len(self.words)
        distance = sum(d for _, _, d in self.words) / len(self.words)
        pairs_right = sum(ok for *_, ok in self.decisions)
        pair_share = pairs_right / len(self.decisions)
        classes = ", ".join(f"{k} {r}/{n}" for k, (r, n) in self.by_class().items())
        return (f"{voice}: identification {100 * share:.0f}% of {self.words_given} words "
                f"({right} right, mean distance {distance:.2f}), minimal pairs "
                f"{100 * pair_share:.0f}% of {len(self.decisions)} ({pairs_right} right: "
                f"{classes})")

    def class_line(self):
        return "  by class: " + ", ".join(f"{k} {100 * r / n:.0f}% ({r}/{n})"
                                          for k, (r, n) in self.by_class().items())

    def misses(self):
        return ([f"{word} heard as {nearest}" for word, nearest, _ in self.words
                 if nearest != word] +
                [f"{word} nearer {partner}" for _, word, partner, ok in self.decisions if not ok])

    def flips(self, base, voice, base_voice):
        """How many words and decisions this voice gets right that base misses, and the other
        way round: the churn beside the net change."""
        def changes(mine, theirs):
            gained = sum(m and not t for m, t in zip(mine, theirs))
            lost = sum(t and not m for m, t in zip(mine, theirs))
            return gained, lost
        word_gain, word_loss = changes([n == w for w, n, _ in self.words],
                                       [n == w for w, n, _ in base.words])
        pair_gain, pair_loss = changes([ok for *_, ok in self.decisions],
                                       [ok for *_, ok in base.decisions])
        return (f"  against {base_voice}: words +{word_gain} -{word_loss}, "
                f"decisions +{pair_gain} -{pair_loss}")


def measured(words, pairs, voices, reference_name, kivo_say, folder):
    """Each voice's Measure on one list."""
    pair_words = sorted({w for _, a, b in pairs for w in (a, b)})
    reference_voice = "espeak:" + reference_name
    reference = features(words, reference_voice, kivo_say, folder)
    pair_reference = features(pair_words, reference_voice, kivo_say, folder)
    for _, a, b in pairs:
        if dtw(pair_reference[a], pair_reference[b]) == 0:
            warn(f"{a}/{b}: the reference says the two alike, so their decisions tell nothing")
    out = []
    for voice in voices:
        ours = features(words, voice, kivo_say, folder)
        pair_ours = features(pair_words, voice, kivo_say, folder)
        out.append(Measure(len(words), identified(ours, reference),
                           decided(pairs, pair_ours, pair_reference)))
    return out


def report(measures, voices, args, together):
    """Each voice's line; the lists together add a line by class and leave the misses to the
    lists' own."""
    for voice, measure in zip(voices, measures):
        print(measure.line(voice))
        if together:
            print(measure.class_line())
        if args.misses and not together:
            print("  missed: " + "; ".join(measure.misses()))
        if args.flips and voice != voices[0]:
            print(measure.flips(measures[0], voice, voices[0]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kivo-say", default=os.path.join(HERE, "..", "..", "build", "bin",
                                                           "kivo-say"))
    parser.add_argument("--reference", default="bg", help="espeak-ng voice (default bg)")
    parser.add_argument("--list", action="append", dest="lists", metavar="FILE",
                        help="word list (default tuning.txt; development.txt, the second one "
                             "to tune with; heldout.txt to report); given more than once, "
                             "each list's figures and then the lists' together")
    parser.add_argument("--misses", action="store_true", help="list the words that failed")
    parser.add_argument("--flips", action="store_true",
                        help="with several voices, count the words and decisions each one "
                             "gains and loses against the first")
    parser.add_argument("voices", nargs="+", help="voice folders, or espeak:NAME")
    args = parser.parse_args()
    lists = args.lists or [os.path.join(HERE, "tuning.txt")]
    per_list = []
    with tempfile.TemporaryDirectory() as folder:
        for path in lists:
            words, pairs = read_list(path)
            per_list.append(measured(words, pairs, args.voices, args.reference, args.kivo_say,
                                     folder))
    if len(lists) == 1:
        report(per_list[0], args.voices, args, together=False)
        return 0
    for path, measures in zip(lists, per_list):
        print(f"== {os.path.basename(path)}")
        report(measures, args.voices, args, together=False)
    print("== together: " + " + ".join(os.path.basename(path) for path in lists))
    together = [sum(column[1:], column[0]) for column in zip(*per_list)]
    report(together, args.voices, args, together=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
