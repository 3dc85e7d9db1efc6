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
only the lists tuned on is no progress.

Usage: voice_check.py [--kivo-say PATH] [--reference VOICE] [--list FILE] [--misses] VOICE...
A VOICE is a voice folder, or espeak:NAME to measure one of espeak-ng's own voices.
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
    return f"[[{phonemes}]]" if phonemes else plain(word)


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


def identification(ours, reference, misses):
    names = list(reference)
    table = [reference[w] for w in names]
    hits = 0
    own_distance = 0.0
    for word, feats in ours.items():
        distances = dtw_many(feats, table)
        nearest = names[int(np.argmin(distances))]
        hits += nearest == word
        own_distance += distances[names.index(word)]
        if nearest != word:
            misses.append(f"{word} heard as {nearest}")
    return hits / len(ours), own_distance / len(ours)


def minimal_pairs(pairs, ours, reference, misses):
    """The share of right decisions, overall and by the pairs' class."""
    right_by_class = collections.Counter()
    count_by_class = collections.Counter()
    for kind, a, b in pairs:
        for word, partner in ((a, b), (b, a)):
            right = dtw(ours[word], reference[word]) < dtw(ours[word], reference[partner])
            right_by_class[kind] += right
            count_by_class[kind] += 1
            if not right:
                misses.append(f"{word} nearer {partner}")
    share = sum(right_by_class.values()) / sum(count_by_class.values())
    return share, {k: (right_by_class[k], count_by_class[k]) for k in count_by_class}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kivo-say", default=os.path.join(HERE, "..", "..", "build", "bin",
                                                           "kivo-say"))
    parser.add_argument("--reference", default="bg", help="espeak-ng voice (default bg)")
    parser.add_argument("--list", default=os.path.join(HERE, "tuning.txt"),
                        help="word list (default tuning.txt; development.txt, the second one to "
                             "tune with; heldout.txt to report)")
    parser.add_argument("--misses", action="store_true", help="list the words that failed")
    parser.add_argument("voices", nargs="+", help="voice folders, or espeak:NAME")
    args = parser.parse_args()
    words, pairs = read_list(args.list)
    pair_words = sorted({w for _, a, b in pairs for w in (a, b)})
    with tempfile.TemporaryDirectory() as folder:
        reference_voice = "espeak:" + args.reference
        reference = features(words, reference_voice, args.kivo_say, folder)
        pair_reference = features(pair_words, reference_voice, args.kivo_say, folder)
        for voice in args.voices:
            ours = features(words, voice, args.kivo_say, folder)
            pair_ours = features(pair_words, voice, args.kivo_say, folder)
            misses = []
            share, distance = identification(ours, reference, misses)
            pair_share, by_class = minimal_pairs(pairs, pair_ours, pair_reference, misses)
            classes = ", ".join(f"{k} {r}/{n}" for k, (r, n) in sorted(by_class.items()))
            print(f"{voice}: identification {100 * share:.0f}% of {len(words)} words "
                  f"(mean distance {distance:.2f}), minimal pairs {100 * pair_share:.0f}% of {2 * len(pairs)} ({classes})")
            if args.misses:
                print("  missed: " + "; ".join(misses))
    return 0


if __name__ == "__main__":
    sys.exit(main())
