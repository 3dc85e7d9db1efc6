#!/usr/bin/python3
"""Sonograms of a voice's words, to compare one voice with another by eye.

Renders "мама", "нос", "пак", "гол", "кол" and a sentence with a voice folder (kivo-say) or
one of espeak-ng's voices (espeak:NAME) and draws them, one panel each, into a PNG.

Usage: sonograms.py [--kivo-say PATH] [--title TEXT] VOICE OUT.png
Needs python3-numpy, python3-scipy, python3-matplotlib and, for espeak: voices, espeak-ng.
"""

import argparse
import os
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np
from scipy.io import wavfile
from scipy.signal import stft

from voice_check import HERE, render, trimmed

TEXTS = ["мама", "нос", "пак", "гол", "кол", "Гладен съм, но ще почакам вечерята."]


def panel(axis, samples, rate, text):
    samples = trimmed(samples)
    f, t, frames = stft(samples, rate, window="hann", nperseg=256, noverlap=224)
    level = 10 * np.log10(np.abs(frames) ** 2 + 1e-12)
    axis.pcolormesh(t, f / 1000, level, shading="auto", cmap="magma",
                    vmin=level.max() - 70, vmax=level.max())
    axis.set_title(text, fontsize=10)
    axis.set_ylim(0, 8)
    axis.set_ylabel("kHz")
    axis.set_xlabel("s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kivo-say", default=os.path.join(HERE, "..", "..", "build", "bin",
                                                           "kivo-say"))
    parser.add_argument("--title", default=None)
    parser.add_argument("voice")
    parser.add_argument("out")
    args = parser.parse_args()
    figure = plt.figure(figsize=(12, 8), dpi=64)
    grid = figure.add_gridspec(3, 5)
    axes = [figure.add_subplot(grid[0, 0:2]), figure.add_subplot(grid[0, 2:4]),
            figure.add_subplot(grid[0, 4]), figure.add_subplot(grid[1, 0:2]),
            figure.add_subplot(grid[1, 2:4]), figure.add_subplot(grid[2, :])]
    with tempfile.TemporaryDirectory() as folder:
        for k, (axis, text) in enumerate(zip(axes, TEXTS)):
            path = os.path.join(folder, f"s{k}.wav")
            render(text, args.voice, args.kivo_say, path)
            rate, samples = wavfile.read(path)
            panel(axis, samples.astype(np.float64), rate, text)
    figure.suptitle(args.title or args.voice)
    figure.tight_layout()
    figure.savefig(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
