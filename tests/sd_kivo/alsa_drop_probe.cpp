// Preloaded into a process under test (LD_PRELOAD): logs when the process drops an ALSA
// playback, the moment a sound card falls silent, as "<CLOCK_MONOTONIC nanoseconds>" lines
// in the file KIVO_ALSA_DROP_LOG names, then drops as ALSA would.

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" int snd_pcm_drop(snd_pcm_t* pcm) {
    using Drop = int (*)(snd_pcm_t*);
    static const Drop real = reinterpret_cast<Drop>(dlsym(RTLD_NEXT, "snd_pcm_drop"));
    if (const char* path = std::getenv("KIVO_ALSA_DROP_LOG")) {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        char line[32];
        const int length = std::snprintf(line, sizeof line, "%lld\n",
                                         static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec);
        const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            if (write(fd, line, static_cast<std::size_t>(length)) < 0) {
                // nothing to do: the log is only for the test
            }
            close(fd);
        }
    }
    return real != nullptr ? real(pcm) : -1;
}
