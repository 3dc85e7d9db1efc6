// kivo-voicebuild: synthesizes the default voice into a folder, its stress file learned from
// Debian's free dictionary data. "--noise-draw N" builds it with another draw of its noise, to
// check that a change to the voice holds beyond one draw; it is never shipped.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/voicebuild/formant_synth.h"
#include "tools/voicebuild/voice_files.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: kivo-voicebuild [--noise-draw N] <voice folder>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int next = 1;
    if (argc == 4 && std::strcmp(argv[1], "--noise-draw") == 0) {
        char* end = nullptr;
        const unsigned long draw = std::strtoul(argv[2], &end, 10);
        if (*argv[2] == 0 || *end != 0 || draw > 0xffffffffUL) {
            return usage();
        }
        set_noise_draw(static_cast<std::uint32_t>(draw));
        next = 3;
    }
    if (argc != next + 1) {
        return usage();
    }
    std::string error;
    const StressSources sources;
    if (!build_voice(argv[next], error, &sources)) {
        std::fprintf(stderr, "kivo-voicebuild: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
