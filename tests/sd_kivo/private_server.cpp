/*
 * Runs a speech-dispatcher out of a temporary folder and speaks to it through spd-say. The
 * constructor lays out the folder and writes the ALSA, server and module configuration, start()
 * launches the server and polls it with spd_say(), and the destructor ends it and removes the
 * folder. Server and client get the same environment(), which is how both find the one socket.
 * Additions to the server's environment must come before start(), where its command line is put
 * together.
 */
#include "private_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* server_program = "/usr/bin/speech-dispatcher";
constexpr const char* spd_say_program = "/usr/bin/spd-say";

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Between single quotes the shell expands nothing, so just the quote itself needs care: it closes
// the string, adds an escaped quote and opens the string again. For example, it's becomes
// 'it'\''s', and empty text becomes '', still one argument.
std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

PrivateServer::PrivateServer(const std::string& alsa_config, const std::string& alsa_device,
                             const std::string& module_audio) {
    // The process id keeps test programs that run side by side apart, but it also means one server
    // at a time within a process. Remains of an earlier process with the same id are cleared
    // first.
    dir_ = fs::temp_directory_path() / ("kivo_spd_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    for (const char* sub : {"conf/modules", "modules", "run", "home", "log"}) {
        fs::create_directories(dir_ / sub);
    }
    fs::create_symlink(SD_KIVO_PATH, dir_ / "modules" / "sd_kivo");
    std::ofstream(dir_ / "asound.conf") << alsa_config;
    std::ofstream(dir_ / "conf" / "speechd.conf")
        << "LogLevel 4\n"
           "LogDir \""
        << (dir_ / "log").string()
        << "\"\n"
           "AudioOutputMethod \"alsa\"\n"
           "AudioALSADevice \""
        << alsa_device
        << "\"\n"
           "AddModule \"kivo\" \"sd_kivo\" \"kivo.conf\"\n"
           "DefaultModule kivo\n"
           "DefaultLanguage \"bg\"\n"
           "DefaultVolume 0\n"
           "DisableAutoSpawn\n";
    std::ofstream(dir_ / "conf" / "modules" / "kivo.conf")
        << "KivoVoiceFolder \"" << KIVO_SOURCE_VOICE_DIR << "\"\nKivoAudioOutput \"" << module_audio << "\"\n";
}

PrivateServer::~PrivateServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // With WNOHANG, waitpid gives 0 while the server still runs, so it has up to 200 x 10 ms =
        // 2 s to end by itself.
        for (int i = 0; i < 200 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, WNOHANG);
    }
    // The error_code form reports a failed removal instead of throwing it out of the destructor,
    // which would end the test program.
    std::error_code error;
    fs::remove_all(dir_, error);
}

std::string PrivateServer::environment() const {
    const std::string home = (dir_ / "home").string();
    // env -i starts from an empty environment, so the variables of the user's session do not come
    // through. The closing space lets a program or further assignments follow directly.
    return "env -i PATH=/usr/bin:/bin HOME=" + shell_quoted(home) +
           " XDG_RUNTIME_DIR=" + shell_quoted((dir_ / "run").string()) +
           " XDG_CONFIG_HOME=" + shell_quoted(home + "/.config") +
           " XDG_DATA_HOME=" + shell_quoted(home + "/.local/share") +
           " XDG_CACHE_HOME=" + shell_quoted(home + "/.cache") +
           " ALSA_CONFIG_PATH=" + shell_quoted((dir_ / "asound.conf").string()) +
           " SPEECHD_ADDRESS=" + shell_quoted("unix_socket:" + (dir_ / "run" / "sock").string()) +
           " ";
}

PrivateServer::Start PrivateServer::start() {
    if (access(server_program, X_OK) != 0 || access(spd_say_program, X_OK) != 0) {
        why_ = "speech-dispatcher is not installed";
        return Start::cannot_start;
    }
    // exec makes the shell become env, and env becomes the server, so pid_ is the server's own
    // process and the signals reach it.
    const std::string command =
        "exec " + environment() + server_environment_ + server_program + " -s -t 0 -c unix_socket -S " +
        shell_quoted((dir_ / "run" / "sock").string()) + " -C " +
        shell_quoted((dir_ / "conf").string()) + " -m " +
        shell_quoted((dir_ / "modules").string()) + " -P " +
        shell_quoted((dir_ / "run" / "pid").string()) + " -L " +
        shell_quoted((dir_ / "log").string()) + " > " +
        shell_quoted((dir_ / "log" / "server.out").string()) + " 2>&1";
    pid_ = fork();
    if (pid_ == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // Reached when the shell cannot be run; _exit skips the exit handlers and buffers copied
        // from the test program.
        _exit(127);
    }
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // An early end is reaped here, and pid_ goes back to -1 so that the destructor signals
        // nothing.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            why_ = "the server ended at once: " + read_text(dir_ / "log" / "server.out");
            return Start::cannot_start;
        }
        std::string modules;
        // The socket may exist before the server answers on it, so a successful listing of the
        // modules is what counts. The first such listing decides between ready and no_module.
        if (fs::exists(dir_ / "run" / "sock") && spd_say("-O", &modules) == 0) {
            if (modules.find("kivo") != std::string::npos) {
                return Start::ready;
            }
            why_ = "the server lists no kivo module: " + modules + "\n" +
                   read_text(dir_ / "log" / "speech-dispatcher.log");
            return Start::no_module;
        }
    }
    why_ = "the server did not answer within 10 s: " + read_text(dir_ / "log" / "server.out");
    return Start::cannot_start;
}

int PrivateServer::spd_say(const std::string& arguments, std::string* out) const {
    const fs::path output = dir_ / "spd-say.out";
    const std::string command = environment() + spd_say_program + " " + arguments + " > " +
                                shell_quoted(output.string()) + " 2>&1";
    const int status = std::system(command.c_str());
    if (out != nullptr) {
        *out = read_text(output);
    }
    // system() returns a wait status, not the exit code; -1 stands for a shell that a signal ended
    // or that could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
