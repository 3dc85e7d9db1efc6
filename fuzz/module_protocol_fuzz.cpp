// A whole conversation of the speech-dispatcher module: the server's lines come from the
// input, the module's answers and its audio (server-side) go nowhere. The module must answer
// and go on, whatever the lines hold.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "app/sd_kivo/module_session.h"
#include "fuzz_input.h"
#include "small_voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    static const ModuleConfig config = [] {
        ModuleConfig voice_of_a_few_sounds;
        voice_of_a_few_sounds.voices = {{"kivo", small_voice_folder()}};
        voice_of_a_few_sounds.audio = AudioChoice::server;
        return voice_of_a_few_sounds;
    }();
    InputFile input = open_input_file(data, size);
    const int status = run_module_session(input.fd, nowhere, config);
    close_input_file(input);
    if (status != 0 && status != 1) {
        std::abort();
    }
    return 0;
}
