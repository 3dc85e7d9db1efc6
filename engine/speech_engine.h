#pragma once
// The one speech engine object: the voice's text tables and sounds, the render settings, the
// sample buffers and the plan, each in a record of its own.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/atomic_setting.h"
#include "engine/sound_voice.h"
#include "engine/text_tables.h"
#include "engine/voice_path.h"
#include "platform/wav_header.h"

class SoundOutput;

using SoundCode = std::int32_t;

inline constexpr int output_path_size = 256;
inline constexpr int plan_capacity = 16000;
// Rendering begins at this sample index of the output buffer. When the buffer is played, the
// WAV header covers its first wav_header_size bytes; the lead samples after them stay silent.
inline constexpr std::int32_t lead_samples = 44;
inline constexpr int work_buffer_count = 5;

// Roles of the five work buffers.
enum WorkBuffer : int {
    work_outgoing = 0,
    work_incoming = 1,
    work_reduced_origin = 2,  // the unreduced sound a reduced vowel is mixed with
    work_incoming_stretched = 3,
    work_timbre_source = 4,
};

// How a plan is rendered: the voice menus' settings, the buffer sizes and where the sound goes.
struct RenderSettings {
    Flag speed_on{0};
    FloatSetting speed_factor{1.0f};
    Flag timbre_on{0};
    FloatSetting timbre_factor{-1.0f};
    Flag transitions_off{0};
    FloatSetting transition_step{0.0f};
    Flag transition_scale_on{0};
    FloatSetting transition_scale{0.0f};
    Setting periods{-1};
    Setting utterance_length{300};

    std::int32_t work_length = 10000;
    std::int32_t output_length = 1000000;

    Flag write_wav{0};
    Flag play{0};
    char output_path[output_path_size] = {};
    bool wav_write_warned = false;  // output_path failure already reported
};

// The plan of an utterance and the samples it is rendered into.
struct RenderBuffers {
    std::int16_t token_codes[token_capacity] = {};  // the tokenizer's codes of one utterance
    std::uint8_t token_stress[token_capacity] = {};  // a StressMark for each of them
    SoundCode plan[plan_capacity] = {};
    std::uint8_t plan_stress[plan_capacity] = {};  // a StressMark for each sound of the plan
    std::unique_ptr<std::int16_t[]> samples;
    std::int32_t write_pos = lead_samples;
    std::unique_ptr<std::int16_t[]> work_buffers[work_buffer_count];
    std::int32_t buffer_work_length = 0;  // sizes the buffers were allocated with
    std::int32_t buffer_output_length = 0;
};

class SpeechEngine {
public:
    // Defaults, then the header template "wavhdr.wav" of the voice folder (none: the current
    // directory); its trace line goes to trace_to.
    explicit SpeechEngine(std::FILE* trace_to = stdout, const char* folder = nullptr);
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;
    // An engine's tables, over half a megabyte, are written whole as it is made: their pages
    // are mapped in with one call instead of a fault each.
    static void* operator new(std::size_t size);
    static void operator delete(void* data);

    TextTables text;
    SoundVoice sound;
    RenderSettings settings;
    RenderBuffers buffers;
    SoundReports reports;

    WavHeader wav_header = {};
    char voice_folder[voice_folder_size] = {};  // relative voice names resolve here
    std::FILE* trace = stdout;                  // where the loaders' progress lines go
    SoundOutput* sound_output = nullptr;        // the player; none means renders are not played
};

// A progress line of the loaders on the engine's trace stream, when it has one.
void trace(const SpeechEngine& engine, const char* format, auto... values) {
    if (!engine.trace) {
        return;
    }
    // A line without values is not a format: clang rightly refuses a variable format alone.
    if constexpr (sizeof...(values) == 0) {
        std::fputs(format, engine.trace);
    } else {
        std::fprintf(engine.trace, format, values...);
    }
}

// False, with the folder unchanged, when the folder's name does not fit.
bool set_voice_folder(SpeechEngine& engine, const char* folder);

// Gives engine the voice loaded into `loaded`, as if it had loaded the same folder: its
// tables, sounds, settings, header and the sound files it reported are copied, and its sound store and stress lexicon are
// shared, since nothing changes them once they are loaded. A later load into either engine
// makes new ones and leaves the other's alone. engine's buffers, trace and sound output stay
// its own. No render may run on either engine meanwhile.
void share_voice(const SpeechEngine& loaded, SpeechEngine& engine);

// share_voice but for the header and the reports, which engine keeps: a render reads the tables
// and settings and writes only its buffers, its plan, its header (the format of each sound it
// reads from a file) and its reports, so this may run while `loaded` renders.
void share_voice_tables(const SpeechEngine& loaded, SpeechEngine& engine);

void load_wav_header(SpeechEngine& engine, const char* path);
void allocate_buffers(SpeechEngine& engine);
void reset_output(SpeechEngine& engine);
void release_buffers(SpeechEngine& engine);

// True while a package is consulted by fetches (built or read at load).
// A package whose build or read failed is not consulted: fetches read the WAV files.
inline bool package_held(const SpeechEngine& engine) {
    return (engine.sound.build_package_on != 0 || engine.sound.load_package != 0) &&
           engine.sound.package_ready != 0;
}
