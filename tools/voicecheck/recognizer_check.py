#!/usr/bin/python3
"""How an independent recognizer hears the voice's words.

Each word is rendered by the voice, brought to 16 kHz and decoded by pocketsphinx with its
US-English acoustic model, over a closed set of Bulgarian words whose sounds map onto English
phones (the set below, our own). A word counts when the recognizer picks it; the words are
also counted by class: those with м or н, and those that begin with a stop.

Usage: recognizer_check.py [--kivo-say PATH] [--misses] VOICE [VOICE ...]
A VOICE is a voice folder, or espeak:NAME for one of espeak-ng's voices, for comparison.
Needs Debian's pocketsphinx, pocketsphinx-en-us and sox (and espeak-ng for espeak: voices).
"""

import argparse
import os
import subprocess
import sys
import tempfile

from voice_check import HERE, render

MODEL = "/usr/share/pocketsphinx/model/en-us/en-us"

# Bulgarian word, a Latin name for it, its sounds in the model's phones.
WORDS = [
    ("мама", "mama", "M AA M AH"), ("нана", "nana", "N AA N AH"), ("нос", "nos", "N AO S"),
    ("мост", "most", "M AO S T"), ("пак", "pak", "P AA K"), ("так", "tak", "T AA K"),
    ("бак", "bak", "B AA K"), ("дим", "dim", "D IY M"), ("ним", "nim", "N IY M"),
    ("там", "tam", "T AA M"), ("дам", "dam", "D AA M"), ("кол", "kol", "K AO L"),
    ("гол", "gol", "G AO L"), ("бар", "bar", "B AA R"), ("пар", "par", "P AA R"),
    ("дом", "dom", "D AO M"), ("том", "tom", "T AO M"), ("ток", "tok", "T AO K"),
    ("док", "dok", "D AO K"), ("нож", "nozh", "N AO SH"), ("сок", "sok", "S AO K"),
    ("шок", "shok", "SH AO K"), ("лук", "luk", "L UW K"), ("мак", "mak", "M AA K"),
    ("нар", "nar", "N AA R"), ("мир", "mir", "M IY R"), ("пир", "pir", "P IY R"),
    ("бик", "bik", "B IY K"), ("кит", "kit", "K IY T"), ("ден", "den", "D EH N"),
    ("тен", "ten", "T EH N"), ("гума", "guma", "G UW M AH"), ("дума", "duma", "D UW M AH"),
    ("кума", "kuma", "K UW M AH"), ("пума", "puma", "P UW M AH"), ("мина", "mina", "M IY N AH"),
    ("нина", "nina", "N IY N AH"), ("лама", "lama", "L AA M AH"), ("рана", "rana", "R AA N AH"),
    ("кана", "kana", "K AA N AH"), ("сом", "som", "S AO M"), ("сон", "son", "S AO N"),
    ("кон", "kon", "K AO N"), ("бой", "boy", "B OY"), ("пой", "poy", "P OY"),
    ("зала", "zala", "Z AA L AH"), ("сала", "sala", "S AA L AH"), ("вал", "val", "V AA L"),
    ("фал", "fal", "F AA L"), ("жар", "zhar", "ZH AA R"), ("шар", "shar", "SH AA R"),
    ("чар", "char", "CH AA R"),
]


def decode(wav, folder):
    """The word pocketsphinx hears in a 16 kHz WAV file, or "" for silence."""
    result = subprocess.run(
        ["pocketsphinx_continuous", "-infile", wav, "-hmm", MODEL,
         "-dict", os.path.join(folder, "words.dict"), "-jsgf", os.path.join(folder, "words.gram"),
         "-logfn", "/dev/null"], capture_output=True, text=True, check=True)
    return result.stdout.strip()


def classes(word):
    out = ["all"]
    if "м" in word or "н" in word:
        out.append("м/н")
    if word[0] in "пбтдкг":
        out.append("stop")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kivo-say", default=os.path.join(HERE, "..", "..", "build", "bin",
                                                           "kivo-say"))
    parser.add_argument("--misses", action="store_true", help="list the words heard wrong")
    parser.add_argument("voices", nargs="+", help="voice folders, or espeak:NAME")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "words.dict"), "w") as f:
            for _, name, phones in WORDS:
                f.write(f"{name} {phones}\n")
        with open(os.path.join(folder, "words.gram"), "w") as f:
            names = " | ".join(name for _, name, _ in WORDS)
            f.write(f"#JSGF V1.0;\ngrammar words;\npublic <word> = {names};\n")
        for voice in args.voices:
            right, total, misses = {}, {}, []
            for k, (word, name, _) in enumerate(WORDS):
                raw, wav = os.path.join(folder, f"r{k}.wav"), os.path.join(folder, f"s{k}.wav")
                render(word, voice, args.kivo_say, raw)
                # Without sox's dither, which is random: a voice gets the same figure each run.
                subprocess.run(["sox", "-D", raw, "-r", "16000", "-c", "1", "-b", "16", wav], check=True)
                heard = decode(wav, folder)
                for c in classes(word):
                    total[c] = total.get(c, 0) + 1
                    right[c] = right.get(c, 0) + (heard == name)
                if heard != name:
                    misses.append(f"{word} heard as {heard or 'nothing'}")
            figures = ", ".join(f"{c} {100 * right[c] / total[c]:.0f}% of {total[c]}"
                                for c in total)
            print(f"{voice}: recognizer {figures}")
            if args.misses:
                print("  missed: " + "; ".join(misses))
    return 0


if __name__ == "__main__":
    sys.exit(main())
