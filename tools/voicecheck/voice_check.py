#!/usr/bin/python3
"""How recognisable the voice's words are, against a reference speaker.

Each word is rendered by the voice (kivo-say) and by the reference speaker (espeak-ng's
Bulgarian voice), both turned into MFCC frames with the mean removed, and compared by dynamic
time warping. Two figures are printed:

  identification  a word of the voice counts when, of all 50 reference words, its own is the
                  nearest;
  minimal pairs   for each of 20 pairs and each of its two words, the voice's word counts when
                  the reference speaker's same word is nearer than the partner.

Usage: voice_check.py [--kivo-say PATH] [--reference VOICE] [--misses] VOICE [VOICE ...]
A VOICE is a voice folder, or espeak:NAME to measure one of espeak-ng's own voices.
Needs python3-numpy, python3-scipy and espeak-ng (Debian packages).
"""

import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.fft import dct
from scipy.io import wavfile
from scipy.signal import resample_poly

WORDS = [
    "човек", "време", "година", "ден", "къща", "вода", "хляб", "майка", "баща", "дете",
    "училище", "книга", "град", "село", "път", "ръка", "глава", "сърце", "небе", "слънце",
    "луна", "звезда", "море", "река", "планина", "гора", "дърво", "цвете", "куче", "котка",
    "птица", "риба", "маса", "стол", "врата", "прозорец", "легло", "огън", "земя", "въздух",
    "сняг", "дъжд", "вятър", "утро", "вечер", "нощ", "работа", "приятел", "любов", "живот",
]

# Voicing, place and manner of consonants, and the vowels.
PAIRS = [
    ("бар", "пар"), ("дом", "том"), ("гол", "кол"), ("зала", "сала"), ("жар", "шар"),
    ("вал", "фал"), ("пара", "тара"), ("коса", "тоса"), ("бик", "дик"), ("мама", "нана"),
    ("лак", "рак"), ("сок", "шок"), ("цар", "чар"), ("кал", "хал"), ("мир", "пир"),
    ("бал", "бъл"), ("вол", "вал"), ("сух", "сах"), ("лис", "лес"), ("ток", "тук"),
]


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


def dtw(a, b):
    cost = np.sqrt(((a[:, None, :] - b[None, :, :]) ** 2).sum(axis=2))
    n, m = cost.shape
    total = np.full((n + 1, m + 1), np.inf)
    total[0, 0] = 0
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            total[i, j] = cost[i - 1, j - 1] + min(total[i - 1, j], total[i, j - 1],
                                                    total[i - 1, j - 1])
    return total[n, m] / (n + m)


def read_features(path):
    rate, samples = wavfile.read(path)
    if samples.ndim > 1:
        samples = samples.mean(axis=1)
    return mfcc(trimmed(samples), rate)


def reference_features(words, voice, folder):
    out = {}
    for k, word in enumerate(words):
        path = os.path.join(folder, f"ref{k}.wav")
        subprocess.run(["espeak-ng", "-v", voice, "-w", path, word], check=True)
        out[word] = read_features(path)
    return out


def voice_features(words, kivo_say, voice, folder):
    """A voice folder of ours, or "espeak:NAME" for one of espeak-ng's voices (for comparison)."""
    out = {}
    for k, word in enumerate(words):
        path = os.path.join(folder, f"kivo{k}.wav")
        if voice.startswith("espeak:"):
            subprocess.run(["espeak-ng", "-v", voice[len("espeak:"):], "-w", path, word],
                           check=True)
        else:
            subprocess.run([kivo_say, "--voice", voice, "--utf8", "-o", path],
                           input=word.encode("utf-8"), check=True)
        out[word] = read_features(path)
    return out


def identification(ours, reference, misses):
    hits = 0
    for word, features in ours.items():
        nearest = min(reference, key=lambda w: dtw(features, reference[w]))
        hits += nearest == word
        if nearest != word:
            misses.append(f"{word} heard as {nearest}")
    return hits / len(ours)


def minimal_pairs(ours, reference, misses):
    hits = 0
    for a, b in PAIRS:
        for word, partner in ((a, b), (b, a)):
            right = dtw(ours[word], reference[word]) < dtw(ours[word], reference[partner])
            hits += right
            if not right:
                misses.append(f"{word} nearer {partner}")
    return hits / (2 * len(PAIRS))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kivo-say", default=os.path.join(here, "..", "..", "build", "bin",
                                                           "kivo-say"))
    parser.add_argument("--reference", default="bg", help="espeak-ng voice (default bg)")
    parser.add_argument("--misses", action="store_true", help="list the words that failed")
    parser.add_argument("voices", nargs="+", help="voice folders, or espeak:NAME")
    args = parser.parse_args()
    pair_words = sorted({w for pair in PAIRS for w in pair})
    with tempfile.TemporaryDirectory() as folder:
        reference = reference_features(WORDS, args.reference, folder)
        pair_reference = reference_features(pair_words, args.reference, folder)
        for voice in args.voices:
            ours = voice_features(WORDS, args.kivo_say, voice, folder)
            pair_ours = voice_features(pair_words, args.kivo_say, voice, folder)
            misses = []
            words = identification(ours, reference, misses)
            pairs = minimal_pairs(pair_ours, pair_reference, misses)
            print(f"{voice}: identification {100 * words:.0f}% of {len(WORDS)} words, "
                  f"minimal pairs {100 * pairs:.0f}% of {2 * len(PAIRS)}")
            if args.misses:
                print("  missed: " + "; ".join(misses))
    return 0


if __name__ == "__main__":
    sys.exit(main())
