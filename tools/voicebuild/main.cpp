// kivo-voicebuild: synthesizes the default voice into a folder, its stress file learned from
// Debian's free dictionary data.

#include <cstdio>
#include <string>

#include "tools/voicebuild/voice_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivo-voicebuild <voice folder>\n");
        return 2;
    }
    std::string error;
    const StressSources sources;
    if (!build_voice(argv[1], error, &sources)) {
        std::fprintf(stderr, "kivo-voicebuild: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
