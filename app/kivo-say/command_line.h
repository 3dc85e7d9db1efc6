#pragma once
// The command line of kivo-say.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/speech_file.h"

// How the text's bytes are read: told by the text itself, or as the option says.
enum class InputCode : std::uint8_t { detect, utf8, cp1251 };

struct SayOptions {
    std::string voice_dir;    // empty: the usual voice search
    std::string input_path;   // empty or "-": standard input
    std::string output_path;  // empty: play instead of writing; "-": standard output
    InputCode code = InputCode::detect;
    bool plan_only = false;
    bool text_only = false;  // print the text that would be read
    bool stress_only = false;  // print the words with their stress
    bool chapters = false;     // -o names a folder for a file per chapter
    bool trace = false;
    bool help = false;
    bool version = false;
    std::optional<float> speed;   // the voice menus' speed_on with speed_factor
    std::optional<float> timbre;  // timbre_on with timbre_factor
    std::optional<int> utterance_length;
    std::optional<AudioFormat> format;  // of -o's file; none: by its extension, else WAV
    std::optional<float> quality;
};

inline constexpr float min_speed = 0.05f;
inline constexpr float max_speed = 20.0f;
inline constexpr float min_timbre = 0.25f;
inline constexpr float max_timbre = 4.0f;
inline constexpr int max_utterance_length = 100000;

inline constexpr const char* say_usage =
    "usage: kivo-say [--voice DIR] [--utf8 | --cp1251] [--speed F] [--timbre F]\n"
    "                [--utterance N]\n"
    "                [--trace] [--plan | --text | --stress |\n"
    "                 -o OUT [--chapters] [--format NAME] [--quality Q]] [FILE]\n"
    "Speaks FILE, or standard input, with the КИВО synthesizer. A book or document\n"
    "(EPUB, FB2, ODT, DOCX, HTML, PDF, known by its content) is read as its text.\n"
    "  --voice DIR    the voice folder (default: the current folder when it holds\n"
    "                 osnova_kivo.txt, else the bundled voice)\n"
    "  --utf8         the text is UTF-8\n"
    "  --cp1251       the text is Windows-1251. Without either, a text that starts\n"
    "                 with a byte-order mark, or whose first block beyond ASCII is\n"
    "                 valid UTF-8, is read as UTF-8, any other as Windows-1251\n"
    "  --speed F      length of the voiced sounds, 0.05 to 20: below 1 is faster\n"
    "                 (the voice menu offers 0.17 to 7)\n"
    "  --timbre F     timbre, 0.25 to 4: above 1 a deeper voice, below 1 a thinner\n"
    "                 one (the voice menu offers 0.51 to 2.1)\n"
    "  --utterance N  characters gathered before an utterance ends at a mark,\n"
    "                 1 to 100000 (default: the voice's own)\n"
    "  --trace        the voice loaders' progress lines and the text's code on\n"
    "                 standard error\n"
    "  --plan         print each utterance's sound codes instead of speaking\n"
    "  --text         print the text that would be read, in UTF-8: a paragraph a\n"
    "                 line, an empty line between chapters\n"
    "  --stress       print each utterance's words as the voice speaks them, in\n"
    "                 UTF-8, U+0301 after the stressed vowel of every word of two\n"
    "                 or more syllables: one line an utterance\n"
    "  -o OUT         write the speech to one file instead of playing it; \"-\" is\n"
    "                 standard output. The format follows the name's extension:\n"
    "                 .wav (also when there is none), .flac, .ogg (Vorbis), .opus, .mp3.\n"
    "                 A file appears complete or not at all; a pipe, FIFO or device is\n"
    "                 written as the speech is made (a WAV header that cannot be\n"
    "                 rewritten holds the streaming sizes 0xFFFFFFFF, which sox and\n"
    "                 ffmpeg accept)\n"
    "  --chapters     with -o DIR/: a book's chapters as files of their own in DIR\n"
    "                 (\"01 Title.opus\"...) and a playlist (.m3u); the format is\n"
    "                 --format's, Opus by default\n"
    "  --format NAME  wav, flac, ogg, opus or mp3, whatever the name of OUT\n"
    "  --quality Q    0 (smallest) to 10 (best) for the compressed formats; the\n"
    "                 default suits speech: Opus 0.72 (about 24 kb/s), Ogg and MP3 2\n"
    "  --version      show the version\n"
    "  --help         show this text\n";

// The options, or nothing when the arguments are not understood (error then says why).
std::optional<SayOptions> parse_say_options(const std::vector<std::string>& arguments,
                                            std::string& error);
